// The daily timer and the Options dialog through the program's real windows:
// the timer switches kept in agreement, the Set Timer and Options dialogs
// opened from the Tools menu and the tray menu, the switch across a restart,
// and a timed run started by the clock watch exactly once.
#include "app/SpinButton.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The expected bytes of a data file are given here as UTF-8 literals, one for each line. The line
// ends are left to DataFolder::crlf, so a comparison with m_data->read() covers the ends as well
// as the words.
QByteArray crlf(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list.append(QString::fromUtf8(line));
    return DataFolder::crlf(list);
}

// The lookup takes two steps because the arrow names repeat: a dialog with three spin buttons has
// an "Up" in each. The named spin button must exist, since its result is used at once.
QToolButton* arrow(QWidget* dialog, const char* spin, const char* which)
{
    return dialog->findChild<SpinButton*>(QLatin1String(spin))
        ->findChild<QToolButton*>(QLatin1String(which));
}

// findChild gives null for a name or type that does not match, so the name must be that of a
// QPushButton in the dialog.
QPushButton* button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// The child must be a QLabel. In Options the object called Label1 is a QLineEdit, which is why
// optionsSavesTheDialog looks it up by itself instead of calling this.
QString field(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLabel*>(QLatin1String(name))->text();
}

// Clicks a tray menu item the way the user does: the menu opened by a right
// click on the tray icon, then a click on the item.
void chooseFromTrayMenu(ProgramWindows& program, const char* name)
{
    program.trayMessage(QSystemTrayIcon::Context);
    QMenu* menu = program.form().trayMenu();
    // The rectangle of an item is dependable once the menu is on the screen, so the click waits
    // for that. A QVERIFY that fails here leaves this helper alone: the test is marked as failed,
    // but its next line still runs.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QAction* action = program.item(name);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    // The menu closes as a result of the click. Waiting for it lets pending events run before the
    // caller checks what the item did.
    QTRY_VERIFY(!menu->isVisible());
}

} // namespace

// The tests build their ProgramWindows as a local variable, while the data folder and the error
// recorder belong to the class. The windows are therefore gone by the time cleanup() takes the
// folder away.
class TestTimerSwitches : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkBoxTrayItemAndWatchAgree();
    void setTimerWritesTheTimeFile_data();
    void setTimerWritesTheTimeFile();
    void openingSetTimerKeepsTheTimerOn_data();
    void openingSetTimerKeepsTheTimerOn();
    void optionsSavesTheDialog_data();
    void optionsSavesTheDialog();
    void optionsRefusesAMessageTheToolWouldRefuse();
    void timerSwitchSurvivesARestart();
    void timedRunStartsOnceAtTheSetSecond_data();
    void timedRunStartsOnceAtTheSetSecond();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// files or errors left by the one before.
void TestTimerSwitches::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
}

void TestTimerSwitches::cleanup()
{
    // Taken down in the reverse order of init(): the recorder goes while the folder is still
    // there.
    m_errors.reset();
    m_data.reset();
}

// Three things must agree: CheckBox3, the tray item TimerOn1 and the clock watch. They do not
// change at the same moment, so the test checks both the delay of the tray item and the state
// after it has caught up.
void TestTimerSwitches::checkBoxTrayItemAndWatchAgree()
{
    ProgramWindows program;
    QAction* timerOn1 = program.item("TimerOn1");
    QVERIFY(!program.watchRunning());
    QVERIFY(!timerOn1->isChecked());

    // The check box switches the watch; the tray item follows only when the
    // tray menu next opens.
    QTest::mouseClick(program.checkBox3(), Qt::LeftButton);
    QVERIFY(program.checkBox3()->isChecked());
    QVERIFY(program.watchRunning());
    QCOMPARE(timerOn1->text(), QStringLiteral("Timer"));
    QVERIFY(!timerOn1->isChecked());
    program.trayMessage(QSystemTrayIcon::Context);
    // The time is the one in the time file of a fresh data folder, the same 9, 05, AM that Set
    // Timer shows when it opens.
    QCOMPARE(timerOn1->text(), QStringLiteral("Timer - 9:05:00 AM"));
    QVERIFY(timerOn1->isChecked());
    QVERIFY(program.timerOn1Shows(TrayLogic::TimerOnImage));
    program.closeTrayMenu();

    // The tray item switches all three off, and on again.
    chooseFromTrayMenu(program, "TimerOn1");
    QVERIFY(!program.watchRunning());
    QVERIFY(!program.checkBox3()->isChecked());
    QVERIFY(!timerOn1->isChecked());
    QVERIFY(program.timerOn1Shows(TrayLogic::TimerOffImage));
    // Opening the menu first brings the item's tick in line with the watch, here off. The click
    // then turns the item over, and the watch and the check box follow it.
    chooseFromTrayMenu(program, "TimerOn1");
    QVERIFY(program.watchRunning());
    QVERIFY(program.checkBox3()->isChecked());
    QVERIFY(timerOn1->isChecked());
    QVERIFY(program.timerOn1Shows(TrayLogic::TimerOnImage));

    // Clearing the box stops the watch; the menu then shows the plain item.
    QTest::mouseClick(program.checkBox3(), Qt::LeftButton);
    QVERIFY(!program.watchRunning());
    // The item still has its old tick at this point, because clearing the box does not reach it.
    // Only the opening of the tray menu below brings it up to date.
    QVERIFY(timerOn1->isChecked());
    program.trayMessage(QSystemTrayIcon::Context);
    QCOMPARE(timerOn1->text(), QStringLiteral("Timer"));
    QVERIFY(!timerOn1->isChecked());
    QVERIFY(program.timerOn1Shows(TrayLogic::TimerOffImage));
    program.closeTrayMenu();
    QCOMPARE(m_errors->texts(), QStringList());
}

// The rows cross the two ways in with the two ways out. The opener and fromTray belong together:
// SetTimer1 is the item of the Tools menu and SetTimer2 that of the tray menu.
void TestTimerSwitches::setTimerWritesTheTimeFile_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("fromTray");
    QTest::addColumn<bool>("ok");
    QTest::newRow("opened from the Tools menu, OK saves the new time")
        << "SetTimer1" << false << true;
    QTest::newRow("opened from the tray menu, OK saves the new time")
        << "SetTimer2" << true << true;
    QTest::newRow("opened from the Tools menu, Cancel writes nothing")
        << "SetTimer1" << false << false;
    QTest::newRow("opened from the tray menu, Cancel writes nothing")
        << "SetTimer2" << true << false;
}

void TestTimerSwitches::setTimerWritesTheTimeFile()
{
    QFETCH(QString, opener);
    QFETCH(bool, fromTray);
    QFETCH(bool, ok);
    ProgramWindows program;
    // The dialog must not exist yet, so the one found below was made by the menu item and not by
    // the start of the program.
    QVERIFY(!program.made<TForm6>());
    // The tray route is a real click on an open menu. The Tools route triggers the action
    // directly, without opening its menu.
    if (fromTray)
        chooseFromTrayMenu(program, qPrintable(opener));
    else
        program.item(qPrintable(opener))->trigger();
    TForm6& dialog = program.setTimer();
    QVERIFY(dialog.isVisible());
    // A modal dialog would hold up the main window, which the user must be able to reach while the
    // timer is being set.
    QVERIFY(!dialog.isModal());
    QCOMPARE(
        QStringList({field(&dialog, "Label2"), field(&dialog, "Label3"), field(&dialog, "Label4")}),
        QStringList({"9", "05", "AM"}));

    // 9 -> 11, 05 -> 04, AM -> PM.
    QTest::mouseClick(arrow(&dialog, "SpinButton1", "Up"), Qt::LeftButton);
    QTest::mouseClick(arrow(&dialog, "SpinButton1", "Up"), Qt::LeftButton);
    // One step down from 05 must give 04 with its leading zero, since the field's text is also
    // what goes into the file.
    QTest::mouseClick(arrow(&dialog, "SpinButton2", "Down"), Qt::LeftButton);
    QTest::mouseClick(arrow(&dialog, "SpinButton3", "Up"), Qt::LeftButton);
    QCOMPARE(
        QStringList({field(&dialog, "Label2"), field(&dialog, "Label3"), field(&dialog, "Label4")}),
        QStringList({"11", "04", "PM"}));

    // Read just before the button is pressed: the Cancel rows compare the file with these bytes,
    // so even a rewrite with other line ends would fail.
    const QByteArray before = m_data->read(QStringLiteral("data/timer.ini"));
    QTest::mouseClick(button(&dialog, ok ? "SpeedButton1" : "SpeedButton2"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The file holds the whole time first, with the seconds at 00, and then the hour, the minutes
    // and the half of the day on lines of their own.
    QCOMPARE(m_data->read(QStringLiteral("data/timer.ini")),
             ok ? crlf({"11:04:00 PM", "11", "04", "PM"}) : before);
    QCOMPARE(m_errors->texts(), QStringList());

    // OK switches nothing; the tray item names the saved time once the timer
    // is on.
    QVERIFY(!program.watchRunning());
    program.checkBox3()->click();
    program.trayMessage(QSystemTrayIcon::Context);
    // After Cancel the item must name 9:05:00 AM although the fields had been moved to 11, 04, PM:
    // the name follows the saved time, not the dialog.
    QCOMPARE(program.item("TimerOn1")->text(),
             ok ? QStringLiteral("Timer - 11:04:00 PM") : QStringLiteral("Timer - 9:05:00 AM"));
    program.closeTrayMenu();
}

void TestTimerSwitches::openingSetTimerKeepsTheTimerOn_data()
{
    QTest::addColumn<bool>("fileMissing");
    QTest::newRow("with the time file") << false;
    QTest::newRow("with the time file missing the error shows and the watch runs on") << true;
}

void TestTimerSwitches::openingSetTimerKeepsTheTimerOn()
{
    QFETCH(bool, fileMissing);
    ProgramWindows program;
    program.checkBox3()->click();
    QVERIFY(program.watchRunning());
    // The file goes after the program has started and the watch is running, so the missing file is
    // met while the dialog opens.
    if (fileMissing)
        m_data->remove(QStringLiteral("data/timer.ini"));
    program.item("SetTimer1")->trigger();
    QVERIFY(program.setTimer().isVisible());
    // The missing file must be reported exactly once; a second report would make the list longer
    // and fail the comparison.
    QCOMPARE(m_errors->texts(), fileMissing ? QStringList{"File not found."} : QStringList());
    QVERIFY(program.watchRunning());
    QVERIFY(program.checkBox3()->isChecked());
    // Its fields keep what they showed before.
    QCOMPARE(field(&program.setTimer(), "Label2"),
             fileMissing ? QStringLiteral("12") : QStringLiteral("9"));
}

void TestTimerSwitches::optionsSavesTheDialog_data()
{
    QTest::addColumn<bool>("fromTray");
    QTest::newRow("opened from the Tools menu") << false;
    QTest::newRow("opened from the tray menu") << true;
}

void TestTimerSwitches::optionsSavesTheDialog()
{
    QFETCH(bool, fromTray);
    ProgramWindows program;
    // Like Set Timer, the Options dialog is made when it is first opened.
    QVERIFY(!program.made<TForm7>());
    if (fromTray)
        chooseFromTrayMenu(program, "Options");
    else
        program.item("Options1")->trigger();
    TForm7& dialog = program.options();
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.isModal());
    auto* delayOn = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    auto* messageOn = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox2"));
    auto* delayText = dialog.findChild<QLineEdit*>(QStringLiteral("Label1"));
    auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    // A fresh data folder gives a delay of 30 seconds with both boxes clear. The memo stays
    // disabled until the message box is ticked.
    QCOMPARE(delayText->text(), QStringLiteral("30 sec"));
    QVERIFY(!delayOn->isChecked() && !messageOn->isChecked());
    QVERIFY(!memo->isEnabled());

    // The click lands 6 pixels from the left at half the height, where the box itself is drawn, so
    // it does not depend on how wide the widget or its caption is.
    QTest::mouseClick(delayOn, Qt::LeftButton, {}, QPoint(6, delayOn->height() / 2));
    QTest::mouseClick(arrow(&dialog, "SpinButton1", "Up"), Qt::LeftButton);
    QCOMPARE(delayText->text(), QStringLiteral("31 sec"));
    QTest::mouseClick(messageOn, Qt::LeftButton, {}, QPoint(6, messageOn->height() / 2));
    QVERIFY(memo->isEnabled());
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Back"));
    // The memo now holds two lines, "Back" and " soon". The file has one line for the message, so
    // the line break must be gone from it: the typed space is the only gap in "Back soon".
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral(" soon"));
    QTest::mouseClick(button(&dialog, "SpeedButton1"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    // The order of the lines is the delay box, the message box, the delay and the message.
    QCOMPARE(m_data->read(QStringLiteral("data/options.ini")),
             crlf({"checked", "checked", "31 sec", "Back soon"}));
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestTimerSwitches::optionsRefusesAMessageTheToolWouldRefuse()
{
    ProgramWindows program;
    program.item("Options1")->trigger();
    TForm7& dialog = program.options();
    auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->click();
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Say \"bye\""));
    const QByteArray before = m_data->read(QStringLiteral("data/options.ini"));

    QString boxText;
    // The answerer must be in place before OK is clicked, because a modal box runs its own event
    // loop inside that click. Returning false passes over a modal window that is not a message
    // box.
    ModalAnswerer answerer([&boxText](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        boxText = box->text();
        box->accept();
        return true;
    });
    QTest::mouseClick(button(&dialog, "SpeedButton1"), Qt::LeftButton);
    QTRY_VERIFY(answerer.answered());
    QVERIFY2(boxText.contains(QStringLiteral("cannot be sent")), qPrintable(boxText));
    // The dialog stays open with the refused text, so the user can correct it, and nothing has
    // been written yet.
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_data->read(QStringLiteral("data/options.ini")), before);

    // Mended, the message is saved.
    memo->selectAll();
    QTest::keyClicks(memo, QStringLiteral("Say bye"));
    QTest::mouseClick(button(&dialog, "SpeedButton1"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(m_data->read(QStringLiteral("data/options.ini")),
             crlf({"unchecked", "checked", "30 sec", "Say bye"}));
}

void TestTimerSwitches::timerSwitchSurvivesARestart()
{
    ProgramWindows program;
    program.checkBox3()->click();
    // The second start works on the same data folder, so what it shows must have come from the
    // files the first one saved.
    program.restart();
    QVERIFY(program.checkBox3()->isChecked());
    QVERIFY(program.watchRunning());
    QVERIFY(program.item("TimerOn1")->isChecked());
    QVERIFY(program.timerOn1Shows(TrayLogic::TimerOnImage));
    // The tick and the image are right from the start, but the time is missing from the text: it
    // is added when the tray menu opens.
    QCOMPARE(program.item("TimerOn1")->text(), QStringLiteral("Timer"));

    // Switched off through the tray item, it stays off after the next start.
    program.item("TimerOn1")->trigger();
    program.restart();
    QVERIFY(!program.checkBox3()->isChecked());
    QVERIFY(!program.watchRunning());
    QVERIFY(!program.item("TimerOn1")->isChecked());
    // The switch is the third line of the file, index 2. Splitting at the line feed leaves the
    // carriage return on the text, hence the "\r". A shorter file gives an empty value and fails
    // the comparison.
    QCOMPARE(m_data->read(QStringLiteral("data/halvern.ini")).split('\n').value(2),
             QByteArray("unchecked\r"));
    QCOMPARE(m_errors->texts(), QStringList());
}

// ws-2 is not ticked in the group, so it must be missing from the calls. The delay shows as the
// number after -t: 0 with the delay off, 30 with it on. In the last row the PCs are ticked but
// their group is not, which gives no calls.
void TestTimerSwitches::timedRunStartsOnceAtTheSetSecond_data()
{
    QTest::addColumn<bool>("groupTicked");
    QTest::addColumn<bool>("delayOn");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("status");
    QTest::newRow("a ticked group powers down its ticked PCs")
        << true << false << QStringList({"-f -k -t 0 \\\\ws-1", "-f -k -t 0 \\\\ws-3"})
        << "Complete. 2 of 2 accepted.";
    QTest::newRow("with the delay on the watch rests during the run and goes on after")
        << true << true << QStringList({"-f -k -t 30 \\\\ws-1", "-f -k -t 30 \\\\ws-3"})
        << "Complete. 2 of 2 accepted.";
    QTest::newRow("nothing ticked asks for a selection")
        << false << false << QStringList() << "Select Group(s) Then Click Halvern.";
}

void TestTimerSwitches::timedRunStartsOnceAtTheSetSecond()
{
    QFETCH(bool, groupTicked);
    QFETCH(bool, delayOn);
    QFETCH(QStringList, calls);
    QFETCH(QString, status);
    if (delayOn)
        m_data->write(QStringLiteral("data/options.ini"),
                      {"checked", "unchecked", "30 sec", "Going down"});
    m_data->addGroup(QStringLiteral("Lab"), {"ws-1", "ws-2", "ws-3"}, {true, false, true},
                     groupTicked);
    ProgramWindows::writeStandInTool(*m_data);
    ProgramWindows program;
    QTimer* timer2 = program.timer("Timer2");
    // The spy is connected before the first tick, so a match that came too early would be counted
    // too.
    QSignalSpy matched(program.form().clockWatch(), &ClockWatch::matched);
    // The clock is held two seconds before the set time of 9:05:00, which leaves two ticks that
    // must not match.
    program.setTime(QTime(9, 4, 58));
    program.checkBox3()->click();

    // Timer1 ticks with the held clock; nothing before the set second.
    QVERIFY(program.tick());
    program.setTime(QTime(9, 4, 59));
    QVERIFY(program.tick());
    QVERIFY(!timer2->isActive());
    QCOMPARE(matched.size(), 0);
    QCOMPARE(program.form().status(), QStringLiteral("Ready."));

    program.setTime(QTime(9, 5, 0));
    QVERIFY(program.tick());
    QVERIFY(timer2->isActive());
    QCOMPARE(matched.size(), 1);
    // The run waits for Timer2's own second.
    QCOMPARE(timer2->interval(), 1000);
    QCOMPARE(program.form().status(), QStringLiteral("Ready."));
    QVERIFY(!m_data->exists(QStringLiteral("log.txt")));

    // Timer2 is fired by hand instead of waiting out its second. The run then goes on by itself,
    // so its status and the tool's calls are polled for.
    QVERIFY(DrivenTimers::fire(timer2));
    QTRY_COMPARE(program.form().status(), status);
    QVERIFY(m_data->exists(QStringLiteral("log.txt")));
    // Timer2 must have stopped after firing once, or it would start another run a second later.
    QVERIFY(!timer2->isActive());
    QVERIFY(program.watchRunning());
    QTRY_COMPARE(ProgramWindows::toolCalls(*m_data), calls);

    // Held in the set second, neither the watch's ticks nor the tray's time
    // check start a second run: after each of them nothing is on its way.
    m_data->remove(QStringLiteral("log.txt"));
    // This text is a marker: a second run would replace it with a status of its own.
    program.form().setStatus(QStringLiteral("after"));
    QSignalSpy ticks(program.timer("Timer1"), &QTimer::timeout);
    program.trayMessage(QSystemTrayIcon::Trigger);
    program.form().Timer1Timer();
    QVERIFY(program.tick());
    QVERIFY(program.tick());
    // Without this check the test would also pass if Timer1 had stood still, for then nothing
    // could have matched a second time.
    QVERIFY(ticks.size() >= 2);
    QCOMPARE(matched.size(), 1);
    QVERIFY(program.triggersIdle());
    QCOMPARE(program.form().status(), QStringLiteral("after"));
    QVERIFY(!m_data->exists(QStringLiteral("log.txt")));
    QCOMPARE(ProgramWindows::toolCalls(*m_data), calls);
    QCOMPARE(m_errors->texts(), QStringList());
}

// The class has Q_OBJECT and is defined in a .cpp file, so the code that moc makes for it is
// included here, after the class.
QTEST_MAIN(TestTimerSwitches)
#include "TestTimerSwitches.moc"
