// Tests of macs.ini: which line counts for a PC, refused lines, compaction,
// and writers that run at once, by hand and learning.
#include "poweroff/MacsFile.h"
#include "support/Children.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace poweroff;

namespace {

// Parses with the program's own macProblem(), which fills the result and returns a problem that
// tests true on refusal. A bad constant in a test ends the whole run through qFatal(), since
// QVERIFY cannot be used in a function that returns a value.
MacAddress mac(const char* text)
{
    MacAddress result{};
    if (const InputProblem problem = macProblem(text, &result))
        qFatal("test MAC %s refused: %s", text, problem.text().c_str());
    return result;
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// expected text also fails when the file is missing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content. The QFile is closed when the function returns, which flushes its
// buffer, so a caller may open the path by other means right afterwards.
bool writeAll(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// The length is passed along so that a NUL byte inside the text does not end it. The view owns
// nothing: the QByteArray must stay alive and unchanged while the view is in use.
std::string_view view(const QByteArray& text)
{
    return std::string_view(text.constData(), text.size());
}

// The line appendLearnedMac() writes for lab07 at time 0.
const QByteArray kLine =
    "lab07 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:00+00:00 from the PC\n";

} // namespace

// Most tests go through a macs.ini in a QTemporaryDir of their own, which is removed at the end of
// the test, so no test or row depends on what another one left behind.
class TestMacsFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void whichLineCounts_data();
    void whichLineCounts();
    void refusedLines_data();
    void refusedLines();
    void linesAsWritten();
    void addressAndPrefix_data();
    void addressAndPrefix();
    void roundTrip();
    void addressesKeptByBothWriters();
    void compaction_data();
    void compaction();
    void appendCompactsOnlyWhenMostIsReplaced();
    void appendEndsALineLeftOpenByHand();
    void appendOnlyToAFileTheWakeUpReads_data();
    void appendOnlyToAFileTheWakeUpReads();
    void appendToAFullFileCompactsFirst();
    void setByHandReplacesThePcsOwnLines();
    void writersWaitForTheLock();
    void concurrentWritersLoseNoLine();
    void hostileFilesAreRefused_data();
    void hostileFilesAreRefused();
};

void TestMacsFile::initTestCase()
{
    // Learned lines carry a local time with its offset, and the expected texts below end in
    // +00:00. tzset() makes the C library take up the new zone at once; without UTC the
    // comparisons would depend on the machine's zone.
    qputenv("TZ", "UTC");
    tzset();
}

void TestMacsFile::whichLineCounts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QString>("mac"); // empty: none known
    QTest::addColumn<bool>("learned");
    QTest::addColumn<int>("line");
    // This mark, a comment that begins with "# learned ", is what sets a learned line apart from
    // one written by hand. The rows join it to an address to choose which kind they test.
    const QByteArray learned = "  # learned 2026-12-18T21:00:04+01:00 from the PC";
    QTest::newRow("a line written by hand")
        << QByteArray("# lab PCs\nlab07 = AA-BB-CC-DD-EE-01\n") << "lab07"
        << "aa:bb:cc:dd:ee:01" << false << 2;
    QTest::newRow("the last learned line wins")
        << "lab07 = 02:00:00:00:00:01" + learned + "\nlab07 = 02:00:00:00:00:02" + learned + "\n"
        << "lab07"
        << "02:00:00:00:00:02" << true << 2;
    QTest::newRow("a line by hand wins over a later learned one")
        << "lab07 = 02:00:00:00:00:01\nlab07 = 02:00:00:00:00:02" + learned + "\n"
        << "lab07"
        << "02:00:00:00:00:01" << false << 1;
    // The second address is in the dotted form of three groups of four digits; 0200.0000.0003 is
    // the same address as 02:00:00:00:00:03.
    QTest::newRow("of two lines by hand the last wins")
        << QByteArray("lab07 = 02:00:00:00:00:01\nlab07 = 0200.0000.0003\n") << "lab07"
        << "02:00:00:00:00:03" << false << 2;
    QTest::newRow("case of the PC name does not matter")
        << "LAB07 = 02:00:00:00:00:01" + learned + "\n"
        << "Lab07"
        << "02:00:00:00:00:01" << true << 1;
    QTest::newRow("another comment makes no learned line")
        << "lab07 = 02:00:00:00:00:01  # spare card\nlab07 = 02:00:00:00:00:02" + learned + "\n"
        << "lab07"
        << "02:00:00:00:00:01" << false << 1;
    QTest::newRow("the mark needs its blank: '# learnedx' is by hand")
        << QByteArray("lab07 = 02:00:00:00:00:01 # learnedx\nlab07 = 02:00:00:00:00:02 # learned "
                      "2026-12-18T21:00:04+01:00 from the PC\n")
        << "lab07"
        << "02:00:00:00:00:01" << false << 1;
    QTest::newRow("a comment right after the address")
        << QByteArray("lab07=02:00:00:00:00:01#card\n") << "lab07"
        << "02:00:00:00:00:01" << false << 1;
    // Blank and comment lines count in the numbering: the empty line is 1, the comment 2, lab07 is
    // 3 and lab08 4. The CR before each line feed must not become part of a name or an address.
    QTest::newRow("blanks, tabs, CR LF and a last line without line break")
        << QByteArray("\r\n\t# x\r\n  lab07\t=\t02:00:00:00:00:01  \r\nlab08 = 02:00:00:00:00:02")
        << "lab08"
        << "02:00:00:00:00:02" << false << 4;
    QTest::newRow("an IPv6 literal as PC")
        << QByteArray("fe80::1 = 02:00:00:00:00:01\n") << "fe80::1"
        << "02:00:00:00:00:01" << false << 1;
    QTest::newRow("only other PCs") << "lab08 = 02:00:00:00:00:01" + learned + "\n"
                                    << "lab07"
                                    << "" << false << 0;
    QTest::newRow("a name that only begins like the PC")
        << QByteArray("lab070 = 02:00:00:00:00:01\n") << "lab07"
        << "" << false << 0;
    QTest::newRow("empty file") << QByteArray() << "lab07"
                                << "" << false << 0;
}

void TestMacsFile::whichLineCounts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, pc);
    QFETCH(QString, mac);
    QFETCH(bool, learned);
    QFETCH(int, line);
    const MacsText macs = readMacsText(view(text));
    QCOMPARE(QString::fromStdString(macs.problem), QString());
    const MacEntry* entry = macFor(macs, pc.toStdString());
    // An empty mac column stands for no entry at all, so this compares presence in both
    // directions: a line found for an unknown PC fails as well as a missing one.
    QCOMPARE(entry != nullptr, !mac.isEmpty());
    // Rows without an entry are done here. The file part below therefore runs only for PCs that
    // have an address, which is why it can demand lookup.found without a condition.
    if (!entry)
        return;
    QCOMPARE(QString::fromStdString(macText(entry->mac)), mac);
    QCOMPARE(entry->learned, learned);
    QCOMPARE(int(entry->line), line);

    // The same through the file.
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("macs.ini"), text));
    const MacLookup lookup = readMacFor(dir.filePath("macs.ini").toStdString(), pc.toStdString());
    QCOMPARE(QString::fromStdString(lookup.problem), QString());
    QVERIFY(lookup.found);
    QCOMPARE(QString::fromStdString(macText(lookup.entry.mac)), mac);
}

void TestMacsFile::refusedLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("no equals sign")
        << QByteArray("lab07 = 02:00:00:00:00:01\nlab08 02:00:00:00:00:02\n")
        << "macs.ini line 2: expected PC = MAC";
    QTest::newRow("a MAC of five bytes") << QByteArray("lab08 = 02:00:00:00:00\n")
                                         << "macs.ini line 1: MAC address is not 6 bytes long";
    QTest::newRow("no MAC at all")
        << QByteArray("lab08 =\n") << "macs.ini line 1: empty MAC address";
    QTest::newRow("a broadcast MAC") << QByteArray("lab08 = ff:ff:ff:ff:ff:ff\n")
                                     << "macs.ini line 1: MAC address ff:ff:ff:ff:ff:ff is the "
                                        "broadcast address, no PC's";
    // The learned mark does not soften the check of the address: an all-zero MAC is refused in
    // such a line just as it would be in one by hand.
    QTest::newRow("an all-zero learned line")
        << QByteArray(
               "lab08 = 00:00:00:00:00:00  # learned 2026-12-18T21:00:04+01:00 from the PC\n")
        << "macs.ini line 1: MAC address 00:00:00:00:00:00 is no PC's address";
    // A name that starts with a dash could be taken for an option when handed to a command. The
    // blank first line shows that the number in the message is the line's place in the file.
    QTest::newRow("a PC name that would be an option")
        << QByteArray("\n-oProxyCommand=x = 02:00:00:00:00:01\n")
        << "macs.ini line 2: PC name starts with '-'";
    QTest::newRow("no PC name") << QByteArray(" = 02:00:00:00:00:01\n")
                                << "macs.ini line 1: empty PC name";
    QTest::newRow("a second word after the MAC")
        << QByteArray("lab08 = 02:00:00:00:00:01 02:00:00:00:00:02\n")
        << "macs.ini line 1: expected PC = MAC [ADDRESS/PREFIX], then at most a # comment";
    // The length 32 is given because a QByteArray made from a bare string literal would end at the
    // NUL: 26 bytes for the first line and 6 for the second. The NUL sits in a comment and is
    // refused all the same.
    QTest::newRow("a NUL byte refuses the whole file")
        << QByteArray("lab07 = 02:00:00:00:00:01\n# a\0b\n", 32) << "macs.ini line 2: a NUL byte";
    // 1024 * 1024 + 1 is 1048577 bytes, one past the limit. The content is a single comment line
    // that would be accepted at a smaller size, so only the size can be the cause, and the message
    // names no line.
    QTest::newRow("1 MiB and a byte")
        << QByteArray(1024 * 1024 + 1, '#') << "macs.ini is larger than 1 MiB";
}

void TestMacsFile::refusedLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    // The reader tells the first refused line and still gives the others
    // (for the program's view); the wake-up refuses the whole file.
    const MacsText macs = readMacsText(view(text));
    QCOMPARE(QString::fromStdString(macs.problem), problem);
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("macs.ini"), text));
    // The lookup asks for lab07 in every row, whichever PC the refused line names. One bad line
    // must withhold the answer for all PCs, so found has to be false even where lab07 has a good
    // line.
    const MacLookup lookup = readMacFor(dir.filePath("macs.ini").toStdString(), "lab07");
    QCOMPARE(QString::fromStdString(lookup.problem), problem);
    QVERIFY(!lookup.found);
}

void TestMacsFile::linesAsWritten()
{
    // The input has capitals and dashes, the expected lines have small letters and colons: the
    // writers bring an address into one form, however it was typed.
    const MacAddress card = mac("AA-BB-CC-DD-EE-0A");
    QCOMPARE(QString::fromStdString(handMacLine("lab07", card)),
             QString("lab07 = aa:bb:cc:dd:ee:0a"));
    // 1781769600 seconds after the epoch is 2026-06-18 08:00:00 in UTC, the zone that
    // initTestCase() sets. The last argument becomes the words after "from".
    QCOMPARE(QString::fromStdString(learnedMacLine("lab07", card, 1781769600, "the PC")),
             QString("lab07 = aa:bb:cc:dd:ee:0a  # learned 2026-06-18T08:00:00+00:00 from the PC"));
}

void TestMacsFile::addressAndPrefix_data()
{
    QTest::addColumn<QByteArray>("value"); // after "lab07 = "
    QTest::addColumn<QString>("net");      // what the line gives; empty: none
    QTest::addColumn<QString>("problem");  // the line's refusal; empty: accepted
    // This refusal covers a wrong number or form of words after the MAC. Where the shape is right
    // but the address or the prefix is not allowed, the rows expect a message that names that
    // value's own fault.
    const QString shape = "macs.ini line 1: expected PC = MAC [ADDRESS/PREFIX], then at most a # "
                          "comment";
    QTest::newRow("MAC alone") << QByteArray("02:00:00:00:00:07") << QString() << QString();
    QTest::newRow("MAC, address and prefix")
        << QByteArray("02:00:00:00:00:07 10.1.2.7/24") << "10.1.2.7/24" << QString();
    QTest::newRow("tabs and a learned comment")
        << QByteArray("02:00:00:00:00:07\t10.1.2.7/24\t# learned 2026-12-18T21:00:04+01:00 from "
                      "the PC")
        << "10.1.2.7/24" << QString();
    QTest::newRow("a comment right after the prefix")
        << QByteArray("02:00:00:00:00:07 172.16.0.9/12# lab B") << "172.16.0.9/12" << QString();
    QTest::newRow("an address without a prefix")
        << QByteArray("02:00:00:00:00:07 10.1.2.7") << QString() << shape;
    // The accepted range ends at 30: a /30 has four addresses, of which two are left for hosts
    // beside the network and the broadcast address. A /31 has two addresses and no room for a
    // broadcast address.
    QTest::newRow("a prefix that leaves no broadcast")
        << QByteArray("02:00:00:00:00:07 10.1.2.7/31") << QString()
        << "macs.ini line 1: the prefix must be 1 to 30";
    QTest::newRow("a prefix of 0") << QByteArray("02:00:00:00:00:07 10.1.2.7/0") << QString()
                                   << "macs.ini line 1: the prefix must be 1 to 30";
    // With a prefix of 24 the last byte is the host part, and 255 sets all its bits. The same last
    // byte could be an ordinary host's under a shorter prefix, so the check needs both values.
    QTest::newRow("the subnet's broadcast as the PC's address")
        << QByteArray("02:00:00:00:00:07 10.1.2.255/24") << QString()
        << "macs.ini line 1: 10.1.2.255 is the broadcast address of its subnet";
    QTest::newRow("a multicast address")
        << QByteArray("02:00:00:00:00:07 224.0.0.1/24") << QString()
        << "macs.ini line 1: 224.0.0.1 is not a unicast address";
    QTest::newRow("a name instead of an address")
        << QByteArray("02:00:00:00:00:07 lab07.example/24") << QString()
        << "macs.ini line 1: 'lab07.example' is not an IPv4 address";
    QTest::newRow("a third word") << QByteArray("02:00:00:00:00:07 10.1.2.7/24 extra") << QString()
                                  << shape;
}

void TestMacsFile::addressAndPrefix()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, net);
    QFETCH(QString, problem);
    const QByteArray text = "lab07 = " + value + "\n";
    const MacsText macs = readMacsText(view(text));
    QCOMPARE(QString::fromStdString(macs.problem), problem);
    const MacEntry* entry = macFor(macs, "lab07");
    // An entry must exist exactly when the row expects no refusal. A line with a good MAC but a
    // bad net thus gives nothing at all, not an entry with only the MAC.
    QCOMPARE(entry != nullptr, problem.isEmpty());
    if (entry) {
        QCOMPARE(QString::fromStdString(macText(entry->mac)), QString("02:00:00:00:00:07"));
        QCOMPARE(entry->net ? QString::fromStdString(ipv4NetText(*entry->net)) : QString(), net);
    }
}

void TestMacsFile::addressesKeptByBothWriters()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("macs.ini").toStdString();
    // The address is one 32-bit number with its first part in the highest byte: 0x0A, 0x01, 0x02
    // and 0x07 are 10, 1, 2 and 7. The host bits stay in it, as the net holds the PC's address and
    // not just its subnet.
    const Ipv4Net learned{0x0A010207, 24}; // 10.1.2.7/24
    // The size limit is passed here only because the net comes after it in the argument list; the
    // value is the named constant, not one chosen for this test.
    QCOMPARE(QString::fromStdString(appendLearnedMac(path, "lab07", mac("02:00:00:00:00:07"), 0,
                                                     "the PC", kCompactAboveBytes, learned)),
             QString());
    // 0xC0A80108 is 192.168.1.8. Lines by hand carry the net in the same place as learned ones,
    // between the MAC and any comment.
    QCOMPARE(QString::fromStdString(
                 setMacByHand(path, "lab08", mac("02:00:00:00:00:08"), Ipv4Net{0xC0A80108, 16})),
             QString());
    QCOMPARE(readAll(QString::fromStdString(path)),
             QByteArray("lab07 = 02:00:00:00:00:07 10.1.2.7/24  # learned "
                        "1970-01-01T00:00:00+00:00 from the PC\n"
                        "lab08 = 02:00:00:00:00:08 192.168.1.8/16\n"));
    const MacLookup lab07 = readMacFor(path, "LAB07");
    QVERIFY(lab07.found && lab07.entry.learned && lab07.entry.net);
    QCOMPARE(*lab07.entry.net, learned);
    // Set by hand without an address, the PC's line no longer gives one.
    QVERIFY(setMacByHand(path, "lab08", mac("02:00:00:00:00:08")).empty());
    const MacLookup lab08 = readMacFor(path, "lab08");
    QVERIFY(lab08.found && !lab08.entry.learned);
    QVERIFY(!lab08.entry.net);
}

void TestMacsFile::roundTrip()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("macs.ini").toStdString();
    QCOMPARE(QString::fromStdString(
                 appendLearnedMac(path, "lab07", mac("02:00:00:00:00:01"), 0, "the PC")),
             QString());
    // The times 0, 60 and 120 show up as minutes 00, 01 and 02 in the expected text, so each
    // written line can be matched to the call that made it.
    QCOMPARE(QString::fromStdString(appendLearnedMac(path, "lab08", mac("02:00:00:00:00:02"), 60,
                                                     "the neighbour table")),
             QString());
    // The name is written as the caller spelled it, LAB09, while the lookup further down asks for
    // lab09. Case is ignored when names are compared, not changed when they are stored.
    QCOMPARE(QString::fromStdString(setMacByHand(path, "LAB09", mac("0200.0000.0009"))), QString());
    QCOMPARE(QString::fromStdString(
                 appendLearnedMac(path, "lab07", mac("02:00:00:00:00:03"), 120, "the PC")),
             QString());
    // Both learned lines of lab07 are still there, in the order of the calls: an append adds at
    // the end, and a file this small is not compacted. The later line is the one the lookups below
    // must find.
    QCOMPARE(
        readAll(QString::fromStdString(path)),
        QByteArray("lab07 = 02:00:00:00:00:01  # learned 1970-01-01T00:00:00+00:00 from the PC\n"
                   "lab08 = 02:00:00:00:00:02  # learned 1970-01-01T00:01:00+00:00 from the "
                   "neighbour table\n"
                   "LAB09 = 02:00:00:00:00:09\n"
                   "lab07 = 02:00:00:00:00:03  # learned 1970-01-01T00:02:00+00:00 from the PC\n"));
    const struct {
        const char* pc;
        const char* mac;
        bool learned;
    } expected[] = {{"lab07", "02:00:00:00:00:03", true},
                    {"lab08", "02:00:00:00:00:02", true},
                    {"lab09", "02:00:00:00:00:09", false}};
    for (const auto& e : expected) {
        const MacLookup lookup = readMacFor(path, e.pc);
        QVERIFY2(lookup.found && lookup.problem.empty(), e.pc);
        QCOMPARE(QString::fromStdString(macText(lookup.entry.mac)), QString(e.mac));
        QCOMPARE(lookup.entry.learned, e.learned);
    }
    // An unknown PC and a missing file are both plain misses. The next lines demand that a missing
    // file also gives no problem text, so a caller can tell "nothing known yet" from a file that
    // is refused.
    QVERIFY(!readMacFor(path, "lab10").found);
    QVERIFY(!readMacFor(dir.filePath("missing.ini").toStdString(), "lab07").found);
    QVERIFY(readMacFor(dir.filePath("missing.ini").toStdString(), "lab07").problem.empty());
    // A new file is made 0644, as the results log.
    struct stat info {};
    QCOMPARE(stat(path.c_str(), &info), 0);
    // st_mode also holds the file type; the mask 07777 leaves the permission bits and the
    // set-user-ID, set-group-ID and sticky bits, so the comparison would notice any of those too.
    QCOMPARE(info.st_mode & 07777, mode_t(0644));
}

void TestMacsFile::compaction_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("compacted");
    QTest::addColumn<int>("dropped");
    const QByteArray l1 =
        "lab07 = 02:00:00:00:00:01  # learned 2026-12-18T21:00:01+01:00 from the PC";
    // The name differs from the one in l1 by case only. Compaction must treat both as one PC, or
    // l1 would not be dropped in the rows that expect it.
    const QByteArray l2 =
        "LAB07 = 02:00:00:00:00:02  # learned 2026-12-18T21:00:02+01:00 from the PC";
    const QByteArray m1 =
        "lab08 = 02:00:00:00:00:08  # learned 2026-12-18T21:00:03+01:00 from the PC";
    // l1 goes because l2 replaces it; m1 is the only line of lab08 and stays. The survivor keeps
    // the place of the later line, so m1 now comes first and dropped is 1.
    QTest::newRow("only the last learned line of a PC stays, in its place")
        << l1 + "\n" + m1 + "\n" + l2 + "\n"
        << m1 + "\n" + l2 + "\n"
        << 1;
    // Even the CR of the first line and the refused line "lab09 = zz" must come through byte for
    // byte. l2 stays although lines by hand outrank it: only a later learned line of the same PC
    // makes a learned line superfluous.
    QTest::newRow("lines by hand, comments, blank and refused lines stay as they were")
        << "# the lab\r\n\nlab07 = 02:00:00:00:00:0a  # hand\n" + l1 + "\nlab09 = zz\n" + l2 +
               "\n" + "lab07 = 02:00:00:00:00:0b\n"
        << "# the lab\r\n\nlab07 = 02:00:00:00:00:0a  # hand\nlab09 = zz\n" + l2 + "\n" +
               "lab07 = 02:00:00:00:00:0b\n"
        << 1;
    // The text result gains a line break although dropped is 0. The file check at the end of
    // compaction() expects the file itself to keep its open last line in this case.
    QTest::newRow("nothing to drop; a last line gets its line break")
        << l1 + "\n" + m1 << l1 + "\n" + m1 + "\n"
        << 0;
    QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
}

void TestMacsFile::compaction()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, compacted);
    QFETCH(int, dropped);
    const CompactedMacs result = compactMacsText(view(text));
    QCOMPARE(QByteArray::fromStdString(result.text), compacted);
    QCOMPARE(int(result.dropped), dropped);
    // Compaction never changes what counts for a PC.
    const MacsText before = readMacsText(view(text));
    const MacsText after = readMacsText(result.text);
    // In the row with a refused line lab09 has no entry before or after, which the null comparison
    // covers. Comparing the pointers' presence first also keeps the MACs from being read through a
    // null pointer.
    for (const char* pc : {"lab07", "lab08", "lab09"}) {
        const MacEntry* a = macFor(before, pc);
        const MacEntry* b = macFor(after, pc);
        QCOMPARE(a != nullptr, b != nullptr);
        if (a)
            QCOMPARE(a->mac, b->mac);
    }
    QTemporaryDir dir;
    QVERIFY(writeAll(dir.filePath("macs.ini"), text));
    QCOMPARE(QString::fromStdString(compactMacsFile(dir.filePath("macs.ini").toStdString())),
             QString());
    // With nothing dropped the file must keep its old bytes, even where the compacted text would
    // differ by a final line break.
    QCOMPARE(readAll(dir.filePath("macs.ini")), dropped ? compacted : text);
}

void TestMacsFile::appendCompactsOnlyWhenMostIsReplaced()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("macs.ini").toStdString();
    const QString file = QString::fromStdString(path);
    const QByteArray byHand = "lab99 = 02:00:00:00:00:99\n";
    QVERIFY(writeAll(file, byHand));
    // The limit is the file size in bytes above which an append considers compaction. 1 << 20 is
    // far above this file's size and 0 is below any size, so each call picks whether the share of
    // replaced lines matters.
    const auto append = [&](const char* pc, int when, std::size_t limit) {
        return appendLearnedMac(path, pc, mac("02:00:00:00:00:07"), when, "the PC", limit);
    };
    // Under the size limit nothing is compacted: 3 of 5 lines are replaced.
    for (int i = 0; i < 4; ++i)
        QVERIFY(append("lab07", i, 1 << 20).empty());
    // One line by hand and four of lab07 make five. The lines with times 0, 1 and 2 are replaced
    // by the one with time 3.
    QCOMPARE(readAll(file).count('\n'), 5);
    // Over it, the append that leaves as many replaced lines as others compacts.
    QVERIFY(append("pc1", 10, 0).empty());
    // Before compaction there were six lines: three replaced ones of lab07 against lab99, the last
    // lab07 and pc1. Three against three is enough, and the three that count are left.
    QCOMPARE(readAll(file),
             byHand + "lab07 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:03+00:00 from the PC\n"
                      "pc1 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:10+00:00 from the PC\n");
    // Fewer replaced lines than others stay.
    QVERIFY(append("pc1", 11, 0).empty());
    QVERIFY(append("pc1", 12, 0).empty());
    // From three lines the two appends make five, with one and then two replaced against three
    // others, which is too few. The next append makes it three against three and compacts again.
    QCOMPARE(readAll(file).count('\n'), 5);
    QVERIFY(append("pc1", 13, 0).empty());
    QCOMPARE(readAll(file),
             byHand + "lab07 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:03+00:00 from the PC\n"
                      "pc1 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:13+00:00 from the PC\n");
}

void TestMacsFile::appendEndsALineLeftOpenByHand()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("macs.ini");
    // The text has no final line break. Written straight after it, the new line would run into
    // lab08's and both addresses would be lost, so the append has to end the open line first.
    QVERIFY(writeAll(path, "lab08 = 02:00:00:00:00:08"));
    QVERIFY(appendLearnedMac(path.toStdString(), "lab07", mac("02:00:00:00:00:07"), 0, "the PC")
                .empty());
    QCOMPARE(
        readAll(path),
        QByteArray("lab08 = 02:00:00:00:00:08\n"
                   "lab07 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:00+00:00 from the PC\n"));
}

void TestMacsFile::appendOnlyToAFileTheWakeUpReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // the wake-up's and the append's; empty: appended
    QTest::addColumn<QString>("full");    // the append's alone, %1 the path
    const QByteArray byHand = "# lab 3\nlab08 = 02:00:00:00:00:08\n";
    // The size rows reckon with the exact length of the line to be appended, its line break
    // included, so the append in the test must use the same PC, MAC, time and source as kLine.
    const int line = int(kLine.size());
    QTest::newRow("every line valid") << byHand << QString() << QString();
    QTest::newRow("a refused line")
        << byHand + "lab09 = 02:00:00:00:09\n"
        << "macs.ini line 3: MAC address is not 6 bytes long" << QString();
    // Here the refusal must win over ending the open line: the test expects the file unchanged,
    // without even the missing line break added.
    QTest::newRow("a refused line left open by hand")
        << byHand + "lab09 02:00:00:00:00:09"
        << "macs.ini line 3: expected PC = MAC" << QString();
    // The explicit length 4 keeps the NUL and the line break behind it, which a QByteArray made
    // from the bare literal would cut off.
    QTest::newRow("a NUL byte") << byHand + QByteArray("# \0\n", 4) << "macs.ini line 3: a NUL byte"
                                << QString();
    // The filler leaves room for its own line break and the new line: 34 bytes by hand, 1048467 of
    // filler and 75 appended make exactly 1048576. The limit itself is still allowed.
    QTest::newRow("the line still fits in 1 MiB")
        << byHand + QByteArray(1024 * 1024 - byHand.size() - line - 1, '#') + "\n"
        << QString() << QString();
    // One more '#' than in the row before, so the sum would be 1048577. The file as it stands is
    // readable, hence no problem for the wake-up; only the append is refused. No learned line is
    // there to drop.
    QTest::newRow("the line would not fit")
        << byHand + QByteArray(1024 * 1024 - byHand.size() - line, '#') + "\n"
        << QString() << "macs.ini %1 would be larger than 1 MiB";
    QTest::newRow("1 MiB and 1 byte")
        << byHand + QByteArray(1024 * 1024 - byHand.size(), '#') + "\n"
        << "macs.ini is larger than 1 MiB" << QString();
}

void TestMacsFile::appendOnlyToAFileTheWakeUpReads()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    QFETCH(QString, full);
    QTemporaryDir dir;
    const QString path = dir.filePath("macs.ini");
    QVERIFY(writeAll(path, text));
    const std::string native = path.toStdString();
    // The wake-up refuses the same file for the same reason.
    QCOMPARE(QString::fromStdString(readMacFor(native, "lab08").problem), problem);
    const QString appended = QString::fromStdString(
        appendLearnedMac(native, "lab07", mac("02:00:00:00:00:07"), 0, "the PC"));
    // A text in full is the append's own refusal and names the path; otherwise the append must
    // report just what the wake-up reported, which is empty for a file in order.
    QCOMPARE(appended, full.isEmpty() ? problem : full.arg(path));
    // A refused append leaves every byte in place. An accepted one adds kLine and touches nothing
    // before it.
    QCOMPARE(readAll(path), appended.isEmpty() ? text + kLine : text);
    QCOMPARE(QString::fromStdString(readMacFor(native, "lab07").problem),
             appended.isEmpty() ? QString() : problem);
}

void TestMacsFile::appendToAFullFileCompactsFirst()
{
    // A learned line of lab07 that the new one replaces makes the room.
    QTemporaryDir dir;
    const QString path = dir.filePath("macs.ini");
    const QByteArray old = "lab07 = 02:00:00:00:00:01  # learned 2026-12-18T21:00:01+01:00 from "
                           "the PC\n";
    // With the old line of 75 bytes and the filler's line break the file is 9 bytes short of 1
    // MiB, so the new line of 75 bytes cannot fit without dropping something.
    const QByteArray filler = QByteArray(1024 * 1024 - old.size() - 10, '#') + "\n";
    QVERIFY(writeAll(path, old + filler));
    QVERIFY(QFileInfo(path).size() + kLine.size() > 1024 * 1024);
    QCOMPARE(QString::fromStdString(appendLearnedMac(path.toStdString(), "lab07",
                                                     mac("02:00:00:00:00:07"), 0, "the PC")),
             QString());
    // The old line is gone from the front and the new one stands at the end, so the size is again
    // 1048567. One replaced line against two others is less than half; here the lack of room makes
    // the append compact.
    QCOMPARE(readAll(path), filler + kLine);
}

void TestMacsFile::setByHandReplacesThePcsOwnLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("macs.ini");
    QVERIFY(writeAll(
        path, "# lab 3\n"
              "lab07 = 02:00:00:00:00:01  # learned 2026-12-18T21:00:01+01:00 from the PC\n"
              "Lab07 = 02:00:00:00:00:0a\n"
              "lab08 = 02:00:00:00:00:08\n"
              "LAB07 = zz\n"
              "lab07 = 02:00:00:00:00:02  # learned 2026-12-18T21:00:02+01:00 from the PC\n"));
    // A mode other than the 0644 of a new file shows, in the check below, that the existing file's
    // mode is carried over when its content is rewritten.
    chmod(QFile::encodeName(path).constData(), 0640);
    QCOMPARE(
        QString::fromStdString(setMacByHand(path.toStdString(), "lab07", mac("02:00:00:00:00:0b"))),
        QString());
    // The PC's first line by hand takes the new address, its refused line
    // goes, the older learned line goes in the compaction, the rest stays.
    QCOMPARE(
        readAll(path),
        QByteArray("# lab 3\n"
                   "lab07 = 02:00:00:00:00:0b\n"
                   "lab08 = 02:00:00:00:00:08\n"
                   "lab07 = 02:00:00:00:00:02  # learned 2026-12-18T21:00:02+01:00 from the PC\n"));
    // The mode is looked at only after setMacByHand() has rewritten the content, as it is that
    // step which could lose it.
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    // The learned line comes after the one by hand and has another address, so this lookup also
    // shows that the new address counts right away, whatever was learned.
    const MacLookup lookup = readMacFor(path.toStdString(), "lab07");
    QVERIFY(lookup.found && !lookup.entry.learned);
    QCOMPARE(QString::fromStdString(macText(lookup.entry.mac)), QString("02:00:00:00:00:0b"));

    // A PC without a line gets one at the end; nothing is left beside the file.
    QVERIFY(setMacByHand(path.toStdString(), "lab09", mac("02:00:00:00:00:09")).empty());
    // The leading line break in the expected ending makes sure that the new PC's entry starts a
    // line of its own.
    QVERIFY(readAll(path).endsWith("\nlab09 = 02:00:00:00:00:09\n"));
    // Hidden entries are listed too, so a leftover temporary or lock file would be seen even if
    // its name began with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"macs.ini"});
    // The writer refuses a name that the reader would refuse, in the same words but without a line
    // number. Otherwise one call could make the whole file unusable for the wake-up.
    QCOMPARE(
        QString::fromStdString(setMacByHand(path.toStdString(), "-x", mac("02:00:00:00:00:09"))),
        QString("PC name starts with '-'"));
}

void TestMacsFile::writersWaitForTheLock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("macs.ini");
    QVERIFY(writeAll(path, "lab08 = 02:00:00:00:00:08\n"));
    // An flock() lock belongs to the open file description, not to the process, so this one also
    // holds back a thread of the same process that opens the file for itself. A descriptor open
    // for reading is enough for an exclusive lock.
    const int held = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(flock(held, LOCK_EX), 0);
    // The starting text differs from the empty string that means success, so the check after the
    // join passes only if the append really returned its result.
    std::string problem = "not done";
    std::thread writer([&] {
        problem =
            appendLearnedMac(path.toStdString(), "lab07", mac("02:00:00:00:00:07"), 0, "the PC");
    });
    // While another writer holds the lock, nothing reaches the file.
    QTest::qWait(300);
    // The wait of 300 ms gives the thread time to reach the lock; without it, an unchanged file
    // might only mean that the writer had not begun.
    QCOMPARE(readAll(path), QByteArray("lab08 = 02:00:00:00:00:08\n"));
    // This is the only descriptor for that open file description, so closing it releases the lock
    // and lets the writer go on. It has to come before join(), which would otherwise wait for a
    // thread that waits for the lock.
    close(held);
    // The thread writes to problem through a reference, so the string may be read only after the
    // join.
    writer.join();
    QCOMPARE(QString::fromStdString(problem), QString());
    QVERIFY(readAll(path).endsWith(
        "lab07 = 02:00:00:00:00:07  # learned 1970-01-01T00:00:00+00:00 from the PC\n"));
}

void TestMacsFile::concurrentWritersLoseNoLine()
{
    // Learners and a hand writer at once, compacting at every chance (no
    // size limit): each learner's own PCs must all be there, each with its
    // address, and every line whole.
    QTemporaryDir dir;
    const std::string path = dir.filePath("macs.ini").toStdString();
    const QByteArray byHand = "# by hand\nlab07 = 02:00:00:00:07:07\n";
    QVERIFY(writeAll(QString::fromStdString(path), byHand));
    constexpr int kLearners = 12;
    constexpr int kOwn = 8;     // PCs only this learner learns
    constexpr int kShared = 30; // lines for PCs that every learner learns
    // Numbers 0 to 11 are learners and 12 is the hand writer. The function returns the first
    // problem text it met, and an empty one means that all its writes went through.
    const QString failures = runInChildren(kLearners + 1, [&](int t) {
        std::string problem;
        // Each writer makes 38 rounds, i from 0 to 37, and stops at the first problem so that the
        // text returned is the one that started the trouble.
        for (int i = 0; i < kOwn + kShared && problem.empty(); ++i) {
            if (t == kLearners) {
                // The hand writer: lab07 by hand, changed again and again.
                MacAddress m = mac("02:00:00:00:07:00");
                // The last byte counts the rounds and ends at 37, which is how the check near the
                // end knows the last address written by hand.
                m[5] = static_cast<unsigned char>(i);
                problem = setMacByHand(path, "lab07", m);
            } else if (i < kOwn) {
                // Learner and round are put into the address: own-3-5 gets 02:00:00:00:03:05. A
                // line that ended up with another PC's address would show in the checks of mac[4]
                // and mac[5].
                MacAddress m = mac("02:00:00:00:00:00");
                m[4] = static_cast<unsigned char>(t);
                m[5] = static_cast<unsigned char>(i);
                problem = appendLearnedMac(
                    path, "own-" + std::to_string(t) + "-" + std::to_string(i), m, 0, "the PC", 0);
            } else {
                // i % 3 spreads the 30 rounds over three names, ten for each, and all learners use
                // the same three. This makes plenty of replaced lines and so many chances to
                // compact while others write.
                MacAddress m = mac("02:00:00:00:00:00");
                m[3] = static_cast<unsigned char>(t);
                problem =
                    appendLearnedMac(path, "shared-" + std::to_string(i % 3), m, 0, "the PC", 0);
                // Learners also write lab07, the hand writer's PC. These lines may come last in
                // the file but must not displace the address set by hand.
                if (problem.empty())
                    problem = appendLearnedMac(path, "lab07", m, 0, "the PC", 0);
            }
        }
        return problem;
    });
    QCOMPARE(failures, QString());
    const QByteArray text = readAll(QString::fromStdString(path));
    const MacsText macs = readMacsText(view(text));
    QCOMPARE(QString::fromStdString(macs.problem), QString());
    // The comment and the line by hand keep their places at the top through all the rewriting. The
    // last byte is left out here because it is checked on its own below.
    QVERIFY(text.startsWith("# by hand\nlab07 = 02:00:00:00:07:"));
    QVERIFY(text.endsWith('\n'));
    for (int t = 0; t < kLearners; ++t) {
        for (int i = 0; i < kOwn; ++i) {
            const MacEntry* entry =
                macFor(macs, "own-" + std::to_string(t) + "-" + std::to_string(i));
            QVERIFY2(entry, qPrintable(QString("own-%1-%2 lost").arg(t).arg(i)));
            QCOMPARE(int(entry->mac[4]), t);
            QCOMPARE(int(entry->mac[5]), i);
        }
    }
    // The hand writer's last address, whatever the learners wrote after it.
    const MacEntry* lab07 = macFor(macs, "lab07");
    // A learned entry here would mean that the line by hand was lost or outranked by one of the
    // many that the learners appended for lab07.
    QVERIFY(lab07 && !lab07->learned);
    QCOMPARE(int(lab07->mac[5]), kOwn + kShared - 1);
    // It was compacted meanwhile: of the shared PCs' many lines few are left.
    QVERIFY2(text.count('\n') < 2 + kLearners * kOwn + kLearners * kShared, text.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"macs.ini"});
}

void TestMacsFile::hostileFilesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    // Both columns describe the same file seen by different callers: the writers must refuse every
    // kind, while an empty read text means that the lookup works.
    QTest::addColumn<QString>("write"); // what the writers say; %1 the path
    QTest::addColumn<QString>("read");  // what the reader says
    QTest::newRow("a symbolic link to a file")
        << "link"
        << "macs.ini %1 is a symbolic link, not a regular file"
        << "";
    // Under a second name the same content belongs to another file as well, so the writers want a
    // link count of one. Reading changes nothing and is allowed.
    QTest::newRow("a hard link of another file")
        << "hard link"
        << "macs.ini %1 has other hard links, not a file of its own"
        << "";
    // Opening a fifo for reading normally blocks until something opens it for writing, so its kind
    // has to be found out without such a wait. If that failed, this row would hang and not just
    // report a wrong text.
    QTest::newRow("a fifo") << "fifo"
                            << "macs.ini %1 is a fifo, not a regular file"
                            << "macs.ini %1 is a fifo, not a regular file";
    QTest::newRow("a directory") << "directory"
                                 << "macs.ini %1 is a directory, not a regular file"
                                 << "macs.ini %1 is a directory, not a regular file";
}

void TestMacsFile::hostileFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, write);
    QFETCH(QString, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("macs.ini");
    const QString victim = dir.filePath("victim");
    // The link rows lead to this file, so its text is valid and has an address for lab08: the read
    // at the end can succeed through either link, and any write that got through would be seen
    // here.
    QVERIFY(writeAll(victim, "lab08 = 02:00:00:00:00:08\n"));
    const QByteArray native = QFile::encodeName(path);
    // The target "victim" is relative and is resolved from the link's own directory, so it means
    // the file made above whatever the current directory is.
    if (kind == "link")
        QVERIFY(QFile::link("victim", path));
    else if (kind == "hard link")
        QCOMPARE(link(QFile::encodeName(victim).constData(), native.constData()), 0);
    else if (kind == "fifo")
        QCOMPARE(mkfifo(native.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(path));
    const std::string p = path.toStdString();
    QCOMPARE(
        QString::fromStdString(appendLearnedMac(p, "lab07", mac("02:00:00:00:00:07"), 0, "the PC")),
        write.arg(path));
    QCOMPARE(QString::fromStdString(setMacByHand(p, "lab07", mac("02:00:00:00:00:07"))),
             write.arg(path));
    // Compaction is tried on its own as well, for it rewrites the file without being asked to add
    // a line and needs the same check of the file's kind.
    QCOMPARE(QString::fromStdString(compactMacsFile(p)), write.arg(path));
    // In the two link rows this shows that no writer reached the content behind macs.ini before
    // refusing. In the other rows the file is simply a bystander.
    QCOMPARE(readAll(victim), QByteArray("lab08 = 02:00:00:00:00:08\n"));
    // Reading follows a link as poweroff.ini's reader does, and never opens a fifo.
    QCOMPARE(QString::fromStdString(readMacFor(p, "lab08").problem),
             read.isEmpty() ? read : read.arg(path));
}

QTEST_GUILESS_MAIN(TestMacsFile)
#include "TestMacsFile.moc"
