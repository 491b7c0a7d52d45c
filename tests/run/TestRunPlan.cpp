// Tests of a run's plan: what the run would start, PC by PC, read from the
// same files, with nothing started and log.txt left as it was.
#include "errors/UserError.h"
#include "run/RunPlan.h"
#include "store/ToolInput.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"
#include "targets/PlainCheckList.h"

#include <QTest>

// Checks what planRun says a run would start, against a data folder built afresh for each test,
// with Lab A and Lab C ticked and Lab B not. plan() reads the groups from disk at the moment of
// the call, so a test first rewrites or removes files and then asks for the plan. The test then
// compares the planned PCs with the status or the error, and checks that log.txt still holds the
// bytes init() gave it. cleanup() runs last and fails the test if an error box was recorded.
Q_DECLARE_METATYPE(PlannedPc)

namespace {

// A PC the run would start carries an empty Reason; that is what sets it apart from a refused one.
PlannedPc started(const QString& group, const QString& pc, const QString& action,
                  const QStringList& arguments)
{
    return PlannedPc{group, pc, action, arguments, Reason()};
}

// A refused PC keeps its place in the plan with its reason, but has no arguments, since no tool
// would be started for it.
PlannedPc refused(const QString& group, const QString& pc, const QString& action,
                  const Reason& reason)
{
    return PlannedPc{group, pc, action, QStringList(), reason};
}

// The plan's failure as the error box would show it: its text and file.
QString errorText(const Reason& failure)
{
    // An empty Reason tests false. The fixed text lets a table row state "no error" as an ordinary
    // expected string.
    if (!failure)
        return QStringLiteral("<none>");
    const HandedOnError error(failure);
    // The file follows the text after one space, so "File not found." and "data/Lab C.ini" become
    // "File not found. data/Lab C.ini".
    if (!error.file().isEmpty())
        return errorBoxText(error) + u' ' + error.file();
    return errorBoxText(error);
}

} // namespace

class TestRunPlan : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void planHoldsEveryStartOfTheRunAndLeavesTheLog();
    void requestShapesThePlan_data();
    void requestShapesThePlan();
    void errorEndsThePlanAtItsStep_data();
    void errorEndsThePlanAtItsStep();

private:
    RunPlan plan(bool abort = false, bool cleanProfilesOn = false);

    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<ErrorRecorder> m_errors;
};

void TestRunPlan::init()
{
    m_data = std::make_unique<DataFolder>();
    m_errors = std::make_unique<ErrorRecorder>();
    // lab03 is not ticked and must leave no trace in a plan. "bad pc" is ticked but its name is
    // refused, so it must still appear, with a reason.
    m_data->addGroup(QStringLiteral("Lab A"), {"lab01", "bad pc", "lab03"}, {true, true, false},
                     true);
    m_data->addGroup(QStringLiteral("Lab B"), {"b01"}, {true}, false);
    m_data->addGroup(QStringLiteral("Lab C"), {"c01"}, {true}, true);
    // The third line gives the delay and the fourth the message. The message holds quotes and
    // shell syntax, to show that it stays one argument and is not altered.
    m_data->write(QStringLiteral("data/options.ini"),
                  {"checked", "checked", "90 sec", "Bye 'now'; $(id)"});
    m_data->writeBytes(QStringLiteral("log.txt"), "the last run's log\r\n");
}

void TestRunPlan::cleanup()
{
    // A plan shows no error box: it hands its error to its caller.
    QCOMPARE(m_errors->texts(), QStringList());
    // The recorder goes before the folder, the reverse of the order in init().
    m_errors.reset();
    m_data.reset();
}

RunPlan TestRunPlan::plan(bool abort, bool cleanProfilesOn)
{
    PlainCheckList groups;
    // The names come from one file and the ticks from the other, so a test that changes either
    // must do so before calling plan().
    groups.setRows(
        LineFile::readRows(m_data->path("data/groups.ini"), m_data->path("data/groupsconfig.ini")));
    RunRequest request;
    request.abort = abort;
    request.cleanProfilesOn = cleanProfilesOn;
    return planRun(groups, request);
}

void TestRunPlan::planHoldsEveryStartOfTheRunAndLeavesTheLog()
{
    const RunPlan planned = plan();
    const QString action = QStringLiteral("Power off in 90 s");
    const QStringList head{"-f", "-k", "-t", "90", "-m", "Bye 'now'; $(id)"};
    // Groups come in list order and PCs in their order within the group. The refused PC does not
    // stop the walk: Lab C follows it.
    QCOMPARE(
        planned.pcs,
        (QList<PlannedPc>{started("Lab A", "lab01", action, head + QStringList{"\\\\lab01"}),
                          refused("Lab A", "bad pc", action, ToolInput::checkPc("bad pc").reason()),
                          started("Lab C", "c01", action, head + QStringList{"\\\\c01"})}));
    QCOMPARE(planned.status, QStringLiteral("Complete."));
    QCOMPARE(errorText(planned.error), QStringLiteral("<none>"));
    QCOMPARE(m_data->read(QStringLiteral("log.txt")), QByteArray("the last run's log\r\n"));
    QVERIFY(!m_data->exists(QStringLiteral("results.csv")));
}

void TestRunPlan::requestShapesThePlan_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<bool>("cleanProfilesOn");
    QTest::addColumn<bool>("groupsTicked");
    QTest::addColumn<QList<PlannedPc>>("pcs");
    QTest::addColumn<QString>("status");

    // The options still hold a delay of 90 and a message, yet neither reaches the arguments: "-a"
    // and the PC are all that is left.
    QTest::newRow("an abort run cancels, whatever the options say")
        << true << false << true
        << QList<PlannedPc>{started("Lab A", "lab01", "Abort", {"-a", "\\\\lab01"}),
                            refused("Lab A", "bad pc", "Abort",
                                    ToolInput::checkPc("bad pc").reason()),
                            started("Lab C", "c01", "Abort", {"-a", "\\\\c01"})}
        << "Complete.";
    // This plan is as empty as that of the next row; the status alone tells the two cases apart.
    QTest::newRow("with Clean Profiles on the run starts no tool")
        << false << true << true << QList<PlannedPc>{} << "Complete.";
    QTest::newRow("no group ticked")
        << false << false << false << QList<PlannedPc>{} << "Select Group(s) Then Click Halvern.";
}

void TestRunPlan::requestShapesThePlan()
{
    QFETCH(bool, abort);
    QFETCH(bool, cleanProfilesOn);
    QFETCH(bool, groupsTicked);
    QFETCH(QList<PlannedPc>, pcs);
    QFETCH(QString, status);
    if (!groupsTicked)
        m_data->write(QStringLiteral("data/groupsconfig.ini"),
                      {"unchecked", "unchecked", "unchecked"});
    const RunPlan planned = plan(abort, cleanProfilesOn);
    QCOMPARE(planned.pcs, pcs);
    QCOMPARE(planned.status, status);
    QCOMPARE(m_data->read(QStringLiteral("log.txt")), QByteArray("the last run's log\r\n"));
}

void TestRunPlan::errorEndsThePlanAtItsStep_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("planned"); // PCs planned before the step that failed
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");

    // The two PCs are lab01 and "bad pc" of Lab A: a refused PC counts as planned, and what was
    // planned before the error is kept.
    QTest::newRow("a ticked group's file is missing")
        << "Lab C" << 2 << "File not found. data/Lab C.ini"
        << "";
    // The delay is read before the first PC is planned, hence 0. The error quotes 'ninety' without
    // the " sec" that followed it.
    QTest::newRow("the delay is not a number")
        << "delay" << 0 << "'ninety' is not a valid integer value."
        << "";
    QTest::newRow("a ticked group's name cannot form a file name")
        << "name" << 2 << "<none>"
        << "Cannot Use Group : Lab/C. A group name cannot hold any of \\ / : * ? \" < > |.";
}

void TestRunPlan::errorEndsThePlanAtItsStep()
{
    QFETCH(QString, damage);
    QFETCH(int, planned);
    QFETCH(QString, error);
    QFETCH(QString, status);
    if (damage == "Lab C")
        m_data->remove(QStringLiteral("data/Lab C.ini"));
    else if (damage == "delay")
        m_data->write(QStringLiteral("data/options.ini"),
                      {"checked", "unchecked", "ninety sec", ""});
    else
        m_data->write(QStringLiteral("data/groups.ini"), {"Lab A", "Lab B", "Lab/C", "EOF"});
    const RunPlan result = plan();
    QCOMPARE(result.pcs.size(), planned);
    QCOMPARE(errorText(result.error), error);
    // An empty status in the table means that the row makes no claim about it, not that the status
    // must be empty.
    if (!status.isEmpty())
        QCOMPARE(result.status, status);
    QCOMPARE(m_data->read(QStringLiteral("log.txt")), QByteArray("the last run's log\r\n"));
}

QTEST_GUILESS_MAIN(TestRunPlan)
#include "TestRunPlan.moc"
