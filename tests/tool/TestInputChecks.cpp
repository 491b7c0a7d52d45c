// Tests of the checks that keep outside PC names and messages from changing a command.
#include "poweroff/InputChecks.h"

#include <QtTest>

using namespace poweroff;

class TestInputChecks : public QObject {
    Q_OBJECT
private slots:
    void hosts_data();
    void hosts();
    void messages_data();
    void messages();
    void notUtf8_data();
    void notUtf8();
};

void TestInputChecks::hosts_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain name") << QByteArray("lab07") << true;
    QTest::newRow("dotted name with dash and underscore")
        << QByteArray("pc-1_a.lab.example") << true;
    QTest::newRow("IPv6 literal") << QByteArray("fe80::1") << true;
    QTest::newRow("255 characters") << QByteArray(255, 'a') << true;
    QTest::newRow("256 characters") << QByteArray(256, 'a') << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("ssh option -oProxyCommand=x") << QByteArray("-oProxyCommand=x") << false;
    QTest::newRow("leading dash alone") << QByteArray("-") << false;
    QTest::newRow("command substitution $(reboot)") << QByteArray("$(reboot)") << false;
    QTest::newRow("command separator a;b") << QByteArray("a;b") << false;
    QTest::newRow("single quote") << QByteArray("a'b") << false;
    QTest::newRow("blank") << QByteArray("lab 07") << false;
    QTest::newRow("tab") << QByteArray("lab\t07") << false;
    QTest::newRow("double quote") << QByteArray("lab\"07") << false;
    QTest::newRow("line break") << QByteArray("lab07\nreboot") << false;
    QTest::newRow("NUL inside") << QByteArray("lab07\0x", 7) << false;
    QTest::newRow("user@host") << QByteArray("root@lab07") << false;
    QTest::newRow("backslashes left in") << QByteArray("\\\\lab07") << false;
    QTest::newRow("non-ASCII letter") << QByteArray("l\xc3\xa4"
                                                    "b")
                                      << false;
}

void TestInputChecks::hosts()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, accepted);
    const std::string problem = hostProblem(std::string_view(host.constData(), host.size()));
    QCOMPARE(problem.empty(), accepted);
}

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
    QTest::newRow("512 characters of two bytes each")
        << QByteArray("\xc3\xa4").repeated(512) << true;
    QTest::newRow("513 characters") << QByteArray(513, 'x') << false;
    QTest::newRow("600 characters") << QByteArray(600, 'x') << false;
    QTest::newRow("double quote") << QByteArray("say \"bye\"") << false;
    QTest::newRow("line break") << QByteArray("first\nsecond") << false;
    QTest::newRow("carriage return") << QByteArray("first\rsecond") << false;
    QTest::newRow("NUL") << QByteArray("a\0b", 3) << false;
    QTest::newRow("tab") << QByteArray("a\tb") << false;
    QTest::newRow("escape sequence") << QByteArray("\x1b[2J") << false;
    QTest::newRow("DEL") << QByteArray("a\x7f") << false;
    QTest::newRow("C1 control U+009B") << QByteArray("a\xc2\x9b"
                                                     "2J")
                                       << false;
    QTest::newRow("no-break space U+00A0 is text") << QByteArray("a\xc2\xa0"
                                                                 "b")
                                                   << true;
    QTest::newRow("broken UTF-8") << QByteArray("\xc3") << false;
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
    const std::string problem =
        messageProblem(std::string_view(message.constData(), message.size()));
    QCOMPARE(problem.empty(), accepted);
}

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
    QTest::newRow("first surrogate U+D800") << QByteArray("\xed\xa0\x80");
    QTest::newRow("last surrogate U+DFFF") << QByteArray("\xed\xbf\xbf");
    QTest::newRow("surrogate pair as two characters") << QByteArray("\xed\xa0\xbd\xed\xb8\x80");
    QTest::newRow("U+110000 beyond the last code point") << QByteArray("\xf4\x90\x80\x80");
    QTest::newRow("lead byte F5") << QByteArray("\xf5\x80\x80\x80");
    QTest::newRow("lead byte FF") << QByteArray("\xff");
    QTest::newRow("four-byte character cut short") << QByteArray("\xf0\x9f\x98");
}

void TestInputChecks::notUtf8()
{
    QFETCH(QByteArray, message);
    const QByteArray text = "Going down " + message + " now";
    QCOMPARE(
        QString::fromStdString(messageProblem(std::string_view(text.constData(), text.size()))),
        QString("message is not valid UTF-8"));
}

QTEST_GUILESS_MAIN(TestInputChecks)
#include "TestInputChecks.moc"
