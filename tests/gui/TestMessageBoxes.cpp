// The program's question and error boxes as the user sees them: wide enough
// for their whole title, an error about a file naming that file, and each
// question answering Enter with its default and Escape with No.
#include "app/Prompter.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "app/TForm7.h"
#include "errors/ErrorReport.h"
#include "support/DataFolder.h"
#include "support/ModalAnswerer.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cerrno>

namespace {

// Room for a title bar's icon and buttons that every box must leave beside
// its title.
constexpr int kButtonsMargin = 100;

// What a test saw of a modal box before it closed it.
struct SeenBox {
    QString title;
    QString text;
    QString informativeText;
    // Both widths stay 0 if no box appears. The check is then 0 >= 0 + 100, which fails, so a
    // missing box cannot pass for a wide enough one.
    int width = 0;
    int titleWidth = 0; // the title in the box's own font, bold
    // Stays false for a dialog that is not a QMessageBox; text and informativeText are then left
    // empty, while the title and the widths are still filled in.
    bool messageBox = false;
};

// Runs open() and closes the modal box it shows, recording what it showed.
SeenBox answerBox(const std::function<void()>& open)
{
    SeenBox seen;
    // Has to exist before open() is called, because open() does not return until the box is
    // closed. The callback turns down a dialog that is not yet visible, as its width is not final
    // before it is shown.
    ModalAnswerer answerer([&seen](QWidget* modal) {
        auto* box = qobject_cast<QDialog*>(modal);
        if (!box || !box->isVisible())
            return false;
        seen.title = box->windowTitle();
        seen.width = box->width();
        QFont font = box->font();
        font.setBold(true);
        seen.titleWidth = QFontMetrics(font).horizontalAdvance(seen.title);
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            seen.messageBox = true;
            seen.text = message->text();
            seen.informativeText = message->informativeText();
        }
        // Ends the dialog's event loop with the result 0, which is QDialog::Rejected, so open()
        // goes on as if the user had cancelled.
        box->done(0);
        return true;
    });
    open();
    // QVERIFY returns without a value and cannot be used in a function that returns a SeenBox. The
    // empty result then fails the caller's comparisons.
    if (!answerer.answered())
        qWarning("no box was shown");
    return seen;
}

} // namespace

// QtTest calls init() and cleanup() around each test and each data row, so every run has a fresh
// data folder and the program's real error box.
class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void errorBoxNamesTheFileOnItsSecondLine();
    void errorWithoutAFileHasOneLine();
    void boxIsAtLeastAsWideAsItsTitle_data();
    void boxIsAtLeastAsWideAsItsTitle();
    void questionsAnswerEnterWithTheirDefault_data();
    void questionsAnswerEnterWithTheirDefault();

private:
    std::unique_ptr<DataFolder> m_data;
    ErrorReport::Handler m_previous;
};

void TestMessageBoxes::init()
{
    m_data = std::make_unique<DataFolder>();
    // Clears the handler and keeps the old one in a single step. This must come before
    // installErrorBox(), or cleanup() would put back the box instead of the handler that was there
    // before.
    m_previous = ErrorReport::setHandler({});
    StartUp::installErrorBox();
}

void TestMessageBoxes::cleanup()
{
    ErrorReport::setHandler(m_previous);
    m_data.reset();
}

void TestMessageBoxes::errorBoxNamesTheFileOnItsSecondLine()
{
    m_data->addGroup(QStringLiteral("Lab A"), {"ws-1"});
    // The group remains in the list but its own file is gone, so View Group is the step that meets
    // the error.
    m_data->remove(QStringLiteral("data/Lab A.ini"));
    TForm1 window;
    window.CheckListBox1Fill();
    auto* list = window.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    const QRect row = list->visualItemRect(list->item(0));
    // Clicks right of the middle, away from the tick box at the left: in a row 120 wide starting
    // at 0 the centre is 59, and 59 + 30 = 89. The click goes to the viewport, whose coordinates
    // visualItemRect() uses.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      row.center() + QPoint(row.width() / 4, 0));
    auto* viewGroup = window.findChild<QToolButton*>(QStringLiteral("SpeedButton4"));
    // The button is disabled in a new window; the click on the row is what enables it.
    QVERIFY(viewGroup->isEnabled());

    const SeenBox box = answerBox([&] { QTest::mouseClick(viewGroup, Qt::LeftButton); });
    QVERIFY(box.messageBox);
    QCOMPARE(box.title, QApplication::applicationName());
    QCOMPARE(box.text, QStringLiteral("File not found."));
    QCOMPARE(box.informativeText, QStringLiteral("data/Lab A.ini"));
    QVERIFY2(
        box.width >= box.titleWidth + kButtonsMargin,
        qPrintable(QStringLiteral("%1 < %2").arg(box.width).arg(box.titleWidth + kButtonsMargin)));
    // The view stays as it was.
    QCOMPARE(window.view(), View::Groups);
}

void TestMessageBoxes::errorWithoutAFileHasOneLine()
{
    const SeenBox box = answerBox([] { ErrorReport::show(ConvertError(QStringLiteral("x5"))); });
    QCOMPARE(box.text, QStringLiteral("'x5' is not a valid integer value."));
    QCOMPARE(box.informativeText, QString());
    // A file given with its full path is named from the working directory.
    const SeenBox full = answerBox([this] {
        // The errno value chooses the text and the path becomes the second line, shortened from
        // the full path to "data/halvern.ini".
        ErrorReport::show(IoError(EACCES, m_data->path(QStringLiteral("data/halvern.ini"))));
    });
    QCOMPARE(full.text, QStringLiteral("File access denied."));
    QCOMPARE(full.informativeText, QStringLiteral("data/halvern.ini"));
}

void TestMessageBoxes::boxIsAtLeastAsWideAsItsTitle_data()
{
    // The first column is a key for the branches in the test below, not a title. A key without a
    // branch there would open no box and fail on the empty title.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::newRow("the error box") << "error" << QApplication::applicationName();
    QTest::newRow("the Confirm box") << "confirm"
                                     << "Confirm";
    QTest::newRow("the text input box") << "input"
                                        << "Add New Group";
    QTest::newRow("the Application Error box") << "application"
                                               << "Application Error";
    QTest::newRow("the Options dialog's warning") << "options" << QApplication::applicationName();
}

void TestMessageBoxes::boxIsAtLeastAsWideAsItsTitle()
{
    QFETCH(QString, box);
    QFETCH(QString, title);
    DialogPrompter prompter;
    TForm7 options;
    options.ensureContents();
    const SeenBox seen = answerBox([&] {
        if (box == "error") {
            ErrorReport::show(IoError(ENOSPC, QString()));
        } else if (box == "confirm") {
            prompter.askYesNo(nullptr, QStringLiteral("Go?"));
        } else if (box == "input") {
            prompter.askText(nullptr, QStringLiteral("Add New Group"), QStringLiteral("Name:"));
        } else if (box == "application") {
            StartUp::showApplicationError(QStringLiteral("No."));
        } else if (box == "options") {
            options.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
            // A single quotation mark with no partner, together with the ticked CheckBox2, is what
            // makes SpeedButton1Click() put up its warning.
            options.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                ->setPlainText(QStringLiteral("\""));
            options.SpeedButton1Click();
        }
    });
    // Checked before the width, so that a different box which happens to be wide enough does not
    // pass.
    QCOMPARE(seen.title, title);
    QVERIFY2(seen.width >= seen.titleWidth + kButtonsMargin,
             qPrintable(
                 QStringLiteral("%1 < %2").arg(seen.width).arg(seen.titleWidth + kButtonsMargin)));
}

using Ask = Answer (DialogPrompter::*)(QWidget*, const QString&);
// QtTest stores column values as QVariant, which needs both types declared. The alias is needed
// too, because the comma in the member pointer's type would split the macro's argument in two.
Q_DECLARE_METATYPE(Ask)
Q_DECLARE_METATYPE(Answer)

void TestMessageBoxes::questionsAnswerEnterWithTheirDefault_data()
{
    QTest::addColumn<Ask>("ask");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<Answer>("answer");
    // Del Group's question: Yes is the default.
    QTest::newRow("Confirm, Enter") << Ask(&DialogPrompter::askYesNo) << int(Qt::Key_Return)
                                    << QStringLiteral("Confirm") << Answer::Yes;
    // Escape means No even where Yes is the default, so leaving the question never confirms it.
    QTest::newRow("Confirm, Escape") << Ask(&DialogPrompter::askYesNo) << int(Qt::Key_Escape)
                                     << QStringLiteral("Confirm") << Answer::No;
    // Closing during a run: No is the default and keeps the run going.
    QTest::newRow("stop the run, Enter") << Ask(&DialogPrompter::askStopRun) << int(Qt::Key_Return)
                                         << QApplication::applicationName() << Answer::No;
    QTest::newRow("stop the run, Escape") << Ask(&DialogPrompter::askStopRun) << int(Qt::Key_Escape)
                                          << QApplication::applicationName() << Answer::No;
}

void TestMessageBoxes::questionsAnswerEnterWithTheirDefault()
{
    QFETCH(Ask, ask);
    QFETCH(int, key);
    QFETCH(QString, title);
    QFETCH(Answer, answer);
    QString seenTitle;
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible())
            return false;
        seenTitle = box->windowTitle();
        // The key is sent to the box and not to a button, so the box itself has to find its
        // default button for Enter and its escape button for Escape.
        QTest::keyClick(box, Qt::Key(key));
        return true;
    });
    DialogPrompter prompter;
    // Calls the row's question through the member pointer. It blocks until the callback above has
    // pressed the key, so the answerer has to be set up first.
    const Answer got = (prompter.*ask)(nullptr, QStringLiteral("Go on?"));
    QVERIFY(answerer.answered());
    QCOMPARE(seenTitle, title);
    QCOMPARE(got, answer);
}

QTEST_MAIN(TestMessageBoxes)
#include "TestMessageBoxes.moc"
