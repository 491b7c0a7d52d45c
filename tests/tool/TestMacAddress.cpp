// Tests of the MAC address reader that macs.ini, the wake-up and the program's
// Set MAC command share.
#include "poweroff/MacAddress.h"

#include <QtTest>

using namespace poweroff;

// Checks macProblem in both directions. Accepted spellings must fill the caller's MacAddress, come
// out of macText in one lower-case form with colons, and read back as the same address. Refused
// ones must give the exact words of their problem and leave the caller's address as it was. Each
// _data slot supplies the rows for the slot that shares its name.
class TestMacAddress : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
};

// Three layouts are accepted, each in either case: pairs with colons, pairs with dashes, and
// groups of four digits with dots.
void TestMacAddress::accepted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("written"); // the one form the tool writes
    QTest::newRow("colons, lower case, as ip shows it")
        << QByteArray("aa:bb:cc:dd:ee:0a") << "aa:bb:cc:dd:ee:0a";
    QTest::newRow("colons, upper case") << QByteArray("AA:BB:CC:DD:EE:0A") << "aa:bb:cc:dd:ee:0a";
    QTest::newRow("dashes, upper case, as ipconfig shows it")
        << QByteArray("AA-BB-CC-DD-EE-0A") << "aa:bb:cc:dd:ee:0a";
    QTest::newRow("dashes, lower case") << QByteArray("00-1a-2b-3c-4d-5e") << "00:1a:2b:3c:4d:5e";
    QTest::newRow("dotted groups of four, as a switch shows it")
        << QByteArray("001a.2b3c.4d5e") << "00:1a:2b:3c:4d:5e";
    QTest::newRow("dotted groups, upper case")
        << QByteArray("AABB.CCDD.EE0A") << "aa:bb:cc:dd:ee:0a";
    QTest::newRow("mixed case within one address")
        << QByteArray("aA:Bb:cC:dD:eE:0a") << "aa:bb:cc:dd:ee:0a";
    // 02 sets the second-lowest bit of the first byte, which marks a locally administered address.
    // The group bit below it is clear, so the address is accepted.
    QTest::newRow("locally administered, as a virtual card has")
        << QByteArray("02:42:ac:11:00:02") << "02:42:ac:11:00:02";
    // FE is 1111 1110: with the group bit clear the address passes, although it is one bit away
    // from broadcast.
    QTest::newRow("all but the group bit set")
        << QByteArray("fe:ff:ff:ff:ff:ff") << "fe:ff:ff:ff:ff:ff";
}

void TestMacAddress::accepted()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, written);
    // Starts as all zeros, which no row expects, so a reader that reports success without filling
    // it in fails below.
    MacAddress mac{};
    // Comparing the words instead of calling empty() makes a failing row print the reason for the
    // refusal.
    QCOMPARE(QString::fromStdString(
                 macProblem(std::string_view(text.constData(), text.size()), &mac).text()),
             QString());
    QCOMPARE(QString::fromStdString(macText(mac)), written);
    // What the tool writes reads back as the same address.
    MacAddress again{};
    // Read into a fresh variable, so that equality can't be left over from the first read.
    QVERIFY(macProblem(macText(mac), &again).empty());
    QCOMPARE(again, mac);
}

void TestMacAddress::refused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    // The answer for input whose characters are all allowed but whose separators or grouping fit
    // none of the three layouts.
    const QString forms = "a MAC address is written aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or "
                          "aabb.ccdd.eeff";
    QTest::newRow("empty") << QByteArray() << "empty MAC address";
    QTest::newRow("twelve hex digits without separators") << QByteArray("aabbccddee0a") << forms;
    QTest::newRow("five bytes") << QByteArray("aa:bb:cc:dd:ee")
                                << "MAC address is not 6 bytes long";
    QTest::newRow("seven bytes") << QByteArray("aa:bb:cc:dd:ee:0a:11")
                                 << "MAC address is not 6 bytes long";
    QTest::newRow("an EUI-64 of eight bytes")
        << QByteArray("02:00:00:ff:fe:00:00:01") << "MAC address is not 6 bytes long";
    QTest::newRow("two dotted groups")
        << QByteArray("aabb.ccdd") << "MAC address is not 6 bytes long";
    // 3+3+2+2+2 digits make twelve, the right total, so the grouping has to be checked and not
    // just the digit count.
    QTest::newRow("six bytes, grouped wrongly") << QByteArray("aab:bcc:dd:ee:0a") << forms;
    QTest::newRow("one-digit group") << QByteArray("a:bb:cc:dd:ee:0a:b") << forms;
    QTest::newRow("colons and dashes mixed") << QByteArray("aa:bb:cc-dd-ee-0a") << forms;
    QTest::newRow("dots between pairs") << QByteArray("aa.bb.cc.dd.ee.0a") << forms;
    QTest::newRow("dotted groups of three") << QByteArray("aab.bcc.dde.e0a") << forms;
    // The six bytes are complete before the last colon, yet nothing may follow them.
    QTest::newRow("trailing colon") << QByteArray("aa:bb:cc:dd:ee:0a:") << forms;
    QTest::newRow("leading dash") << QByteArray("-aa-bb-cc-dd-ee-0a") << forms;
    QTest::newRow("a letter beyond f") << QByteArray("aa:bb:cc:dd:ee:0g")
                                       << "MAC address holds a character that is not a hex digit";
    // Blanks are not trimmed, so a caller that reads loosely written text has to do that first.
    QTest::newRow("a blank around it") << QByteArray(" aa:bb:cc:dd:ee:0a")
                                       << "MAC address holds a character that is not a hex digit";
    // 17 is 8 characters, the NUL and 8 more. Without the length the array would hold just
    // aa:bb:cc.
    QTest::newRow("a NUL inside") << QByteArray("aa:bb:cc\0dd:ee:0a", 17)
                                  << "MAC address holds a character that is not a hex digit";
    // EF BC 90 is U+FF10, a zero that only looks like the ASCII digit. The literal is split so
    // that the a doesn't join the escape.
    QTest::newRow("a full-width digit") << QByteArray("aa:bb:cc:dd:ee:\xef\xbc\x90"
                                                      "a")
                                        << "MAC address holds a character that is not a hex digit";
    QTest::newRow("all zero") << QByteArray("00:00:00:00:00:00")
                              << "MAC address 00:00:00:00:00:00 is no PC's address";
    QTest::newRow("all zero, dotted")
        << QByteArray("0000.0000.0000") << "MAC address 00:00:00:00:00:00 is no PC's address";
    // FF has the group bit set too, so broadcast must be recognised before the group rule to get
    // words of its own.
    QTest::newRow("broadcast") << QByteArray("FF-FF-FF-FF-FF-FF")
                               << "MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's";
    QTest::newRow("IPv4 multicast group")
        << QByteArray("01:00:5e:00:00:fb")
        << "MAC address 01:00:5e:00:00:fb is a group (multicast) address, no PC's";
    // 33 is 0011 0011, so its lowest bit is set just as in 01.
    QTest::newRow("IPv6 multicast group")
        << QByteArray("33:33:00:00:00:01")
        << "MAC address 33:33:00:00:00:01 is a group (multicast) address, no PC's";
}

void TestMacAddress::refused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    // A recognisable value that is not zero, so that clearing the address or storing only some of
    // its bytes would show.
    MacAddress mac{0x02, 1, 2, 3, 4, 5};
    const MacAddress before = mac;
    QCOMPARE(QString::fromStdString(
                 macProblem(std::string_view(text.constData(), text.size()), &mac).text()),
             problem);
    // Holds even for rows such as the multicast ones, which parse into six complete bytes before
    // they are refused.
    QCOMPARE(mac, before);
}

QTEST_GUILESS_MAIN(TestMacAddress)
#include "TestMacAddress.moc"
