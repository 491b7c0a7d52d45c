// Tests of ImportSource: each reader on samples shaped as the real files are
// (a spreadsheet's CSV, dnsmasq's and dhcpd's lease files, nmap's XML), and
// the recognition of a file's format from its bytes.
#include "targets/ImportSource.h"

#include <QTest>

// Feeds small samples held in the code to the readers of ImportSource and compares what they
// return as text. render() turns each ImportLine into one line of text, with skipped() adding the
// reason for an entry that counts for nothing, so a single comparison covers the fields, the order
// and the line numbers. The readers of leases also get a fixed now(), because whether a lease has
// ended depends on the time. The detection test compares the format alone, and no test here needs
// a data folder.
Q_DECLARE_METATYPE(ImportFormat)

namespace {

using Lines = QList<ImportLine>;

// Why an entry gives no PC, as the expected texts below write it.
QString skipped(const ImportLine& l)
{
    // There is no default case, so a compiler that checks switches can warn when a new reason is
    // added without a text. Each text starts with a blank because render() appends it directly.
    switch (l.skip) {
    case ImportSkip::None:
        return {};
    case ImportSkip::Comment:
        return QStringLiteral(" (comment)");
    case ImportSkip::ColumnNames:
        return QStringLiteral(" (column names)");
    case ImportSkip::NamelessLease:
        return QStringLiteral(" (nameless)");
    case ImportSkip::Ipv6Lease:
        return QStringLiteral(" (IPv6)");
    case ImportSkip::HostWithoutName:
        return QStringLiteral(" (host without name)");
    case ImportSkip::HostWithoutMac:
        return QStringLiteral(" (host without MAC)");
    case ImportSkip::DeletedHost:
        return QStringLiteral(" (deleted host)");
    case ImportSkip::LaterLease:
        // Names the line of the entry that won, which shows that the right one was kept and not
        // just that this one lost.
        return QStringLiteral(" (later lease on %1)").arg(l.laterLine);
    case ImportSkip::NoLease:
        return QStringLiteral(" (no lease)");
    case ImportSkip::HostDown:
        return QStringLiteral(" (down)");
    }
    // Reached when the value is none of the reasons above; the question mark then makes the
    // comparison fail visibly.
    return QStringLiteral(" (?)");
}

// "line|name|mac|group", the end of a lease that ended and why an entry is
// skipped, per entry, for comparisons that show every field.
QString render(const Lines& lines)
{
    QStringList out;
    for (const ImportLine& l : lines) {
        // The line number is filled in first and the three texts together in one call. That call
        // replaces its markers in a single pass, so a percent sign in a name cannot be taken for a
        // marker.
        QString text = QStringLiteral("%1|%2|%3|%4").arg(l.line).arg(l.name, l.mac, l.group);
        // A lease still running, one without end and an entry that is no lease leave this time
        // invalid, so nothing is added. It is written in UTC, so the expected texts hold in any
        // time zone.
        if (l.leaseEnded.isValid())
            text += QStringLiteral(" ended ") + l.leaseEnded.toUTC().toString(Qt::ISODate);
        out.append(text + skipped(l));
    }
    return out.join(u'\n');
}

// 2026-12-18 12:00:00 UTC.
QDateTime now()
{
    // The lease samples are dated around this day; moving it turns running leases into ended ones
    // or the reverse.
    return QDateTime(QDate(2026, 12, 18), QTime(12, 0), Qt::UTC);
}

// Has to name the same moment as now(). The dnsmasq sample gives its times as offsets from it:
// kNow - 1 is 11:59:59.
const qint64 kNow = 1797595200; // now() in seconds

} // namespace

// The slots ending in _data supply the rows for the test of the same name. The lease and nmap
// tests have one sample each and need no rows.
class TestImportSource : public QObject {
    Q_OBJECT

private slots:
    void pasted_data();
    void pasted();
    void delimited_data();
    void delimited();
    void dnsmasqLeases();
    void dhcpdLeases();
    void nmapXml();
    void detect_data();
    void detect();
};

void TestImportSource::pasted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("names alone; a comment kept as one, blank lines dropped")
        << "lab01\n\n# spare room\n  lab02  \n"
        << "1|lab01||\n3||| (comment)\n4|lab02||";
    // The addresses come out in the notation they were typed in. Bringing them into one form and
    // refusing bad ones is left to the planner.
    QTest::newRow("blanks, tabs, commas and semicolons all separate")
        << "a 00:11:22:33:44:55 Lab\nb\t00-11-22-33-44-56\tLab\nc, 0011.2233.4457 ,Lab\n"
           "d;00:11:22:33:44:58;Lab"
        << "1|a|00:11:22:33:44:55|Lab\n2|b|00-11-22-33-44-56|Lab\n"
           "3|c|0011.2233.4457|Lab\n4|d|00:11:22:33:44:58|Lab";
    // Blanks before and after the group are removed, but those inside it are kept: "Lab  A east"
    // has its two blanks still.
    QTest::newRow("after blanks, the rest of the line is the group, as written")
        << "lab01 00:11:22:33:44:55 Lab A\nlab02  00:11:22:33:44:56   Lab  A east  "
        << "1|lab01|00:11:22:33:44:55|Lab A\n2|lab02|00:11:22:33:44:56|Lab  A east";
    // Tabs are counted one by one, unlike blanks: two in a row enclose an empty address, and the
    // blank in Lab B separates nothing.
    QTest::newRow("a tab-separated group keeps its blanks")
        << "lab01\t00:11:22:33:44:55\tLab A\nlab02\t\t Lab B "
        << "1|lab01|00:11:22:33:44:55|Lab A\n2|lab02||Lab B";
    // Inside quotes a separator is plain text and a doubled quote stands for one, so Lab, east
    // stays one group. Blanks around a quoted field are dropped.
    QTest::newRow("a group in double quotes holds blanks and separators")
        << "lab01 00:11:22:33:44:55 \"Lab A\"\nlab02,,\"Lab, east\"\n"
           "\"lab03\" ; \"\" ; \"Say \"\"hi\"\"\" "
        << "1|lab01|00:11:22:33:44:55|Lab A\n2|lab02||Lab, east\n3|lab03||Say \"hi\"";
    QTest::newRow("two commas leave the MAC empty and name the group") << "lab01,,Lab B"
                                                                       << "1|lab01||Lab B";
    QTest::newRow("a first line of column names is no PC")
        << "host,mac\nlab01,00:11:22:33:44:55"
        << "1||| (column names)\n2|lab01|00:11:22:33:44:55|";
    QTest::newRow("CR LF and lone CR lines") << "a\r\nb\rc"
                                             << "1|a||\n2|b||\n3|c||";
}

void TestImportSource::pasted()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(render(ImportSource::pasted(text)), expected);
}

void TestImportSource::delimited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("expected");
    // Without a heading the order is fixed: name, address, group. The fourth column, room 3, is
    // dropped.
    QTest::newRow("no heading: name, MAC, group, more columns ignored")
        << "lab01,00:11:22:33:44:55,Lab A,room 3\r\nlab02,,Lab A\r\n"
        << QChar(u',') << "1|lab01|00:11:22:33:44:55|Lab A\n2|lab02||Lab A";
    // With a heading the columns are found by their names, whatever the case. The 3 under Room
    // must not be taken for the PC just because it comes first.
    QTest::newRow("heading in another order and case, unknown columns ignored")
        << "Room,MAC,Host,Group\r\n3,00:11:22:33:44:55,lab01,Lab\r\n"
        << QChar(u',') << "1||| (column names)\n2|lab01|00:11:22:33:44:55|Lab";
    QTest::newRow("quoted fields: separator, doubled quote and line break inside")
        << "name,group\n\"lab01\",\"Lab, \"\"east\"\"\"\n\"lab02\",\"two\nlines\"\nlab03,x\n"
        << QChar(u',')
        << "1||| (column names)\n2|lab01||Lab, \"east\"\n3|lab02||two\nlines\n5|lab03||x";
    // "pc" alone could be a column name. The address beside it decides, otherwise this PC would be
    // lost as a heading.
    QTest::newRow("a first line holding a MAC address is data, not a heading")
        << "pc,00:11:22:33:44:55\n"
        << QChar(u',') << "1|pc|00:11:22:33:44:55|";
    QTest::newRow("TSV with heading")
        << "pc\tmac\nlab01\t00:11:22:33:44:55\n"
        << QChar(u'\t') << "1||| (column names)\n2|lab01|00:11:22:33:44:55|";
    QTest::newRow("semicolons of a spreadsheet in another language")
        << "name;mac;group\nlab01;00:11:22:33:44:55;Lab\n"
        << QChar(u';') << "1||| (column names)\n2|lab01|00:11:22:33:44:55|Lab";
    // The reverse of the guard the export puts on. One apostrophe is removed before "=" and before
    // a further apostrophe, so ''@x becomes '@x. In 'plain it guards nothing and belongs to the
    // name.
    QTest::newRow("formula-guarded cells read as they were written")
        << "group,PC,MAC,ticked\r\n'=Lab,lab01,,no\r\n''@x,lab02,,yes\r\n'plain,lab03,,no\r\n"
        << QChar(u',') << "1||| (column names)\n2|lab01||=Lab\n3|lab02||'@x\n4|lab03||'plain";
    // As the text has an LF, a CR by itself is part of the field, as in the first name. Those at
    // the end of a line are removed, even two of them.
    QTest::newRow("a CR alone in a file of LF lines ends no record")
        << "lab\r01,00:11:22:33:44:55,Lab\nlab02,,Lab\r\nlab03\r\r\n"
        << QChar(u',') << "1|lab\r01|00:11:22:33:44:55|Lab\n2|lab02||Lab\n3|lab03||";
    QTest::newRow("CR lines of a file without LF")
        << "a,,x\rb\r\"c\rd\"\re" << QChar(u',') << "1|a||x\n2|b||\n3|c\rd||\n5|e||";
    QTest::newRow("empty lines between records skipped") << "a\r\n\r\n\r\nb\r\n"
                                                         << QChar(u',') << "1|a||\n4|b||";
}

void TestImportSource::delimited()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(QString, expected);
    // The caller chooses the separator; the reader does not have to find it out from the text.
    QCOMPARE(render(ImportSource::delimited(text, separator)), expected);
}

void TestImportSource::dnsmasqLeases()
{
    // Expiry times around kNow; 0 is a lease without end.
    const QString text =
        QStringLiteral("%1 00:11:22:33:44:01 10.0.0.11 lab01 01:00:11:22:33:44:01\n"
                       "%2 00:11:22:33:44:02 10.0.0.12 lab02 *\n"  // ended
                       "%3 00:11:22:33:44:03 10.0.0.13 * *\n"      // no name
                       "0 00:11:22:33:44:04 10.0.0.14 printer *\n" // no end
                       "%4 00:11:22:33:44:05 10.0.0.15 lab01 *\n"  // lab01 again, later
                       "%5 00:11:22:33:44:06 10.0.0.16 lab06 *\n"
                       "%6 00:11:22:33:44:06 10.0.0.26 lab06-old *\n" // same MAC, ended
                       "\n"
                       "duid 00:01:00:01:2c:5e:00:00:00:11:22:33:44:55\n"
                       "%7 1234 fd00::16 lab06 00:01:00:01\n" // IPv6
                       "garbage\n")
            .arg(kNow + 600)
            .arg(kNow - 1)
            .arg(kNow + 600)
            .arg(kNow + 3600)
            .arg(kNow + 900)
            .arg(kNow - 3600)
            .arg(kNow + 900);
    // Every line but the empty one has an entry; the PCs that are off, whose
    // leases ended, are among those that count.
    QCOMPARE(render(ImportSource::dnsmasqLeases(text, now())),
             QStringLiteral("1|lab01|00:11:22:33:44:01| (later lease on 5)\n"
                            "2|lab02|00:11:22:33:44:02| ended 2026-12-18T11:59:59Z\n"
                            "3||00:11:22:33:44:03| (nameless)\n"
                            "4|printer|00:11:22:33:44:04|\n"
                            "5|lab01|00:11:22:33:44:05|\n"
                            "6|lab06|00:11:22:33:44:06|\n"
                            "7|lab06-old|00:11:22:33:44:06| ended 2026-12-18T11:00:00Z "
                            "(later lease on 6)\n"
                            "9||| (no lease)\n"
                            "10|lab06|| (IPv6)\n"
                            "11||| (no lease)"));
}

void TestImportSource::dhcpdLeases()
{
    const QString text = QStringLiteral(
        R"(# The format of this file is documented in the dhcpd.leases(5) manual page.
# This lease file was written by isc-dhcp-4.4.3-P1

# authoring-byte-order entry is generated, DO NOT DELETE
authoring-byte-order little-endian;

server-duid "\000\001\000\001*\214\322\020RT\000\022\064V";

lease 10.0.0.11 {
  starts 5 2026/12/18 08:00:00;
  ends 5 2026/12/18 20:00:00;
  cltt 5 2026/12/18 08:00:00;
  binding state active;
  next binding state free;
  rewind binding state free;
  hardware ethernet 00:11:22:33:44:01;
  uid "\001\000\021\"3D\001";
  set vendor-class-identifier = "MSFT 5.0";
  client-hostname "lab01";
}
lease 10.0.0.12 {
  starts 4 2026/12/17 08:00:00;
  ends 4 2026/12/17 20:00:00;
  binding state active;
  hardware ethernet 00:11:22:33:44:02;
  client-hostname "lab02";
}
lease 10.0.0.13 {
  starts 5 2026/12/18 08:00:00;
  ends 5 2026/12/18 20:00:00;
  binding state active;
  hardware ethernet 00:11:22:33:44:03;
  client-hostname "lab03";
}
lease 10.0.0.13 {
  starts 5 2026/12/18 09:00:00;
  ends 5 2026/12/18 09:30:00;
  tstp 5 2026/12/18 09:30:00;
  binding state free;
  hardware ethernet 00:11:22:33:44:03;
}
lease 10.0.0.21 {
  starts 5 2026/12/18 07:00:00;
  ends 5 2026/12/18 19:00:00;
  binding state active;
  hardware ethernet 00:11:22:33:44:04;
  client-hostname "lab04-old";
}
lease 10.0.0.14 {
  starts epoch 1797580800; # Fri Dec 18 08:00:00 2026
  ends epoch 1797624000; # Fri Dec 18 20:00:00 2026
  binding state active;
  hardware ethernet 00:11:22:33:44:04;
  client-hostname "lab04";
}
lease 10.0.0.15 {
  starts 5 2026/12/18 06:00:00;
  ends never;
  binding state active;
  hardware ethernet 00:11:22:33:44:05;
}
host fixed-01 {
  dynamic;
  hardware ethernet 00:11:22:33:44:99;
  fixed-address 10.0.0.99;
}
lease 10.0.0.99 {
  starts 5 2026/12/18 08:00:00;
  ends 5 2026/12/18 20:00:00;
  binding state active;
  hardware ethernet 00:11:22:33:44:99;
  client-hostname "lab99";
}
lease 10.0.0.16 {
  starts 5 2026/12/18 05:00:00;
  ends 5 2026/12/18 07:00:00;
  binding state free;
  hardware ethernet 00:11:22:33:44:07;
  client-hostname "lab07";
}
host empty-01 {
}
host gone-01 {
  dynamic;
  deleted;
}
host {
  hardware ethernet 00:11:22:33:44:98;
}
)");
    // Each comment line, statement, lease and host entry has its entry.
    // lab02's lease ended, lab03's address was freed by a later lease at
    // 09:00, lab07's was freed when it ended; 10.0.0.15 names no host;
    // lab04-old's MAC address went to lab04 by a later lease, and lab99's is
    // that of a host entry, which counts before any lease.
    QCOMPARE(render(ImportSource::dhcpdLeases(text, now())),
             QStringLiteral("1||| (comment)\n"
                            "2||| (comment)\n"
                            "4||| (comment)\n"
                            "5||| (no lease)\n"
                            "7||| (no lease)\n"
                            "9|lab01|00:11:22:33:44:01|\n"
                            "21|lab02|00:11:22:33:44:02| ended 2026-12-17T20:00:00Z\n"
                            "28|lab03|00:11:22:33:44:03| ended 2026-12-18T09:00:00Z\n"
                            "35||00:11:22:33:44:03| ended 2026-12-18T09:30:00Z (nameless)\n"
                            "42|lab04-old|00:11:22:33:44:04| (later lease on 49)\n"
                            "49|lab04|00:11:22:33:44:04|\n"
                            "56||00:11:22:33:44:05| (nameless)\n"
                            "62|fixed-01|00:11:22:33:44:99|\n"
                            "67|lab99|00:11:22:33:44:99| (later lease on 62)\n"
                            "74|lab07|00:11:22:33:44:07| ended 2026-12-18T07:00:00Z\n"
                            "81|empty-01|| (host without MAC)\n"
                            "83|gone-01|| (deleted host)\n"
                            "87||00:11:22:33:44:98| (host without name)"));
}

void TestImportSource::nmapXml()
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE nmaprun>
<?xml-stylesheet href="file:///usr/bin/../share/nmap/nmap.xsl" type="text/xsl"?>
<!-- Nmap 7.93 scan initiated Fri Dec 18 12:00:00 2026 as: nmap -sn -oX - 10.0.0.0/28 -->
<nmaprun scanner="nmap" args="nmap -sn -oX - 10.0.0.0/28" start="1797595200" startstr="Fri Dec 18 12:00:00 2026" version="7.93" xmloutputversion="1.05">
<verbose level="0"/>
<debugging level="0"/>
<host><status state="up" reason="arp-response" reason_ttl="0"/>
<address addr="10.0.0.2" addrtype="ipv4"/>
<address addr="00:11:22:33:44:02" addrtype="mac" vendor="Cimsys"/>
<hostnames>
<hostname name="lab02.school.example" type="PTR"/>
</hostnames>
<times srtt="100" rttvar="5000" to="100000"/>
</host>
<host><status state="up" reason="arp-response" reason_ttl="0"/>
<address addr="10.0.0.3" addrtype="ipv4"/>
<address addr="00:11:22:33:44:03" addrtype="mac"/>
<hostnames>
</hostnames>
</host>
<host><status state="down" reason="no-response" reason_ttl="0"/>
<address addr="10.0.0.4" addrtype="ipv4"/>
<hostnames><hostname name="gone.example" type="PTR"/></hostnames>
</host>
<host><status state="up" reason="localhost-response" reason_ttl="0"/>
<address addr="10.0.0.1" addrtype="ipv4"/>
<hostnames>
<hostname name="relay" type="user"/>
<hostname name="relay.school.example" type="PTR"/>
</hostnames>
</host>
<runstats><finished time="1797595202" timestr="Fri Dec 18 12:00:02 2026" summary="Nmap done at Fri Dec 18 12:00:02 2026; 16 IP addresses (3 hosts up) scanned in 2.05 seconds" elapsed="2.05" exit="success"/><hosts up="3" down="13" total="16"/>
</runstats>
</nmaprun>
)";
    QCOMPARE(render(ImportSource::nmapXml(xml)),
             QStringLiteral("8|lab02.school.example|00:11:22:33:44:02|\n"
                            "16|10.0.0.3|00:11:22:33:44:03|\n"
                            "22|gone.example|| (down)\n"
                            "26|relay||"));
}

void TestImportSource::detect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ImportFormat>("format");
    // The beginning of the file is enough; the sample is cut off after the root element's start
    // tag and is not complete XML.
    QTest::newRow("nmap XML") << QByteArray("<?xml version=\"1.0\"?>\n<nmaprun>")
                              << ImportFormat::NmapXml;
    // The lease block comes after a comment and another statement, so looking at the first line
    // alone would not do.
    QTest::newRow("dhcpd leases after comments")
        << QByteArray("# comment\nauthoring-byte-order little-endian;\nlease 10.0.0.1 {\n}\n")
        << ImportFormat::DhcpdLeases;
    // A single line suffices: a time in seconds, then an address, an IP address, a name and a last
    // field.
    QTest::newRow("dnsmasq leases")
        << QByteArray("1797595800 00:11:22:33:44:01 10.0.0.11 lab01 *\n")
        << ImportFormat::DnsmasqLeases;
    QTest::newRow("TSV") << QByteArray("name\tmac\nlab01\t\n") << ImportFormat::Tsv;
    // The file starts with the UTF-8 byte order mark, which must not hide the first column name.
    // In a C++ literal a hex escape runs on over any hex digits after it; it ends here because g
    // is not one.
    QTest::newRow("CSV") << QByteArray("\xEF\xBB\xBFgroup,PC,MAC,ticked\r\n") << ImportFormat::Csv;
    // With no separator to go by, CSV is the fallback, which reads each line as a name.
    QTest::newRow("names a line read as CSV") << QByteArray("lab01\nlab02\n") << ImportFormat::Csv;
}

void TestImportSource::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ImportFormat, format);
    // The bytes are all that is passed; there is no file name whose ending could help.
    QCOMPARE(ImportSource::detect(bytes), format);
}

// Defines main() for this file, so it is built as a test program of its own, apart from the
// planner's tests.
QTEST_GUILESS_MAIN(TestImportSource)
#include "TestImportSource.moc"
