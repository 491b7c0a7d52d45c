// Tests of the mapping of data/options.ini.
#include "errors/UserError.h"
#include "store/OptionsFile.h"
#include "support/DataFolder.h"
#include "support/ErrorRecorder.h"

#include <QTest>

class TestOptionsFile : public QObject {
    Q_OBJECT
private slots:
    void fromLines_data();
    void fromLines();
    void writeReadsBackByteForByte();
    void missingFileIsAnError();
};

void TestOptionsFile::fromLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("delayOn");
    QTest::addColumn<bool>("messageOn");
    QTest::addColumn<QString>("delayText");
    QTest::addColumn<QString>("messageText");
    QTest::newRow("both on") << QStringList{"checked", "checked", "30 sec", "Bye"} << true << true
                             << "30 sec"
                             << "Bye";
    QTest::newRow("both off keep their values")
        << QStringList{"unchecked", "unchecked", "5 min", "Later"} << false << false << "5 min"
        << "Later";
    // Only the exact word checked turns an option on: the capital in the first line and the
    // trailing blank in the second both make it off.
    QTest::newRow("Checked with a capital is off")
        << QStringList{"Checked", "checked ", "1 sec", ""} << false << false << "1 sec"
        << "";
    // With one line given, the three missing ones count as empty, so the message is off and both
    // texts are empty.
    QTest::newRow("a short file reads on as empty lines")
        << QStringList{"checked"} << true << false << ""
        << "";
    QTest::newRow("blanks of the message are kept")
        << QStringList{"", "checked", " 45 sec", "  two  blanks "} << false << true << " 45 sec"
        << "  two  blanks ";
}

void TestOptionsFile::fromLines()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, delayOn);
    QFETCH(bool, messageOn);
    QFETCH(QString, delayText);
    QFETCH(QString, messageText);
    // The fields are filled by position, in the order of the file's lines: the two switches, then
    // the delay, then the message.
    const Options expected{delayOn, messageOn, delayText, messageText};
    QCOMPARE(OptionsFile::fromLines(lines), expected);
}

void TestOptionsFile::writeReadsBackByteForByte()
{
    DataFolder folder(DataFolder::Contents::Empty);
    const Options options{true, false, "10 min", "Saving your work now"};
    OptionsFile::write(options);
    // Comparing raw bytes pins the CRLF after every line, the last included; reading back alone
    // could miss a change made to both write and read.
    QCOMPARE(folder.read("data/options.ini"),
             QByteArray("checked\r\nunchecked\r\n10 min\r\nSaving your work now\r\n"));
    QCOMPARE(OptionsFile::read(), options);
}

void TestOptionsFile::missingFileIsAnError()
{
    DataFolder folder(DataFolder::Contents::Empty);
    try {
        OptionsFile::read();
        // Reached only when read() returns normally. An exception other than IoError is not caught
        // here and leaves the test function.
        QFAIL("no IoError");
    } catch (const IoError& error) {
        QCOMPARE(error.message(), QStringLiteral("File not found"));
    }
}

// Supplies a main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestOptionsFile)
#include "TestOptionsFile.moc"
