// Halvern --report: the table in aligned columns and as CSV, equal to the
// figures worked out by hand in support/SavingsFixture.h, at a fixed now;
// then the built program, whose clock is the machine's, on a period long
// past: its CSV, and the exit status and line of a bad date or group.
#include "ConsoleProgram.h"
#include "console/ConsoleReport.h"
#include "support/DataFolder.h"
#include "support/SavingsFixture.h"

#include <QTest>

#include <cstdio>
#include <ctime>

// The report is tested at two levels. The first three tests call ConsoleReport::report() in this
// process through the local report(), which passes the fixed kSavingsNow and catches both output
// streams in temporary files. The data-driven test starts the built program instead, on a period
// already over, and checks its options and messages. Both levels need Berlin time, set for this
// process in initTestCase() and for the child by berlin(), since days and nights are cut in local
// time.
class TestConsoleReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textOfEveryGroup();
    void csvOfOneGroup();
    void refusedWithALineThatIsCleaned();
    void theBuiltProgram_data();
    void theBuiltProgram();
};

namespace {

// What one call gave back. The status starts at -1, which no test expects, so a result that was
// never filled in cannot pass.
struct Printed {
    int status = -1;
    QString out;
    QString err;
};

// Takes over the stream: it is closed here, which also deletes a file made by tmpfile(), so the
// caller must not use it again.
QString readBack(FILE* stream)
{
    // Writing left the position at the end, and C requires a repositioning between writing a
    // stream and reading it.
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    // Reads blocks until fread() returns 0, so output longer than the buffer comes back whole.
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, qsizetype(n));
    std::fclose(stream);
    return QString::fromUtf8(bytes);
}

// Both streams are read only after the report has returned, when all its output is written.
Printed report(const QString& from, const QString& to, const QString& group, bool csv)
{
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    Printed printed;
    printed.status = ConsoleReport::report(from, to, group, csv, kSavingsNow, out, err);
    printed.out = readBack(out);
    printed.err = readBack(err);
    return printed;
}

QProcessEnvironment berlin()
{
    QProcessEnvironment environment = consoleEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    return environment;
}

} // namespace

void TestConsoleReport::initTestCase()
{
    // The C library may have read the old zone already; tzset() makes it take up the new one
    // before any test works with local times.
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestConsoleReport::textOfEveryGroup()
{
    DataFolder data;
    writeSavingsFixture(data);
    // An empty group means all groups. The figures can be checked by hand: Lab A's 33.0 hours at
    // 0.06 kWh each give 1.98 kWh, and at 0.20 EUR per kWh 0.396, shown as 0.40.
    const Printed printed = report("2026-10-23", "2026-10-25", {}, false);
    QCOMPARE(printed.status, 0);
    QCOMPARE(
        printed.out,
        QStringLiteral("What the lab saved from 2026-10-23 to 2026-10-25, all groups\n"
                       "\n"
                       "Group  PCs  Hours off  Nights left on  kWh saved      Cost\n"
                       "Lab A    3       33.0               2       1.98  0.40 EUR\n"
                       "Lab B    2       13.0               3       0.52  0.10 EUR\n"
                       "Total    5       46.0               5       2.50  0.50 EUR\n"
                       "\n"
                       "Most often left on\n"
                       "PC  Group  Nights left on  Last outcome  When\n"
                       "a2  Lab A               2  Accepted      2026-10-24 22:00\n"
                       "b1  Lab B               2  Failed        2026-10-24 22:00\n"
                       "b2  Lab B               1  none kept\n"
                       "\n"
                       "Notes\n"
                       "a3 in Lab A is first seen at 2026-10-24 23:00: before it, unknown.\n"
                       "1 line of the power history is no entry (cut short or damaged) and is left "
                       "out.\n"));
    // A line of energy.ini for an unknown group is reported on stderr, yet the report is still
    // printed with status 0.
    QCOMPARE(printed.err,
             QStringLiteral("data/energy.ini:5: Lab C = 60 2: there is no group 'Lab C'.\n"));
}

void TestConsoleReport::csvOfOneGroup()
{
    DataFolder data;
    writeSavingsFixture(data);
    const Printed printed = report("2026-10-23", "2026-10-25", "Lab A", true);
    QCOMPARE(printed.status, 0);
    // The last row, with no PC name, is the group's sum. Its cost is rounded from the full sum and
    // not added up from the rows: 0.28 and 0.11 would make 0.39, not 0.40.
    QCOMPARE(printed.out,
             QStringLiteral("Group,PC,PCs,Hours off,Nights left on,kWh saved,Cost,Currency\r\n"
                            "Lab A,a1,1,23.5,0,1.41,0.28,EUR\r\n"
                            "Lab A,a2,1,0.0,2,0.00,0.00,EUR\r\n"
                            "Lab A,a3,1,9.5,0,0.57,0.11,EUR\r\n"
                            "Lab A,,3,33.0,2,1.98,0.40,EUR\r\n"));
}

void TestConsoleReport::refusedWithALineThatIsCleaned()
{
    DataFolder data;
    writeSavingsFixture(data);
    // The group is in no list, so the report is refused before anything reaches stdout, and the
    // name is quoted with its ESC written as an escape.
    const Printed unknown = report({}, {}, QStringLiteral("Lab\x1b[2J"), false);
    QCOMPARE(unknown.status, 2);
    QCOMPARE(unknown.out, QString());
    QCOMPARE(unknown.err, QStringLiteral("Cannot report: there is no group 'Lab\\x1b[2J'.\n"));

    // A listed group whose name no file can have is still named cleanly.
    data.writeBytes("data/groups.ini", "Lab\x1b[2J\r\nEOF\r\n");
    const Printed listed = report("2026-10-23", "2026-10-25", QStringLiteral("Lab\x1b[2J"), false);
    QCOMPARE(listed.status, 0);
    QVERIFY2(listed.out.startsWith(QStringLiteral("What the lab saved from 2026-10-23 to "
                                                  "2026-10-25, group Lab\\x1b[2J\n")),
             qPrintable(listed.out));
    QVERIFY(!listed.out.contains(u'\x1b'));
}

void TestConsoleReport::theBuiltProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // its first line
    // The period takes in the night Berlin's clocks go forward, so its last day has 23 hours.
    // Without --group there is one row for each group and none for a PC; the cost and currency
    // fields are empty.
    QTest::newRow("the spring's CSV")
        << QStringList{"--report", "--from", "2026-03-28", "--to", "2026-03-29", "--format", "csv"}
        << 0
        << "Group,PC,PCs,Hours off,Nights left on,kWh saved,Cost,Currency\r\n"
           "Lab A,,1,6.8,0,0.33,,\r\n"
           "Lab B,,1,0.0,2,0.00,,\r\n"
        << "";
    // Well formed, but February 2026 has 28 days: the date has to exist, not only fit the pattern.
    QTest::newRow("a day that is none")
        << QStringList{"--report", "--from", "2026-02-30"} << 2 << ""
        << "Cannot report: '2026-02-30' is not a date (YYYY-MM-DD).";
    QTest::newRow("a period that ends before it begins")
        << QStringList{"--report", "--from", "2026-03-29", "--to", "2026-03-28"} << 2 << ""
        << "Cannot report: the period ends before it begins.";
    QTest::newRow("a group that is not there")
        << QStringList{"--report", "--group", "Lab Z"} << 2 << ""
        << "Cannot report: there is no group 'Lab Z'.";
    QTest::newRow("a format of no kind") << QStringList{"--report", "--format", "html"} << 2 << ""
                                         << "--format takes text or csv with --report, not 'html'.";
    // The option is refused beside another command and not silently ignored.
    QTest::newRow("--from without --report")
        << QStringList{"--list", "--from", "2026-03-28"} << 2 << ""
        << "--from and --to go only with --report.";
}

void TestConsoleReport::theBuiltProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    DataFolder data;
    writeSpringFixture(data);
    // As startHalvern() starts it, in Berlin's time zone.
    QProcess process;
    // The environment has to be set before start(); the child would not see a later change.
    process.setProcessEnvironment(berlin());
    process.setWorkingDirectory(data.folder());
    // With the null device as its input the program can never sit waiting for a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    // HALVERN_BINARY has to be a string literal defined by the build, as QStringLiteral takes
    // nothing else.
    process.start(QStringLiteral(HALVERN_BINARY), arguments);
    const ConsoleResult result = finishHalvern(process);
    QCOMPARE(result.status, status);
    QCOMPARE(result.out, out);
    // Only the first line is compared, so further lines after the message are allowed. An empty
    // stderr gives an empty first line, which the CSV row expects.
    QCOMPARE(result.err.section(u'\n', 0, 0), err);
}

QTEST_GUILESS_MAIN(TestConsoleReport)
#include "TestConsoleReport.moc"
