// The real question boxes.
#include "app/Prompter.h"

#include "app/BoxWidth.h"
#include "app/skins/Skins.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

// Runs each question as a modal box on the stack and turns the result of exec() into a string or
// an Answer. The two Yes/No questions share askYesOrNo and differ only in their title and default
// button. Each box is dressed by Skins and then has its width fitted to its title before it is
// shown. A cancelled text question returns a null string, which isEmpty() cannot tell from OK
// pressed on an empty field.
QString DialogPrompter::askText(QWidget* owner, const QString& caption, const QString& prompt)
{
    QDialog box(owner);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(prompt, &box);
    auto* edit = new QLineEdit(&box);
    edit->setMaxLength(255);
    edit->setMinimumWidth(240);
    label->setBuddy(edit);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, &box);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    Skins::dress(&box);
    BoxWidth::fitTitle(box);
    return box.exec() == QDialog::Accepted ? edit->text() : QString();
}

namespace {

Answer askYesOrNo(QWidget* owner, const QString& title, const QString& question,
                  QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    owner);
    // Names inside the question may hold characters such as <, which Qt's automatic format
    // detection could take for rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // Escape and the title bar's close button both count as No.
    box.setEscapeButton(QMessageBox::No);
    Skins::dress(&box);
    BoxWidth::fitTitle(box);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Neither;
    }
}

} // namespace

Answer DialogPrompter::askYesNo(QWidget* owner, const QString& question)
{
    return askYesOrNo(owner, QCoreApplication::translate("DialogPrompter", "Confirm"), question,
                      QMessageBox::Yes);
}

// With No the default, a stray Enter leaves the run going. Prompter::askAction comes here too
// unless it is overridden.
Answer DialogPrompter::askStopRun(QWidget* owner, const QString& question)
{
    return askYesOrNo(owner, QApplication::applicationName(), question, QMessageBox::No);
}
