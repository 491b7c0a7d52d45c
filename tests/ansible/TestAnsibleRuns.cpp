// Runs whose PCs poweroff.ini hands to Ansible, through the whole program:
// the built Halvern's --run, --abort and --check give the same console
// lines, results.csv and log.txt with engine = ansible as with its own tool
// on the same stand-ins; Retry Failed hands Ansible only the failed hosts;
// Exit ends ansible-playbook and all it started.
#include "console/ConsoleHost.h"
#include "console/ConsoleProgram.h"
#include "peers/Loopback.h"
#include "peers/SshPeer.h"
#include "peers/StartPeer.h"
#include "run/RunController.h"
#include "run/RunWorld.h"
#include "store/ResultsFile.h"
#include "support/DataFolder.h"

#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// What a run left, without its times: the console's lines (the PCs sorted,
// as tools end in any order), its exit status, results.csv's records and
// log.txt's lines but its date.
struct RunTrace {
    int status = -1;
    QStringList lines;
    QStringList records;
    QStringList log;
    friend bool operator==(const RunTrace&, const RunTrace&) = default;
};

RunTrace traceOf(const ConsoleResult& run, const DataFolder& data)
{
    RunTrace trace;
    trace.status = run.status;
    trace.lines = run.outLines();
    if (!trace.lines.isEmpty()) {
        const QString summary = trace.lines.takeLast();
        std::sort(trace.lines.begin(), trace.lines.end());
        trace.lines.append(summary);
    }
    // A check keeps no results.csv.
    if (!data.exists("results.csv"))
        return trace;
    for (const ResultsRecord& record : ResultsFile::fromBytes(data.read("results.csv")))
        trace.records << QStringList{record.group, record.pc, record.action, record.outcome,
                                     record.detail}
                             .join(u'|');
    for (const QByteArray& line : data.read("log.txt").split('\n')) {
        if (!line.startsWith("Group : "))
            trace.log << QString::fromUtf8(line);
    }
    trace.records.sort();
    return trace;
}

// Processes whose working folder is folder: ansible-playbook and its workers
// run in the data folder.
int processesIn(const QString& folder)
{
    int count = 0;
    const QString wanted = QFileInfo(folder).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        entry.toInt(&number);
        if (number &&
            QFileInfo(QStringLiteral("/proc/%1/cwd").arg(entry)).canonicalFilePath() == wanted)
            ++count;
    }
    return count;
}

} // namespace

class TestAnsibleRuns : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameRunsAsTheTool();
    void powerOnSameAsTheTool();
    void retryFailedLimitsAnsibleToTheFailed();
    void exitEndsAnsibleAndItsHostsAreNotStarted();
    void cleanupTestCase();

private:
    void writeIni(const QByteArray& engine, bool lab02Reachable = false) const;

    std::unique_ptr<SshPeer> m_peer;
    std::unique_ptr<DataFolder> m_data;
    QString m_closedConfig;
    QString m_playbook;
};

void TestAnsibleRuns::initTestCase()
{
    m_playbook = QStandardPaths::findExecutable("ansible-playbook");
    if (m_playbook.isEmpty())
        QSKIP("Ansible is not installed (Debian package ansible)");
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01", "lab02", "lab03", "lab04"});
    START_PEER(*m_peer);
}

void TestAnsibleRuns::init()
{
    m_peer->clearRecords();
    m_peer->removeDesktop();
    m_peer->resetPc();
    // The folder before goes first: each one is the working folder while it lives.
    m_data.reset();
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup("Lab A", {"lab01", "lab02", "lab03", "lab04"}, {true, true, true, true}, true);
    m_data->write("data/options.ini", {"checked", "checked", "90 sec", "Bye {{ now() }}"});
    m_closedConfig = m_data->path("closed_config");
    m_peer->writeSshConfig(m_closedConfig, freeLoopbackPort(), m_peer->clientKeyPath());
}

void TestAnsibleRuns::cleanupTestCase()
{
    m_data.reset();
    m_peer.reset();
}

// lab01 accepts; lab02 is not reachable; lab03 is in use and left on; lab04
// has sudo wanting a password.
void TestAnsibleRuns::writeIni(const QByteArray& engine, bool lab02Reachable) const
{
    m_peer->setDesktop({SshPeer::Session{"2", 1000, "alice", "x11", -1}});
    m_peer->setSudoRule(SshPeer::SudoRule::Password);
    const QByteArray lab02 =
        lab02Reachable ? QByteArray() : "[lab02]\nssh-config = " + m_closedConfig.toUtf8() + "\n";
    m_peer->writePoweroffIni(m_data->path("data"),
                             "ssh-notify = no\nwol-learn = no\n" + engine + lab02 +
                                 "[lab03]\nskip-in-use = yes\n[lab04]\nssh-prefix = sudo -n\n");
}

void TestAnsibleRuns::sameRunsAsTheTool()
{
    // ansible-playbook through a wrapper that counts its calls.
    const QString counted = m_data->path("ansible-calls");
    const QString counter = m_data->path("data/counting-playbook");
    QFile wrapper(counter);
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\necho call >> '" + counted.toUtf8() + "'\nexec '" +
                  m_playbook.toUtf8() + "' \"$@\"\n");
    wrapper.close();
    wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QList<QStringList> commands = {{"--run"}, {"--run", "--abort"}, {"--check"}};
    for (const QStringList& command : commands) {
        QList<RunTrace> traces;
        QList<QStringList> calls;
        for (const QByteArray& engine :
             {QByteArray(), "engine = ansible\nansible-playbook = " + counter.toUtf8() + "\n"}) {
            writeIni(engine);
            m_data->remove("results.csv");
            m_peer->clearRecords();
            traces << traceOf(runHalvern(m_data->folder(), command, 120000), *m_data);
            calls << m_peer->callTexts();
        }
        QCOMPARE(traces.value(1).lines, traces.value(0).lines);
        QCOMPARE(traces.value(1), traces.value(0));
        QCOMPARE(calls.value(1), calls.value(0));
        // Four PCs and the summary, each of its own outcome.
        QVERIFY2(traces.value(0).lines.size() == 5, qPrintable(traces.value(0).lines.join('\n')));
        if (command.first() == u"--run")
            QCOMPARE(traces.value(0).records.size(), 4);
    }
    // One ansible-playbook call for each of the three commands.
    QCOMPARE(m_data->read("ansible-calls"), QByteArray("call\ncall\ncall\n"));
}

void TestAnsibleRuns::powerOnSameAsTheTool()
{
    // lab01 is off at its first look and on after it; the others have no
    // MAC address. The tool looks once before its packets, Ansible sends at
    // once and the program's first check finds the PC still off: either way
    // the PC is Awake once the check answers.
    UdpListener listener;
    QVERIFY(listener.port() > 0);
    m_data->writeBytes("data/macs.ini", "lab01 = 52:54:00:12:34:01\n");
    QList<RunTrace> traces;
    for (const QByteArray& engine : {QByteArray(), QByteArray("engine = ansible\n")}) {
        m_peer->writePoweroffIni(m_data->path("data"),
                                 "ssh-notify = no\nwol-broadcast = 127.0.0.1\nwol-port = " +
                                     QByteArray::number(listener.port()) + "\n" + engine);
        m_peer->setPoweredOff({"lab01"}, 1);
        m_data->remove("results.csv");
        traces << traceOf(runHalvern(m_data->folder(), {"--power-on"}, 120000), *m_data);
        QList<QByteArray> packets;
        for (const UdpListener::Datagram& datagram : listener.receive(4, 200))
            packets.append(QByteArray::fromStdString(datagram.bytes));
        QCOMPARE(packets.size(), 3);
        // Ansible's wakeonlan sent them: it repeats the address 20 times.
        QCOMPARE(packets.value(0).size(), engine.isEmpty() ? 102 : 126);
        QVERIFY(packets.value(0).startsWith(QByteArray(6, char(0xFF)) +
                                            QByteArray::fromHex("525400123401").repeated(16)));
    }
    // The check that Ansible's run makes where the tool had looked, told as
    // any check of a PC that is not up yet.
    QCOMPARE(
        traces[1].lines.removeAll("Lab A\tlab01\tWaiting\tlab01: not reachable: No route to host"),
        1);
    QCOMPARE(traces.value(1).lines, traces.value(0).lines);
    QCOMPARE(traces.value(1), traces.value(0));
    QVERIFY2(traces.value(0).lines.contains(
                 "Lab A\tlab01\tAwake\twoke after broadcast to 127.0.0.1 (3 packets)"),
             qPrintable(traces.value(0).lines.join('\n')));
    // Nothing was powered off: the PC was only checked.
    QCOMPARE(m_peer->callTexts().filter("shutdown|-P"), QStringList());
}

void TestAnsibleRuns::retryFailedLimitsAnsibleToTheFailed()
{
    // ansible-playbook through a wrapper that keeps each call's limit file.
    const QString limits = m_data->path("limits");
    QFile wrapper(m_data->path("data/limit-playbook"));
    QVERIFY(wrapper.open(QIODevice::WriteOnly));
    wrapper.write("#!/bin/sh\nnext=\nfor a; do\n  [ \"$next\" ] && { echo '--' >> '" +
                  limits.toUtf8() + "'; cat \"${a#@}\" >> '" + limits.toUtf8() +
                  "'; next=; }\n  [ \"$a\" = --limit ] && next=1\ndone\nexec '" +
                  m_playbook.toUtf8() + "' \"$@\"\n");
    wrapper.close();
    wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeIni("engine = ansible\nansible-playbook = " + wrapper.fileName().toUtf8() + "\n");

    ConsoleHost host({Row{"Lab A", true}});
    RunController controller(host, RunWorld::real(), ToolUse::Holder::Console);
    QSignalSpy completed(&controller, &RunController::resultsCompleted);
    {
        const Expected<Done> started = controller.start(RunRequest{});
        QVERIFY2(started, qPrintable(started ? QString() : started.reason().english()));
    }
    QVERIFY(completed.wait(120000));
    QStringList failed;
    for (const ResultRow& row : controller.results()->rows()) {
        if (isFailure(row.outcome))
            failed << row.pc;
    }
    QCOMPARE(failed, (QStringList{"lab02", "lab04"}));

    // The PC is up again: the retry reaches it.
    writeIni("engine = ansible\nansible-playbook = " + wrapper.fileName().toUtf8() + "\n", true);
    m_peer->clearRecords();
    QVERIFY(controller.armRetry());
    {
        const Expected<Done> started = controller.start(RunRequest{});
        QVERIFY2(started, qPrintable(started ? QString() : started.reason().english()));
    }
    QVERIFY(completed.wait(120000));
    QFile file(limits);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QString("--\nlab01\nlab02\nlab03\nlab04\n--\nlab02\nlab04\n"));
    const QList<ResultRow> rows = controller.results()->rows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].tries, 2);
    QCOMPARE(rows[0].tries, 1);
    // Only the retried PCs were contacted again.
    for (const QString& call : m_peer->callTexts())
        QVERIFY2(call.startsWith("lab02:") || call.startsWith("lab04:"), qPrintable(call));
    controller.finish();
}

void TestAnsibleRuns::exitEndsAnsibleAndItsHostsAreNotStarted()
{
    // Each PC accepts and then hangs, one after the other.
    m_peer->setShutdownEnd(SshPeer::ShutdownEnd::AcceptsThenHangs);
    m_peer->writePoweroffIni(m_data->path("data"), "ssh-notify = no\nwol-learn = no\n"
                                                   "time-limit = 60\nengine = ansible\n"
                                                   "ansible-forks = 1\n");
    QProcess halvern;
    startHalvern(halvern, m_data->folder(), {"--run"});
    QTRY_VERIFY_WITH_TIMEOUT(!m_peer->callsOf("shutdown").isEmpty(), 60000);
    QVERIFY(processesIn(m_data->path("data")) > 0);
    ::kill(pid_t(halvern.processId()), SIGTERM);
    const ConsoleResult run = finishHalvern(halvern, 60000);
    QVERIFY2(run.status != -1, qPrintable(run.err));
    QCOMPARE(processesIn(m_data->path("data")), 0);
    const QList<ResultsRecord> records = ResultsFile::fromBytes(m_data->read("results.csv"));
    QCOMPARE(records.size(), 4);
    for (const ResultsRecord& record : records.mid(1)) {
        QCOMPARE(record.outcome, QString("Not started"));
        QCOMPARE(record.detail, QString("the run was stopped before Ansible reported on the PC"));
    }
    QCOMPARE(m_peer->callsOf("shutdown").size(), 1);
    // Nothing of the call's private folder is left.
    QCOMPARE(QDir(m_data->path("data")).entryList({"halvern-ansible-*"}, QDir::Dirs),
             QStringList());
}

QTEST_GUILESS_MAIN(TestAnsibleRuns)
#include "TestAnsibleRuns.moc"
