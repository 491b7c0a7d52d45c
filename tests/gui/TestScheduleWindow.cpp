// The Schedule window in the program: a rule made in it is the first of
// "Next runs", and fires a run over its group's PCs at its time, on the
// clock the test holds.
#include "app/ScheduleWindow.h"
#include "app/TForm1.h"
#include "support/DataFolder.h"
#include "support/DrivenTimers.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

class TestScheduleWindow : public QObject {
    Q_OBJECT
private slots:
    void ruleMadeInTheWindowFiresAtItsTime();
    void scheduleGoesOnAfterAClockYearsAhead();
    void nextRunsShowWhenASlotFires();
};

void TestScheduleWindow::ruleMadeInTheWindowFiresAtItsTime()
{
    DataFolder data;
    // Neither PC ticked: a rule's run covers every PC of its group.
    data.addGroup(QStringLiteral("Lab"), {"pc1", "pc2"}, {false, false}, false);
    ProgramWindows::writeStandInTool(data);
    ErrorRecorder errors;
    ProgramWindows program;
    program.setTime(QTime(9, 0)); // a Monday
    TForm1& form = program.form();

    form.Schedule1Click();
    auto* window = form.findChild<ScheduleWindow*>();
    QVERIFY(window && window->isVisible());
    window->findChild<QComboBox*>(QStringLiteral("RuleGroup"))->setCurrentText("Lab");
    window->findChild<QLineEdit*>(QStringLiteral("RuleDays"))->setText("Mon");
    window->findChild<QTimeEdit*>(QStringLiteral("RuleTime"))->setTime(QTime(9, 5));
    window->findChild<QComboBox*>(QStringLiteral("RuleAction"))->setCurrentIndex(0);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("AddRule")), Qt::LeftButton);
    QVERIFY2(data.read(QStringLiteral("data/schedule.ini")).contains("Lab = Mon 09:05 off"),
             data.read(QStringLiteral("data/schedule.ini")).constData());

    auto* next = window->findChild<QTableWidget*>(QStringLiteral("NextRuns"));
    QVERIFY(next->rowCount() > 0);
    QCOMPARE(next->item(0, 0)->text(), QStringLiteral("Mon 2027-03-01"));
    QCOMPARE(next->item(0, 1)->text(), QStringLiteral("09:05"));
    QCOMPARE(next->item(0, 2)->text(), QStringLiteral("Lab"));
    window->close();

    // Before its minute nothing starts; at it, the run powers both PCs off.
    QTimer* scheduleTimer = form.findChild<QTimer*>(QStringLiteral("ScheduleTimer"));
    QVERIFY(scheduleTimer);
    program.setTime(QTime(9, 4, 30));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    QVERIFY(program.triggersIdle());
    QCOMPARE(ProgramWindows::toolCalls(data), QStringList());
    program.setTime(QTime(9, 5, 1));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    QTRY_COMPARE_WITH_TIMEOUT(ProgramWindows::toolCalls(data).size(), 2, 10000);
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
    QVERIFY(DrivenTimers::fire(scheduleTimer));

    // The clock jumps years ahead for one look, then is right again.
    program.setDateTime(QDateTime(QDate(2031, 7, 14), QTime(10, 0)));
    QVERIFY(DrivenTimers::fire(scheduleTimer));
    const QString line =
        QStringLiteral("The clock was later than now: the schedule goes on from now.");
    const auto linesInLog = [&data, &line] {
        return QString::fromUtf8(data.read(QStringLiteral("log.txt")))
            .split(QStringLiteral("\r\n"))
            .count(line);
    };
    QCOMPARE(linesInLog(), 0);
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
    QVERIFY(next->rowCount() >= 5);
    QStringList rows;
    for (int row = 2; row < 5; ++row)
        rows << next->item(row, 0)->text() + u' ' + next->item(row, 1)->text();
    QCOMPARE(rows,
             QStringList({"Sun 2027-03-21 02:30", "Sun 2027-03-28 03:00", "Sun 2027-04-04 02:30"}));
    window->close();
}

QTEST_MAIN(TestScheduleWindow)
#include "TestScheduleWindow.moc"
