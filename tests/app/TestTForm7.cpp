// Tests of the Options dialog, driven through its controls.
#include "app/SpinButton.h"
#include "app/TForm7.h"
#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "schedule/DelaySteps.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Drives the options dialog with simulated clicks and keys and compares its controls, the bytes of
// data/options.ini and the errors recorded. Before a test function or data row, init writes kSaved
// into a fresh folder and builds the form and the recorder; cleanup removes them. Open fills the
// controls from the file, OK turns them back into its four lines, and Cancel leaves the file
// alone. Much of the testing is about the message box, where typed lines, wrapped rows and the ten
// lines on show must still end up as one saved line.
class TestTForm7 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithItsDesignState();
    void openFillsTheDialog_data();
    void openFillsTheDialog();
    void openWithoutTheFileShowsNothing();
    void checkBoxesEnableTheirInputs();
    void arrowsStepTheDelay();
    void badDelayTextIsReportedAndKept();
    void okJoinsTheTypedLines();
    void okSavesTheWrappedRowsUpToTheEighth();
    void memoTakesAtMost255Characters();
    void openAndOkKeepTheMessage_data();
    void openAndOkKeepTheMessage();
    void okRefusesAMessageTheToolRefuses();
    void okThatCannotWriteKeepsTheDialog();
    void cancelWritesNothing();

private:
    // Both the type and the object name must match, otherwise the result is null.
    template <class T> T* control(const char* name) const { return m_form->findChild<T*>(name); }
    QToolButton* arrow(const char* which) const
    {
        return control<SpinButton>("SpinButton1")->findChild<QToolButton*>(which);
    }
    QPlainTextEdit* memo() const { return control<QPlainTextEdit>("Memo1"); }
    void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    // A plain QTest click lands in the middle of the widget, which can lie outside the part of a
    // check box that reacts. Six pixels from the left edge, at half height, hits the box itself.
    void clickCheckBox(const char* name)
    {
        auto* box = control<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Clears the whole memo first, including the empty lines that Open leaves below the message,
    // so the text is then exactly what was typed. The memo must be enabled, which kSaved sees to
    // by having the message switched on.
    void typeMessage(const QString& text)
    {
        memo()->setFocus();
        memo()->selectAll();
        QTest::keyClick(memo(), Qt::Key_Delete);
        QTest::keyClicks(memo(), text);
    }

    std::unique_ptr<DataFolder> m_folder;
    std::unique_ptr<TForm7> m_form;
    std::unique_ptr<ErrorRecorder> m_errors;
};

// The four lines are the delay check box, the message check box, the delay text and the message.
// Tests that expect no write compare the file with this value.
const QByteArray kSaved = "unchecked\r\nchecked\r\n45 sec\r\nGoing down\r\n";

// The folder and its file come first, since the form's Open reads them. The contents are asked for
// here because some tests use controls before any Open.
void TestTForm7::init()
{
    m_folder = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
    m_folder->writeBytes("data/options.ini", kSaved);
    m_form = std::make_unique<TForm7>();
    m_form->ensureContents();
    m_errors = std::make_unique<ErrorRecorder>();
}

// Releases in the reverse order of init, so the form is gone before the folder it works in.
void TestTForm7::cleanup()
{
    m_errors.reset();
    m_form.reset();
    m_folder.reset();
}

// Checks the form before any Open: the message check box is off although kSaved has it on, and the
// delay reads 999 sec, not 45 sec.
void TestTForm7::startsWithItsDesignState()
{
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Options"));
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->isModal());
    QVERIFY(m_form->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(control<QGroupBox>("GroupBox1")->title(), QStringLiteral("Delay "));
    QCOMPARE(control<QGroupBox>("GroupBox2")->title(), QStringLiteral("Message "));
    QCOMPARE(control<QCheckBox>("CheckBox1")->text(), QStringLiteral("Delay Shut Down for : "));
    QCOMPARE(control<QCheckBox>("CheckBox2")->text(), QStringLiteral("Display Shut Down Message "));
    QVERIFY(!control<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(!control<QCheckBox>("CheckBox2")->isChecked());
    QCOMPARE(control<QLineEdit>("Label1")->text(), QStringLiteral("999 sec"));
    QVERIFY(control<QLineEdit>("Label1")->isReadOnly());
    QVERIFY(!control<SpinButton>("SpinButton1")->isEnabled());
    QVERIFY(!memo()->isEnabled());
    // One line of text and nine line breaks, so the memo begins with ten lines. The tests of Open
    // rely on the same nine breaks.
    QCOMPARE(memo()->toPlainText(),
             QStringLiteral("Enter Message Text Here :") + QString(9, u'\n'));
    QCOMPARE(control<QPushButton>("SpeedButton1")->text(), QStringLiteral("OK"));
    QCOMPARE(control<QPushButton>("SpeedButton2")->text(), QStringLiteral("Cancel"));
    QCOMPARE(m_form->delayUnit(), DelaySteps::kSeconds);
    m_form->show();
    // Allows eight pixels either way: a width of 214 to 230 and a height of 242 to 258.
    QVERIFY2(qAbs(m_form->width() - 222) <= 8 && qAbs(m_form->height() - 250) <= 8,
             qPrintable(QStringLiteral("%1 x %2").arg(m_form->width()).arg(m_form->height())));
    // Every control lies inside the window.
    for (const char* name : {"GroupBox1", "GroupBox2", "SpeedButton1", "SpeedButton2"}) {
        // This local hides the control helper, so findChild is called directly.
        auto* control = m_form->findChild<QWidget*>(name);
        QVERIFY2(m_form->rect().contains(control->geometry()), name);
    }
}

// Only the exact word "checked" switches a box on. Lines that the file does not have count as off
// or as empty text, down to a file with nothing in it.
void TestTForm7::openFillsTheDialog_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("delayOn");
    QTest::addColumn<bool>("messageOn");
    QTest::addColumn<QString>("delayText");
    QTest::addColumn<QString>("firstRow");
    QTest::newRow("delay on, message off")
        << QByteArray("checked\r\nunchecked\r\n5 min\r\nHi\r\n") << true << false << "5 min"
        << "Hi";
    QTest::newRow("Checked with a capital is off")
        << QByteArray("Checked\r\nchecked\r\n30 sec\r\n") << false << true << "30 sec"
        << "";
    QTest::newRow("an empty file") << QByteArray("") << false << false << ""
                                   << "";
}

void TestTForm7::openFillsTheDialog()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, delayOn);
    QFETCH(bool, messageOn);
    QFETCH(QString, delayText);
    QFETCH(QString, firstRow);
    m_folder->writeBytes("data/options.ini", file);
    m_form->Open();
    QVERIFY(m_form->isVisible());
    QCOMPARE(control<QCheckBox>("CheckBox1")->isChecked(), delayOn);
    // The arrows must follow their check box on loading as well, not only when it is clicked.
    QCOMPARE(control<SpinButton>("SpinButton1")->isEnabled(), delayOn);
    QCOMPARE(control<QCheckBox>("CheckBox2")->isChecked(), messageOn);
    QCOMPARE(memo()->isEnabled(), messageOn);
    QCOMPARE(control<QLineEdit>("Label1")->text(), delayText);
    // The first line is replaced; the nine empty lines below stay.
    QCOMPARE(memo()->toPlainText(), firstRow + QString(9, u'\n'));
}

// Here the window must stay hidden and the controls untouched when the file is missing, so Open
// has to read the file before it shows or changes anything.
void TestTForm7::openWithoutTheFileShowsNothing()
{
    QFile::remove("data/options.ini");
    try {
        m_form->Open();
        // QFAIL leaves the test, so the lines after the catch are reached only when the IoError
        // was thrown.
        QFAIL("no IoError");
    } catch (const IoError& error) {
        QCOMPARE(error.message(), QStringLiteral("File not found"));
    }
    QVERIFY(!m_form->isVisible());
    QCOMPARE(control<QLineEdit>("Label1")->text(), QStringLiteral("999 sec"));
}

// kSaved has the delay off and the message on, so the first click enables the arrows, the second
// disables the memo and the third disables the arrows again.
void TestTForm7::checkBoxesEnableTheirInputs()
{
    m_form->Open();
    clickCheckBox("CheckBox1");
    QVERIFY(control<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(control<SpinButton>("SpinButton1")->isEnabled());
    clickCheckBox("CheckBox2");
    QVERIFY(!control<QCheckBox>("CheckBox2")->isChecked());
    QVERIFY(!memo()->isEnabled());
    clickCheckBox("CheckBox1");
    QVERIFY(!control<SpinButton>("SpinButton1")->isEnabled());
}

void TestTForm7::arrowsStepTheDelay()
{
    m_folder->writeBytes("data/options.ini", "checked\r\nchecked\r\n58 sec\r\n\r\n");
    m_form->Open();
    QStringList seen;
    for (const char* which : {"Up", "Up", "Up", "Down", "Down", "Down"}) {
        QTest::mouseClick(arrow(which), Qt::LeftButton);
        seen << control<QLineEdit>("Label1")->text();
    }
    // Sixty seconds are shown as 1 min, and from there a step is a whole minute. Down from 1 min
    // goes back to 59 sec, so the same values are passed in both directions.
    QCOMPARE(seen, (QStringList{"59 sec", "1 min", "2 min", "1 min", "59 sec", "58 sec"}));
    QCOMPARE(m_form->delayUnit(), DelaySteps::kSeconds);

    // The unit lives on between Opens: "1000 min" has no unit letter.
    m_folder->writeBytes("data/options.ini", "checked\r\nchecked\r\n2 min\r\n\r\n");
    // The unit was seconds after the loop above; this round with 2 min leaves it at minutes. That
    // is why Down on "1000 min" gives 999 min.
    m_form->Open();
    QTest::mouseClick(arrow("Up"), Qt::LeftButton);
    m_folder->writeBytes("data/options.ini", "checked\r\nchecked\r\n1000 min\r\n\r\n");
    m_form->Open();
    QTest::mouseClick(arrow("Down"), Qt::LeftButton);
    QCOMPARE(control<QLineEdit>("Label1")->text(), QStringLiteral("999 min"));
    QCOMPARE(m_errors->texts(), QStringList());
}

// Without a blank before the unit the text is not a number and a unit. Both clicks report the
// whole text, and neither changes it.
void TestTForm7::badDelayTextIsReportedAndKept()
{
    m_folder->writeBytes("data/options.ini", "checked\r\nchecked\r\n45sec\r\n\r\n");
    m_form->Open();
    QTest::mouseClick(arrow("Up"), Qt::LeftButton);
    QTest::mouseClick(arrow("Down"), Qt::LeftButton);
    QCOMPARE(m_errors->texts(),
             QStringList(2, QStringLiteral("'45sec' is not a valid integer value.")));
    QCOMPARE(control<QLineEdit>("Label1")->text(), QStringLiteral("45sec"));
}

// The file has one line for the message, so the line break between the two words is dropped with
// nothing put in its place. The delay text is saved even though the delay is off.
void TestTForm7::okJoinsTheTypedLines()
{
    m_form->Open();
    typeMessage(QStringLiteral("Hello"));
    QTest::keyClick(memo(), Qt::Key_Return);
    QTest::keyClicks(memo(), QStringLiteral("world"));
    click("SpeedButton1");
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_folder->read("data/options.ini"),
             QByteArray("unchecked\r\nchecked\r\n45 sec\r\nHelloworld\r\n"));
}

// Saves by rows as displayed, not by lines as typed. Five lines that each take at least two rows
// give ten or more, of which OK keeps eight. Where the rows break depends on the font, so the
// expected text is built from memoDisplayRows and not written out here.
void TestTForm7::okSavesTheWrappedRowsUpToTheEighth()
{
    m_form->Open();
    // Five typed lines, each long enough to wrap onto a second row.
    QStringList lines;
    // Nine words of four characters and eight blanks make 44 characters a line. Five lines and
    // four breaks come to 224, which stays below the memo's limit of 255.
    for (int line = 0; line < 5; ++line) {
        QStringList words;
        for (int i = 0; i < 9; ++i)
            words << QStringLiteral("w%1x%2").arg(line).arg(i);
        lines << words.join(u' ');
    }
    typeMessage(lines[0]);
    for (int line = 1; line < 5; ++line) {
        QTest::keyClick(memo(), Qt::Key_Return);
        QTest::keyClicks(memo(), lines[line]);
    }
    const QString message = lines.join(QString());
    QCOMPARE(memo()->toPlainText(), lines.join(u'\n'));
    const QStringList rows = m_form->memoDisplayRows();
    QVERIFY2(rows.size() > 8, qPrintable(rows.join(u'|')));
    // Joined again, the rows must give the typed text without its line breaks, so wrapping neither
    // loses nor repeats a character.
    QCOMPARE(rows.join(QString()), message);
    // Each row fits the box, and a blank at a wrap ends the upper row.
    const QFontMetrics metrics(memo()->font());
    int wraps = 0;
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        QVERIFY(!rows[i + 1].startsWith(u' '));
        wraps += rows[i].endsWith(u' ');
        // Trimmed first, because the blank that ends a wrapped row may hang over the edge.
        QVERIFY(metrics.horizontalAdvance(rows[i].trimmed()) <= memo()->viewport()->width());
    }
    // Each row beyond the number of typed lines comes from a wrap, and a wrap is counted by its
    // closing blank: ten rows from five lines would mean five wraps.
    QCOMPARE(wraps, rows.size() - lines.size());
    click("SpeedButton1");
    const QString saved = rows.mid(0, 8).join(QString());
    // Makes sure that something really was cut off; otherwise the file comparison would pass
    // without testing the limit.
    QVERIFY(saved.size() < message.size());
    QCOMPARE(m_folder->read("data/options.ini"),
             "unchecked\r\nchecked\r\n45 sec\r\n" + saved.toUtf8() + "\r\n");
}

void TestTForm7::memoTakesAtMost255Characters()
{
    m_form->Open();
    typeMessage(QString(250, u'a'));
    QTest::keyClicks(memo(), QStringLiteral("bcdefghij"));
    // Of the nine letters only five still fit: 250 + 5 = 255.
    QCOMPARE(memo()->toPlainText(), QString(250, u'a') + QStringLiteral("bcdef"));
    // A line break counts as a character too, so in a full memo Return adds nothing, wherever the
    // cursor is.
    memo()->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo(), Qt::Key_Return);
    QCOMPARE(memo()->toPlainText().size(), 255);
}

// The messages cover wrapping at blanks, a word of 70 characters that has to break inside itself,
// and text left over from typing that was not saved.
void TestTForm7::openAndOkKeepTheMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("typedBefore");
    QTest::newRow("a message the box wraps")
        << QStringLiteral("This PC is being switched off by the administrator.") << QStringList{};
    QTest::newRow("a long message of one word")
        << QString(70, u'x') + QStringLiteral(" tail") << QStringList{};
    QTest::newRow("a short message after a longer one was typed")
        << QStringLiteral("Hi") << QStringList{QString(60, u'y') + QStringLiteral(" more")};
    QTest::newRow("lines typed and not saved")
        << QStringLiteral("Good night") << QStringList{QStringLiteral("a"), QStringLiteral("b")};
}

// Every Open shows the saved message as it is, so that an Open and an OK,
// however often, save it unchanged.
void TestTForm7::openAndOkKeepTheMessage()
{
    QFETCH(QString, message);
    QFETCH(QStringList, typedBefore);
    const QByteArray file = "unchecked\r\nchecked\r\n45 sec\r\n" + message.toUtf8() + "\r\n";
    m_folder->writeBytes("data/options.ini", file);
    // Types something else and leaves with Cancel, so the next Open finds a memo with old text and
    // possibly several lines in it.
    if (!typedBefore.isEmpty()) {
        m_form->Open();
        typeMessage(typedBefore.first());
        for (const QString& line : typedBefore.mid(1)) {
            QTest::keyClick(memo(), Qt::Key_Return);
            QTest::keyClicks(memo(), line);
        }
        click("SpeedButton2");
    }
    // Each round opens twice, once left by Cancel and once by OK, so a reload is tested after
    // both. A blank or break gained or lost per save would show in the file.
    for (int round = 0; round < 3; ++round) {
        m_form->Open();
        QCOMPARE(memo()->toPlainText(), message + QString(9, u'\n'));
        click("SpeedButton2");
        m_form->Open();
        click("SpeedButton1");
        QCOMPARE(m_folder->read("data/options.ini"), file);
    }
}

// OK is expected to stop at a modal message box, and the click does not return until that box is
// closed. A timer started beforehand therefore finds the box, notes its text and presses its
// button.
void TestTForm7::okRefusesAMessageTheToolRefuses()
{
    m_form->Open();
    typeMessage(QStringLiteral("Say \"bye\""));
    QString boxText;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Read before the click, since the box may be gone afterwards.
            boxText = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        } else if (waited.elapsed() > 5000 && QApplication::activeModalWidget()) {
            // If some other modal dialog is open after five seconds it is rejected, so the test
            // fails on the empty text and does not hang.
            qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        }
    });
    poll.start(10);
    click("SpeedButton1");
    QTRY_VERIFY(!boxText.isEmpty());
    poll.stop();
    QVERIFY2(boxText.contains(QStringLiteral("double quote")), qPrintable(boxText));
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_folder->read("data/options.ini"), kSaved);

    // With the message switched off the tool never gets it: it is kept.
    clickCheckBox("CheckBox2");
    click("SpeedButton1");
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_folder->read("data/options.ini"),
             QByteArray("unchecked\r\nunchecked\r\n45 sec\r\nSay \"bye\"\r\n"));
}

void TestTForm7::okThatCannotWriteKeepsTheDialog()
{
    m_form->Open();
    // Removed only after Open, which needs the file; OK then has no folder to write into, and the
    // dialog must stay open with its contents.
    QVERIFY(QDir("data").removeRecursively());
    click("SpeedButton1");
    QCOMPARE(m_errors->texts(), QStringList{"Invalid filename."});
    QVERIFY(m_form->isVisible());
}

void TestTForm7::cancelWritesNothing()
{
    m_form->Open();
    clickCheckBox("CheckBox1");
    typeMessage(QStringLiteral("Changed"));
    click("SpeedButton2");
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_folder->read("data/options.ini"), kSaved);
    // Cancel only hides the form: the delay box stays checked although the file still says
    // unchecked, and that lasts until another Open loads the file.
    QVERIFY(control<QCheckBox>("CheckBox1")->isChecked());
}

// Supplies main with a QApplication, which the widgets need. The include after it brings in the
// moc output for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestTForm7)
#include "TestTForm7.moc"
