// Main -> Restart and Log Off end the work of the people at the PCs: they ask
// first, naming the action, the PCs and when; Yes runs the action, anything
// else runs nothing and leaves the window as it was. Halvern!, Abort! and
// Sleep ask nothing.
#include "app/ResultsWindow.h"
#include "run/RunResults.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QTest>

class TestActionQuestions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void restartAndLogOffAskFirst_data();
    void restartAndLogOffAskFirst();
    void halvernAbortAndSleepAskNothing();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

namespace {

QStringList pcNames(const char* prefix, int count)
{
    QStringList names;
    // Pads the number to two digits: prefix "a" and count 30 give a01 to a30.
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

QList<bool> ticks(int count)
{
    // May be shorter than the group's list of PCs: 24 ticks for 30 PCs tick the first 24, and the
    // question then counts 24.
    return QList<bool>(count, true);
}

} // namespace

void TestActionQuestions::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    // The tool's calls are read back from this same folder, so it has to be there before a test
    // starts a run.
    ProgramWindows::writeStandInTool(*m_data);
}

void TestActionQuestions::cleanup()
{
    m_errors.reset();
    m_data.reset();
}

void TestActionQuestions::restartAndLogOffAskFirst_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("labA");      // ticked PCs of Lab A
    QTest::addColumn<int>("labB");      // and of Lab B; 0: the group is not ticked
    QTest::addColumn<QString>("delay"); // the countdown of Options; empty: off
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("call"); // the first PC's tool arguments; empty: no start

    // 15 min reach the tool as 15 * 60 = 900 seconds, while the question keeps the minutes.
    QTest::newRow("Log Off of one group with a countdown, Yes")
        << "LogOff1" << 24 << 0 << "15 min" << Answer::Yes << "Log off 24 PCs of Lab A in 15 min?"
        << "-f -l -t 900 \\\\a01";
    QTest::newRow("Restart of one PC now, Yes")
        << "Restart1" << 1 << 0 << "" << Answer::Yes << "Restart 1 PC of Lab A now?"
        << "-f -r -t 0 \\\\a01";
    // With two groups ticked the question gives the sum, 3 + 2 = 5, and the number of groups in
    // place of a name.
    QTest::newRow("Restart of two groups in seconds, Yes")
        << "Restart1" << 3 << 2 << "45 sec" << Answer::Yes << "Restart 5 PCs in 2 groups in 45 s?"
        << "-f -r -t 45 \\\\a01";
    QTest::newRow("Restart, No") << "Restart1" << 3 << 0 << "" << Answer::No
                                 << "Restart 3 PCs of Lab A now?"
                                 << "";
    QTest::newRow("Log Off, the box closed")
        << "LogOff1" << 2 << 0 << "5 min" << Answer::Neither << "Log off 2 PCs of Lab A in 5 min?"
        << "";
}

void TestActionQuestions::restartAndLogOffAskFirst()
{
    QFETCH(QString, item);
    QFETCH(int, labA);
    QFETCH(int, labB);
    QFETCH(QString, delay);
    QFETCH(Answer, answer);
    QFETCH(QString, question);
    QFETCH(QString, call);
    m_data->addGroup(QStringLiteral("Lab A"), pcNames("a", 30), ticks(labA), true);
    m_data->addGroup(QStringLiteral("Lab B"), pcNames("b", 5), ticks(labB), labB > 0);
    // Four lines: the countdown's switch, the message's switch, the countdown's length and an
    // empty message text. Without a delay the length is still written, but its switch is off, so
    // the question must say "now".
    m_data->write(QStringLiteral("data/options.ini"),
                  {delay.isEmpty() ? QStringLiteral("unchecked") : QStringLiteral("checked"),
                   QStringLiteral("unchecked"), delay.isEmpty() ? QStringLiteral("30 sec") : delay,
                   QString()});

    ProgramWindows program;
    TForm1& form = program.form();
    ScriptedPrompter prompter;
    // One answer for the one question expected; what was asked is compared as a whole list, so a
    // second question would fail.
    prompter.answers = {answer};
    form.setPrompter(&prompter);
    // Taken before the action and compared on both paths: a refusal must leave the controls alone,
    // and a finished run must bring them back.
    const QMap<QString, bool> before = ProgramWindows::controlStates(form);
    const QString status = form.status();

    program.item(item.toLatin1().constData())->trigger();
    QCOMPARE(prompter.asked, QStringList{question});
    if (call.isEmpty()) {
        QVERIFY(program.triggersIdle());
        QCOMPARE(form.status(), status);
        QCOMPARE(ProgramWindows::controlStates(form), before);
        QVERIFY(!m_data->exists(QStringLiteral("log.txt")));
        // There is no event to wait for when nothing should happen, so a tool started late gets 50
        // ms to show up in the calls.
        QTest::qWait(50);
        QCOMPARE(ProgramWindows::toolCalls(*m_data), QStringList());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(form.status().startsWith(QStringLiteral("Complete. ")), 10000);
    const QStringList calls = ProgramWindows::toolCalls(*m_data);
    // One call for each ticked PC: 24 in the first row, 3 + 2 = 5 with two groups.
    QCOMPARE(calls.size(), labA + labB);
    // The first four words of call, such as "-f -l -t 900", also go into the command line expected
    // below, where the PC stands in quotes.
    QCOMPARE(calls.first(), call);
    // The run's rows show the command line of their own action.
    QCOMPARE(ResultsWindow::commandLineText(form.lastResults()->rows().first()),
             QStringLiteral("data/poweroff ") + call.section(u' ', 0, 3) +
                 QStringLiteral(" '\\\\a01'"));
    QCOMPARE(ProgramWindows::controlStates(form), before);
    QCOMPARE(m_errors->texts(), QStringList());
}

void TestActionQuestions::halvernAbortAndSleepAskNothing()
{
    m_data->addGroup(QStringLiteral("Lab A"), pcNames("a", 2), ticks(2), true);
    ProgramWindows program;
    TForm1& form = program.form();
    ScriptedPrompter prompter;
    form.setPrompter(&prompter);
    // The count runs over the whole test: with two PCs an action adds 2, hence 2, 4 and 6. Waiting
    // for the idle state as well keeps the next action from starting during a run.
    const auto done = [&](int calls) {
        return ProgramWindows::toolCalls(*m_data).size() == calls && program.triggersIdle();
    };
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done(2), 5000);
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton10")),
                      Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(done(4), 5000);
    program.item("Sleep1")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(done(6), 5000);
    QCOMPARE(prompter.asked, QStringList());
    // Skips Halvern!'s two calls and takes the next three: both of Abort!'s and the first of
    // Sleep's.
    QCOMPARE(ProgramWindows::toolCalls(*m_data).mid(2, 3),
             (QStringList{"-a \\\\a01", "-a \\\\a02", "-f -s -t 0 \\\\a01"}));
}

QTEST_MAIN(TestActionQuestions)
#include "TestActionQuestions.moc"
