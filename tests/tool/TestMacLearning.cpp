// Tests of what a PC's own report tells besides its MAC: the IPv4 address
// and prefix of the interface the report names, read from ip's lines.
#include "MacLearning.h"

#include <QtTest>

using namespace poweroff;

// Qt Test fills a test's table from the slot of the same name ending in _data, so such a pair must
// be renamed together.
class TestMacLearning : public QObject {
    Q_OBJECT
private slots:
    void addressOfInterface_data();
    void addressOfInterface();
    void addressOfTheReport_data();
    void addressOfTheReport();
};

void TestMacLearning::addressOfInterface_data()
{
    QTest::addColumn<QString>("lines"); // ip -o addr as it prints them
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("net"); // empty: none
    // The doubled backslash is one character in the data: ip's one-line form puts it where the
    // usual output would break the line, so an address and its lifetimes make a single record.
    QTest::newRow("a DHCP address")
        << "2: eth0    inet 10.1.2.7/24 brd 10.1.2.255 scope global dynamic noprefixroute eth0\\"
           "       valid_lft 86055sec preferred_lft 86055sec\n"
        << "eth0"
        << "10.1.2.7/24";
    QTest::newRow("the whole list: loopback, IPv6, the interface")
        << "1: lo    inet 127.0.0.1/8 scope host lo\\       valid_lft forever preferred_lft "
           "forever\n"
           "1: lo    inet6 ::1/128 scope host \\       valid_lft forever preferred_lft forever\n"
           "2: enp3s0    inet 192.168.17.40/22 brd 192.168.19.255 scope global enp3s0\\       "
           "valid_lft forever preferred_lft forever\n"
           "2: enp3s0    inet6 fe80::2e0:4cff:fe68:1/64 scope link \\       valid_lft forever "
           "preferred_lft forever\n"
        << "enp3s0"
        << "192.168.17.40/22";
    QTest::newRow("a secondary address is passed over")
        << "3: va    inet 10.1.2.9/24 scope global secondary va\\       valid_lft forever "
           "preferred_lft forever\n"
           "3: va    inet 10.1.2.7/24 scope global va\\       valid_lft forever preferred_lft "
           "forever\n"
        << "va"
        << "10.1.2.7/24";
    QTest::newRow("a veth named with its peer")
        << "5: veth1@if4    inet 10.9.0.2/30 scope global veth1\\       valid_lft forever "
           "preferred_lft forever\n"
        << "veth1"
        << "10.9.0.2/30";
    QTest::newRow("another interface's address is not taken")
        << "2: eth1    inet 10.1.2.7/24 brd 10.1.2.255 scope global eth1\\       valid_lft "
           "forever preferred_lft forever\n"
        << "eth0" << QString();
    QTest::newRow("a link-local address is no subnet to wake")
        << "2: eth0    inet 169.254.7.7/16 brd 169.254.255.255 scope link eth0\\       valid_lft "
           "forever preferred_lft forever\n"
        << "eth0" << QString();
    // A /32 holds a single address and has no broadcast address of its own, so no net is expected
    // although the line is well formed and names the right interface.
    QTest::newRow("a point-to-point /32")
        << "4: wg0    inet 10.200.0.5/32 scope global wg0\\       valid_lft forever preferred_lft "
           "forever\n"
        << "wg0" << QString();
    QTest::newRow("the first of two primaries")
        << "2: eth0    inet 10.1.2.7/24 brd 10.1.2.255 scope global eth0\\       valid_lft forever "
           "preferred_lft forever\n"
           "2: eth0    inet 172.20.0.7/16 brd 172.20.255.255 scope global eth0\\       valid_lft "
           "forever preferred_lft forever\n"
        << "eth0"
        << "10.1.2.7/24";
    QTest::newRow("ip's error text") << "Device \"eth0\" does not exist.\n"
                                     << "eth0" << QString();
    QTest::newRow("nothing") << ""
                             << "eth0" << QString();
}

void TestMacLearning::addressOfInterface()
{
    QFETCH(QString, lines);
    QFETCH(QString, interface);
    QFETCH(QString, net);
    // An absent net becomes an empty string, so one text column covers both outcomes and a failing
    // row prints the addresses.
    const std::optional<Ipv4Net> found = interfaceNet(lines.toStdString(), interface.toStdString());
    QCOMPARE(found ? QString::fromStdString(ipv4NetText(*found)) : QString(), net);
}

void TestMacLearning::addressOfTheReport_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("net");
    // The word halvern-addr marks a line as ip's output within the report. The rows put this line
    // before or after the halvern-mac line, because its place matters too.
    const QString eth0 = "halvern-addr 2: eth0    inet 10.1.2.7/24 brd 10.1.2.255 scope global "
                         "eth0\\       valid_lft forever preferred_lft forever\n";
    QTest::newRow("the report's interface")
        << "halvern-ok 0123\nhalvern-mac eth0 02:00:00:00:00:07\n" + eth0 << "10.1.2.7/24";
    // The address stands ahead of the halvern-mac line and belongs to eth0, while the MAC line
    // names eth1, so nothing is left that gives eth1 an address.
    QTest::newRow("lines of an earlier report do not count")
        << eth0 + "halvern-mac eth1 02:00:00:00:00:08\n"
        << QString();
    QTest::newRow("a report whose MAC is refused gives no address")
        << "halvern-mac eth0 00:00:00:00:00:00\n" + eth0 << QString();
    QTest::newRow("the PC's own words are not ip's")
        << "halvern-mac eth0 02:00:00:00:00:07\n2: eth0    inet 10.6.6.6/24 scope global eth0\n"
        << QString();
}

void TestMacLearning::addressOfTheReport()
{
    QFETCH(QString, output);
    QFETCH(QString, net);
    const std::optional<Ipv4Net> found = reportedNet(output.toStdString());
    QCOMPARE(found ? QString::fromStdString(ipv4NetText(*found)) : QString(), net);
}

// This main sets up a QCoreApplication only, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMacLearning)
#include "TestMacLearning.moc"
