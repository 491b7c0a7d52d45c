// Tests of the Ansible inventory of ExportPcs: group names that depend on the
// names alone, the PCs with their groups and the tool's way of reaching them,
// and the inventory as Ansible itself reads it: the same groups and hosts as
// the lists, whatever the names hold, and nothing run.
#include "errors/UserError.h"
#include "store/LocalText.h"
#include "store/ToolInput.h"
#include "support/AnsibleRun.h"
#include "support/DataFolder.h"
#include "targets/ExportPcs.h"

#include <QDir>
#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// One list as the tests write it: its exact name and its PCs in list order. The expected values
// below are worked out from these same entries, so a changed name or PC changes both sides.
struct Group {
    QString name;
    QStringList pcs;
};

// Group names of symbols YAML gives a meaning, and of separators and
// characters beyond ASCII (the group's files cannot hold controls, ':', '*'
// or '"': PC names have those).
const QString kSymbols = "&anchor !tag %TAG @at #hash [flow], {map} `tick` $HOME ^+=";
// U+2028 counts as a line break in YAML 1.1, and the emoji lies beyond the 16-bit range, so it
// takes two QChars.
const QString kSeparators =
    QString::fromUtf8("B\u00fcro \u2603 \U0001F600 line\u2028sep\u00a0nbsp");

// Lists whose names YAML, Jinja or Ansible would read as something else;
// each group has a PC of its own, so that a group lost takes a PC with it.
// A lookup that ran would leave a file ran-* behind.
const QList<Group> kHostileGroups = {
    {"Lab A", {"lab01", "lab02"}},
    {"Lab_A", {"lab02", "lab03"}},
    {"Lab-A", {"lab04"}},
    {"off", {"lab05"}},
    {"on", {"lab06"}},
    {"yes", {"lab07"}},
    {"no", {"lab08"}},
    {"true", {"lab09"}},
    {"null", {"lab10"}},
    {"~", {"lab11"}},
    {"0x10", {"lab12"}},
    {"1e3", {"lab13"}},
    {"{{ lookup('pipe','touch ran-group') }}", {"lab14"}},
    {"{% set x = lookup('pipe','touch ran-block') %}x", {"lab15"}},
    {kSymbols, {"lab16"}},
    {"'single' quotes", {"lab17"}},
    {"-lead", {"lab18"}},
    {"  blanks  ", {"lab19"}},
    {kSeparators, {"lab20"}},
    {"Spare", {}},
    // A byte of another encoding, which YAML's text cannot hold.
    {"Latin-1", {QString("lat") + QChar(0xDCE9) + "n1"}},
    {"Odd PCs",
     {"{{lookup('pipe','touch ran-pc')}}", "fe80::1", "lab[1:3]", "lab21:2222",
      "-oProxyCommand=touch ran-ssh", "say\"hi\"\tand*star\x7f", "lab01"}},
};

// The settings the tool reads: ssh through an ssh_config whose path needs
// quoting, a Windows PC, a PC of the dry run.
const QByteArray kPoweroffIni =
    "ssh-config = ssh config's {{ lookup('pipe','touch ran-config') }}\n"
    "ssh-user = halvern\n"
    "ssh-connect-timeout = 25\n"
    "\n"
    "[lab03]\n"
    "transport = rpc\n"
    "rpc-address = 10.1.2.3\n"
    "rpc-auth = shutdown.auth\n"
    "\n"
    "[lab04]\n"
    "transport = dry-run\n";

// Keeps the order of the lists, in which the names then go to collect() and ansibleInventory().
QStringList namesOf(const QList<Group>& groups)
{
    QStringList names;
    for (const Group& group : groups)
        names.append(group.name);
    return names;
}

// The lists, each PC name in the bytes the data files hold it in.
void writeGroups(DataFolder& data, const QList<Group>& groups)
{
    for (const Group& group : groups) {
        // The group's file is written again below, so that the bytes on disk are the ones built
        // here.
        data.addGroup(group.name, group.pcs, {}, true);
        QByteArray list;
        for (const QString& pc : group.pcs)
            list += LocalText::encode(pc) + "\r\n";
        // One PC to a line, with CRLF, and a closing EOF line; a list without PCs, such as Spare,
        // is the EOF line alone.
        data.writeBytes("data/" + group.name + ".ini", list + "EOF\r\n");
    }
}

// The files a lookup that ran would have made.
QStringList ranFiles(const QStringList& folders)
{
    // Gives bare file names without their folder, hidden files included. A caller that wants to
    // remove them has to ask for one folder at a time.
    QStringList found;
    for (const QString& folder : folders)
        found += QDir(folder).entryList({"ran-*"}, QDir::Files | QDir::Hidden);
    return found;
}

} // namespace

// The tests of names, connections, merging and refused settings make a DataFolder of their own and
// check the C++ results directly. The others hand an inventory to Ansible and skip without it;
// most of these share the hostile export that initTestCase makes. Qt Test calls a slot ending in
// _data first and then runs its test once for each row.
class TestExportPcs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void groupNames_data();
    void groupNames();
    void connections_data();
    void connections();
    void aPcInSeveralListsIsOneHost();
    void noGroupIsNamedAsAHost();
    void refusedSettings_data();
    void refusedSettings();
    void ansibleReadsTheListsAsListed();
    void hostVariables_data();
    void hostVariables();
    void nothingRuns_data();
    void nothingRuns();
    void emptyInventory();
    void playbooksParse();

private:
    // The hostile lists exported once, and Ansible's reading of them.
    std::unique_ptr<DataFolder> m_data;
    // Null when Ansible is not installed; a test that needs it checks this first and skips.
    std::unique_ptr<AnsibleRun> m_ansible;
    QString m_inventory;
    // What Ansible lists: an object for each group by its Ansible name, and the variables of the
    // hosts under _meta, hostvars.
    QJsonObject m_list;
    // Empty when the listing worked. The tests that read m_list check it first, so a failed
    // listing shows its reason instead of an empty comparison.
    QString m_listProblem;
};

// The data files have to be in place before the export, which takes lists, MAC addresses and
// settings from them. m_data is filled even without Ansible, because hostVariables_data needs its
// path before hostVariables can skip.
void TestExportPcs::initTestCase()
{
    m_data = std::make_unique<DataFolder>();
    writeGroups(*m_data, kHostileGroups);
    m_data->writeBytes("data/macs.ini", "lab01 = 00:11:22:33:44:01\n");
    m_data->writeBytes("data/poweroff.ini", kPoweroffIni);
    // Returns without a failure, so that the tests that need no Ansible still run.
    if (!AnsibleRun::installed())
        return;
    m_ansible = std::make_unique<AnsibleRun>();
    const QStringList groups = namesOf(kHostileGroups);
    // The chain of the export: collect() takes rows from the named lists, inventoryPcs() merges
    // them into one entry for each PC with its connection, and ansibleInventory() makes the text.
    // The group names are passed again at the end, as a group without PCs, such as Spare, has no
    // PC to bring it in.
    m_inventory = m_ansible->writeInventory(
        ExportPcs::ansibleInventory(ExportPcs::inventoryPcs(ExportPcs::collect(groups)), groups));
    m_list = m_ansible->list(m_inventory, &m_listProblem);
}

void TestExportPcs::groupNames_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("names Ansible takes stay, YAML's words among them")
        << QStringList{"lab_a", "Lab_A", "_x", "off", "null", "yes"}
        << QStringList{"lab_a", "Lab_A", "_x", "off", "null", "yes"};
    // Counted in characters, not UTF-16 units: in the second name the umlaut, the blank and the
    // emoji give one '_' each, so B_ro__ ends in two and not three.
    QTest::newRow("other characters become '_'")
        << QStringList{"Lab A-2 (east)", QString::fromUtf8("B\u00fcro \U0001F600")}
        << QStringList{"Lab_A_2__east_", "B_ro__"};
    // An Ansible group name cannot begin with a digit, and "all" and "ungrouped" are groups that
    // Ansible makes itself.
    QTest::newRow("a leading digit and Ansible's own names get g_")
        << QStringList{"2nd floor", "all", "ungrouped"}
        << QStringList{"g_2nd_floor", "g_all", "g_ungrouped"};
    // All three come down to Lab_A. The list that is called exactly that keeps the name, and the
    // other two get eight hex digits of a hash.
    QTest::newRow("names that end alike get the hash of the exact name")
        << QStringList{"Lab A", "Lab_A", "Lab-A"}
        << QStringList{"Lab_A_eb7b12e4", "Lab_A", "Lab_A_ef68e574"};
    // "a b" and "a-b" both come down to a_b, so both are hashed. With eight digits "a b" would be
    // a_b_c8687a08, the exact name of the third list, so it goes on to sixteen; "a-b" meets nobody
    // and stays at eight.
    QTest::newRow("a hashed name that meets a group's name gets more digits")
        << QStringList{"a b", "a-b", "a_b_c8687a08"}
        << QStringList{"a_b_c8687a08aa5d6ed2", "a_b_d44362d6", "a_b_c8687a08"};
    QTest::newRow("a template is only characters")
        << QStringList{"{{ lookup('pipe','x') }}"} << QStringList{"___lookup__pipe___x_____"};
}

void TestExportPcs::groupNames()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, names);
    QHash<QString, QString> expected;
    for (int i = 0; i < groups.size(); ++i)
        expected.insert(groups[i], names[i]);
    // The same names in every order of the lists.
    QStringList order = groups;
    // next_permutation stops after the last order in sorting sequence, so only a sorted start goes
    // through them all: 6 orders for three names, 720 for six.
    std::sort(order.begin(), order.end());
    do {
        // The expected hash is keyed by the list's name, so one table serves for every order. A
        // name given out by first come, first served would differ between two orders and fail
        // here.
        QCOMPARE(ExportPcs::ansibleGroupNames(order), expected);
    } while (std::next_permutation(order.begin(), order.end()));
}

void TestExportPcs::connections_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QStringList>("expected"); // transport, address, user, config, time-out
    // An empty ini means that no poweroff.ini is written at all. The time-out of 10 is then the
    // default, which also shows in the rows that do not set one.
    QTest::newRow("no poweroff.ini: ssh with the client's own settings")
        << QByteArray() << "lab01" << QStringList{"ssh", "lab01", "", "", "10"};
    // The section [lab0*] matches lab01, so its ssh-user wins over root above it. The relative
    // ssh-config is taken from the folder of poweroff.ini, which connections() puts in for /DATA.
    QTest::newRow("a section's ssh settings, the ssh_config beside poweroff.ini")
        << QByteArray("ssh-user = root\n[lab0*]\nssh-user = halvern\nssh-config = ssh_config\n"
                      "ssh-connect-timeout = 3\n")
        << "lab01" << QStringList{"ssh", "lab01", "halvern", "/DATA/ssh_config", "3"};
    QTest::newRow("an ssh_config by its absolute path")
        << QByteArray("ssh-config = /etc/halvern/ssh_config\n") << "lab01"
        << QStringList{"ssh", "lab01", "", "/etc/halvern/ssh_config", "10"};
    // The ssh-user at the top applies to ws01 too, but must not show in a connection that does not
    // use ssh.
    QTest::newRow("rpc at its address; no ssh settings")
        << QByteArray("ssh-user = root\n[ws*]\ntransport = rpc\nrpc-address = 10.0.0.7\n") << "ws01"
        << QStringList{"rpc", "10.0.0.7", "", "", "10"};
    QTest::newRow("rpc by the PC name")
        << QByteArray("transport = rpc\n") << "ws01" << QStringList{"rpc", "ws01", "", "", "10"};
    QTest::newRow("the dry run reaches nothing")
        << QByteArray("ssh-user = root\ntransport = dry-run\n") << "lab01"
        << QStringList{"dry-run", "", "", "", "10"};
    // The transport stays ssh, but address, user and config are empty although the file sets the
    // last two, so nothing in the connection leads to a PC.
    QTest::newRow("a name the tool refuses reaches nothing")
        << QByteArray("ssh-user = root\nssh-config = ssh_config\n") << "lab{{x}}"
        << QStringList{"ssh", "", "", "", "10"};
}

void TestExportPcs::connections()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, pc);
    QFETCH(QStringList, expected);
    DataFolder data;
    data.addGroup("Lab", {pc});
    if (!ini.isEmpty())
        data.writeBytes("data/poweroff.ini", ini);
    const QList<InventoryPc> pcs = ExportPcs::inventoryPcs(ExportPcs::collect({"Lab"}));
    QCOMPARE(pcs.size(), 1);
    const PcConnection& c = pcs[0].connection;
    // Entry 3 is the ssh_config. The rows are made before this DataFolder exists, so they write
    // /DATA for a path known only now.
    expected[3].replace("/DATA", data.path("data"));
    // Joined into one list, so that a single comparison covers the five fields.
    QCOMPARE((QStringList{c.transport, c.address, c.sshUser, c.sshConfig,
                          QString::number(c.sshConnectTimeout)}),
             expected);
}

// PC names are compared without regard to case: LAB02 and lab02 are one PC, and so are lab01 and
// Lab01. The six entries of the three lists make three hosts.
void TestExportPcs::aPcInSeveralListsIsOneHost()
{
    DataFolder data;
    data.addGroup("Lab A", {"lab01", "LAB02"});
    data.addGroup("Lab B", {"lab02", "Lab01", "lab03"});
    data.addGroup("Lab C", {"lab01"});
    data.writeBytes("data/macs.ini", "lab02 = 00:11:22:33:44:02\n");
    const QList<InventoryPc> pcs =
        ExportPcs::inventoryPcs(ExportPcs::collect({"Lab A", "Lab B", "Lab C"}));
    // With no poweroff.ini only the address differs from a PcConnection as constructed; it is the
    // PC's name in its first spelling.
    const auto reached = [](const QString& pc) {
        PcConnection c;
        c.address = pc;
        return c;
    };
    // The first spelling, every group in the order of the lists, the
    // address that macs.ini gives the PC whatever the spelling.
    QCOMPARE(pcs, (QList<InventoryPc>{
                      {"lab01", {"Lab A", "Lab B", "Lab C"}, "", reached("lab01")},
                      {"LAB02", {"Lab A", "Lab B"}, "00:11:22:33:44:02", reached("LAB02")},
                      {"lab03", {"Lab B"}, "", reached("lab03")},
                  }));
}

// Ansible lets a group and a host share a name, and a pattern of that name then picks the PCs of
// both. A list called like a PC therefore has to get another group name.
void TestExportPcs::noGroupIsNamedAsAHost()
{
    DataFolder data;
    data.addGroup("null", {"lab10"});
    data.addGroup("lab01", {"lab02"});
    data.addGroup("Lab A", {"null", "lab01"});
    const QStringList groups{"null", "lab01", "Lab A"};
    // The second argument names the hosts to keep clear of. "null" and "lab01" are both list and
    // PC here, so these two groups are hashed, while Lab_A meets no host.
    const QHash<QString, QString> names =
        ExportPcs::ansibleGroupNames(groups, {"null", "lab01", "lab02", "lab10"});
    // Only the form is checked, not the digits: section('_', 1) is what follows the first '_', so
    // this holds when the name begins with "null_".
    QCOMPARE(names.value("null"), "null_" + names.value("null").section('_', 1));
    // "null", an underscore and eight hex digits: 4 + 1 + 8 = 13; for lab01 below it is 5 + 1 + 8
    // = 14.
    QCOMPARE(names.value("null").size(), 13);
    QCOMPARE(names.value("lab01").size(), 14);
    QVERIFY(names.value("lab01").startsWith("lab01_"));
    QCOMPARE(names.value("Lab A"), "Lab_A");
    if (!m_ansible)
        QSKIP("Ansible is not installed (Debian package ansible)");
    const QString inventory = m_ansible->writeInventory(
        ExportPcs::ansibleInventory(ExportPcs::inventoryPcs(ExportPcs::collect(groups)), groups),
        "named.yml");
    // What a pattern picks, as -e target=... gives it to the playbook.
    const QList<std::pair<QString, QStringList>> picks{{names.value("null"), {"lab10"}},
                                                       {"null", {"null"}},
                                                       {names.value("lab01"), {"lab02"}},
                                                       {"lab01", {"lab01"}},
                                                       {"Lab_A", {"lab01", "null"}}};
    for (const auto& [pattern, hosts] : picks) {
        const AnsibleRun::Result run =
            m_ansible->run("ansible", {"-i", inventory, pattern, "--list-hosts"});
        QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
        // Ansible only warns when a group and a host have the same name and still ends with status
        // 0, so the status alone would not tell.
        QVERIFY2(!run.err.contains("same name"), qPrintable(run.err));
        // The first line is a heading with the number of hosts; the hosts follow it, indented, one
        // to a line.
        QStringList listed = run.out.split('\n', Qt::SkipEmptyParts).mid(1);
        for (QString& host : listed)
            host = host.trimmed();
        listed.sort();
        QCOMPARE(listed, hosts);
    }
}

void TestExportPcs::refusedSettings_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: a fifo in its place
    QTest::addColumn<QString>("message");
    QTest::newRow("a line the tool refuses")
        << QByteArray("ssh-user = root\ntransport = telnet\n")
        << "poweroff.ini line 2: transport must be ssh, rpc or dry-run";
    // Opening a fifo to read would wait for a writer and hang the export, so the message has to
    // come from a look at the file's type.
    QTest::newRow("a fifo in its place, never read")
        << QByteArray() << "settings file /DATA/poweroff.ini is a fifo, not a regular file";
}

void TestExportPcs::refusedSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, message);
    DataFolder data;
    data.addGroup("Lab", {"lab01"});
    if (ini.isEmpty())
        QVERIFY(data.makeSpecial("data/poweroff.ini", DataFolder::Special::Fifo));
    else
        data.writeBytes("data/poweroff.ini", ini);
    // Stands outside the try block: reading the lists does not depend on the settings, and the
    // error expected is that of inventoryPcs().
    const QList<ExportPc> rows = ExportPcs::collect({"Lab"});
    try {
        ExportPcs::inventoryPcs(rows);
        QFAIL("the export took settings the tool refuses");
    } catch (const FormatError& error) {
        // The whole message is compared, file and line number included. A message without /DATA
        // passes through replace() unchanged.
        QCOMPARE(error.message(), message.replace("/DATA", data.path("data")));
    }
}

// Compares in both directions: the set of groups, the PCs of each group, and at the end the number
// of hosts, so neither a lost entry nor an added one goes unseen.
void TestExportPcs::ansibleReadsTheListsAsListed()
{
    if (!m_ansible)
        QSKIP("Ansible is not installed (Debian package ansible)");
    QVERIFY2(m_listProblem.isEmpty(), qPrintable(m_listProblem));
    const QStringList groups = namesOf(kHostileGroups);
    const QHash<QString, QString> names = ExportPcs::ansibleGroupNames(groups);
    const QJsonObject hostvars = m_list.value("_meta").toObject().value("hostvars").toObject();

    // Every group, and none of Ansible's but "ungrouped", which stays empty.
    QStringList children;
    for (const QJsonValue& child : m_list.value("all").toObject().value("children").toArray())
        children.append(child.toString());
    // values() of a QHash comes in no fixed order, which is why both sides are sorted before they
    // are compared.
    QStringList expectedChildren = names.values();
    expectedChildren.append("ungrouped");
    children.sort();
    expectedChildren.sort();
    QCOMPARE(children, expectedChildren);
    QVERIFY(m_list.value("ungrouped").toObject().value("hosts").toArray().isEmpty());

    // Each group's hosts are its PCs (in the order in which the lists name
    // them first) but those the tool refuses; a plain PC name is its host's
    // own name.
    QStringList pcs;
    for (const Group& group : kHostileGroups) {
        QStringList hosts;
        for (const QJsonValue& host :
             m_list.value(names.value(group.name)).toObject().value("hosts").toArray()) {
            // The exact PC name is taken from halvern_pc and not from the host's key, since the
            // key may differ for a name such as lab21:2222.
            const QString pc =
                AnsibleRun::plain(hostvars.value(host.toString()).toObject().value("halvern_pc"))
                    .toString();
            hosts.append(pc);
            // Leaves out names with ':' or '[', which mean a port or a range to Ansible in a
            // host's name.
            if (pc.startsWith("lab") && !pc.contains(':') && !pc.contains('['))
                QCOMPARE(host.toString(), pc);
        }
        // As a UTF-8 reader sees the name.
        QStringList listed;
        for (const QString& pc : group.pcs) {
            if (ToolInput::checkPc(pc).ok())
                listed.append(QString::fromUtf8(LocalText::encode(pc)));
        }
        hosts.sort();
        listed.sort();
        QCOMPARE(hosts, listed);
        for (const QString& pc : group.pcs) {
            // Collects each accepted PC once: lab01 stands in "Lab A" and in "Odd PCs" but must be
            // one host.
            if (!pcs.contains(pc) && ToolInput::checkPc(pc).ok())
                pcs.append(pc);
        }
    }
    // Catches a host that is in no list's group, and two PCs that were merged under one key.
    QCOMPARE(hostvars.size(), pcs.size());
}

void TestExportPcs::hostVariables_data()
{
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QVariantMap>("variables");
    // The path as one word of a POSIX shell: in single quotes, each of its
    // own written '\''.
    const QString config = "-F '" + m_data->path("data") +
                           "/ssh config'\\''s {{ lookup('\\''pipe'\\'','\\''touch "
                           "ran-config'\\'') }}'";
    const QVariantMap ssh = {{"ansible_user", "halvern"},
                             {"ansible_ssh_common_args", config},
                             {"ansible_ssh_timeout", 25},
                             {"halvern_transport", "ssh"}};
    // Takes the map by value, so the common ssh map stays as it is for the next row; an entry of
    // the second map replaces one of the same key.
    const auto with = [](QVariantMap map, const QVariantMap& more) {
        map.insert(more);
        return map;
    };
    // halvern_groups has the lists' own names, here "Lab A" with its blank, and not the hashed
    // names of the Ansible groups. The mac is there because macs.ini has a line for lab01 alone.
    QTest::newRow("ssh: the name, user, ssh_config and time-out; both its groups")
        << "lab01"
        << with(ssh, {{"ansible_host", "lab01"},
                      {"halvern_pc", "lab01"},
                      {"halvern_groups", QStringList{"Lab A", "Odd PCs"}},
                      {"mac", "00:11:22:33:44:01"}});
    // None of the three ssh variables is there, although the top of poweroff.ini sets them for
    // every PC.
    QTest::newRow("rpc: its rpc-address") << "lab03"
                                          << QVariantMap{{"ansible_host", "10.1.2.3"},
                                                         {"halvern_pc", "lab03"},
                                                         {"halvern_groups", QStringList{"Lab_A"}},
                                                         {"halvern_transport", "rpc"}};
    QTest::newRow("the dry run: no address")
        << "lab04"
        << QVariantMap{{"halvern_pc", "lab04"},
                       {"halvern_groups", QStringList{"Lab-A"}},
                       {"halvern_transport", "dry-run"}};
    // The whole name is the address, and no ansible_port is expected: 2222 must not be split off
    // as a port.
    QTest::newRow("a name with ':', the address of a host of its own")
        << "lab21:2222"
        << with(ssh, {{"ansible_host", "lab21:2222"},
                      {"halvern_pc", "lab21:2222"},
                      {"halvern_groups", QStringList{"Odd PCs"}}});
    // Without an address Ansible would reach its key through DNS.
    for (const char* pc : {"{{lookup('pipe','touch ran-pc')}}", "lab[1:3]",
                           "-oProxyCommand=touch ran-ssh", "say\"hi\"\tand*star\x7f"}) {
        // The empty map stands for "no such host", which hostVariables tells from a PC with
        // variables.
        QTest::addRow("a name the tool refuses is left out: %s", pc) << pc << QVariantMap();
    }
    QTest::newRow("a group name of separators and more than ASCII as listed")
        << "lab20"
        << with(ssh, {{"ansible_host", "lab20"},
                      {"halvern_pc", "lab20"},
                      {"halvern_groups", QStringList{kSeparators}}});
    QTest::newRow("a group name of symbols as listed")
        << "lab16"
        << with(ssh, {{"ansible_host", "lab16"},
                      {"halvern_pc", "lab16"},
                      {"halvern_groups", QStringList{kSymbols}}});
}

// Looks for the host by its halvern_pc. A row with variables must find one and match it fully; a
// row with an empty map must come to the end without finding any.
void TestExportPcs::hostVariables()
{
    QFETCH(QString, pc);
    QFETCH(QVariantMap, variables);
    if (!m_ansible)
        QSKIP("Ansible is not installed (Debian package ansible)");
    QVERIFY2(m_listProblem.isEmpty(), qPrintable(m_listProblem));
    const QJsonObject hostvars = m_list.value("_meta").toObject().value("hostvars").toObject();
    for (const QJsonValue& host : hostvars) {
        const QJsonObject vars = host.toObject();
        if (AnsibleRun::plain(vars.value("halvern_pc")).toString() != pc)
            continue;
        QVariantMap seen;
        for (auto it = vars.begin(); it != vars.end(); ++it) {
            // Lists such as halvern_groups and single values are unwrapped by different helpers,
            // so that both become plain values to compare with the row's.
            seen.insert(it.key(), it.value().isArray() ? QVariant(AnsibleRun::plainList(it.value()))
                                                       : AnsibleRun::plain(it.value()).toVariant());
        }
        QVERIFY2(!variables.isEmpty(), "a PC the tool refuses is in the inventory");
        // The complete set is compared, so a variable too many fails as well. QJsonObject keeps
        // its keys sorted, and equal maps therefore give equal text.
        QCOMPARE(QJsonDocument(QJsonObject::fromVariantMap(seen)).toJson(),
                 QJsonDocument(QJsonObject::fromVariantMap(variables)).toJson());
        return;
    }
    QVERIFY2(variables.isEmpty(), "no host has this halvern_pc");
}

void TestExportPcs::nothingRuns_data()
{
    QTest::addColumn<QString>("argument"); // of the debug module
    QTest::addColumn<QString>("shown");    // a text the output shows as it is
    QTest::newRow("the groups") << "var=halvern_groups"
                                << "lookup('pipe','touch ran-group')";
    QTest::newRow("the PC name") << "var=halvern_pc"
                                 << "lab21:2222";
    // The debug module prints values as JSON, so the name is looked for with its quotes, which the
    // name in the heading of a result does not have.
    QTest::newRow("the host's name") << "var=inventory_hostname"
                                     << "\"lab01\"";
    QTest::newRow("the ssh_config") << "var=ansible_ssh_common_args"
                                    << "touch ran-config";
    QTest::newRow("every variable of the host")
        << "var=hostvars[inventory_hostname]"
        << "{% set x = lookup('pipe','touch ran-block') %}x";
    // Ansible renders this template and puts the values into it; the braces inside those values
    // must come out as text and not be rendered in turn. The default is for lab04, which has no
    // ansible_host.
    QTest::newRow("a template of them")
        << R"({"msg": "{{ halvern_groups }} {{ halvern_pc }} {{ ansible_host | default('') }}"})"
        << "lookup('pipe','touch ran-group')";
}

void TestExportPcs::nothingRuns()
{
    QFETCH(QString, argument);
    QFETCH(QString, shown);
    if (!m_ansible)
        QSKIP("Ansible is not installed (Debian package ansible)");
    // The touch in a name has a relative path, so its file would land in the working folder of
    // whatever ran it; these are the folders looked through.
    const QStringList folders = {m_ansible->folder(), m_data->folder(), m_data->path("data")};
    for (const QString& folder : folders) {
        // Cleared before each row, so that a file found afterwards comes from this run. One folder
        // at a time, as ranFiles() gives names without their folder.
        for (const QString& file : ranFiles({folder}))
            QFile::remove(QDir(folder).filePath(file));
    }
    // The debug module works on the controlling machine and connects to no host, so the made-up
    // PCs need not exist.
    const AnsibleRun::Result run = m_ansible->run(
        "ansible", {"-i", m_inventory, "all", "-m", "ansible.builtin.debug", "-a", argument});
    QVERIFY2(run.status == 0, qPrintable(run.out + run.err));
    // Without this, an output that had lost the names would pass too, as nothing could have run
    // from it.
    QVERIFY2(run.out.contains(shown), qPrintable(run.out));
    QCOMPARE(ranFiles(folders), QStringList());
}

void TestExportPcs::emptyInventory()
{
    if (!m_ansible)
        QSKIP("Ansible is not installed (Debian package ansible)");
    // No PCs in either case: first without groups, then with two. "off" has to come back as that
    // text and not as the boolean that YAML 1.1 reads in a bare off.
    for (const QStringList& groups : {QStringList{}, QStringList{"Spare", "off"}}) {
        QString problem;
        const QJsonObject list = m_ansible->list(
            m_ansible->writeInventory(ExportPcs::ansibleInventory({}, groups)), &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList children;
        for (const QJsonValue& child : list.value("all").toObject().value("children").toArray())
            children.append(child.toString());
        // Not sorted, unlike above: "ungrouped" comes first and then the groups in the order
        // given.
        QCOMPARE(children, QStringList{"ungrouped"} + groups);
    }
}

void TestExportPcs::playbooksParse()
{
    if (!m_ansible)
        QSKIP("Ansible is not installed (Debian package ansible)");
    for (const char* playbook : {"poweroff.yml", "wakeup.yml"}) {
        // --syntax-check loads the playbook without running its tasks. The two -e options give
        // values to its variables target and relay; Lab_A is the group of the list with exactly
        // that name. HALVERN_SOURCE_DIR has to be a string literal, as it is joined with the path
        // at compile time.
        const AnsibleRun::Result check = m_ansible->run(
            "ansible-playbook",
            {"-i", m_inventory, "--syntax-check", "-e", "target=Lab_A", "-e", "relay=localhost",
             QStringLiteral(HALVERN_SOURCE_DIR "/resources/ansible/") + playbook});
        // The inner parentheses are needed: they add ": " to a QString first, whereas playbook +
        // ": " would add two C strings, which does not compile.
        QVERIFY2(check.status == 0, qPrintable(playbook + (": " + check.out + check.err)));
    }
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestExportPcs)
#include "TestExportPcs.moc"
