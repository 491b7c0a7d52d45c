// Tests of ImportPlanner and ExportPcs: the preview's verdict per line, the
// one commit of an import (byte for byte, and after a kill at every step of
// it), and the export read back by the import.
#include "errors/UserError.h"
#include "support/DataFolder.h"
#include "targets/ExportPcs.h"
#include "targets/ImportPlan.h"

#include <QDir>
#include <QTest>

#include <ctime>

// Drives pasted text, lease files and CSV through the import and checks what it says and what it
// writes. Most tests build a DataFolder, fill it with writeFixture, turn text into ImportLine
// entries through ImportSource and hand those to ImportPlanner; verdicts() then flattens the plan
// into text, and files() or the folder's snapshot gives the bytes to compare. The planner is
// passed no path, so a DataFolder has to be alive whenever it is called. initTestCase fixes the
// time zone before any lease end is formatted. The declaration here lets a CommitStep travel in a
// test data column.
Q_DECLARE_METATYPE(LineFile::CommitStep)

namespace {

// Lab A: lab01 ticked, lab02 unticked; Lab B: lab01. macs.ini knows lab02 by
// hand and lab03 learned, and has a comment and a line it refuses.
const QByteArray kMacs =
    "# the lab's addresses\n"
    "lab02 = 00:11:22:33:44:02\n"
    "lab03 = 00:11:22:33:44:03  # learned 2026-12-01T10:00:00+01:00 from the PC\n"
    "printer = not-a-mac\n";

// Many expected texts rest on this state. lab01 is listed but has no line in macs.ini, so a first
// address can be learned for it; lab03 has a learned line but is in no group, so importing it is
// an Add.
void writeFixture(DataFolder& data)
{
    data.addGroup(QStringLiteral("Lab A"), {"lab01", "lab02"}, {true, false}, true);
    data.addGroup(QStringLiteral("Lab B"), {"lab01"}, {false});
    // The refused printer line is the fourth, and the macsProblem text checked after an import
    // quotes that number.
    data.writeBytes(QStringLiteral("data/macs.ini"), kMacs);
}

// Gives one line per row, in the order of the input. A refused or skipped row shows just its text;
// the others add group and address, as in "MAC learned|Lab A|00:11:22:33:44:01". A row without an
// address ends in a bare bar: "Add|Lab A|".
QString verdicts(const ImportPlan& plan)
{
    QStringList out;
    for (const ImportRow& row : plan.rows)
        out.append(row.action == ImportAction::Refused || row.action == ImportAction::Skipped
                       ? row.actionText()
                       : row.actionText() + u'|' + row.group + u'|' + row.mac);
    return out.join(u'\n');
}

// The files an import may change, "<none>" for one that does not exist.
QMap<QString, QByteArray> files(const DataFolder& data)
{
    QMap<QString, QByteArray> all;
    // Without QDir::Hidden the listing would leave out dot files on Unix, so a left-over
    // .halvern-intent would go unnoticed. A file that appears or vanishes changes the set of keys,
    // so comparing two maps shows it as well as changed bytes.
    for (const QString& name : QDir(data.path("data")).entryList(QDir::Files | QDir::Hidden))
        all.insert(name, data.read(QStringLiteral("data/") + name));
    return all;
}

// 2026-12-18 12:00:00 UTC.
QDateTime now()
{
    // A fixed time keeps the lease verdicts the same on whatever day the tests run.
    return QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);
}

// Has to be changed together with now(): 20805 days of 86400 seconds since 1970, plus 43200 for
// noon.
const qint64 kNow = 1797595200; // now() in seconds

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase first, and calls a slot
// ending in _data before the test it is named after. Each test makes its own folder, so none
// depends on what another left behind.
class TestImportPlan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void preview_data();
    void preview();
    void leaseFiles_data();
    void leaseFiles();
    void chosenGroup_data();
    void chosenGroup();
    void applyWritesEveryFileOnce();
    void applyOfNothingNewWritesNothing();
    void killDuringApply_data();
    void killDuringApply();
    void exportReimportsUnchanged();
    void exportIntoEmptyFolder();
};

void TestImportPlan::preview_data()
{
    // The pasted text is previewed with Lab A as the chosen group, so a line that names no group
    // lands there. The expected text needs one line per entry, skipped ones included.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a new PC, with its address in the tool's form") << "lab09 00-11-22-33-44-09"
                                                                   << "Add|Lab A|00:11:22:33:44:09";
    // The address column shows what the line brings, not what is known: LAB02 leaves it empty
    // although macs.ini has an address for lab02.
    QTest::newRow("a listed PC, also in other letter case, without address")
        << "lab01\nLAB02"
        << "Already in Lab A|Lab A|\nAlready in Lab A|Lab A|";
    QTest::newRow("a listed PC with the address already known")
        << "lab02 00:11:22:33:44:02"
        << "Already in Lab A|Lab A|00:11:22:33:44:02";
    // The dotted notation comes out in the colon form, which is also the form written to macs.ini.
    QTest::newRow("a listed PC gets its first address") << "lab01 0011.2233.4401"
                                                        << "MAC learned|Lab A|00:11:22:33:44:01";
    // The old address is in the action text and the new one in the address column, so the user can
    // see both before the import.
    QTest::newRow("a listed PC with another address than its hand line")
        << "lab02 00:11:22:33:44:22"
        << "MAC changes from 00:11:22:33:44:02|Lab A|00:11:22:33:44:22";
    // lab03 is in no group, so joining Lab A outranks the change of its learned address; the new
    // address still travels with the row.
    QTest::newRow("a new PC whose learned address changes is an Add")
        << "lab03 00:11:22:33:44:33"
        << "Add|Lab A|00:11:22:33:44:33";
    QTest::newRow("names Add PC refuses")
        << "EOF\n-x\nlab\"x"
        << "Refused: A PC cannot be named EOF.\n"
           "Refused: PC name starts with '-'.\n"
           "Refused: A PC name cannot hold a blank, a tab or a double quote.";
    // The limits are tested one past their end: 254 characters against 253, and a part of 64
    // against 63. The order of the checks shows too. The 254 letters are also one part that is too
    // long, yet the whole length is reported; "-" is reported for its start, and "." for its empty
    // part and not for ending with a dot.
    QTest::newRow("names that can be no host")
        << ".\n..\n:\nlab-\n-\nlab01.\nlab..01\n1.2.3\n10.0.0.256\n" + QString(254, u'a') + "\n" +
               QString(64, u'b') + ".school"
        << "Refused: PC name has an empty part between dots\n"
           "Refused: PC name has an empty part between dots\n"
           "Refused: PC name holds ':' but is no IPv6 address\n"
           "Refused: PC name has a part that starts or ends with '-'\n"
           "Refused: PC name starts with '-'.\n"
           "Refused: PC name ends with a dot\n"
           "Refused: PC name has an empty part between dots\n"
           "Refused: PC name of numbers is no IPv4 address\n"
           "Refused: PC name of numbers is no IPv4 address\n"
           "Refused: PC name longer than 253 characters\n"
           "Refused: PC name has a part longer than 63 characters";
    // The accepted side of the same rules: a part of exactly 63 characters, an IPv6 address whose
    // colons are fine, and an underscore inside a name.
    QTest::newRow("addresses and host names that can be hosts")
        << "10.0.0.5\nfe80::1\nLAB_07.school.example\n" + QString(63, u'c') + ".x"
        << "Add|Lab A|\nAdd|Lab A|\nAdd|Lab A|\nAdd|Lab A|";
    // The lowest bit of the first byte marks a group address, as in 01. In ff it is set as well,
    // so the broadcast address has to be recognised first to get its own text. An address that
    // parses is quoted in the colon form, the others as they were typed.
    QTest::newRow("addresses in none of the accepted notations")
        << "a 00:11:22:33:44\nb 01:00:5e:00:00:01\nc FF-FF-FF-FF-FF-FF\nd zz:11:22:33:44:55"
        << "Refused: MAC address is not 6 bytes long: 00:11:22:33:44\n"
           "Refused: MAC address 01:00:5e:00:00:01 is a group (multicast) address, no PC's\n"
           "Refused: MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's\n"
           "Refused: MAC address holds a character that is not a hex digit: zz:11:22:33:44:55";
    QTest::newRow("the same PC twice in the input, case aside")
        << "lab09\nLab09 00:11:22:33:44:09"
        << "Add|Lab A|\nRefused: duplicate of line 1";
    QTest::newRow("one address for two PCs")
        << "lab08 00:11:22:33:44:09\nlab09 00:11:22:33:44:09"
        << "Add|Lab A|00:11:22:33:44:09\nRefused: the MAC address of line 1";
    // A duplicate is the same name in the same group. The shared address is no conflict either,
    // since both lines give it to the same PC.
    QTest::newRow("the same PC in two groups is no duplicate")
        << "lab09,00:11:22:33:44:09,Lab A\nlab09,00:11:22:33:44:09,Lab B"
        << "Add|Lab A|00:11:22:33:44:09\nAdd|Lab B|00:11:22:33:44:09";
    // "lab b" is matched without regard to case and reported in the listed spelling, Lab B. Both
    // lines for Lab C say that the group is new, not just the first.
    QTest::newRow("group column, MAC left empty; a group not listed is said to be new")
        << "lab01,,lab b\nlab07,,Lab C\nlab08,,Lab C"
        << "Already in Lab B|Lab B|\nAdd, new group|Lab C|\nAdd, new group|Lab C|";
    QTest::newRow("after blanks, the rest of the line names the group")
        << "lab01 00:11:22:33:44:01 Lab B\nlab09 00:11:22:33:44:09 Lab C"
        << "MAC learned|Lab B|00:11:22:33:44:01\nAdd, new group|Lab C|00:11:22:33:44:09";
    QTest::newRow("a comment and column names are said to be skipped")
        << "# the spare room\nname,mac\nlab09"
        << "Skipped: comment\nSkipped: column names\nAdd|Lab A|";
    // A group X owns X.ini and Xconfig.ini. The list of a group Lab Aconfig would be Lab
    // Aconfig.ini, the very file that holds the ticks of Lab A, so one group would overwrite the
    // other.
    QTest::newRow("group names Add Group refuses")
        << "lab07,,EOF\nlab08,,Lab Aconfig\nlab09,,a/b"
        << "Refused: group EOF: A group cannot be named EOF.\n"
           "Refused: group Lab Aconfig: The files of group Lab Aconfig would be those of group "
           "Lab A.\n"
           "Refused: group a/b: A group name cannot hold any of \\ / : * ? \" < > |.";
    // The clash of file names is looked for in both directions. Lab Cconfig is refused because Lab
    // C came first; Lab Dconfig is accepted, and then LAB D is refused because its own config file
    // would be the list of Lab Dconfig, case aside.
    QTest::newRow("a new group is compared with the new groups before it")
        << "lab07,,Lab C\nlab08,,lab c\nlab09,,Lab Cconfig\nlab10,,Lab Dconfig\nlab11,,LAB D"
        << "Add, new group|Lab C|\n"
           "Refused: group lab c: Group Already Exists.\n"
           "Refused: group Lab Cconfig: The files of group Lab Cconfig would be those of group "
           "Lab C.\n"
           "Add, new group|Lab Dconfig|\n"
           "Refused: group LAB D: The files of group LAB D would be those of group Lab Dconfig.";
    QTest::newRow("an empty name column") << ",00:11:22:33:44:09"
                                          << "Refused: no PC name";
}

void TestImportPlan::preview()
{
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    DataFolder data;
    writeFixture(data);
    // Taken after the fixture is written and compared again after the preview: a preview may read
    // the folder but must leave its bytes as they were.
    const auto before = files(data);
    const ImportPlan plan = ImportPlanner::preview(ImportSource::pasted(pasted), "Lab A");
    QCOMPARE(verdicts(plan), expected);
    QCOMPARE(files(data), before);
}

void TestImportPlan::initTestCase()
{
    // The ends of leases are shown in local time.
    qputenv("TZ", "UTC");
    // Changing the variable is not enough, as the C library may have read the zone already; tzset
    // makes it read TZ again. In a zone one hour ahead of UTC, the lease end expected as 10:00
    // would be shown as 11:00.
    tzset();
}

void TestImportPlan::leaseFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // now() is 2026-12-18 12:00 UTC.
    QTest::newRow("dnsmasq: ended leases with their end, nameless and older ones skipped")
        << QStringLiteral("%1 52:54:00:00:00:09 10.0.0.19 lab09 *\n"
                          "%2 52:54:00:00:00:02 10.0.0.12 lab02 *\n"
                          "%2 52:54:00:00:00:03 10.0.0.13 * *\n"
                          "%3 52:54:00:00:00:01 10.0.0.11 lab01 *\n"
                          "%4 52:54:00:00:00:01 10.0.0.21 lab01 *\n")
               .arg(kNow - 7200)
               .arg(kNow + 600)
               .arg(kNow - 60)
               .arg(kNow - 9000)
               .toUtf8()
        << "Add; lease ended 2026-12-18 10:00|Lab A|52:54:00:00:00:09\n"
           "MAC changes from 00:11:22:33:44:02|Lab A|52:54:00:00:00:02\n"
           "Skipped: nameless lease\n"
           "MAC learned; lease ended 2026-12-18 11:59|Lab A|52:54:00:00:00:01\n"
           "Skipped: duplicate of the later lease on line 4";
    // A lease that was freed still names a PC and its address, so it is imported and its end is
    // shown with it.
    QTest::newRow("dhcpd: a freed lease, a nameless one and an empty host entry")
        << QByteArray("# written by dhcpd\n"
                      "lease 10.0.0.31 {\n"
                      "  starts 4 2026/12/17 08:00:00;\n"
                      "  ends 4 2026/12/17 20:00:00;\n"
                      "  binding state free;\n"
                      "  hardware ethernet 52:54:00:00:00:31;\n"
                      "  client-hostname \"lab31\";\n"
                      "}\n"
                      "lease 10.0.0.32 {\n"
                      "  ends never;\n"
                      "  hardware ethernet 52:54:00:00:00:32;\n"
                      "}\n"
                      "host spare-01 {\n"
                      "}\n")
        << "Skipped: comment\n"
           "Add; lease ended 2026-12-17 20:00|Lab A|52:54:00:00:00:31\n"
           "Skipped: nameless lease\n"
           "Skipped: host entry without a MAC address";
    QTest::newRow("dhcpd: an end that is no time is no lease that lasts")
        << QByteArray("lease 10.0.0.33 {\n"
                      "  starts 4 2026/12/17 08:00:00;\n"
                      "  ends 4 2026/13/45 99:99:99;\n"
                      "  binding state active;\n"
                      "  hardware ethernet 52:54:00:00:00:33;\n"
                      "  client-hostname \"lab33\";\n"
                      "}\n"
                      "lease 10.0.0.34 {\n"
                      "  ends epoch soon;\n"
                      "  hardware ethernet 52:54:00:00:00:34;\n"
                      "  client-hostname \"lab34\";\n"
                      "}\n"
                      "lease 10.0.0.34 {\n"
                      "  starts 5 2026/12/18 09:00:00;\n"
                      "  ends never;\n"
                      "  hardware ethernet 52:54:00:00:00:35;\n"
                      "  client-hostname \"lab35\";\n"
                      "}\n")
        << "Add; lease end unreadable|Lab A|52:54:00:00:00:33\n"
           "Add; lease ended 2026-12-18 09:00|Lab A|52:54:00:00:00:34\n"
           "Add|Lab A|52:54:00:00:00:35";
}

void TestImportPlan::leaseFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    DataFolder data;
    writeFixture(data);
    // The format is detected from the bytes and not given, so these rows also depend on the
    // recognition being right.
    const QList<ImportLine> lines = ImportSource::read(file, ImportSource::detect(file), now());
    const ImportPlan plan = ImportPlanner::preview(lines, "Lab A");
    QCOMPARE(verdicts(plan), expected);
}

void TestImportPlan::chosenGroup_data()
{
    // An empty problem means that the group is accepted, be it listed, listed in another case or
    // new.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a listed group") << "Lab B"
                                    << "";
    QTest::newRow("a listed group in another case") << "LAB B"
                                                    << "";
    QTest::newRow("a new group") << "Lab C"
                                 << "";
    QTest::newRow("none") << ""
                          << "No group chosen.";
    QTest::newRow("EOF") << "EOF"
                         << "A group cannot be named EOF.";
    QTest::newRow("sharing the files of another") << "Lab Bconfig"
                                                  << "The files of group Lab Bconfig would be "
                                                     "those of group Lab B.";
}

void TestImportPlan::chosenGroup()
{
    QFETCH(QString, group);
    QFETCH(QString, problem);
    DataFolder data;
    writeFixture(data);
    // The call gets nothing but the name, yet refuses Lab Bconfig because of Lab B, so the fixture
    // has to be in place before it.
    QCOMPARE(ImportPlanner::checkGroup(group).reason().english(), problem);
}

void TestImportPlan::applyWritesEveryFileOnce()
{
    DataFolder data;
    writeFixture(data);
    const QList<ImportLine> lines =
        ImportSource::pasted("lab09 00:11:22:33:44:09\n" // Add to Lab A
                             "lab01 00:11:22:33:44:01\n" // MAC learned
                             "lab02 00:11:22:33:44:22\n" // MAC changes
                             "lab03 00:11:22:33:44:33\n" // Add, its learned line goes
                             "EOF\n"                     // refused
                             "new01,,Lab C\n");          // a new group
    // The counts are traced from the six lines. Three PCs are added: lab09, lab03 and new01. They
    // go into two groups, Lab A and Lab C. Four addresses are written: for lab09, lab01, lab02 and
    // lab03. EOF is the one refused.
    const ImportPlan plan = ImportPlanner::apply(lines, "Lab A");
    QCOMPARE(ImportPlanner::statusText(plan),
             QStringLiteral("Imported 3 PCs into 2 groups, 4 MAC addresses; 1 refused."));
    // A new group goes in before the closing EOF line, which has to stay last.
    QCOMPARE(data.read("data/groups.ini"), DataFolder::crlf({"Lab A", "Lab B", "Lab C", "EOF"}));
    // One line per group in the order of groups.ini, without an EOF line. The new group is
    // appended unticked.
    QCOMPARE(data.read("data/groupsconfig.ini"),
             DataFolder::crlf({"checked", "unchecked", "unchecked"}));
    // New PCs follow the listed ones in the order of the input, and each needs a tick line at the
    // same position in the config file checked next.
    QCOMPARE(data.read("data/Lab A.ini"),
             DataFolder::crlf({"lab01", "lab02", "lab09", "lab03", "EOF"}));
    QCOMPARE(data.read("data/Lab Aconfig.ini"),
             DataFolder::crlf({"checked", "unchecked", "unchecked", "unchecked"}));
    // No line names Lab B, so its list has to come through unchanged.
    QCOMPARE(data.read("data/Lab B.ini"), DataFolder::crlf({"lab01", "EOF"}));
    QCOMPARE(data.read("data/Lab C.ini"), DataFolder::crlf({"new01", "EOF"}));
    QCOMPARE(data.read("data/Lab Cconfig.ini"), DataFolder::crlf({"unchecked"}));
    // The tool's form: LF lines, hand lines in place, the refused line kept.
    QCOMPARE(data.read("data/macs.ini"), QByteArray("# the lab's addresses\n"
                                                    "lab02 = 00:11:22:33:44:22\n"
                                                    "printer = not-a-mac\n"
                                                    "lab09 = 00:11:22:33:44:09\n"
                                                    "lab01 = 00:11:22:33:44:01\n"
                                                    "lab03 = 00:11:22:33:44:33\n"));
    // The intent file is there for recovery after a kill, so a finished import must not leave it
    // behind.
    QVERIFY(!data.exists("data/.halvern-intent"));
    // The number is that of the macs.ini the import read. In the file just written the same line
    // is the third, because the learned line of lab03 was removed from above it.
    QCOMPARE(plan.macsProblem, QStringLiteral("macs.ini line 4: MAC address holds a character "
                                              "that is not a hex digit"));

    // A second import of the same lines finds everything in place.
    const ImportPlan again = ImportPlanner::preview(lines, "Lab A");
    QCOMPARE(again.added(), 0);
    QCOMPARE(again.macs(), 0);
}

void TestImportPlan::applyOfNothingNewWritesNothing()
{
    DataFolder data;
    writeFixture(data);
    const auto before = data.snapshot();
    const ImportPlan plan =
        ImportPlanner::apply(ImportSource::pasted("lab01\nlab02 00:11:22:33:44:02\nEOF"), "Lab A");
    // lab02 comes with the address it already has, so it counts as no change, and the refused EOF
    // does not cause a write either. With nothing added, the text names the chosen group.
    QCOMPARE(ImportPlanner::statusText(plan),
             QStringLiteral("Imported 0 PCs into Lab A, 0 MAC addresses; 1 refused."));
    QCOMPARE(data.snapshot(), before);
}

void TestImportPlan::killDuringApply_data()
{
    // The intent file is the turning point. A kill before it exists must leave the old state; from
    // then on, recovery has to finish the import.
    QTest::addColumn<LineFile::CommitStep>("step");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("completed");
    using S = LineFile::CommitStep;
    // Hidden files are compared too, so any temporary files left in the data folder have to be
    // gone after recovery.
    QTest::newRow("temporary files written") << S::TemporariesWritten << 0 << false;
    QTest::newRow("intent written") << S::IntentWritten << 0 << true;
    QTest::newRow("first file renamed") << S::FileRenamed << 0 << true;
    QTest::newRow("third file renamed") << S::FileRenamed << 2 << true;
    // The index counts from 0 and the import replaces seven files: groups.ini, groupsconfig.ini,
    // two each for Lab A and Lab C, and macs.ini. Changing the imported lines can change that
    // number and so this index.
    QTest::newRow("last file renamed") << S::FileRenamed << 6 << true;
    QTest::newRow("folder synced") << S::FolderSynced << 0 << true;
}

void TestImportPlan::killDuringApply()
{
    QFETCH(LineFile::CommitStep, step);
    QFETCH(int, index);
    QFETCH(bool, completed);
    const QList<ImportLine> lines =
        ImportSource::pasted("lab09 00:11:22:33:44:09\nlab02 00:11:22:33:44:22\nnew01,,Lab C\n");
    QMap<QString, QByteArray> after;
    {
        // An uninterrupted import gives the bytes to expect. The inner scope removes this folder
        // before the next one is made. The two runs can be compared because the addresses are
        // written without a time stamp.
        DataFolder data;
        writeFixture(data);
        ImportPlanner::apply(lines, "Lab A");
        after = files(data);
    }
    DataFolder data;
    writeFixture(data);
    const auto before = files(data);
    // Stops the import at the given step, with the files left as a killed process would leave
    // them.
    DataFolder::interrupted([&] { ImportPlanner::apply(lines, "Lab A"); }, step, index);
    // What the next reader of the folder finds.
    LineFile::recoverPendingWrites();
    // Either all of the files are new or all are old; a mixture fails in both cases.
    QCOMPARE(files(data), completed ? after : before);
}

void TestImportPlan::exportReimportsUnchanged()
{
    DataFolder data;
    writeFixture(data);
    // The name needs both kinds of protection in a CSV: a leading "=" would make a spreadsheet
    // take it for a formula, and its comma would split the cell.
    data.addGroup(QStringLiteral("=1+2,3"), {"lab05"});
    const QByteArray csv =
        ExportPcs::csv(ExportPcs::collect({"Lab A", "Lab B", QStringLiteral("=1+2,3")}));
    // An apostrophe goes in front of the "=", and the whole cell is then quoted because of the
    // comma. The address column is filled from macs.ini, so lab01, which has no line there, leaves
    // it empty.
    QCOMPARE(csv, QByteArray("group,PC,MAC,ticked\r\n"
                             "Lab A,lab01,,yes\r\n"
                             "Lab A,lab02,00:11:22:33:44:02,no\r\n"
                             "Lab B,lab01,,no\r\n"
                             "\"'=1+2,3\",lab05,,no\r\n"));
    const auto before = data.snapshot();
    const QList<ImportLine> lines =
        ImportSource::read(csv, ImportSource::detect(csv), QDateTime::currentDateTimeUtc());
    // Each data row names its own group, so the chosen Lab B must not be applied; if it were, the
    // Lab A rows would get other verdicts.
    const ImportPlan plan = ImportPlanner::apply(lines, "Lab B");
    QCOMPARE(verdicts(plan), QStringLiteral("Skipped: column names\n"
                                            "Already in Lab A|Lab A|\n"
                                            "Already in Lab A|Lab A|00:11:22:33:44:02\n"
                                            "Already in Lab B|Lab B|\n"
                                            "Already in =1+2,3|=1+2,3|"));
    QCOMPARE(data.snapshot(), before);
}

void TestImportPlan::exportIntoEmptyFolder()
{
    QByteArray csv;
    {
        DataFolder data;
        writeFixture(data);
        csv = ExportPcs::csv(ExportPcs::collect({"Lab A", "Lab B"}));
    }
    DataFolder data;
    // No time is needed here, since a CSV holds no leases.
    const QList<ImportLine> lines = ImportSource::read(csv, ImportFormat::Csv, {});
    // The chosen group must not be created, because each data row brings its own. The count below
    // is of two groups, not three.
    const ImportPlan plan = ImportPlanner::apply(lines, "Unused");
    QCOMPARE(ImportPlanner::statusText(plan),
             QStringLiteral("Imported 3 PCs into 2 groups, 1 MAC address."));
    // The same groups, PCs and addresses; an import ticks nothing.
    QByteArray unticked = csv;
    // lab01 in Lab A is the one ticked row of the export. New PCs are added unticked, so this is
    // the one difference to allow for.
    unticked.replace(",yes\r\n", ",no\r\n");
    QCOMPARE(ExportPcs::csv(ExportPcs::collect({"Lab A", "Lab B"})), unticked);
}

// Starts the tests without a GUI, so they need no display. The class is declared in this source
// file, so the output of moc has to be included below.
QTEST_GUILESS_MAIN(TestImportPlan)
#include "TestImportPlan.moc"
