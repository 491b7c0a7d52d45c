// The exported Ansible inventory against the loopback sshd: Ansible reaches
// the PCs with the inventory's own connection settings, and the shipped
// playbook powers them off under a sudo rule that allows shutdown alone,
// counting only what shutdown itself accepted.
#include "SshPeer.h"
#include "StartPeer.h"
#include "support/AnsibleRun.h"
#include "support/DataFolder.h"
#include "targets/ExportPcs.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(SshPeer::SudoRule)
Q_DECLARE_METATYPE(SshPeer::ShutdownEnd)

namespace {

const QString kMessage = "This PC switches off in one minute.";

} // namespace

class TestAnsibleInventory : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void theInventoryReachesThePcs_data();
    void theInventoryReachesThePcs();
    void playbookUnderSudoRules_data();
    void playbookUnderSudoRules();

private:
    // The inventory of the lists for the peer's poweroff.ini with extraLines.
    QByteArray inventory(const QByteArray& extraLines) const;

    std::unique_ptr<SshPeer> m_peer;
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<AnsibleRun> m_ansible;
    QString m_inventory;
    QString m_labA; // the Ansible name of the group "Lab A"
};

QByteArray TestAnsibleInventory::inventory(const QByteArray& extraLines) const
{
    m_peer->writePoweroffIni(m_data->path("data"), extraLines);
    const QStringList groups = {"Lab A", "Lab B"};
    return ExportPcs::ansibleInventory(ExportPcs::inventoryPcs(ExportPcs::collect(groups)), groups);
}

void TestAnsibleInventory::initTestCase()
{
    if (!AnsibleRun::installed())
        QSKIP("Ansible is not installed (Debian package ansible)");
    m_peer = std::make_unique<SshPeer>(QStringList{"lab01", "lab02", "lab03"});
    START_PEER(*m_peer);
    m_data = std::make_unique<DataFolder>();
    m_data->addGroup("Lab A", {"lab01", "lab02"}, {}, true);
    m_data->addGroup("Lab B", {"lab02", "lab03"}, {}, true);
    m_ansible = std::make_unique<AnsibleRun>();
    // The peer's ssh_config from poweroff.ini, as a run uses it; lab03 only
    // in the dry run.
    m_inventory = m_ansible->writeInventory(inventory("[lab03]\ntransport = dry-run\n"));
    m_labA = ExportPcs::ansibleGroupNames({"Lab A", "Lab B"}).value("Lab A");
}

void TestAnsibleInventory::init()
{
    m_peer->clearRecords();
    m_peer->resetPc();
    // The guide's login: a user whom logind refuses a power-off of its own.
    m_peer->setLoginUser(1000, "halvern");
}

void TestAnsibleInventory::theInventoryReachesThePcs_data()
{
    QTest::addColumn<QByteArray>("settings"); // lines of poweroff.ini
    QTest::addColumn<bool>("reached");
    QTest::newRow("the ssh_config of poweroff.ini") << QByteArray() << true;
    QTest::newRow("and its login user")
        << QByteArray("ssh-user = root\nssh-connect-timeout = 5\n") << true;
    QTest::newRow("a login user the PCs do not know")
        << QByteArray("ssh-user = stranger\n") << false;
}

void TestAnsibleInventory::theInventoryReachesThePcs()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, reached);
    // The inventory as written, no option added: raw runs the command as
    // the PC's shell gets it, without Python.
    const AnsibleRun::Result run = m_ansible->run(
        "ansible", {"-i", m_ansible->writeInventory(inventory(settings), "reach.yml"), m_labA, "-m",
                    "ansible.builtin.raw", "-a", "true"});
    // Each PC through its own alias of the peer's ssh_config, which names it.
    QList<QPair<QString, QString>> commands = m_peer->originalCommands();
    std::sort(commands.begin(), commands.end());
    if (reached) {
        QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
        QCOMPARE(commands, (QList<QPair<QString, QString>>{{"lab01", "true"}, {"lab02", "true"}}));
    } else {
        QVERIFY2(run.status == 4 && run.out.contains("UNREACHABLE"), qPrintable(run.out + run.err));
        QCOMPARE(commands, (QList<QPair<QString, QString>>{}));
    }
}

void TestAnsibleInventory::playbookUnderSudoRules_data()
{
    QTest::addColumn<SshPeer::SudoRule>("rule");
    QTest::addColumn<SshPeer::ShutdownEnd>("end");
    QTest::addColumn<QStringList>("arguments"); // of ansible-playbook, or of ansible
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("shutdowns"); // the PCs whose shutdown ran
    const QString playbook = HALVERN_SOURCE_DIR "/resources/ansible/poweroff.yml";
    // All PCs: lab03 of the dry run is left alone.
    QTest::newRow("the playbook under the guide's rule: shutdown through sudo -n")
        << SshPeer::SudoRule::ShutdownOnly << SshPeer::ShutdownEnd::Accepts << QStringList{playbook}
        << true << QStringList{"lab01", "lab02"};
    QTest::newRow("the playbook where sudo wants a password")
        << SshPeer::SudoRule::Password << SshPeer::ShutdownEnd::Accepts << QStringList{playbook}
        << false << QStringList{};
    QTest::newRow("the playbook where shutdown refuses: not counted")
        << SshPeer::SudoRule::ShutdownOnly << SshPeer::ShutdownEnd::Fails << QStringList{playbook}
        << false << QStringList{"lab01", "lab02"};
    QTest::newRow("a become of a shell, which the guide's rule refuses")
        << SshPeer::SudoRule::ShutdownOnly << SshPeer::ShutdownEnd::Accepts
        << QStringList{"-m", "ansible.builtin.raw", "-a", "shutdown -P +1", "--become"} << false
        << QStringList{};
}

void TestAnsibleInventory::playbookUnderSudoRules()
{
    QFETCH(SshPeer::SudoRule, rule);
    QFETCH(SshPeer::ShutdownEnd, end);
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(QStringList, shutdowns);
    m_peer->setSudoRule(rule);
    m_peer->setShutdownEnd(end);
    const bool playbook = arguments.value(0).endsWith(".yml");
    const AnsibleRun::Result run =
        playbook ? m_ansible->run("ansible-playbook", QStringList{"-i", m_inventory} + arguments)
                 : m_ansible->run("ansible", QStringList{"-i", m_inventory, "all"} + arguments);
    QVERIFY2((run.status == 0) == accepted,
             qPrintable(QString::number(run.status) + ": " + run.out + run.err));
    QStringList ran;
    for (const SshPeer::Call& call : m_peer->callsOf("shutdown")) {
        ran.append(call.pc);
        QCOMPARE(call.words, (QStringList{"shutdown", "-P", "--", "+1", kMessage}));
    }
    ran.sort();
    QCOMPARE(ran, shutdowns);
    // Through sudo -n, never through a shell of root.
    QVERIFY(!m_peer->callsOf("sudo").isEmpty());
    for (const SshPeer::Call& call : m_peer->callsOf("sudo")) {
        if (call.words.value(1) == "-n" && call.words.value(2) == "shutdown")
            QCOMPARE(call.words.mid(3), (QStringList{"-P", "--", "+1", kMessage}));
        else
            QVERIFY2(!accepted, qPrintable(call.words.join(' ')));
    }
    if (playbook && accepted)
        QVERIFY2(run.out.contains("skipping: [lab03]"), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestAnsibleInventory)
#include "TestAnsibleInventory.moc"
