// The built program's --import and --export without a display: the preview's
// TAB lines, the exit statuses, --dry-run changing nothing, the export read
// back by the import, and the Ansible inventory with what it says of it.
#include "ConsoleProgram.h"
#include "support/DataFolder.h"
#include "targets/ExportPcs.h"

#include <QTest>

// Each test lays out a data folder with DataFolder, runs the built program on it through
// runHalvern() and compares the exit status, stdout, stderr and, for imports, the files left
// behind. The import tests share one pattern: the group Lab already holds lab01, a file is
// imported, and each line of that file must come back as one TAB line, with a summary line last.
// The export tests go the other way, from groups and settings to CSV or an inventory. The folder
// is made anew in each test and each data row, so the order of the tests does not matter, except
// that the time zone is set first.
class TestConsoleImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void importPrintsAndApplies_data();
    void importPrintsAndApplies();
    void controlBytesNeverReachTheTerminal();
    void endedLeasesAreImported();
    void exportReimportsUnchanged();
    void exportAnsible_data();
    void exportAnsible();
};

void TestConsoleImport::initTestCase()
{
    // The program shows the ends of leases in local time.
    qputenv("TZ", "UTC");
}

void TestConsoleImport::importPrintsAndApplies_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("labList");
    QTest::newRow("every line applied")
        << QByteArray("pc,mac\nlab02,52:54:00:00:00:02\n") << false << 0
        << QStringList{"1\t\t\t\tSkipped: column names", "2\tlab02\t52:54:00:00:00:02\tLab\tAdd",
                       "Imported 1 PC into Lab, 1 MAC address."}
        << DataFolder::crlf({"lab01", "lab02", "EOF"});
    // EOF is the line that closes a group's file, so a PC of that name would cut the list short.
    // The good line is still written, and status 1 tells of a partial import.
    QTest::newRow("some refused")
        << QByteArray("lab02\nEOF\n") << false << 1
        << QStringList{"1\tlab02\t\tLab\tAdd", "2\tEOF\t\t\tRefused: A PC cannot be named EOF.",
                       "Imported 1 PC into Lab, 0 MAC addresses; 1 refused."}
        << DataFolder::crlf({"lab01", "lab02", "EOF"});
    // The TAB lines and the status are those of a real import; only the prefix of the summary
    // differs, and Lab.ini keeps lab01 alone.
    QTest::newRow("a dry run writes nothing")
        << QByteArray("lab02\n") << true << 0
        << QStringList{"1\tlab02\t\tLab\tAdd",
                       "Dry run, nothing written: Imported 1 PC into Lab, 0 MAC addresses."}
        << DataFolder::crlf({"lab01", "EOF"});
    // Status 2 rather than 1, because nothing at all was taken in. The summary then names no
    // group.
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
    // stderr is compared first, so that a message from the program shows up in the failure before
    // the missing output it caused.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.outLines(), lines);
    QCOMPARE(result.status, status);
    QCOMPARE(data.read(QStringLiteral("data/Lab.ini")), labList);
}

// Names, addresses and groups out of a file reach the terminal with their
// control characters, DEL and bytes that are no UTF-8 as escapes, and a TAB
// line keeps its five fields.
void TestConsoleImport::controlBytesNeverReachTheTerminal()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"lab01"}, {true}, true);
    // ESC and BEL of a terminal title, a screen's erase, a NUL, DEL, the
    // 8-bit CSI (no UTF-8) and a quoted tab.
    data.writeBytes(QStringLiteral("pcs.csv"), QByteArray("name,mac,group\n"
                                                          "\x1b]0;owned\x07lab02,,Lab\n"
                                                          "lab03,\x1b[2J,Lab\n"
                                                          "lab04,,La") +
                                                   '\0' +
                                                   QByteArray("b\x7f\x9b\n"
                                                              "\"lab\t05\",,Lab\n"));
    const ConsoleResult result =
        runHalvern(data.folder(), {"--import", "pcs.csv", "--group", "Lab", "--dry-run"});
    // All four PC lines are refused, which gives 2 even in a dry run: the status says what a real
    // import would have come to.
    QCOMPARE(result.status, 2);
    QCOMPARE(result.err, QString());
    // A byte that is no UTF-8 would read back as U+FFFD.
    for (const QChar c : result.out)
        QVERIFY2((c >= u' ' && c != u'\x7f' && c != QChar(0xFFFD)) || c == u'\t' || c == u'\n',
                 result.out.toUtf8().toHex(' ').constData());
    const QStringList lines = result.outLines();
    // The column names, four PCs and the summary make six; a control character printed raw as a
    // line break would change the count.
    QCOMPARE(lines.size(), 6);
    // Five fields need four tabs. The quoted tab in the last PC's name would make a fifth if it
    // were printed as it is. The summary, the sixth line, has no fields and is left out.
    for (const QString& line : lines.mid(0, 5))
        QCOMPARE(line.count(u'\t'), 4);
    QVERIFY2(lines[1].startsWith(QStringLiteral("2\t\\x1b]0;owned\\x07lab02\t")),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith(QStringLiteral("3\tlab03\t\\x1b[2J\t")), qPrintable(lines[2]));
    // The NUL was joined to the file as a single char, since a QByteArray built from a literal
    // ends at its first NUL. Here it must stand between La and b, with 0x9b kept as its own byte
    // value.
    QVERIFY2(lines[3].startsWith(QStringLiteral("4\tlab04\t\tLa\\x00b\\x7f\\x9b\t")),
             qPrintable(lines[3]));
    QVERIFY2(lines[4].startsWith(QStringLiteral("5\tlab\\t05\t")), qPrintable(lines[4]));
}

// The PCs one wants to wake are those that are off, whose leases ended: they
// are imported, each line saying when its lease ended.
void TestConsoleImport::endedLeasesAreImported()
{
    DataFolder data;
    data.addGroup(QStringLiteral("Lab"), {"lab01"}, {true}, true);
    // 2023-11-14 22:13:20 and 2023-11-14 23:00:00 UTC, long past.
    data.writeBytes(QStringLiteral("dnsmasq.leases"),
                    "1700000000 52:54:00:00:00:01 10.0.0.11 lab01 *\n"
                    "1700002800 52:54:00:00:00:02 10.0.0.12 lab02 01:52:54:00:00:00:02\n"
                    "1700002800 52:54:00:00:00:03 10.0.0.13 * *\n");
    // lab01 is in the group already, so it only gains its MAC, while lab02 is added with one: 1 PC
    // but 2 MAC addresses. The third lease has * for a name and is skipped.
    const ConsoleResult result =
        runHalvern(data.folder(), {"--import", "dnsmasq.leases", "--group", "Lab"});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.outLines(),
             QStringList({"1\tlab01\t52:54:00:00:00:01\tLab\tMAC learned; lease ended "
                          "2023-11-14 22:13",
                          "2\tlab02\t52:54:00:00:00:02\tLab\tAdd; lease ended 2023-11-14 23:00",
                          "3\t\t52:54:00:00:00:03\t\tSkipped: nameless lease",
                          "Imported 1 PC into Lab, 2 MAC addresses."}));
    // Neither an ended lease nor a skipped line is a refusal, so the status is 0.
    QCOMPARE(result.status, 0);
    QCOMPARE(data.read(QStringLiteral("data/Lab.ini")),
             DataFolder::crlf({"lab01", "lab02", "EOF"}));
}

void TestConsoleImport::exportReimportsUnchanged()
{
    DataFolder data;
    // The flags tick lab01 and not lab02. An unticked PC in a ticked group is still exported, with
    // no in its last column, while the unticked group Spare is left out whole.
    data.addGroup(QStringLiteral("Lab"), {"lab01", "lab02"}, {true, false}, true);
    data.addGroup(QStringLiteral("Spare"), {"spare01"}, {true}, false);
    // Only lab02 has an address, so the export shows both a filled and an empty MAC field.
    data.writeBytes(QStringLiteral("data/macs.ini"), "lab02 = 52:54:00:00:00:02\n");
    const ConsoleResult exported = runHalvern(data.folder(), {"--export"});
    QCOMPARE(exported.status, 0);
    // Only the ticked groups.
    QCOMPARE(exported.out, QStringLiteral("group,PC,MAC,ticked\r\nLab,lab01,,yes\r\n"
                                          "Lab,lab02,52:54:00:00:00:02,no\r\n"));
    data.writeBytes(QStringLiteral("pcs.csv"), exported.out.toUtf8());
    // Taken after pcs.csv is written and before the import, so that any difference later is the
    // import's doing.
    const auto before = data.snapshot();
    // No --group here: the group has to come from the file's own group column.
    const ConsoleResult imported = runHalvern(data.folder(), {"--import", "pcs.csv"});
    QCOMPARE(imported.status, 0);
    // Both PCs are there with the same values, so nothing is counted, and that is success, not
    // status 2.
    QCOMPARE(imported.outLines().last(),
             QStringLiteral("Imported 0 PCs into Lab, 0 MAC addresses."));
    QCOMPARE(data.snapshot(), before);
}

void TestConsoleImport::exportAnsible_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    // Leaving a PC out is told on stderr but does not fail the export: the status stays 0.
    QTest::newRow("the inventory of the ticked groups; a PC it cannot reach named")
        << QByteArray("ssh-user = halvern\n") << 0
        << "lab\\x1b[2J{{x}} is left out of the inventory: PC name holds a "
           "character other than letters, digits, '.', '-', '_' and ':'.\n";
    // Bad settings stop the export before anything is printed, and the message gives the file and
    // the line.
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
    // The second name holds an escape sequence and template braces, neither fit for an inventory.
    // It is unticked and must be reported all the same.
    data.addGroup(QStringLiteral("Lab"), {"lab01", "lab\x1b[2J{{x}}"}, {true, false}, true);
    data.addGroup(QStringLiteral("Spare"), {"spare01"}, {true}, false);
    data.writeBytes(QStringLiteral("data/poweroff.ini"), ini);
    const ConsoleResult exported = runHalvern(data.folder(), {"--export", "--format", "ansible"});
    QCOMPARE(exported.status, status);
    QCOMPARE(exported.err, err);
    // A refused export must leave stdout empty, so that a redirected file never holds half an
    // inventory.
    if (status != 0) {
        QCOMPARE(exported.out, QString());
        return;
    }
    // Only the ticked groups, as the export writes them.
    const QList<ExportPc> rows = ExportPcs::collect({"Lab"});
    // The expected text is built in this process by ExportPcs, so this compares the program's
    // output with that code and does not pin the layout itself.
    QCOMPARE(exported.out.toUtf8(),
             ExportPcs::ansibleInventory(ExportPcs::inventoryPcs(rows), {"Lab"}));
}

QTEST_GUILESS_MAIN(TestConsoleImport)
#include "TestConsoleImport.moc"
