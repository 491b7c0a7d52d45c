// The Options dialog.
#include "app/TForm7.h"

#include "app/BoxWidth.h"
#include "app/ShowCentred.h"
#include "app/SpinButton.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "schedule/DelaySteps.h"
#include "store/ToolInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

// Edits the shut down delay and the message for the remote screens, both kept through OptionsFile.
// Open reads the saved options into the controls and shows the dialog; OK gathers them again with
// shownOptions, has a message that is switched on checked, then writes and hides. Between the two,
// the controls alone hold the edits. The message is saved as the rows the memo displays, so the
// memo's width, font and wrapping have a part in what is stored. m_loading marks the dialog's own
// changes to the memo, which limitMemo must let pass.
TForm7::TForm7(QWidget* mainWindow) : QDialog(mainWindow), m_delayUnit(DelaySteps::kSeconds)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(tr("Options"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    setPalette(palette);
    // Outer size about 226 x 271 with a small tool-window caption.
    resize(kClientWidth, kClientHeight);
}

void TForm7::setVisible(bool visible)
{
    if (visible) {
        Skins::dress(this);
        ensureContents();
    }
    QDialog::setVisible(visible);
}

void TForm7::ensureContents()
{
    // Open and setVisible both call this; the memo tells whether the controls are there already.
    if (m_memo)
        return;
    auto* delayBox = new QGroupBox(tr("Delay "), this);
    delayBox->setObjectName(QStringLiteral("GroupBox1"));
    m_delayOn = new QCheckBox(tr("Delay Shut Down for : "), delayBox);
    m_delayOn->setObjectName(QStringLiteral("CheckBox1"));
    m_delayText = new QLineEdit(QStringLiteral("999 sec"), delayBox);
    m_delayText->setObjectName(QStringLiteral("Label1"));
    m_delayText->setReadOnly(true);
    m_delayText->setAlignment(Qt::AlignCenter);
    // Read-only and out of the focus order: the user changes the delay with the arrows only, so
    // the text keeps the form DelaySteps gave it.
    m_delayText->setFocusPolicy(Qt::NoFocus);
    m_delayText->setFixedWidth(
        m_delayText->fontMetrics().horizontalAdvance(QStringLiteral("999 min")) + 14);
    QPalette white = m_delayText->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    m_delayText->setPalette(white);
    m_delayArrows = new SpinButton(QStringLiteral("SpinButton1"), delayBox);
    m_delayArrows->setFixedWidth(14);
    // Matches the check box, which starts unticked; CheckBox1Click keeps the two together from
    // then on.
    m_delayArrows->setEnabled(false);
    // The delay text and its arrows go below the check box when the caption
    // and they do not fit one row of the narrow window.
    const int rowWidth = m_delayOn->sizeHint().width() + m_delayText->width() + 14 + 4;
    // The row needs the caption, the text, 14 for the arrows and two gaps of 2. Of the 28 taken
    // off the window's width, 20 are the layouts' side margins, 4 + 4 and 6 + 6. Whoever changes
    // those margins must change this sum too.
    const bool oneRow = rowWidth <= kClientWidth - 28;
    auto* delayColumn = new QVBoxLayout(delayBox);
    delayColumn->setContentsMargins(6, 4, 6, 6);
    delayColumn->setSpacing(2);
    auto* delayRow = new QHBoxLayout;
    delayRow->setSpacing(2);
    if (oneRow) {
        delayRow->addWidget(m_delayOn, 1);
    } else {
        delayColumn->addWidget(m_delayOn);
        delayRow->addSpacing(20);
    }
    delayRow->addWidget(m_delayText);
    delayRow->addWidget(m_delayArrows);
    // On one row the check box takes the spare width. On a row of its own, the text and arrows
    // need this stretch to stay at the left, 20 in from the edge.
    delayRow->addStretch(oneRow ? 0 : 1);
    delayColumn->addLayout(delayRow);

    auto* messageBox = new QGroupBox(tr("Message "), this);
    messageBox->setObjectName(QStringLiteral("GroupBox2"));
    m_messageOn = new QCheckBox(tr("Display Shut Down Message "), messageBox);
    m_messageOn->setObjectName(QStringLiteral("CheckBox2"));
    m_memo = new QPlainTextEdit(messageBox);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks a word longer than the box as well, so no text runs out of sight at the side. These
    // breaks also shape the rows that memoMessage joins.
    m_memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on: a tab character is no part of a message the tool takes.
    m_memo->setTabChangesFocus(true);
    // Set before limitMemo is connected, so the limit does not see it.
    m_memo->setPlainText(QStringLiteral("Enter Message Text Here :") + QString(9, u'\n'));
    m_memo->setEnabled(false);
    auto* messageColumn = new QVBoxLayout(messageBox);
    messageColumn->setContentsMargins(6, 4, 6, 6);
    messageColumn->setSpacing(4);
    messageColumn->addWidget(m_messageOn);
    messageColumn->addWidget(m_memo, 1);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("SpeedButton1"));
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("SpeedButton2"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(6);
    column->addWidget(delayBox);
    column->addWidget(messageBox, 1);
    column->addLayout(buttons);

    using ErrorReport::guarded;
    // clicked comes from the user, not from setChecked. That is why Open calls the two check box
    // handlers itself.
    connect(m_delayOn, &QCheckBox::clicked, this, guarded([this] { CheckBox1Click(); }));
    connect(m_messageOn, &QCheckBox::clicked, this, guarded([this] { CheckBox2Click(); }));
    connect(m_delayArrows, &SpinButton::upClick, this, guarded([this] { SpinButton1UpClick(); }));
    connect(m_delayArrows, &SpinButton::downClick, this,
            guarded([this] { SpinButton1DownClick(); }));
    connect(ok, &QPushButton::clicked, this, guarded([this] { SpeedButton1Click(); }));
    connect(cancel, &QPushButton::clicked, this, guarded([this] { SpeedButton2Click(); }));
    connect(m_memo->document(), &QTextDocument::contentsChange, this, &TForm7::limitMemo);

    // What a screen reader says: the captions without their padding, and
    // what the delay's text and arrows and the message's box hold.
    delayBox->setAccessibleName(tr("Delay"));
    delayBox->setAccessibleDescription(tr("A countdown before each PC goes down"));
    m_delayOn->setAccessibleName(tr("Delay Shut Down for"));
    m_delayText->setAccessibleName(tr("Delay time"));
    m_delayText->setAccessibleDescription(tr("In seconds or minutes, set with the arrows"));
    m_delayArrows->setAccessibleName(tr("Delay up and down"));
    m_delayArrows->setAccessibleDescription(tr("Steps the delay up or down"));
    messageBox->setAccessibleName(tr("Message"));
    messageBox->setAccessibleDescription(tr("A message shown on the remote screens"));
    m_messageOn->setAccessibleName(tr("Display Shut Down Message"));
    m_memo->setAccessibleName(tr("Message text"));
    m_memo->setAccessibleDescription(tr("Shown on the remote screens; no double quotes"));
}

void TForm7::Open()
{
    // Read before any control is touched, so an exception here leaves the dialog as it was. When
    // the dialog is already open, the values read replace whatever was changed and not saved.
    const Options options = OptionsFile::read();
    ensureContents();
    m_delayOn->setChecked(options.delayOn);
    CheckBox1Click();
    m_messageOn->setChecked(options.messageOn);
    CheckBox2Click();
    m_delayText->setText(options.delayText);
    showCentred(this);
    loadMemo(options.messageText);
}

void TForm7::CheckBox1Click()
{
    m_delayArrows->setEnabled(m_delayOn->isChecked());
}

// Only locks the box; its text stays, and shownOptions returns it with the message switched off
// too.
void TForm7::CheckBox2Click()
{
    m_memo->setEnabled(m_messageOn->isChecked());
}

// The shown text is itself the value: DelaySteps works out the next one from it and m_delayUnit,
// and the result is written back.
void TForm7::SpinButton1UpClick()
{
    m_delayText->setText(DelaySteps::nextDelayText(m_delayText->text(), m_delayUnit));
}

void TForm7::SpinButton1DownClick()
{
    m_delayText->setText(DelaySteps::previousDelayText(m_delayText->text(), m_delayUnit));
}

void TForm7::SpeedButton1Click()
{
    // Taken once, so that the message checked is the very one written.
    const Options options = shownOptions();
    if (options.messageOn) {
        // A message the tool refuses would stop every later run; it is not
        // saved.
        if (const Expected<Done> message = ToolInput::checkMessage(options.messageText); !message) {
            QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                            tr("The message cannot be sent to the PCs (%1). Change it and "
                               "press OK again.")
                                .arg(message.reason().shown()),
                            QMessageBox::Ok, this);
            Skins::dress(&box);
            BoxWidth::fitTitle(box);
            box.exec();
            // Leaves the dialog open with everything as entered, so the user can correct the
            // message.
            return;
        }
    }
    // Hides only after the write, so an exception here keeps the dialog and its entries on screen.
    OptionsFile::write(options);
    hide();
}

// Nothing is put back here; the next Open replaces the dropped entries with the saved ones.
void TForm7::SpeedButton2Click()
{
    hide();
}

Options TForm7::shownOptions() const
{
    return {m_delayOn->isChecked(), m_messageOn->isChecked(), m_delayText->text(), memoMessage()};
}

// Lists the memo's text as the rows seen on screen: a paragraph wrapped twice gives three rows, an
// empty line gives one empty row. Wrapping drops no characters, as a row keeps the space at its
// end; joined again, the rows of a paragraph are its exact text.
QStringList TForm7::memoDisplayRows() const
{
    QStringList rows;
    QTextDocument* document = m_memo->document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The plain text layout works out a paragraph's lines only when they are needed, so one
        // not yet displayed may have none. This makes it do so now.
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout* lines = block.layout();
        const QString text = block.text();
        if (!lines || lines->lineCount() == 0) {
            // A paragraph without laid out lines counts as one row, so its text is not lost.
            rows.append(text);
            continue;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            rows.append(text.mid(line.textStart(), line.textLength()));
        }
    }
    return rows;
}

QString TForm7::memoMessage() const
{
    // Joins with nothing in between, so a typed line break disappears: "Save" above "now" becomes
    // "Savenow". Rows after the first kSavedRows are left out; with fewer rows, mid takes those
    // there are.
    return memoDisplayRows().mid(0, kSavedRows).join(QString());
}

// The saved message on the first line and the nine empty lines below, as
// at the first Open: rows of an earlier message that the box had wrapped,
// or lines typed and not saved, would be joined onto the message again at
// the next OK, so that each Open and OK made it longer.
void TForm7::loadMemo(const QString& message)
{
    // The nine line breaks count as characters too: a message of 250 comes to 259 and would lose
    // its end to limitMemo without this flag.
    m_loading = true;
    m_memo->setPlainText(message + QString(9, u'\n'));
    m_loading = false;
}

// Runs after the memo has changed and takes back what is too much. The unnamed argument is the
// number of characters removed, which does not matter here; a change that adds nothing cannot
// break the limit.
void TForm7::limitMemo(int position, int, int added)
{
    if (m_loading || added <= 0)
        return;
    // The box takes at most 255 characters, a line break counting as one.
    const int excess = m_memo->document()->characterCount() - 1 - kMemoMaxLength;
    // characterCount includes the document's closing paragraph mark, hence the 1 taken off. With
    // 253 characters in the box, pasting 10 gives 264 - 1 - 255 = 8 too many.
    if (excess <= 0)
        return;
    // Never cuts more than was just added, as a loaded text may already be over the limit. One
    // character typed into 259 makes an excess of 5, yet only that character goes.
    const int cut = std::min(excess, added);
    QTextCursor cursor(m_memo->document());
    // Selects the end of the added text, so its beginning and the older text round it stay. Of 10
    // pasted with 8 to cut, the first two remain.
    cursor.setPosition(position + added - cut);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    // The removal sends contentsChange again while this call is still running; the flag makes that
    // inner call return at once.
    m_loading = true;
    cursor.removeSelectedText();
    m_loading = false;
}
