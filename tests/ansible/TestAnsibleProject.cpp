// The Ansible project of Halvern --export --format ansible-project DIR: each
// playbook passes ansible-playbook's syntax check, its power-off sends the
// stand-in PCs the same commands as Halvern's own run and counts only the
// PC's report of its token; a folder that is not new or empty is refused
// and left as it was.
#include "console/ConsoleProgram.h"
#include "peers/SshPeer.h"
#include "peers/StartPeer.h"
#include "support/AnsibleRun.h"
#include "support/DataFolder.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(SshPeer::ShutdownEnd)

namespace {

// Each name stands for two files of the project, NAME.yml and vars/NAME.yml. The syntax check
// covers just the jobs listed here.
const QStringList kJobs = {"poweroff", "restart", "sleep", "logoff", "abort", "check", "poweron"};

QStringList exportArguments(const QString& dir)
{
    return {"--export", "--format", "ansible-project", dir};
}

// The names under folder and their bytes, links as links.
QMap<QString, QByteArray> contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    // Hidden brings in dot files, and System brings in links whose target is gone. Without them
    // such an entry could appear or vanish and the before and after maps would still be equal.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QFile file(info.filePath());
        // A link is recorded by its target and not read, so a link replaced by a copy of its file
        // still counts as a change. A folder cannot be opened as a file and gets "?", which keeps
        // even an empty folder in the map.
        contents.insert(info.filePath(), info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
                                         : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                          : QByteArray("?"));
    }
    return contents;
}

} // namespace

class TestAnsibleProject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void theProjectRunsTheProgramsJobs_data();
    void theProjectRunsTheProgramsJobs();
    void aFolderInUseIsRefused_data();
    void aFolderInUseIsRefused();
    void cleanupTestCase();

private:
    std::unique_ptr<SshPeer> m_peer;
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<AnsibleRun> m_ansible;
};

void TestAnsibleProject::initTestCase()
{
    // A skip in initTestCase() skips all the tests, so init() does not run with m_peer still null.
    if (!AnsibleRun::installed())
        QSKIP("Ansible is not installed (Debian package ansible)");
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01", "lab02"});
    START_PEER(*m_peer);
}

void TestAnsibleProject::init()
{
    m_peer->clearRecords();
    m_peer->resetPc();
    // Assigning alone would build the new folder while the old one still exists, so the old one
    // goes first.
    m_data.reset();
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup("Lab A", {"lab01", "lab02", "lab03"}, {true, true, true}, true);
    // A message that Ansible would template, were it not data.
    m_data->write("data/options.ini", {"checked", "checked", "90 sec", "Bye {{ now() }}"});
    m_data->writeBytes("data/macs.ini", "lab01 = 52:54:00:12:34:01\nlab02 = 52:54:00:12:34:02\n");
    // The first two settings stand before the [lab03] header and so are not limited to that PC;
    // the transport after it is lab03's alone.
    m_peer->writePoweroffIni(m_data->path("data"),
                             "ssh-notify = no\nwol-learn = no\n[lab03]\ntransport = dry-run\n");
    m_ansible = std::make_unique<AnsibleRun>();
}

void TestAnsibleProject::cleanupTestCase()
{
    m_ansible.reset();
    m_data.reset();
    m_peer.reset();
}

void TestAnsibleProject::theProjectRunsTheProgramsJobs_data()
{
    QTest::addColumn<SshPeer::ShutdownEnd>("end");
    QTest::addColumn<bool>("inUse"); // a desktop session, and skip-in-use
    QTest::addColumn<int>("status"); // of ansible-playbook
    QTest::newRow("the PCs accept: the job ends well")
        << SshPeer::ShutdownEnd::Accepts << false << 0;
    QTest::newRow("shutdown refuses: the job fails") << SshPeer::ShutdownEnd::Fails << false << 2;
    QTest::newRow("PCs in use, left on without a report of acceptance: the job fails")
        << SshPeer::ShutdownEnd::Accepts << true << 2;
}

void TestAnsibleProject::theProjectRunsTheProgramsJobs()
{
    QFETCH(SshPeer::ShutdownEnd, end);
    QFETCH(bool, inUse);
    QFETCH(int, status);
    m_peer->setShutdownEnd(end);
    m_peer->removeDesktop();
    if (inUse) {
        m_peer->setDesktop({SshPeer::Session{"2", 1000, "alice", "x11", -1}});
        // The settings of init() are given again, with skip-in-use ahead of [lab03] so that it
        // holds for lab01 and lab02.
        m_peer->writePoweroffIni(m_data->path("data"), "ssh-notify = no\nwol-learn = no\n"
                                                       "skip-in-use = yes\n[lab03]\n"
                                                       "transport = dry-run\n");
    }
    // The commands of Halvern's own run of the same PCs and options.
    const ConsoleResult run = runHalvern(m_data->folder(), {"--run"}, 120000);
    // Rows with a refusing shutdown or PCs in use pass here too, so no exact status is asked for;
    // what counts is the list of commands.
    QVERIFY2(run.status >= 0, qPrintable(run.err));
    // Must be read before clearRecords(). The check for an empty list keeps the later comparison
    // from passing with nothing on both sides.
    const QStringList toolCalls = m_peer->callTexts();
    QVERIFY2(!toolCalls.isEmpty(), qPrintable(run.out + run.err));
    m_peer->clearRecords();

    const QString project = m_ansible->path("project");
    const ConsoleResult exported = runHalvern(m_data->folder(), exportArguments(project));
    QVERIFY2(exported.status == 0, qPrintable(exported.err));
    // lab03 of the dry run is in the inventory but in no job.
    QVERIFY2(exported.err.contains("lab03 is left out of the job poweroff: the tool reaches it "
                                   "over dry-run."),
             qPrintable(exported.err));
    const QString inventory = project + "/inventory.yml";
    for (const QString& job : kJobs) {
        const AnsibleRun::Result checked = m_ansible->run(
            "ansible-playbook", {"-i", inventory, "--syntax-check", project + "/" + job + ".yml"});
        QVERIFY2(checked.status == 0, qPrintable(job + ": " + checked.out + checked.err));
        const QByteArray vars = contentsOf(project).value(project + "/vars/" + job + ".yml");
        QVERIFY2(vars.contains("\"halvern_hosts\":\n  \"lab01\":\n"), vars.constData());
    }
    QVERIFY(contentsOf(project).value(project + "/README.md").contains("halvern_countdown"));
    // Neither the export nor the syntax checks may contact a PC. This also means that the calls
    // compared below come from the playbook alone.
    QVERIFY(m_peer->calls().isEmpty());

    // The power-off, its vars read by the playbook alone: no extra var given.
    const AnsibleRun::Result powerOff =
        m_ansible->run("ansible-playbook", {"-i", inventory, project + "/poweroff.yml"});
    QVERIFY2(powerOff.status == status, qPrintable(powerOff.out + powerOff.err));
    QCOMPARE(m_peer->callTexts(), toolCalls);
    // The 90 sec of options.ini arrive as +2, since shutdown counts in whole minutes and 90
    // seconds are one and a half. The braces must arrive unexpanded. With no call recorded,
    // value(0) gives an empty entry and the comparison fails without reading past the list.
    if (!inUse)
        QCOMPARE(m_peer->callsOf("shutdown").value(0).words,
                 (QStringList{"shutdown", "-P", "--", "+2", "Bye {{ now() }}"}));
    else
        QVERIFY(m_peer->callsOf("shutdown").isEmpty());
    QVERIFY2(powerOff.out.contains("skipping: [lab03]"), qPrintable(powerOff.out));
    const QString recap = status == 0 ? "ok=1" : "failed=1";
    // The dot does not match a line break, so the count must stand on the same recap line as the
    // PC's name.
    for (const QString& pc : {QStringLiteral("lab01"), QStringLiteral("lab02")}) {
        QVERIFY2(QRegularExpression(pc + "\\s*:.*" + recap).match(powerOff.out).hasMatch(),
                 qPrintable(powerOff.out));
    }
}

void TestAnsibleProject::aFolderInUseIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder with a file in it") << "full"
                                                << "the folder exists and is not empty";
    QTest::newRow("a link to an empty folder") << "link"
                                               << "is a link, which the project never follows";
    QTest::newRow("a file") << "file"
                            << "exists and is not a folder";
    QTest::newRow("a folder in a folder that is not there")
        << "missing"
        << "cannot be made: No such file or directory";
}

void TestAnsibleProject::aFolderInUseIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QString base = m_ansible->path("given");
    // Also makes base itself, so that only the "missing" row lacks the parent of its project
    // folder.
    QVERIFY(QDir().mkpath(base + "/empty"));
    QString dir = base + "/project";
    if (kind == "full") {
        QVERIFY(QDir().mkpath(dir));
        // The name is one the project uses itself, so an export that wrote into the folder would
        // change these bytes. The file closes at the end of the block, before contentsOf() reads
        // it.
        QFile keep(dir + "/inventory.yml");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("the site's own\n");
    } else if (kind == "link") {
        QVERIFY(QFile::link(base + "/empty", dir));
    } else if (kind == "file") {
        QFile file(dir);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine\n");
    } else {
        dir = base + "/missing/project";
    }
    // Taken after the row's setup and before the export, so any difference later is the export's
    // doing, a newly made "missing" folder included.
    const QMap<QString, QByteArray> before = contentsOf(base);
    const ConsoleResult exported = runHalvern(m_data->folder(), exportArguments(dir));
    QCOMPARE(exported.status, 2);
    QCOMPARE(exported.err, QString("Cannot write the Ansible project " + dir + ": " + why + ".\n"));
    QCOMPARE(exported.out, QString());
    QCOMPARE(contentsOf(base), before);
}

QTEST_GUILESS_MAIN(TestAnsibleProject)
#include "TestAnsibleProject.moc"
