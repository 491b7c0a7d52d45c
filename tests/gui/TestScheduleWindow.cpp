// The Schedule window in the program: a rule made in it is the first of
// "Next runs", and fires a run over its group's PCs at its time, on the
// clock the test holds.
#include "app/ScheduleWindow.h"
#include "app/TForm1.h"
#include "support/CalendarReader.h"
#include "support/DataFolder.h"
#include "support/DrivenTimers.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>

class TestScheduleWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once, before the first test, so the reader is set up before any
    // import.
    void initTestCase() { useBuiltCalendarReader(); }
    void ruleMadeInTheWindowFiresAtItsTime();
    void scheduleGoesOnAfterAClockYearsAhead();
    void nextRunsShowWhenASlotFires();
    void nextRunsSayWhyNoneIsListed();
    void calendarIsReadWhileTheWindowGoesOn();
    void closingTheWindowStopsTheRead();
    void importSaysWhatItLeftOut();
};

namespace {

// Some 5 MB of all-day events, a day each over 700 days from the held
// clock's day: long enough to read that the window's event loop turns many
// times meanwhile.
QByteArray bigCalendar()
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    // The days wrap around: events 0 and 700 both fall on 2027-03-01, and event 699 falls on the
    // last day, 2029-01-28. Each day therefore gets 85 or 86 events, and events for the same day
    // lie far apart in the text.
    for (int event = 0; event < 60000; ++event)
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(event) +
                "\r\nSUMMARY:Closed\r\nDTSTART;VALUE=DATE:" +
                ProgramWindows::day().addDays(event % 700).toString("yyyyMMdd").toLatin1() +
                "\r\nEND:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

} // namespace

// Follows one rule the whole way: typed into the widgets, saved to schedule.ini, listed in the
// table, then fired by the timer.
void TestScheduleWindow::ruleMadeInTheWindowFiresAtItsTime()
{
    DataFolder data;
    // Neither PC ticked: a rule's run covers every PC of its group.
    data.addGroup(QStringLiteral("Lab"), {"pc1", "pc2"}, {false, false}, false);
    ProgramWindows::writeStandInTool(data);
    // Declared before the program and so destroyed after it: the recorder is still there while the
    // windows are torn down.
    ErrorRecorder errors;
    ProgramWindows program;
    program.setTime(QTime(9, 0)); // a Monday
    TForm1& form = program.form();

    form.Schedule1Click();
    auto* window = form.findChild<ScheduleWindow*>();
    QVERIFY(window && window->isVisible());
    window->findChild<QComboBox*>(QStringLiteral("RuleGroup"))->setCurrentText("Lab");
    window->findChild<QLineEdit*>(QStringLiteral("RuleDays"))->setText("Mon");
    // Five minutes after the held clock, on the same Monday, so the new rule's first slot is today
    // and not a week away.
    window->findChild<QTimeEdit*>(QStringLiteral("RuleTime"))->setTime(QTime(9, 5));
    window->findChild<QComboBox*>(QStringLiteral("RuleAction"))->setCurrentIndex(0);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("AddRule")), Qt::LeftButton);
    // The first entry of RuleAction is saved as the word off. The check looks for the rule's text
    // within the file, so other lines may stand around it.
    QVERIFY2(data.read(QStringLiteral("data/schedule.ini")).contains("Lab = Mon 09:05 off"),
             data.read(QStringLiteral("data/schedule.ini")).constData());

    auto* next = window->findChild<QTableWidget*>(QStringLiteral("NextRuns"));
    QVERIFY(next->rowCount() > 0);
    QCOMPARE(next->item(0, 0)->text(), QStringLiteral("Mon 2027-03-01"));
    QCOMPARE(next->item(0, 1)->text(), QStringLiteral("09:05"));
    QCOMPARE(next->item(0, 2)->text(), QStringLiteral("Lab"));
    // The window is shut before the slot comes: the firing below depends on the form's timer and
    // not on an open Schedule window.
    window->close();

    // Before its minute nothing starts; at it, the run powers both PCs off.
    QTimer* scheduleTimer = form.findChild<QTimer*>(QStringLiteral("ScheduleTimer"));
    QVERIFY(scheduleTimer);
    program.setTime(QTime(9, 4, 30));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    QVERIFY(program.triggersIdle());
    QCOMPARE(ProgramWindows::toolCalls(data), QStringList());
    // One second past the slot, not exactly on it: a tick that comes a little late within the
    // minute must still start the run.
    program.setTime(QTime(9, 5, 1));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    QTRY_COMPARE_WITH_TIMEOUT(ProgramWindows::toolCalls(data).size(), 2, 10000);
    // The run has to be over before the extra tick below, or a run still in progress could be the
    // reason why that tick starts nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 10000);
    const QStringList calls = ProgramWindows::toolCalls(data);
    QVERIFY2(calls.at(0).endsWith(QStringLiteral("\\\\pc1")) &&
                 calls.at(1).endsWith(QStringLiteral("\\\\pc2")),
             qPrintable(calls.join(u'|')));
    // The slot fired once: another tick in the same minute starts nothing.
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    QVERIFY(program.triggersIdle());
    QCOMPARE(ProgramWindows::toolCalls(data).size(), 2);
    QCOMPARE(errors.texts(), QStringList());
}

// A look taken under a wrong clock must neither start a run nor leave the schedule waiting for
// 2031 once the time is right again.
void TestScheduleWindow::scheduleGoesOnAfterAClockYearsAhead()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"pc1"}, {false}, false);
    ProgramWindows::writeStandInTool(data);
    ErrorRecorder errors;
    ProgramWindows program;
    TForm1& form = program.form();
    QTimer* scheduleTimer = form.findChild<QTimer*>(QStringLiteral("ScheduleTimer"));
    QVERIFY(scheduleTimer);
    data.write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab = Mon 09:05 off")});
    program.setTime(QTime(8, 0));
    // This first look, at 08:00, gives the schedule an ordinary time to go on from before the
    // clock jumps.
    QVERIFY(DrivenTimers::fire(scheduleTimer));

    // The clock jumps years ahead for one look, then is right again.
    program.setDateTime(QDateTime(QDate(2031, 7, 14), QTime(10, 0)));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    const QString line =
        QStringLiteral("The clock was later than now: the schedule goes on from now.");
    // Reads log.txt afresh at each call and counts only lines equal to the whole text, so a line
    // with anything added would not count.
    const auto linesInLog = [&data, &line] {
        return QString::fromUtf8(data.read(QStringLiteral("log.txt")))
            .split(QStringLiteral("\r\n"))
            .count(line);
    };
    // Nothing is logged while the clock is ahead; the jump is noticed only when a look finds an
    // earlier time than the one before.
    QCOMPARE(linesInLog(), 0);
    // The first look after the jump back writes the line. The later two, a second and two minutes
    // on, must keep the status but not log it again, so the count stays 1.
    for (const QTime time : {QTime(9, 0), QTime(9, 0, 1), QTime(9, 2)}) {
        program.setTime(time);
        QVERIFY(DrivenTimers::fire(scheduleTimer));
        QCOMPARE(form.status(), line);
        QCOMPARE(linesInLog(), 1);
    }
    QVERIFY(program.triggersIdle());
    QCOMPARE(ProgramWindows::toolCalls(data), QStringList());

    // The next slot fires at its time (and its run's log takes log.txt).
    program.setTime(QTime(9, 5, 1));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    QTRY_COMPARE_WITH_TIMEOUT(ProgramWindows::toolCalls(data).size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 10000);
    QCOMPARE(errors.texts(), QStringList());
}

// A slot at a time the clocks skip is listed at the time it really fires: 02:30 does not exist on
// 28 March, so that row shows 03:00, and the week after is back at 02:30.
void TestScheduleWindow::nextRunsShowWhenASlotFires()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"pc1"});
    data.write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab = Sun 02:30 off")});
    ProgramWindows program;
    program.setTime(QTime(9, 0)); // Mon 1 Mar 2027; the clocks go forward on Sun 28 Mar
    TForm1& form = program.form();
    form.Schedule1Click();
    auto* window = form.findChild<ScheduleWindow*>();
    QVERIFY(window);
    auto* next = window->findChild<QTableWidget*>(QStringLiteral("NextRuns"));
    // Checked first because item() gives null for a cell that is not there, and the loop reads up
    // to row 4.
    QVERIFY(next->rowCount() >= 5);
    QStringList rows;
    // Rows 0 and 1 are 7 and 14 March; rows 2 to 4 are the Sunday before the change, the change
    // itself and the Sunday after.
    for (int row = 2; row < 5; ++row)
        rows << next->item(row, 0)->text() + u' ' + next->item(row, 1)->text();
    QCOMPARE(rows,
             QStringList({"Sun 2027-03-21 02:30", "Sun 2027-03-28 03:00", "Sun 2027-04-04 02:30"}));
    window->close();
}

// An empty table must come with its reason, and the reason must go once there is a run to list.
void TestScheduleWindow::nextRunsSayWhyNoneIsListed()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"pc1"});
    data.write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab = Mon-Fri 22:00 off")});
    const QString today = ProgramWindows::day().toString(Qt::ISODate);
    data.write(QStringLiteral("data/no-runs.ini"), {today + QStringLiteral("..9999-12-31")});
    ProgramWindows program;
    TForm1& form = program.form();
    form.Schedule1Click();
    auto* window = form.findChild<ScheduleWindow*>();
    QVERIFY(window);
    auto* next = window->findChild<QTableWidget*>(QStringLiteral("NextRuns"));
    auto* why = window->findChild<QLabel*>(QStringLiteral("NoNextRun"));
    QVERIFY(next && why);
    QCOMPARE(next->rowCount(), 0);
    QVERIFY(why->isVisible());
    QCOMPARE(why->text(),
             QStringLiteral("No runs: every day from %1 on is a day without runs.").arg(today));
    // Three years without runs: the first run after them is listed.
    const QDate after(2030, 3, 1);
    // The range includes its last day, so it ends on 2030-02-28 to leave 1 March free. That is a
    // Friday, which the Mon-Fri rule covers.
    data.write(QStringLiteral("data/no-runs.ini"),
               {today + QStringLiteral("..") + after.addDays(-1).toString(Qt::ISODate)});
    // The file was changed behind the open window, which shows the new days only after it reads
    // them again.
    window->refresh();
    QCOMPARE(next->rowCount(), 20);
    QCOMPARE(next->item(0, 0)->text(), QStringLiteral("Fri 2030-03-01"));
    QVERIFY(!why->isVisible());
    window->close();
}

void TestScheduleWindow::calendarIsReadWhileTheWindowGoesOn()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"pc1"});
    data.writeBytes(QStringLiteral("big.ics"), bigCalendar());
    ErrorRecorder errors;
    ProgramWindows program;
    program.setTime(QTime(9, 0));
    TForm1& form = program.form();
    form.Schedule1Click();
    auto* window = form.findChild<ScheduleWindow*>();
    QVERIFY(window);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("ImportCalendar"));
    auto* message = window->findChild<QLabel*>(QStringLiteral("ScheduleMessage"));
    // Set up before the import starts, so the signal cannot be missed.
    QSignalSpy finished(window, &ScheduleWindow::importFinished);
    int ticksWhileReading = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // Counts only ticks that arrive during the read. If the read held the event loop, the timer
    // could not fire and the count would stay below the 3 asked for.
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (window->importing())
            ++ticksWhileReading;
    });
    ticker.start();

    window->importCalendar(data.path(QStringLiteral("big.ics")));
    // Back at once: nothing added yet, the button waits for the read.
    QVERIFY(window->importing());
    QVERIFY(!button->isEnabled());
    QCOMPARE(message->text(), QStringLiteral("Reading big.ics..."));
    QVERIFY(!data.exists(QStringLiteral("data/no-runs.ini")));
    // Waiting here runs the event loop, which lets both the ticker and the end of the import be
    // handled.
    QVERIFY(finished.wait(120000));
    QVERIFY2(ticksWhileReading >= 3, qPrintable(QString::number(ticksWhileReading)));
    QVERIFY(button->isEnabled());
    // 60,000 events on 700 days in a row, each labelled Closed: one range.
    QCOMPARE(message->text(), QStringLiteral("Imported 1 day(s) or range(s) without runs."));
    QCOMPARE(data.read(QStringLiteral("data/no-runs.ini")),
             QByteArray("2027-03-01..2029-01-28 Closed\r\n"));
    QCOMPARE(errors.texts(), QStringList());
}

// Closing gives up the import at once from the window's side, although the reading thread may
// still need time to end.
void TestScheduleWindow::closingTheWindowStopsTheRead()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"pc1"});
    data.writeBytes(QStringLiteral("big.ics"), bigCalendar());
    ErrorRecorder errors;
    ProgramWindows program;
    program.setTime(QTime(9, 0));
    program.form().Schedule1Click();
    auto* window = program.form().findChild<ScheduleWindow*>();
    QVERIFY(window);
    QSignalSpy finished(window, &ScheduleWindow::importFinished);
    window->importCalendar(data.path(QStringLiteral("big.ics")));
    QVERIFY(window->importing());
    // Closing hides the window without deleting it: the same pointer is used for the checks below
    // and for the second import.
    window->close();
    QVERIFY(!window->importing());
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("ImportCalendar"))->isEnabled());
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("ScheduleMessage"))->text(),
             QStringLiteral("Not imported: the window was closed before the calendar was read."));
    // The read's thread ends by itself, and adds nothing.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<QThread*>().isEmpty(), 120000);
    QCOMPARE(finished.size(), 0);
    QVERIFY(!data.exists(QStringLiteral("data/no-runs.ini")));

    // Opened again, it reads again; the program closed meanwhile ends cleanly.
    program.form().Schedule1Click();
    window->importCalendar(data.path(QStringLiteral("big.ics")));
    QVERIFY(window->importing());
    // Ends the program in the middle of the second read. The window pointer is not used after
    // this, only the data folder and the recorder.
    program.restart();
    QVERIFY(!data.exists(QStringLiteral("data/no-runs.ini")));
    QCOMPARE(errors.texts(), QStringList());
}

void TestScheduleWindow::importSaysWhatItLeftOut()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"pc1"});
    data.writeBytes(QStringLiteral("term.ics"),
                    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                    "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20270305\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20270306\r\n"
                    "STATUS:CANCELLED\r\nEND:VEVENT\r\n"
                    "BEGIN:VEVENT\r\nUID:3\r\nDTSTART;VALUE=DATE:20270301\r\n"
                    "RRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n"
                    "END:VCALENDAR\r\n");
    ErrorRecorder errors;
    ProgramWindows program;
    program.setTime(QTime(9, 0));
    program.form().Schedule1Click();
    auto* window = program.form().findChild<ScheduleWindow*>();
    QVERIFY(window);
    QSignalSpy finished(window, &ScheduleWindow::importFinished);
    window->importCalendar(data.path(QStringLiteral("term.ics")));
    QVERIFY(finished.wait(20000));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("ScheduleMessage"))->text(),
             QStringLiteral("Imported 1 day(s) or range(s) without runs. 1 cancelled event(s) "
                            "left out. Not imported: term.ics line 16: the event repeats by the "
                            "second."));
    // Event 1 has no SUMMARY, so its day is written without a label, unlike the Closed range of
    // the big calendar.
    QCOMPARE(data.read(QStringLiteral("data/no-runs.ini")), QByteArray("2027-03-05\r\n"));
    QCOMPARE(errors.texts(), QStringList());
}

QTEST_MAIN(TestScheduleWindow)
#include "TestScheduleWindow.moc"
