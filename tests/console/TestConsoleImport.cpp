// The built program's --import and --export without a display: the preview's
// TAB lines, the exit statuses, --dry-run changing nothing, the export read
// back by the import, and the Ansible inventory with what it says of it.
#include "ConsoleProgram.h"
#include "support/DataFolder.h"
#include "targets/ExportPcs.h"

#include <QTest>

class TestConsoleImport : public QObject {
    Q_OBJECT
private slots:
    void importPrintsAndApplies_data();
    void importPrintsAndApplies();
    void exportReimportsUnchanged();
    void exportAnsible_data();
    void exportAnsible();
};

void TestConsoleImport::importPrintsAndApplies_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("labList");
    QTest::newRow("every line applied")
        << QByteArray("pc,mac\nlab02,52:54:00:00:00:02\n") << false << 0
        << QStringList{"2\tlab02\t52:54:00:00:00:02\tLab\tAdd",
                       "Imported 1 PC into Lab, 1 MAC address."}
        << DataFolder::crlf({"lab01", "lab02", "EOF"});
    QTest::newRow("some refused")
        << QByteArray("lab02\nEOF\n") << false << 1
        << QStringList{"1\tlab02\t\tLab\tAdd", "2\tEOF\t\t\tRefused: A PC cannot be named EOF.",
                       "Imported 1 PC into Lab, 0 MAC addresses; 1 refused."}
        << DataFolder::crlf({"lab01", "lab02", "EOF"});
    QTest::newRow("a dry run writes nothing")
        << QByteArray("lab02\n") << true << 0
        << QStringList{"1\tlab02\t\tLab\tAdd",
                       "Dry run, nothing written: Imported 1 PC into Lab, 0 MAC addresses."}
        << DataFolder::crlf({"lab01", "EOF"});
    QTest::newRow("every line refused")
        << QByteArray("-x\n") << false << 2
        << QStringList{"1\t-x\t\t\tRefused: PC name starts with '-'.",
                       "Imported 0 PCs, 0 MAC addresses; 1 refused."}
        << DataFolder::crlf({"lab01", "EOF"});
}

void TestConsoleImport::importPrintsAndApplies()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, dryRun);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, labList);
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"lab01"}, {true}, true);
    data.writeBytes(QStringLiteral("pcs.txt"), file);
    QStringList arguments{"--import", "pcs.txt", "--group", "Lab"};
    if (dryRun)
        arguments.append("--dry-run");
    const ConsoleResult result = runHalvern(data.folder(), arguments);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.outLines(), lines);
    QCOMPARE(result.status, status);
    QCOMPARE(data.read(QStringLiteral("data/Lab.ini")), labList);
}

void TestConsoleImport::exportReimportsUnchanged()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"lab01", "lab02"}, {true, false}, true);
    data.addGroup(QStringLiteral("Spare"), {"spare01"}, {true}, false);
    data.writeBytes(QStringLiteral("data/macs.ini"), "lab02 = 52:54:00:00:00:02\n");
    const ConsoleResult exported = runHalvern(data.folder(), {"--export"});
    QCOMPARE(exported.status, 0);
    // Only the ticked groups.
    QCOMPARE(exported.out, QStringLiteral("group,PC,MAC,ticked\r\nLab,lab01,,yes\r\n"
                                          "Lab,lab02,52:54:00:00:00:02,no\r\n"));
    data.writeBytes(QStringLiteral("pcs.csv"), exported.out.toUtf8());
    const auto before = data.snapshot();
    const ConsoleResult imported = runHalvern(data.folder(), {"--import", "pcs.csv"});
    QCOMPARE(imported.status, 0);
    QCOMPARE(imported.outLines().last(),
             QStringLiteral("Imported 0 PCs into Lab, 0 MAC addresses."));
    QCOMPARE(data.snapshot(), before);
}

void TestConsoleImport::exportAnsible_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::newRow("the inventory of the ticked groups; a PC it cannot reach named")
        << QByteArray("ssh-user = halvern\n") << 0
        << "lab\\x1b[2J{{x}} is in the inventory without an address: PC name holds a "
           "character other than letters, digits, '.', '-', '_' and ':'.\n";
    QTest::newRow("no inventory from settings the tool refuses")
        << QByteArray("transport = telnet\n") << 2
        << "poweroff.ini line 1: transport must be ssh, rpc or dry-run.\n";
}

void TestConsoleImport::exportAnsible()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, status);
    QFETCH(QString, err);
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"lab01", "lab\x1b[2J{{x}}"}, {true, false}, true);
    data.addGroup(QStringLiteral("Spare"), {"spare01"}, {true}, false);
    data.writeBytes(QStringLiteral("data/poweroff.ini"), ini);
    const ConsoleResult exported = runHalvern(data.folder(), {"--export", "--format", "ansible"});
    QCOMPARE(exported.status, status);
    QCOMPARE(exported.err, err);
    if (status != 0) {
        QCOMPARE(exported.out, QString());
        return;
    }
    // Only the ticked groups, as the export writes them.
    const QList<ExportPc> rows = ExportPcs::collect({"Lab"});
    QCOMPARE(exported.out.toUtf8(),
             ExportPcs::ansibleInventory(ExportPcs::inventoryPcs(rows), {"Lab"}));
}

QTEST_GUILESS_MAIN(TestConsoleImport)
#include "TestConsoleImport.moc"
