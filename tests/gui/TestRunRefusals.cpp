// A run, an abort or an action that cannot start (a list that cannot be read,
// a tool that cannot be written, the run lock held by another run) leaves the
// main window as it was: every command usable, the last results kept, the
// status saying why, and the next Halvern! runs over a good list.
#include "run/RunLock.h"
#include "run/RunResults.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramWindows.h"
#include "support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

#include <unistd.h>

class TestRunRefusals : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void aRefusedStartLeavesTheWindowAsItWas_data();
    void aRefusedStartLeavesTheWindowAsItWas();

private:
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestRunRefusals::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    m_data->addGroup(QStringLiteral("Lab A"), {QStringLiteral("pc1"), QStringLiteral("pc2")},
                     {true, true}, true);
    ProgramWindows::writeStandInTool(*m_data);
    // The last run's results, which a refused start must leave shown.
    m_data->writeBytes(QStringLiteral("results.csv"),
                       "Group,PC,Action,Outcome,Detail,Time,Tries\r\n"
                       "Lab A,pc1,Power off now,Accepted,pc1: power-off now requested,"
                       "2027-03-01T07:00:00+00:00,1\r\n");
}

void TestRunRefusals::cleanup()
{
    m_errors.reset();
    m_data.reset();
}

void TestRunRefusals::aRefusedStartLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("asked");
    const QString notFound = QStringLiteral("Not started: data/Lab A.ini: File not found.");
    const QString noTool = QStringLiteral("Cannot write the shutdown tool: ");
    const QString locked = QStringLiteral("Another run is writing log.txt.");
    const QStringList box{QStringLiteral("File not found.")};
    const QStringList restart{QStringLiteral("Restart 2 PCs of Lab A now?")};
    for (const char* command : {"Halvern!", "Abort!"}) {
        QTest::addRow("%s over a list that cannot be read", command)
            << command << "list" << notFound << box << QStringList();
        QTest::addRow("%s with a tool that cannot be written", command)
            << command << "tool" << noTool << QStringList() << QStringList();
        QTest::addRow("%s while another run holds the lock", command)
            << command << "lock" << locked << QStringList() << QStringList();
    }
    // The question needs the PCs: a list that cannot be read asks nothing.
    QTest::newRow("Restart over a list that cannot be read")
        << "Restart"
        << "list" << notFound << box << QStringList();
    QTest::newRow("Restart with a tool that cannot be written")
        << "Restart"
        << "tool" << noTool << QStringList() << restart;
    QTest::newRow("Restart while another run holds the lock")
        << "Restart"
        << "lock" << locked << QStringList() << restart;
}

void TestRunRefusals::aRefusedStartLeavesTheWindowAsItWas()
{
    QFETCH(QString, command);
    QFETCH(QString, refusal);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, asked);

    const QString list = QStringLiteral("data/Lab A.ini");
    // Where the carried tool is written before it is moved into place: a
    // folder there keeps it from being written, even for root.
    const QString toolPart = QStringLiteral("data/poweroff.writing-%1").arg(::getpid());
    RunLock otherRun;
    if (refusal == QLatin1String("list")) {
        m_data->remove(list);
    } else if (refusal == QLatin1String("tool")) {
        m_data->remove(QStringLiteral("data/poweroff"));
        QVERIFY(QDir().mkpath(m_data->path(toolPart)));
    } else {
        QVERIFY(otherRun.take().ok());
    }

    ProgramWindows program;
    TForm1& form = program.form();
    ScriptedPrompter prompter;
    prompter.answers = {Answer::Yes};
    form.setPrompter(&prompter);
    RunResults* const lastResults = form.lastResults();
    QVERIFY(lastResults && lastResults->restored());
    const QMap<QString, bool> before = ProgramWindows::controlStates(form);

    if (command == QLatin1String("Halvern!"))
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                          Qt::LeftButton);
    else if (command == QLatin1String("Abort!"))
        QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton10")),
                          Qt::LeftButton);
    else
        program.item("Restart1")->trigger();
    QTRY_VERIFY(program.triggersIdle());
    QVERIFY2(form.status().startsWith(status), qPrintable(form.status()));
    QVERIFY(form.status().size() > status.size() || refusal != QLatin1String("tool"));
    QCOMPARE(m_errors->take(), boxes);
    QCOMPARE(prompter.asked, asked);
    QCOMPARE(ProgramWindows::controlStates(form), before);
    QCOMPARE(form.lastResults(), lastResults);
    QVERIFY(!form.abortRequested());
    QCOMPARE(ProgramWindows::toolCalls(*m_data), QStringList());
    QVERIFY(!m_data->exists(QStringLiteral("log.txt")));

    // Once the cause is gone, Halvern! powers the PCs off, whatever was
    // asked for before.
    if (refusal == QLatin1String("list")) {
        m_data->write(list, {QStringLiteral("pc1"), QStringLiteral("pc2"), QStringLiteral("EOF")});
    } else if (refusal == QLatin1String("tool")) {
        QVERIFY(QDir().rmdir(m_data->path(toolPart)));
        ProgramWindows::writeStandInTool(*m_data);
    } else {
        otherRun.release();
    }
    QTest::mouseClick(form.findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form.status(), QStringLiteral("Complete. 2 of 2 accepted."), 5000);
    QCOMPARE(
        ProgramWindows::toolCalls(*m_data),
        (QStringList{QStringLiteral("-f -k -t 0 \\\\pc1"), QStringLiteral("-f -k -t 0 \\\\pc2")}));
    QCOMPARE(ProgramWindows::controlStates(form), before);
    QCOMPARE(m_errors->texts(), QStringList());
}

QTEST_MAIN(TestRunRefusals)
#include "TestRunRefusals.moc"
