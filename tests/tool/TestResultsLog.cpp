// Tests of the results log: stamps, and lines of tools that write at once.
#include "poweroff/ResultsLog.h"
#include "support/Children.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

using namespace poweroff;

// Checks how a line for the power-off log is made and stored: its time stamp, its cleaning and
// cutting, the code field at its end, and the append itself. Qt Test runs the private slots in the
// order declared here, and a slot with the suffix _data supplies the rows for the slot of the same
// name. The order matters, because the stamp test leaves TZ at UTC and the append test after it
// expects stamps with +00:00. The tests that fill a log do so in a temporary folder of their own.
class TestResultsLog : public QObject {
    Q_OBJECT
private slots:
    void stampIsIso8601WithOffset();
    void appendsStampedLines();
    void concurrentToolsNeverMixWithinALine();
    void unwritableLogIsReported();
    void cleanLineShowsControlsAsEscapes_data();
    void cleanLineShowsControlsAsEscapes();
    void cleanLineCutsAt4KiB_data();
    void cleanLineCutsAt4KiB();
    void codeFieldReadsBackOnlyAsTheToolWroteIt_data();
    void codeFieldReadsBackOnlyAsTheToolWroteIt();
};

void TestResultsLog::stampIsIso8601WithOffset()
{
    // The C library takes over a changed TZ through tzset(), so each qputenv() is followed by it
    // before the next stamp is made.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    // One zone on both sides of daylight saving: 1781769600 is 08:00 UTC in June and shows as
    // 10:00 with +02:00, while 1766052000 is 10:00 UTC in December and shows as 11:00 with +01:00.
    QCOMPARE(QString::fromStdString(isoStamp(1781769600)), QString("2026-06-18T10:00:00+02:00"));
    QCOMPARE(QString::fromStdString(isoStamp(1766052000)), QString("2025-12-18T11:00:00+01:00"));
    qputenv("TZ", "America/St_Johns");
    tzset();
    // A negative offset that is no whole number of hours: -12600 seconds must become -03:30, and
    // 10:00 UTC becomes 06:30.
    QCOMPARE(QString::fromStdString(isoStamp(1766052000)), QString("2025-12-18T06:30:00-03:30"));
    qputenv("TZ", "UTC");
    tzset();
    QCOMPARE(QString::fromStdString(isoStamp(0)), QString("1970-01-01T00:00:00+00:00"));
}

void TestResultsLog::appendsStampedLines()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("poweroff.log").toStdString();
    // An empty string back means that the line was written; a failure comes back as text.
    QCOMPARE(QString::fromStdString(appendResultLine(path, "lab07: abort requested", 0)),
             QString());
    QCOMPARE(QString::fromStdString(appendResultLine(path, "lab08: abort requested", 60)),
             QString());
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The second call must add to the first line, not replace it. The callers pass neither stamp
    // nor line end, so both come from the append, and the times 0 and 60 give stamps one minute
    // apart.
    QCOMPARE(file.readAll(), QByteArray("1970-01-01T00:00:00+00:00 lab07: abort requested\n"
                                        "1970-01-01T00:01:00+00:00 lab08: abort requested\n"));
}

// Lets 16 tools append to one log at once and then reads the file as a whole. A lost line shows as
// a wrong count, a torn or mixed one as a line that does not fit the pattern.
void TestResultsLog::concurrentToolsNeverMixWithinALine()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("poweroff.log").toStdString();
    constexpr int kTools = 16;
    constexpr int kLines = 200;
    const QString failures = runInChildren(kTools, [&](int t) {
        std::string problem;
        for (int i = 0; i < kLines && problem.empty(); ++i) {
            // The 900 equal letters depend on the tool, so tool 2 writes c. With 16 tools the
            // letters a to p are each used by one tool, and foreign bytes break the run.
            const std::string line = "pc" + std::to_string(t) + ": line " + std::to_string(i) +
                                     " " + std::string(900, 'a' + t % 26);
            problem = appendResultLine(path, line, time(nullptr));
        }
        return problem;
    });
    QCOMPARE(failures, QString());
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // 16 * 200 lines end in 3200 line breaks, and split() gives one more, empty piece after the
    // last of them, so 3201 are expected.
    QCOMPARE(lines.size(), kTools * kLines + 1);
    // The back reference repeats the captured letter 899 times, which makes the run exactly 900
    // long up to the end of the line.
    const QRegularExpression shape("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d "
                                   "pc(\\d+): line \\d+ ([a-z])\\2{899}$");
    for (int i = 0; i < kTools * kLines; ++i) {
        const QRegularExpressionMatch match = shape.match(QString::fromLatin1(lines[i]));
        QVERIFY2(match.hasMatch(), lines[i].left(80).constData());
        // The start of one tool's line joined to the full run of another would still fit the
        // pattern; comparing the letter with the tool number finds it.
        QCOMPARE(match.captured(2).at(0).toLatin1(), char('a' + match.captured(1).toInt() % 26));
    }
}

void TestResultsLog::unwritableLogIsReported()
{
    // The folder is missing, so the open fails for root too, which a file without write permission
    // would not ensure.
    const std::string problem =
        appendResultLine("/nonexistent/poweroff.log", "lab07: abort requested", 0);
    QCOMPARE(QString::fromStdString(problem),
             QString("cannot open /nonexistent/poweroff.log: No such file or directory"));
}

void TestResultsLog::cleanLineShowsControlsAsEscapes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("clean");
    // The last character is U+00A0, the first code point after the C1 controls, and must not be
    // taken for one of them.
    QTest::newRow("plain text, tab, backslash and UTF-8 stay")
        << QByteArray("lab07: it's \t C:\\tmp \xc3\xa4 \xf0\x9f\x98\x80 \xc2\xa0")
        << QByteArray("lab07: it's \t C:\\tmp \xc3\xa4 \xf0\x9f\x98\x80 \xc2\xa0");
    QTest::newRow("a line break cannot start a second line")
        << QByteArray("lab07: refused\n2026-12-18T21:00:00+01:00 lab08: power-off now requested")
        << QByteArray(
               "lab07: refused\\x0a2026-12-18T21:00:00+01:00 lab08: power-off now requested");
    // The length 11 is given because the input holds a NUL; without it the array would end after
    // the first b.
    QTest::newRow("CR, NUL, escape sequence and DEL")
        << QByteArray("a\rb\0c\x1b[2Jd\x7f", 11) << QByteArray("a\\x0db\\x00c\\x1b[2Jd\\x7f");
    // Controls beyond ASCII show as their code point in four digits, not as their bytes: c2 85 is
    // U+0085.
    QTest::newRow("C1 controls NEL and CSI")
        << QByteArray("a\xc2\x85z\xc2\x9b") << QByteArray("a\\u0085z\\u009b");
    QTest::newRow("line and paragraph separators")
        << QByteArray("a\xe2\x80\xa8z\xe2\x80\xa9") << QByteArray("a\\u2028z\\u2029");
    // Undecodable bytes are shown one by one: ff never occurs in UTF-8, c0 af is an overlong
    // slash, ed a0 80 is the surrogate U+D800, and the last c3 lacks its second byte.
    QTest::newRow("bytes that are not UTF-8, overlong and surrogate forms")
        << QByteArray("\xff\xc0\xaf\xed\xa0\x80\xc3")
        << QByteArray("\\xff\\xc0\\xaf\\xed\\xa0\\x80\\xc3");
}

void TestResultsLog::cleanLineShowsControlsAsEscapes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, clean);
    const std::string result = cleanLine(std::string_view(raw.constData(), raw.size()));
    QCOMPARE(QByteArray::fromStdString(result), clean);
    // Clean text stays as it is.
    QCOMPARE(cleanLine(result), result);
}

// The limit of 4096 bytes includes the 6 bytes of the cut mark, so a cut line keeps at most 4090
// bytes of text.
void TestResultsLog::cleanLineCutsAt4KiB_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("start"); // what the cut line holds before " [cut]"; empty: no cut
    QTest::newRow("4096 bytes stay whole") << QByteArray(4096, 'a') << QByteArray();
    QTest::newRow("4097 bytes are cut to 4096")
        << QByteArray(4097, 'a') << QByteArray(4096 - 6, 'a');
    // Each line break grows to 4 bytes, so the whole line would need 4088 + 40 = 4128. One escape
    // would reach 4092, past 4090, so none is kept and the result has 4094 bytes.
    QTest::newRow("an escape is never split")
        << QByteArray(4088, 'a') + QByteArray(10, '\n') << QByteArray(4088, 'a');
    // The character takes 3 bytes, and 4089 + 3 = 4092 is past 4090, so the result ends before it,
    // at 4095 bytes with the mark.
    QTest::newRow("a character is never split")
        << QByteArray(4089, 'a') + QByteArray("\xe2\x82\xac").repeated(4) << QByteArray(4089, 'a');
    // 4090 / 4 leaves room for 1022 whole escapes, which is 4088 bytes, or 4094 with the mark.
    QTest::newRow("a megabyte of escapes")
        << QByteArray(1 << 20, '\x1b') << QByteArray("\\x1b").repeated(1022);
}

void TestResultsLog::cleanLineCutsAt4KiB()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, start);
    const QByteArray result =
        QByteArray::fromStdString(cleanLine(std::string_view(raw.constData(), raw.size())));
    QVERIFY(result.size() <= 4096);
    if (start.isEmpty())
        QCOMPARE(result, raw);
    else
        QCOMPARE(result, start + " [cut]");
}

void TestResultsLog::codeFieldReadsBackOnlyAsTheToolWroteIt_data()
{
    QTest::addColumn<QString>("words"); // the cleaned line
    QTest::addColumn<QString>("code");  // the tool's code, or none
    QTest::addColumn<QString>("line");  // what the tool prints and logs
    QTest::addColumn<QString>("read");  // the words the program reads back
    QTest::newRow("a line without a code is as it was")
        << "lab07: wake-up sent (3 packets to 255.255.255.255:9)"
        << ""
        << "lab07: wake-up sent (3 packets to 255.255.255.255:9)"
        << "lab07: wake-up sent (3 packets to 255.255.255.255:9)";
    QTest::newRow("a PC that was on")
        << "lab07: already on (it answered before any wake-up packet)"
        << "already-on"
        << "lab07: already on (it answered before any wake-up packet)\tcode=already-on"
        << "lab07: already on (it answered before any wake-up packet)";
    QTest::newRow("a list of ways without an answer")
        << "lab07: did not wake: relay lab-gw failed: no"
        << "did-not-wake"
        << "lab07: did not wake: relay lab-gw failed: no\tcode=did-not-wake"
        << "lab07: did not wake: relay lab-gw failed: no";
    // The words end in what looks like a code field, but the tool gave none. The tab before it is
    // written as \x09, so reading back finds no code.
    QTest::newRow("an answer that ends like a field is no code")
        << "lab07: wake-up not sent: relay lab-gw failed: x\tcode=did-not-wake"
        << ""
        << "lab07: wake-up not sent: relay lab-gw failed: x\\x09code=did-not-wake"
        << "lab07: wake-up not sent: relay lab-gw failed: x\\x09code=did-not-wake";
    // Here the tool adds its own field after the look-alike. The real tab stands before the last
    // field, so did-not-wake is read and already-on stays part of the words.
    QTest::newRow("and is none before the tool's own code either")
        << "lab07: did not wake: relay x: y\tcode=already-on"
        << "did-not-wake"
        << "lab07: did not wake: relay x: y\\x09code=already-on\tcode=did-not-wake"
        << "lab07: did not wake: relay x: y\\x09code=already-on";
    QTest::newRow("a tab before other words stays") << "lab07: refused: a\tb"
                                                    << ""
                                                    << "lab07: refused: a\tb"
                                                    << "lab07: refused: a\tb";
}

// Makes the line with codedLine() and takes it apart with splitCode(). The words read back may
// differ from those given, as an escaped tab stays escaped, but the code must be the same.
void TestResultsLog::codeFieldReadsBackOnlyAsTheToolWroteIt()
{
    QFETCH(QString, words);
    QFETCH(QString, code);
    QFETCH(QString, line);
    QFETCH(QString, read);
    const std::string written = codedLine(words.toStdString(), code.toStdString());
    QCOMPARE(QString::fromStdString(written), line);
    const CodedLine back = splitCode(written);
    QCOMPARE(QString::fromStdString(std::string(back.words)), read);
    QCOMPARE(QString::fromStdString(std::string(back.code)), code);
}

QTEST_GUILESS_MAIN(TestResultsLog)
#include "TestResultsLog.moc"
