// Tests of IoError and ConvertError: the texts of the error box, and toInteger.
#include "errors/UserError.h"

#include <QTest>

#include <cerrno>

// Checks, without a GUI, the words a failed file access or number conversion is reported with, and
// which texts pass as an integer. Qt Test feeds the rows of a _data slot one by one to the slot of
// the same stem, and no state is kept between rows. Errors are built directly or caught from
// toInteger, then compared by message, by the path or text they carry and by the text of the error
// box.
class TestUserError : public QObject {
    Q_OBJECT

private slots:
    void textFor_data();
    void textFor();
    void errorBoxText();
    void toInteger_data();
    void toInteger();
    void notAnInteger_data();
    void notAnInteger();
};

void TestUserError::textFor_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("a missing file") << ENOENT << "File not found";
    QTest::newRow("a missing folder") << ENOTDIR << "Invalid filename";
    QTest::newRow("a name too long") << ENAMETOOLONG << "Invalid filename";
    QTest::newRow("too many open files") << EMFILE << "Too many open files";
    QTest::newRow("access denied") << EACCES << "File access denied";
    QTest::newRow("a folder where a file should be") << EISDIR << "File access denied";
    QTest::newRow("a read-only file system") << EROFS << "File access denied";
    QTest::newRow("a full disk") << ENOSPC << "Disk full";
    // The number comes from the constant because errno values differ between platforms; where EIO
    // is 5 the text is "I/O error 5".
    QTest::newRow("any other error gives its number") << EIO << QString("I/O error %1").arg(EIO);
}

void TestUserError::textFor()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    const IoError error(code, "data/groups.ini");
    QCOMPARE(error.message(), text);
    QCOMPARE(QString::fromUtf8(error.what()), text);
    QCOMPARE(error.path(), QString("data/groups.ini"));
}

void TestUserError::errorBoxText()
{
    // The leading :: is needed: inside this class the bare name means the test slot, which hides
    // the free function. The box text ends in a full stop that message() does not have.
    QCOMPARE(::errorBoxText(IoError(ENOENT, "data/timer.ini")), QString("File not found."));
    QCOMPARE(::errorBoxText(IoError(EIO, "x")), QString("I/O error %1.").arg(EIO));
    QCOMPARE(::errorBoxText(ConvertError(" 1x")), QString("' 1x' is not a valid integer value."));
    // Percent marks in the user's text must come through unchanged instead of being taken for
    // places to fill in.
    QCOMPARE(::errorBoxText(ConvertError("%1 %2")),
             QString("'%1 %2' is not a valid integer value."));
}

void TestUserError::toInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("a plain count") << "45" << 45;
    QTest::newRow("leading zeros") << "05" << 5;
    QTest::newRow("a minus sign") << "-7" << -7;
    QTest::newRow("a plus sign") << "+7" << 7;
    QTest::newRow("leading blanks") << "  12" << 12;
    QTest::newRow("the largest integer") << "2147483647" << 2147483647;
    // 2147483648 does not fit an int, so the smallest value is built as -2147483647 - 1.
    QTest::newRow("the smallest integer") << "-2147483648" << int(-2147483647 - 1);
}

void TestUserError::toInteger()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(::toInteger(text), value);
}

void TestUserError::notAnInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("an empty text") << "";
    QTest::newRow("only blanks") << "  ";
    QTest::newRow("only a sign") << "-";
    // Blanks pass in front but not behind: "  12" gives 12, "12 " is refused.
    QTest::newRow("a trailing blank") << "12 ";
    QTest::newRow("a blank between the digits") << "1 2";
    QTest::newRow("a blank after the sign") << "- 1";
    QTest::newRow("letters after the digits") << "30 sec";
    QTest::newRow("a decimal point") << "1.5";
    QTest::newRow("a leading tab") << "\t1";
    QTest::newRow("one beyond the largest integer") << "2147483648";
    QTest::newRow("one below the smallest integer") << "-2147483649";
    QTest::newRow("far too many digits") << "99999999999999999999999";
    QTest::newRow("digits of another script") << QStringLiteral("\u0661\u0662");
    QTest::newRow("full-width digits") << QStringLiteral("\uff11\uff12");
}

void TestUserError::notAnInteger()
{
    QFETCH(QString, text);
    // Stays empty if nothing is thrown, so the last comparison fails for a text that was accepted.
    QString message;
    try {
        ::toInteger(text);
    } catch (const ConvertError& error) {
        message = error.message();
        QCOMPARE(error.text(), text);
    }
    QCOMPARE(message, QString("'%1' is not a valid integer value").arg(text));
}

QTEST_GUILESS_MAIN(TestUserError)
#include "TestUserError.moc"
