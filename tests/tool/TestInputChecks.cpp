// Tests of the checks that keep outside PC names and messages from changing a command.
#include "poweroff/InputChecks.h"
#include "poweroff/Ipv4Net.h"
#include "poweroff/MacAddress.h"

#include <QtTest>

using namespace poweroff;

// Runs byte strings through hostProblem, messageProblem, macProblem and ipv4NetProblem and
// compares the InputProblem that comes back with what a table row expects. Qt Test calls a slot's
// _data partner first and then the slot once for each row, so a new case is normally one more row.
// Hosts and messages are first tested for plain acceptance, where an empty problem means the input
// may be used. The UTF-8 rows then pin one exact code, and the last table pins code, quoted text
// and English words together.
class TestInputChecks : public QObject {
    Q_OBJECT
private slots:
    void hosts_data();
    void hosts();
    void messages_data();
    void messages();
    void notUtf8_data();
    void notUtf8();
    void codesAndTheirWords_data();
    void codesAndTheirWords();
};

// The accepted rows show the permitted alphabet and the longest length; the refused rows mostly
// add one forbidden thing to an otherwise good name, so a failure points at a single rule.
void TestInputChecks::hosts_data()
{
    // Bytes rather than QString, because rows hold NUL and non-ASCII bytes that must reach the
    // check exactly as written.
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain name") << QByteArray("lab07") << true;
    QTest::newRow("dotted name with dash and underscore")
        << QByteArray("pc-1_a.lab.example") << true;
    QTest::newRow("IPv6 literal") << QByteArray("fe80::1") << true;
    // The limit is inclusive: 255 is the last accepted length, and the next row, one character
    // longer, is refused.
    QTest::newRow("255 characters") << QByteArray(255, 'a') << true;
    QTest::newRow("256 characters") << QByteArray(256, 'a') << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Every character after the dash but '=' is a permitted one, yet the dash alone is enough for
    // a refusal, as the next row shows: a command could read such a name as an option.
    QTest::newRow("ssh option -oProxyCommand=x") << QByteArray("-oProxyCommand=x") << false;
    QTest::newRow("leading dash alone") << QByteArray("-") << false;
    QTest::newRow("command substitution $(reboot)") << QByteArray("$(reboot)") << false;
    QTest::newRow("command separator a;b") << QByteArray("a;b") << false;
    QTest::newRow("single quote") << QByteArray("a'b") << false;
    QTest::newRow("blank") << QByteArray("lab 07") << false;
    QTest::newRow("tab") << QByteArray("lab\t07") << false;
    QTest::newRow("double quote") << QByteArray("lab\"07") << false;
    QTest::newRow("line break") << QByteArray("lab07\nreboot") << false;
    // The length 7 counts l, a, b, 0, 7, NUL and x. Without it the array would end at the NUL and
    // hold just lab07, which is an accepted name.
    QTest::newRow("NUL inside") << QByteArray("lab07\0x", 7) << false;
    QTest::newRow("user@host") << QByteArray("root@lab07") << false;
    QTest::newRow("backslashes left in") << QByteArray("\\\\lab07") << false;
    // The literal is split because a \x escape takes in all hex digits that follow, and b is one
    // of them.
    QTest::newRow("non-ASCII letter") << QByteArray("l\xc3\xa4"
                                                    "b")
                                      << false;
}

void TestInputChecks::hosts()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, accepted);
    // The size is passed along so that the view doesn't stop at a NUL within the name.
    const InputProblem problem = hostProblem(std::string_view(host.constData(), host.size()));
    QCOMPARE(problem.empty(), accepted);
}

// Messages follow looser rules than hosts: empty text, blanks, a leading dash and shell characters
// are all accepted. Refused are double quotes, control characters, broken UTF-8 and more than 512
// characters.
void TestInputChecks::messages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("words with blanks") << QByteArray("Going down for the night") << true;
    QTest::newRow("shell characters $(reboot) ; ' stay text")
        << QByteArray("it's $(reboot); `id` & | > <") << true;
    QTest::newRow("starts with a dash") << QByteArray("-r now") << true;
    QTest::newRow("512 characters") << QByteArray(512, 'x') << true;
    // The limit counts characters, not bytes: 512 times two bytes is 1024 bytes and still passes,
    // while 513 single-byte characters don't.
    QTest::newRow("512 characters of two bytes each")
        << QByteArray("\xc3\xa4").repeated(512) << true;
    QTest::newRow("513 characters") << QByteArray(513, 'x') << false;
    QTest::newRow("600 characters") << QByteArray(600, 'x') << false;
    QTest::newRow("double quote") << QByteArray("say \"bye\"") << false;
    QTest::newRow("line break") << QByteArray("first\nsecond") << false;
    QTest::newRow("carriage return") << QByteArray("first\rsecond") << false;
    // The explicit length keeps the NUL and the b; otherwise the array would hold only "a".
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    QTest::newRow("tab") << QByteArray("a\tb") << false;
    QTest::newRow("escape sequence") << QByteArray("\x1b[2J") << false;
    QTest::newRow("DEL") << QByteArray("a\x7f") << false;
    // C2 9B is valid UTF-8 for U+009B, so this is refused as a control character and not as broken
    // text. The check therefore has to look at decoded characters. The literal is split because
    // the 2 would otherwise join the escape.
    QTest::newRow("C1 control U+009B") << QByteArray("a\xc2\x9b"
                                                     "2J")
                                       << false;
    // U+00A0 directly follows the C1 controls, which end at U+009F, so this row holds the upper
    // edge of that refused range.
    QTest::newRow("no-break space U+00A0 is text") << QByteArray("a\xc2\xa0"
                                                                 "b")
                                                   << true;
    QTest::newRow("broken UTF-8") << QByteArray("\xc3") << false;
    // From here on the rows sit on the edges of valid UTF-8. Their refused neighbours are in
    // notUtf8_data: E0 A0 80 is U+0800 and passes, while E0 9F BF would be U+07FF written one byte
    // too long.
    QTest::newRow("U+0800, the first three-byte character") << QByteArray("\xe0\xa0\x80") << true;
    QTest::newRow("U+D7FF before the surrogates") << QByteArray("\xed\x9f\xbf") << true;
    QTest::newRow("U+E000 after the surrogates") << QByteArray("\xee\x80\x80") << true;
    QTest::newRow("U+10000, the first four-byte character")
        << QByteArray("\xf0\x90\x80\x80") << true;
    QTest::newRow("U+10FFFF, the last code point") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    QTest::newRow("emoji U+1F600") << QByteArray("\xf0\x9f\x98\x80") << true;
}

void TestInputChecks::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, accepted);
    const InputProblem problem =
        messageProblem(std::string_view(message.constData(), message.size()));
    QCOMPARE(problem.empty(), accepted);
}

// Each row is a byte sequence that a lenient decoder might turn into a character: overlong forms,
// surrogates, values past U+10FFFF, and stray or missing continuation bytes.
void TestInputChecks::notUtf8_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80");
    QTest::newRow("overlong '/' in two bytes C0 AF") << QByteArray("\xc0\xaf");
    QTest::newRow("overlong NUL C1 80") << QByteArray("\xc1\x80");
    QTest::newRow("overlong '/' in three bytes E0 80 AF") << QByteArray("\xe0\x80\xaf");
    QTest::newRow("overlong U+07FF in three bytes E0 9F BF") << QByteArray("\xe0\x9f\xbf");
    QTest::newRow("overlong '/' in four bytes F0 80 80 AF") << QByteArray("\xf0\x80\x80\xaf");
    QTest::newRow("overlong U+FFFF in four bytes F0 8F BF BF") << QByteArray("\xf0\x8f\xbf\xbf");
    // ED A0 80 decodes to D800, one past the accepted U+D7FF (ED 9F BF).
    QTest::newRow("first surrogate U+D800") << QByteArray("\xed\xa0\x80");
    QTest::newRow("last surrogate U+DFFF") << QByteArray("\xed\xbf\xbf");
    // The halves are D83D and DE00, which UTF-16 joins to U+1F600. In UTF-8 that character must be
    // the four bytes F0 9F 98 80, which messages_data accepts.
    QTest::newRow("surrogate pair as two characters") << QByteArray("\xed\xa0\xbd\xed\xb8\x80");
    QTest::newRow("U+110000 beyond the last code point") << QByteArray("\xf4\x90\x80\x80");
    // F5 would begin at U+140000, already beyond the last code point, so no continuation bytes can
    // make it valid.
    QTest::newRow("lead byte F5") << QByteArray("\xf5\x80\x80\x80");
    QTest::newRow("lead byte FF") << QByteArray("\xff");
    QTest::newRow("four-byte character cut short") << QByteArray("\xf0\x9f\x98");
}

void TestInputChecks::notUtf8()
{
    QFETCH(QByteArray, message);
    // Good text on both sides puts the bad bytes in the middle of a message. For the character cut
    // short, the blank then stands where its fourth byte should be.
    const QByteArray text = "Going down " + message + " now";
    // The exact code matters: the lone byte 80, for instance, must be reported as broken UTF-8 and
    // not as a control character. As ints, both codes are printed when they differ.
    QCOMPARE(int(messageProblem(std::string_view(text.constData(), text.size())).code),
             int(InputCode::MessageNotUtf8));
}

// The program gives each code words of its own; the tool's English stays
// what its lines and files have always said, with the text a code names.
void TestInputChecks::codesAndTheirWords_data()
{
    QTest::addColumn<QString>("kind"); // which check: host, message, mac or net
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    // The part of the input that the words quote, or empty where the words are fixed.
    QTest::addColumn<QString>("about");
    QTest::addColumn<QString>("words");
    QTest::newRow("an empty PC name") << "host" << QByteArray() << int(InputCode::EmptyHost) << ""
                                      << "empty PC name";
    QTest::newRow("a PC name too long")
        << "host" << QByteArray(256, 'a') << int(InputCode::LongHost) << ""
        << "PC name longer than 255 characters";
    QTest::newRow("a PC name like an option")
        << "host" << QByteArray("-oX") << int(InputCode::DashHost) << ""
        << "PC name starts with '-'";
    QTest::newRow("a PC name with a shell character")
        << "host" << QByteArray("a;b") << int(InputCode::HostCharacter) << ""
        << "PC name holds a character other than letters, digits, '.', '-', '_' and ':'";
    QTest::newRow("a message of broken UTF-8")
        << "message" << QByteArray("\xc3") << int(InputCode::MessageNotUtf8) << ""
        << "message is not valid UTF-8";
    QTest::newRow("a message with a line break")
        << "message" << QByteArray("a\nb") << int(InputCode::MessageControl) << ""
        << "message holds a control character";
    QTest::newRow("a message with a double quote")
        << "message" << QByteArray("\"") << int(InputCode::MessageQuote) << ""
        << "message holds a double quote";
    QTest::newRow("a message too long")
        << "message" << QByteArray(513, 'x') << int(InputCode::LongMessage) << ""
        << "message longer than 512 characters";
    QTest::newRow("an empty MAC address") << "mac" << QByteArray() << int(InputCode::EmptyMac) << ""
                                          << "empty MAC address";
    QTest::newRow("a MAC address with a letter beyond f")
        << "mac" << QByteArray("aa:bb:cc:dd:ee:0g") << int(InputCode::MacNotHex) << ""
        << "MAC address holds a character that is not a hex digit";
    // Twelve hex digits would make six bytes, so the missing separators are the only fault. The
    // next row is the reverse: well formed, but two bytes long.
    QTest::newRow("a MAC address without separators")
        << "mac" << QByteArray("aabbccddee0a") << int(InputCode::MacForm) << ""
        << "a MAC address is written aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or aabb.ccdd.eeff";
    QTest::newRow("a MAC address too short")
        << "mac" << QByteArray("02:00") << int(InputCode::MacLength) << ""
        << "MAC address is not 6 bytes long";
    // This address and the broadcast one appear in their words but leave about empty, since only
    // one value can lead to each code.
    QTest::newRow("the MAC address of zeros")
        << "mac" << QByteArray("00:00:00:00:00:00") << int(InputCode::MacZero) << ""
        << "MAC address 00:00:00:00:00:00 is no PC's address";
    QTest::newRow("the broadcast MAC address")
        << "mac" << QByteArray("ff:ff:ff:ff:ff:ff") << int(InputCode::MacBroadcast) << ""
        << "MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's";
    // The lowest bit of the first byte marks a group address, and 03 has it set. The input has
    // dashes and upper case, but about holds the lower-case colon form.
    QTest::newRow("a group MAC address names it as the tool writes it")
        << "mac" << QByteArray("03-00-00-00-00-0A") << int(InputCode::MacGroup)
        << "03:00:00:00:00:0a"
        << "MAC address 03:00:00:00:00:0a is a group (multicast) address, no PC's";
    QTest::newRow("an address without a prefix")
        << "net" << QByteArray("10.1.2.7") << int(InputCode::NetForm) << ""
        << "an address and prefix are written ADDRESS/PREFIX, such as 10.1.2.0/24";
    // Only the part before the slash is quoted.
    QTest::newRow("a name in place of an address")
        << "net" << QByteArray("lab/24") << int(InputCode::NetNotIpv4) << "lab"
        << "'lab' is not an IPv4 address";
    // 31 is the first value above the accepted range of 1 to 30.
    QTest::newRow("a prefix of 31")
        << "net" << QByteArray("10.1.2.0/31") << int(InputCode::NetPrefix) << ""
        << "the prefix must be 1 to 30";
    QTest::newRow("a multicast address")
        << "net" << QByteArray("224.0.0.1/24") << int(InputCode::NetNotUnicast) << "224.0.0.1"
        << "224.0.0.1 is not a unicast address";
    // With /24 the last 8 bits number the host, and 255 sets all of them.
    QTest::newRow("a subnet's broadcast address")
        << "net" << QByteArray("10.1.2.255/24") << int(InputCode::NetBroadcast) << "10.1.2.255"
        << "10.1.2.255 is the broadcast address of its subnet";
}

void TestInputChecks::codesAndTheirWords()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, about);
    QFETCH(QString, words);
    const std::string_view text(input.constData(), input.size());
    // Any kind other than the first three goes to ipv4NetProblem, so a new kind needs its own
    // branch here.
    const InputProblem problem = kind == u"host"      ? hostProblem(text)
                                 : kind == u"message" ? messageProblem(text)
                                 : kind == u"mac"     ? macProblem(text)
                                                      : ipv4NetProblem(text);
    QCOMPARE(int(problem.code), code);
    QCOMPARE(QString::fromStdString(problem.about), about);
    QCOMPARE(QString::fromStdString(problem.text()), words);
    // Every row is a refusal, so empty() has to agree with the code.
    QVERIFY(!problem.empty());
}

// Starts without a GUI application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestInputChecks)
#include "TestInputChecks.moc"
