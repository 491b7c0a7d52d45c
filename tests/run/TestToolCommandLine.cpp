// Tests of the shutdown tool's argument lists and the checks before them.
#include "run/ToolCommandLine.h"

#include <QTest>

using ToolCommandLine::Order;

// Pins the argument lists made for the shutdown tool and the reasons given when an order or a PC
// name is refused. build() covers abort, power-off and wake-up orders and check() the query of one
// PC; both return either a list or a reason. In the two tables a refused row therefore has an
// empty list and an accepted row an empty reason. Lists are compared element by element, so the
// order of the switches counts, with the PC name last behind two backslashes.
class TestToolCommandLine : public QObject {
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void check_data();
    void check();
    void wakeUp();
};

void TestToolCommandLine::build_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<qint64>("delay");
    QTest::addColumn<bool>("messageOn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    // Characters that a shell would act on must arrive unchanged in one list element. The double
    // quote is left out because it makes a message refused, which has its own row below.
    const QString hostile = QStringLiteral("Bye; $(reboot) `id` 'x' \\ & done");
    // The countdown of 45 and the message are set on purpose: neither may show up in the list of
    // an abort order.
    QTest::newRow("abort run names only the PC")
        << true << qint64(45) << true << QStringLiteral("ignored") << QStringLiteral("LAB07")
        << QStringList{"-a", "\\\\LAB07"} << QString();
    // A countdown of 0 is written out as "-t", "0" rather than left out, and the text "kept" is
    // dropped because its option is off.
    QTest::newRow("power off without message carries countdown 0")
        << false << qint64(0) << false << QStringLiteral("kept") << QStringLiteral("LAB07")
        << QStringList{"-f", "-k", "-t", "0", "\\\\LAB07"} << QString();
    // The name also shows that '-', '.' and '_' are accepted inside a PC name, while a leading '-'
    // is refused below.
    QTest::newRow("power off with the longest countdown")
        << false << qint64(59940) << false << QString() << QStringLiteral("lab-1.example_net")
        << QStringList{"-f", "-k", "-t", "59940", "\\\\lab-1.example_net"} << QString();
    QTest::newRow("message is one argument, shell characters and all")
        << false << qint64(30) << true << hostile << QStringLiteral("PC1")
        << QStringList{"-f", "-k", "-t", "30", "-m", hostile, "\\\\PC1"} << QString();
    // The empty string must stay as an element of its own: if it were dropped, the PC name would
    // stand right after -m, in the place of the message.
    QTest::newRow("empty message is still passed")
        << false << qint64(0) << true << QString() << QStringLiteral("PC1")
        << QStringList{"-f", "-k", "-t", "0", "-m", "", "\\\\PC1"} << QString();
    // This is the text that is refused further down when the option is on, so a message is checked
    // only if it would be sent.
    QTest::newRow("quoted message does not matter when the message option is off")
        << false << qint64(0) << false << QStringLiteral("say \"hi\"") << QStringLiteral("PC1")
        << QStringList{"-f", "-k", "-t", "0", "\\\\PC1"} << QString();
    QTest::newRow("quoted message does not matter in an abort run")
        << true << qint64(0) << true << QStringLiteral("say \"hi\"") << QStringLiteral("PC1")
        << QStringList{"-a", "\\\\PC1"} << QString();

    QTest::newRow("PC name with a blank is refused")
        << false << qint64(0) << false << QString() << QStringLiteral("LAB 07") << QStringList()
        << QStringLiteral("PC name holds a blank");
    // An abort order is used here, which shows that the PC name is checked for that kind of order
    // too.
    QTest::newRow("PC name with a tab is refused")
        << true << qint64(0) << false << QString() << QStringLiteral("LAB\t07") << QStringList()
        << QStringLiteral("PC name holds a tab");
    QTest::newRow("PC name with a double quote is refused")
        << false << qint64(0) << false << QString() << QStringLiteral("LAB\"07") << QStringList()
        << QStringLiteral("PC name holds a double quote");
    // The '=' in this name is not an allowed character either, so the expected reason also pins
    // the order of the checks: the leading '-' is found before the general character test.
    QTest::newRow("PC name that reads as a switch is refused")
        << false << qint64(0) << false << QString() << QStringLiteral("-oProxyCommand=x")
        << QStringList() << QStringLiteral("PC name starts with '-'");
    QTest::newRow("PC name with a semicolon is refused")
        << true << qint64(0) << false << QString() << QStringLiteral("lab;reboot") << QStringList()
        << QStringLiteral(
               "PC name holds a character other than letters, digits, '.', '-', '_' and ':'");
    QTest::newRow("empty PC name is refused")
        << false << qint64(0) << false << QString() << QString() << QStringList()
        << QStringLiteral("empty PC name");
    QTest::newRow("message with a double quote is refused")
        << false << qint64(0) << true << QStringLiteral("say \"hi\"") << QStringLiteral("PC1")
        << QStringList() << QStringLiteral("message holds a double quote");
    // A tab in a message gives the general reason about control characters, whereas a tab in a PC
    // name is named as a tab.
    QTest::newRow("message with a control character is refused")
        << false << qint64(0) << true << QStringLiteral("a\tb") << QStringLiteral("PC1")
        << QStringList() << QStringLiteral("message holds a control character");
    // The rows above accept 0, so the lower bound itself is allowed.
    QTest::newRow("negative countdown is refused")
        << false << qint64(-5) << false << QString() << QStringLiteral("PC1") << QStringList()
        << QStringLiteral("countdown below 0 seconds");
}

void TestToolCommandLine::build()
{
    QFETCH(bool, abort);
    QFETCH(qint64, delay);
    QFETCH(bool, messageOn);
    QFETCH(QString, message);
    QFETCH(QString, pc);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    // wakeUp is not in this list and keeps its default, which is why wake-up orders have a test of
    // their own.
    const Order order{abort, delay, messageOn, message};
    const Expected<QStringList> built = ToolCommandLine::build(order, pc);
    QCOMPARE(built.ok(), reason.isEmpty());
    // A refused result has no value to read, so an empty list takes its place and matches the
    // empty column of the refused rows.
    QCOMPARE(built ? built.value() : QStringList(), arguments);
    // Accepted rows are compared as well: the reason of a good result must read as an empty text.
    QCOMPARE(built.reason().english(), reason);
}

void TestToolCommandLine::check_data()
{
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a check names only the PC")
        << QStringLiteral("lab-07.example_net") << QStringList{"-c", "\\\\lab-07.example_net"}
        << QString();
    QTest::newRow("a PC name the tool refuses is never checked")
        << QStringLiteral("-oProxyCommand=x") << QStringList()
        << QStringLiteral("PC name starts with '-'");
}

void TestToolCommandLine::check()
{
    QFETCH(QString, pc);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Expected<QStringList> checked = ToolCommandLine::check(pc);
    // No separate test of ok() is needed, as an accepted row expects a list that is not empty.
    QCOMPARE(checked ? checked.value() : QStringList(), arguments);
    QCOMPARE(checked.reason().english(), reason);
}

void TestToolCommandLine::wakeUp()
{
    // A Power On run sends packets: no countdown, no message, whatever the
    // options say.
    ToolCommandLine::Order order;
    order.wakeUp = true;
    order.delaySeconds = 300;
    order.messageOn = true;
    // A power-off order with this message would be refused, so getting a list back proves that the
    // message is not even checked.
    order.message = QStringLiteral("say \"hi\"");
    QCOMPARE(ToolCommandLine::build(order, QStringLiteral("lab07")).value(),
             (QStringList{"-w", "\\\\lab07"}));
    // The options are ignored for a wake-up, but the PC name still goes through its checks.
    const Expected<QStringList> refused = ToolCommandLine::build(order, QStringLiteral("lab 07"));
    QVERIFY(!refused);
    QCOMPARE(refused.reason().english(), QStringLiteral("PC name holds a blank"));
}

QTEST_GUILESS_MAIN(TestToolCommandLine)
#include "TestToolCommandLine.moc"
