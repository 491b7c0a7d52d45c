// Tests of data/timer.ini, the set time and the Set Timer fields.
#include "errors/UserError.h"
#include "store/TimerFile.h"
#include "support/DataFolder.h"

#include <QFile>
#include <QTest>

using namespace TimerFile;

// Writes data/timer.ini and reads it back inside a DataFolder made afresh in each test. The first
// line holds the composed set time and the next three hold the fields, so readSetTimeLine and read
// are checked against separate parts of one file.
class TestTimerFile : public QObject {
    Q_OBJECT
private slots:
    void timerFileRoundTrip();
    void timerFileShortAndMissing();
};

void TestTimerFile::timerFileRoundTrip()
{
    DataFolder folder(DataFolder::Contents::Empty);
    write({"9", "05", "AM"});
    QCOMPARE(folder.read("data/timer.ini"), QByteArray("9:05:00 AM\r\n9\r\n05\r\nAM\r\n"));
    QCOMPARE(readSetTimeLine(), QStringLiteral("9:05:00 AM"));
    const TimerFields expected{"9", "05", "AM"};
    QCOMPARE(read(), expected);

    // The fields come from lines 2 to 4 only, each as it stands.
    folder.writeBytes("data/timer.ini", "1:00:00 AM\r\n12\r\n5\r\nPM \r\n");
    // "5" stays without a leading zero and "PM " keeps its trailing blank: only the line end is
    // taken off.
    const TimerFields edited{"12", "5", "PM "};
    QCOMPARE(read(), edited);
}

void TestTimerFile::timerFileShortAndMissing()
{
    DataFolder folder(DataFolder::Contents::Empty);
    folder.writeBytes("data/timer.ini", "");
    QCOMPARE(readSetTimeLine(), QString());
    const TimerFields empty{"", "", ""};
    QCOMPARE(read(), empty);
    // An empty file reads as empty texts, but a missing one must throw.
    QFile::remove("data/timer.ini");
    try {
        readSetTimeLine();
        QFAIL("no IoError");
    } catch (const IoError& error) {
        QCOMPARE(error.message(), QStringLiteral("File not found"));
    }
}

QTEST_GUILESS_MAIN(TestTimerFile)
#include "TestTimerFile.moc"
