// Tests of the checks that keep outside PC names and messages from changing a command.
#include "InputChecks.h"

#include <QtTest>

using namespace poweroff;

class TestInputChecks : public QObject {
    Q_OBJECT
private slots:
    void hosts_data();
    void hosts();
    void messages_data();
    void messages();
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
}

void TestInputChecks::messages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, accepted);
    const std::string problem =
        messageProblem(std::string_view(message.constData(), message.size()));
    QCOMPARE(problem.empty(), accepted);
}

QTEST_GUILESS_MAIN(TestInputChecks)
#include "TestInputChecks.moc"
