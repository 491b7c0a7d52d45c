// Tests of the tool's command-line reader.
#include "Arguments.h"

#include <QtTest>

using namespace poweroff;

namespace {

// Turns the Qt strings of a test row into the list of views that parseArguments reads. The words
// begin at the first switch, so no program name is passed.
ParsedArguments parse(const QStringList& words)
{
    // Owns the bytes that the views point to. Both vectors end with this function, while the tests
    // read host and message afterwards, so the result has to hold its own copies of the text.
    std::vector<std::string> storage;
    for (const QString& w : words)
        storage.push_back(w.toStdString());
    // Built only once storage is full: push_back can move the strings to new memory, and a view
    // taken earlier would then point to freed bytes.
    std::vector<std::string_view> views(storage.begin(), storage.end());
    return parseArguments(views);
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is not a
// test: it fills the table for the slot of the same name, which then runs once per row. The slots
// share no state, so their order does not matter.
class TestArguments : public QObject {
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void helpIsNotARun();
    void checkIsItsOwnCommandLine();
    void wakeUpIsItsOwnCommandLine();
    void otherActionsTakeTheCountdownAndMessage_data();
    void otherActionsTakeTheCountdownAndMessage();
};

// Each row streams its values in the order of the addColumn calls and with the same types;
// accepted() fetches them by column name. A new column therefore needs a value in every row.
void TestArguments::accepted_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("countdown");
    QTest::addColumn<bool>("hasMessage");
    QTest::addColumn<QString>("message");
    // The C++ literal stands for two backslashes and LAB07. The expected host has lost the
    // backslashes but kept its capitals. With no -t, the countdown is expected to be 0.
    QTest::newRow("abort") << QStringList{"-a", "\\\\LAB07"} << true << "LAB07" << 0 << false << "";
    QTest::newRow("power off now")
        << QStringList{"-f", "-k", "-t", "0", "\\\\LAB07"} << false << "LAB07" << 0 << false << "";
    QTest::newRow("power off with countdown and a message with blanks")
        << QStringList{"-f", "-k", "-t", "45", "-m", "Going home now", "\\\\lab07"} << false
        << "lab07" << 45 << true << "Going home now";
    // Shows why hasMessage exists beside message: here the text is empty but was given, while the
    // rows without -m have the same empty text and false.
    QTest::newRow("empty message is a message")
        << QStringList{"-f", "-k", "-t", "5", "-m", "", "\\\\lab07"} << false << "lab07" << 5
        << true << "";
    // The word after -m is taken as text whatever it looks like, so this -a must not turn the run
    // into an abort.
    QTest::newRow("message that looks like a switch")
        << QStringList{"-f", "-k", "-t", "5", "-m", "-a", "\\\\lab07"} << false << "lab07" << 5
        << true << "-a";
    // The upper end of the range is itself allowed; refused_data() holds its neighbour, 315360001.
    QTest::newRow("largest countdown") << QStringList{"-f", "-k", "-t", "315360000", "\\\\pc"}
                                       << false << "pc" << 315360000 << false << "";
    QTest::newRow("IPv6 literal") << QStringList{"-a", "\\\\::1"} << true << "::1" << 0 << false
                                  << "";
}

void TestArguments::accepted()
{
    QFETCH(QStringList, words);
    QFETCH(bool, abort);
    QFETCH(QString, host);
    QFETCH(int, countdown);
    QFETCH(bool, hasMessage);
    QFETCH(QString, message);
    const ParsedArguments parsed = parse(words);
    // Compared before the kind, so that a row refused by mistake fails with the parser's own
    // reason in the output.
    QCOMPARE(QString::fromStdString(parsed.problem), QString());
    QCOMPARE(parsed.kind, ParsedArguments::Kind::Run);
    // Only tells abort from the rest; which other action was chosen is checked in
    // otherActionsTakeTheCountdownAndMessage().
    QCOMPARE(parsed.request.action == Action::Abort, abort);
    QCOMPARE(QString::fromStdString(parsed.request.host), host);
    QCOMPARE(parsed.request.countdown, long(countdown));
    QCOMPARE(parsed.request.hasMessage, hasMessage);
    QCOMPARE(QString::fromStdString(parsed.request.message), message);
}

// The second column is a part of the expected reason, not all of it, so the wording around it can
// change without breaking a row. It must still be distinctive enough to show that the intended
// rule did the refusing.
void TestArguments::refused_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("nothing") << QStringList{} << "no arguments";
    QTest::newRow("PC without backslashes") << QStringList{"-a", "lab07"} << "\\\\NAME";
    QTest::newRow("PC with one backslash") << QStringList{"-a", "\\lab07"} << "\\\\NAME";
    QTest::newRow("only backslashes") << QStringList{"-a", "\\\\"} << "empty PC name";
    // The name is judged after the backslashes are removed. One that starts with '-' could be read
    // as an option by a program that gets it as an argument.
    QTest::newRow("hostile PC -oProxyCommand=x")
        << QStringList{"-a", "\\\\-oProxyCommand=x"} << "starts with '-'";
    QTest::newRow("hostile PC $(reboot)") << QStringList{"-a", "\\\\$(reboot)"} << "character";
    QTest::newRow("unknown switch") << QStringList{"-x", "\\\\lab07"} << "unknown switch '-x'";
    // The reason names the later switch first: -k then -r gives "'-r' with '-k'", and -s then -l
    // below gives "'-l' with '-s'".
    QTest::newRow("restart with a power-off")
        << QStringList{"-f", "-k", "-r", "-t", "5", "\\\\lab07"} << "'-r' with '-k': one action";
    QTest::newRow("sleep and log off")
        << QStringList{"-f", "-s", "-l", "-t", "5", "\\\\lab07"} << "'-l' with '-s': one action";
    QTest::newRow("restart given twice")
        << QStringList{"-f", "-r", "-r", "-t", "5", "\\\\lab07"} << "'-r' given twice";
    QTest::newRow("restart without -f")
        << QStringList{"-r", "-t", "5", "\\\\lab07"} << "needs -f -k -t";
    QTest::newRow("abort with restart")
        << QStringList{"-a", "-r", "\\\\lab07"} << "-a takes no other";
    QTest::newRow("log off in another order")
        << QStringList{"-l", "-f", "-t", "5", "\\\\lab07"} << "must come as";
    // The word is 41 characters long with its dash. The short -x above is quoted in the reason;
    // here the reason speaks of an "unknown switch argument" instead.
    QTest::newRow("unknown switch is not echoed when long")
        << QStringList{"-" + QString(40, 'x'), "\\\\lab07"} << "unknown switch argument";
    QTest::newRow("stray word") << QStringList{"-a", "extra", "\\\\lab07"} << "unexpected 'extra'";
    QTest::newRow("abort with other switches")
        << QStringList{"-a", "-f", "\\\\lab07"} << "-a takes no other";
    QTest::newRow("power off without -k")
        << QStringList{"-f", "-t", "5", "\\\\lab07"} << "needs -f -k -t";
    QTest::newRow("power off without countdown")
        << QStringList{"-f", "-k", "\\\\lab07"} << "needs -f -k -t";
    // The PC directly follows -t, so the complaint must be about the lacking value, not about a
    // bad number or a lacking PC.
    QTest::newRow("-t takes the PC for its value")
        << QStringList{"-f", "-k", "-t", "\\\\lab07"} << "-t needs";
    QTest::newRow("-m takes the PC for its value")
        << QStringList{"-f", "-k", "-t", "1", "-m", "\\\\lab07"} << "-m needs";
    // The word after -t counts as its value even with a leading dash, so -5 fails the range check
    // and is not reported as an unknown switch.
    QTest::newRow("negative countdown")
        << QStringList{"-f", "-k", "-t", "-5", "\\\\lab07"} << "0 to 315360000";
    QTest::newRow("countdown with sign")
        << QStringList{"-f", "-k", "-t", "+5", "\\\\lab07"} << "0 to 315360000";
    QTest::newRow("countdown in exponent form")
        << QStringList{"-f", "-k", "-t", "1e3", "\\\\lab07"} << "0 to";
    QTest::newRow("countdown one past the largest")
        << QStringList{"-f", "-k", "-t", "315360001", "\\\\lab07"} << "0 to";
    // Twenty digits exceed even an unsigned 64-bit integer. The value must be refused, not wrapped
    // or cut down to one within the range.
    QTest::newRow("countdown that overflows")
        << QStringList{"-f", "-k", "-t", "99999999999999999999", "\\\\lab07"} << "0 to";
    QTest::newRow("countdown with blank")
        << QStringList{"-f", "-k", "-t", "5 ", "\\\\lab07"} << "0 to";
    QTest::newRow("switches in another order")
        << QStringList{"-t", "5", "-k", "-f", "\\\\lab07"} << "must come as -f -k -t";
    QTest::newRow("message before the countdown")
        << QStringList{"-f", "-k", "-m", "hi", "-t", "5", "\\\\lab07"} << "must come as -f -k -t";
    QTest::newRow("countdown given twice")
        << QStringList{"-f", "-k", "-t", "5", "-t", "6", "\\\\lab07"} << "twice";
    QTest::newRow("message with double quote")
        << QStringList{"-f", "-k", "-t", "5", "-m", "say \"hi\"", "\\\\lab07"} << "double quote";
    QTest::newRow("message with line break")
        << QStringList{"-f", "-k", "-t", "5", "-m", "a\nreboot", "\\\\lab07"}
        << "control character";
    QTest::newRow("check with abort")
        << QStringList{"-c", "-a", "\\\\lab07"} << "-c takes no other";
    QTest::newRow("check with a power-off")
        << QStringList{"-f", "-k", "-t", "5", "-c", "\\\\lab07"} << "-c takes no other";
    // A message beside -c has a reason of its own, unlike a message beside -w, which gets the
    // general "takes no other".
    QTest::newRow("check with a message")
        << QStringList{"-c", "-m", "hi", "\\\\lab07"} << "-c takes -t and -m only with";
    QTest::newRow("check given twice")
        << QStringList{"-c", "-c", "\\\\lab07"} << "'-c' given twice";
    QTest::newRow("check without a PC") << QStringList{"-c"} << "\\\\NAME";
    QTest::newRow("check of a hostile PC")
        << QStringList{"-c", "\\\\-oProxyCommand=x"} << "starts with '-'";
    QTest::newRow("wake-up with abort")
        << QStringList{"-w", "-a", "\\\\lab07"} << "-w takes no other";
    // With both -c and -w present, the reason expected is the one for -w.
    QTest::newRow("wake-up with a check")
        << QStringList{"-c", "-w", "\\\\lab07"} << "-w takes no other";
    QTest::newRow("wake-up with a power-off")
        << QStringList{"-f", "-k", "-t", "5", "-w", "\\\\lab07"} << "-w takes no other";
    QTest::newRow("wake-up with a message")
        << QStringList{"-w", "-m", "hi", "\\\\lab07"} << "-w takes no other";
    QTest::newRow("wake-up given twice")
        << QStringList{"-w", "-w", "\\\\lab07"} << "'-w' given twice";
    QTest::newRow("wake-up with a MAC instead of a PC")
        << QStringList{"-w", "aa:bb:cc:dd:ee:ff"} << "\\\\NAME";
    QTest::newRow("wake-up of a hostile PC")
        << QStringList{"-w", "\\\\-oProxyCommand=x"} << "starts with '-'";
    QTest::newRow("wake-up with a stray word")
        << QStringList{"-w", "now", "\\\\lab07"} << "unexpected 'now'";
    QTest::newRow("message of 600 characters")
        << QStringList{"-f", "-k", "-t", "5", "-m", QString(600, 'x'), "\\\\lab07"}
        << "longer than 512";
}

void TestArguments::refused()
{
    QFETCH(QStringList, words);
    QFETCH(QString, reasonPart);
    const ParsedArguments parsed = parse(words);
    QCOMPARE(parsed.kind, ParsedArguments::Kind::Refused);
    const QString problem = QString::fromStdString(parsed.problem);
    // Prints the whole reason on failure, since contains() alone would only report false.
    QVERIFY2(problem.contains(reasonPart), qPrintable(problem));
    // A reason has to stay on one line, also for the row whose message holds a line break: that
    // text must not reach the reason unchanged.
    QVERIFY(!problem.contains('\n'));
}

// -h is valid only as the sole word; adding even a well-formed PC makes the line refused.
void TestArguments::helpIsNotARun()
{
    QCOMPARE(parse({"-h"}).kind, ParsedArguments::Kind::Help);
    QCOMPARE(parse({"-h", "\\\\lab07"}).kind, ParsedArguments::Kind::Refused);
    QVERIFY(QString::fromStdString(usageText()).contains("-f -k -t SECONDS -m MESSAGE \\\\PC"));
}

void TestArguments::checkIsItsOwnCommandLine()
{
    const ParsedArguments parsed = parse({"-c", "\\\\lab07"});
    QCOMPARE(parsed.kind, ParsedArguments::Kind::Run);
    QCOMPARE(parsed.request.action, Action::Check);
    QCOMPARE(QString::fromStdString(parsed.request.host), QString("lab07"));
    QVERIFY(!parsed.request.hasMessage);
    // The blank after PC is part of the match, so the usage line must go on with a blank after the
    // PC.
    QVERIFY(QString::fromStdString(usageText()).contains("poweroff -c \\\\PC "));
}

void TestArguments::wakeUpIsItsOwnCommandLine()
{
    const ParsedArguments parsed = parse({"-w", "\\\\LAB07"});
    QCOMPARE(parsed.kind, ParsedArguments::Kind::Run);
    QCOMPARE(parsed.request.action, Action::Wake);
    QCOMPARE(QString::fromStdString(parsed.request.host), QString("LAB07"));
    // No -t can be given with -w, so the countdown must be 0. The L suffix matches the long type
    // of the field.
    QCOMPARE(parsed.request.countdown, 0L);
    QVERIFY(!parsed.request.hasMessage);
    QVERIFY(QString::fromStdString(usageText()).contains("poweroff -w \\\\PC "));
}

// The action travels as an int and is compared as an int, so the enum needs no registration with
// Qt's meta-type system.
void TestArguments::otherActionsTakeTheCountdownAndMessage_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("action");
    QTest::newRow("-k powers off") << "-k" << int(Action::PowerOff);
    QTest::newRow("-r restarts") << "-r" << int(Action::Restart);
    QTest::newRow("-s sleeps") << "-s" << int(Action::Sleep);
    QTest::newRow("-l logs off") << "-l" << int(Action::LogOff);
}

void TestArguments::otherActionsTakeTheCountdownAndMessage()
{
    QFETCH(QString, word);
    QFETCH(int, action);
    // The message begins with -k on purpose: were it searched for switches, the -r, -s and -l rows
    // would meet a second action.
    const ParsedArguments parsed = parse({"-f", word, "-t", "90", "-m", "-k hi", "\\\\lab07"});
    QCOMPARE(QString::fromStdString(parsed.problem), std::string().c_str());
    QCOMPARE(int(parsed.request.action), action);
    QCOMPARE(parsed.request.countdown, 90L);
    QCOMPARE(QString::fromStdString(parsed.request.message), QString("-k hi"));
    QVERIFY(timedAction(parsed.request.action));
    // The same action must also come out with a zero countdown and no message, which shows that -m
    // is optional here.
    QCOMPARE(int(parse({"-f", word, "-t", "0", "\\\\lab07"}).request.action), action);
    QVERIFY(QString::fromStdString(usageText()).contains("-f -r|-s|-l -t SECONDS"));
}

// Supplies main() with a core application only, so the test needs no display. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestArguments)
#include "TestArguments.moc"
