// Tests of results.csv: RFC 4180 quoting, the data files' encoding, an
// atomic rewrite and a file that cannot be read.
#include "errors/UserError.h"
#include "store/LocalText.h"
#include "store/ResultsFile.h"
#include "support/DataFolder.h"

#include <QDir>
#include <QTest>

// Checks ResultsFile at two levels: toBytes and fromBytes on bytes in memory, then write and read
// on a real file in a DataFolder. The quoting rows pair a record with its exact line and are
// checked in both directions, so a change in writing needs its counterpart in reading. Damaged
// input must end in a FormatError, whose exact message is part of what is tested.
Q_DECLARE_METATYPE(ResultsRecord)

class TestResultsFile : public QObject {
    Q_OBJECT
private slots:
    void quotingRoundTrips_data();
    void quotingRoundTrips();
    void fileWithoutTriesReadsAsOneTry();
    void fileIsReplacedWhole();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void TestResultsFile::quotingRoundTrips_data()
{
    QTest::addColumn<ResultsRecord>("record");
    QTest::addColumn<QByteArray>("line");
    // The record sets no tries, and the line ends in 1: that is the default.
    QTest::newRow("plain fields stay bare")
        << ResultsRecord{"Lab A",
                         "lab07",
                         "Abort",
                         "Accepted",
                         "lab07: abort requested",
                         "2026-12-18T21:00:04+01:00"}
        << QByteArray("Lab A,lab07,Abort,Accepted,lab07: abort requested,"
                      "2026-12-18T21:00:04+01:00,1\r\n");
    QTest::newRow("commas and quotes are quoted, quotes doubled")
        << ResultsRecord{"Lab, A", "pc", "Power off now", "Failed", "said \"no\"", ""}
        << QByteArray("\"Lab, A\",pc,Power off now,Failed,\"said \"\"no\"\"\",,1\r\n");
    // The breaks are kept as they are, CR LF and lone LF alike; only the break after the closing
    // quote ends the record.
    QTest::newRow("line breaks stay inside their field")
        << ResultsRecord{"G", "pc", "Abort", "Failed", "one\r\ntwo\nthree", ""}
        << QByteArray("G,pc,Abort,Failed,\"one\r\ntwo\nthree\",,1\r\n");
    // A lone byte E4 is not valid UTF-8, so it survives only if decoding keeps it in a form that
    // writing can turn back.
    QTest::newRow("bytes of another encoding come back as they were")
        << ResultsRecord{LocalText::decode("Labor \xe4"), "pc", "Abort", "Waiting", "", ""}
        << QByteArray("Labor \xe4,pc,Abort,Waiting,,,1\r\n");
    // A spreadsheet evaluates a cell that begins with = + - @, a tab or a
    // carriage return; such a name or detail is written as text.
    QTest::newRow("formula-like cells get an apostrophe")
        << ResultsRecord{"=HYPERLINK(\"x\")", "+pc", "Abort", "Failed", "-1", "", 3}
        << QByteArray("\"'=HYPERLINK(\"\"x\"\")\",'+pc,Abort,Failed,'-1,,3\r\n");
    // A tab needs the guard alone, while a carriage return needs quotes as well.
    QTest::newRow("at, tab and carriage return too")
        << ResultsRecord{"@SUM(A1)", "\tpc", "Abort", "Failed", "\rx", "", 1}
        << QByteArray("'@SUM(A1),'\tpc,Abort,Failed,\"'\rx\",,1\r\n");
    // Apostrophes followed by a formula character get one more, which reading takes off: '=1+1 is
    // written ''=1+1. In 'pc' a plain letter follows, so nothing is added. Without this, a name
    // that really is '=1+1 would come back as =1+1.
    QTest::newRow("an apostrophe already in front is kept apart from the guard")
        << ResultsRecord{"'=1+1", "'pc'", "Abort", "Failed", "''-", "", 1}
        << QByteArray("''=1+1,'pc',Abort,Failed,'''-,,1\r\n");
}

void TestResultsFile::quotingRoundTrips()
{
    QFETCH(ResultsRecord, record);
    QFETCH(QByteArray, line);
    const QByteArray bytes = ResultsFile::toBytes({record});
    QCOMPARE(bytes, QByteArray("Group,PC,Action,Outcome,Detail,Time,Tries\r\n") + line);
    QCOMPARE(ResultsFile::fromBytes(bytes), QList<ResultsRecord>{record});
}

void TestResultsFile::fileWithoutTriesReadsAsOneTry()
{
    // The six-column heading is accepted too, and its lines then need only six fields.
    const QList<ResultsRecord> records = ResultsFile::fromBytes(
        "Group,PC,Action,Outcome,Detail,Time\r\nG,pc,Abort,Accepted,ok,\r\n");
    QCOMPARE(records, (QList<ResultsRecord>{{"G", "pc", "Abort", "Accepted", "ok", "", 1}}));
}

void TestResultsFile::fileIsReplacedWhole()
{
    DataFolder folder(DataFolder::Contents::Empty);
    folder.writeBytes("results.csv", "old\r\n");
    const QList<ResultsRecord> records{{"G", "pc1", "Abort", "Accepted", "ok", ""},
                                       {"G", "pc2", "Abort", "Failed", "no", ""}};
    ResultsFile::write(records);
    // Nothing of the old content may remain before or after the new bytes.
    QCOMPARE(folder.read("results.csv"), ResultsFile::toBytes(records));
    QCOMPARE(ResultsFile::read(), records);
    // Nothing of the rewrite is left beside it.
    QCOMPARE(QDir(folder.folder())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"data", "results.csv"}));
}

void TestResultsFile::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no heading") << QByteArray("G,pc,Abort,Failed,,\r\n")
                                << "it does not start with the heading line";
    QTest::newRow("a line short of fields")
        << QByteArray("Group,PC,Action,Outcome,Detail,Time,Tries\r\nG,pc\r\n")
        << "line 2 has 2 fields, not 7";
    // A count of tries starts at 1, so 0 is refused although it is a number.
    QTest::newRow("tries that are no count")
        << QByteArray("Group,PC,Action,Outcome,Detail,Time,Tries\r\nG,pc,Abort,Failed,,,0\r\n")
        << "line 2 has \"0\" as its tries";
    // The open quote swallows the rest of the file, line end included, and is reported as such
    // rather than as a line short of fields.
    QTest::newRow("a quote never closed")
        << QByteArray("Group,PC,Action,Outcome,Detail,Time\r\nG,\"pc,Abort\r\n")
        << "a quoted field is not closed";
}

void TestResultsFile::damagedFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    try {
        ResultsFile::fromBytes(bytes);
        // Reached only when nothing was thrown; QFAIL records the failure and returns. An
        // exception of another type is not caught here.
        QFAIL("no FormatError");
    } catch (const FormatError& error) {
        QCOMPARE(error.message(), reason);
    }
}

QTEST_GUILESS_MAIN(TestResultsFile)
#include "TestResultsFile.moc"
