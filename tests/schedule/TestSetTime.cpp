// Tests of the set time: field steps and the reading of the time text.
#include "errors/UserError.h"
#include "schedule/SetTime.h"

#include <QTest>

using namespace SetTime;

// Checks how the hour, minute and half-day fields step up and down, and how a whole time text is
// read. The step functions share one signature, so tables hold them as function pointers next to
// their input, and one test body serves them all. Hour and minute steps throw a ConvertError for a
// field that is no number, whereas parseSetTimeText reports unusable text with an empty optional.
class TestSetTime : public QObject {
    Q_OBJECT
private slots:
    void steps_data();
    void steps();
    void stepOfNoNumberIsRefused_data();
    void stepOfNoNumberIsRefused();
    void parse_data();
    void parse();
};

using Step = QString (*)(const QString&);
// QTest keeps table columns by meta type, so the pointer type is declared for addColumn and
// QFETCH. The rows cast each function to Step because a value has to match its column's type
// exactly.
Q_DECLARE_METATYPE(Step)

void TestSetTime::steps_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("hour 12 up wraps to 1") << Step(nextHour) << "12"
                                           << "1";
    QTest::newRow("hour 9 up is 10") << Step(nextHour) << "9"
                                     << "10";
    QTest::newRow("hour 1 down wraps to 12") << Step(previousHour) << "1"
                                             << "12";
    // Hours are written without a leading zero, minutes below with two digits, so 10 steps down to
    // 9 here but to 09 there.
    QTest::newRow("hour 10 down is 9 without zero") << Step(previousHour) << "10"
                                                    << "9";
    // 0 lies outside the 1 to 12 of the field but is still accepted, and goes down to 12 as 1
    // does.
    QTest::newRow("hour 0 from a file down wraps to 12") << Step(previousHour) << "0"
                                                         << "12";
    QTest::newRow("minute 59 up wraps to 00") << Step(nextMinute) << "59"
                                              << "00";
    QTest::newRow("minute 09 up is 10") << Step(nextMinute) << "09"
                                        << "10";
    QTest::newRow("minute 00 down wraps to 59") << Step(previousMinute) << "00"
                                                << "59";
    QTest::newRow("minute 10 down is 09") << Step(previousMinute) << "10"
                                          << "09";
    QTest::newRow("minute 5 from a file up is 06") << Step(nextMinute) << "5"
                                                   << "06";
    QTest::newRow("PM toggles to AM") << Step(toggledHalfDay) << "PM"
                                      << "AM";
    QTest::newRow("AM toggles to PM") << Step(toggledHalfDay) << "AM"
                                      << "PM";
    // Only the exact text PM turns into AM in these rows; an empty or lower-case field becomes PM,
    // so one step gives a valid value.
    QTest::newRow("empty half day becomes PM") << Step(toggledHalfDay) << ""
                                               << "PM";
    QTest::newRow("lower-case pm becomes PM") << Step(toggledHalfDay) << "pm"
                                              << "PM";
}

void TestSetTime::steps()
{
    QFETCH(Step, step);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(step(before), after);
}

void TestSetTime::stepOfNoNumberIsRefused_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("field");
    QTest::newRow("empty hour up") << Step(nextHour) << "";
    QTest::newRow("hour with a letter down") << Step(previousHour) << "1x";
    // Blanks are not trimmed: the number must fill the whole field.
    QTest::newRow("minute with a blank after up") << Step(nextMinute) << "05 ";
    QTest::newRow("minute text down") << Step(previousMinute) << "five";
}

void TestSetTime::stepOfNoNumberIsRefused()
{
    QFETCH(Step, step);
    QFETCH(QString, field);
    try {
        step(field);
        // Reached only if the step returned normally. QFAIL records the failure and leaves the
        // function.
        QFAIL("no ConvertError");
    } catch (const ConvertError& error) {
        // The message quotes the field unchanged, blank included: '05 ' is not a valid integer
        // value. An empty field leaves just the two quotes.
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(field));
    }
}

void TestSetTime::parse_data()
{
    QTest::addColumn<QString>("text");
    // An invalid QTime stands for text that names no time.
    QTest::addColumn<QTime>("time");
    QTest::newRow("morning") << "9:05:00 AM" << QTime(9, 5, 0);
    QTest::newRow("noon is 12 PM") << "12:00:00 PM" << QTime(12, 0, 0);
    // 12 is the hour that does not follow the simple sum: 12 AM is hour 0 and 12 PM stays 12,
    // while 11 PM becomes 23.
    QTest::newRow("midnight is 12 AM") << "12:00:00 AM" << QTime(0, 0, 0);
    QTest::newRow("a minute before midnight") << "11:59:00 PM" << QTime(23, 59, 0);
    // The hour may have one digit or two, but a one-digit minute is refused below.
    QTest::newRow("leading zero on the hour from a hand edit") << "09:05:00 AM" << QTime(9, 5, 0);
    QTest::newRow("empty line names no time") << "" << QTime();
    QTest::newRow("24-hour text names no time") << "21:05:00" << QTime();
    QTest::newRow("hour 13 names no time") << "13:05:00 PM" << QTime();
    QTest::newRow("hour 0 names no time") << "0:05:00 AM" << QTime();
    QTest::newRow("one-digit minute names no time") << "9:5:00 AM" << QTime();
    QTest::newRow("lower-case designator names no time") << "9:05:00 am" << QTime();
    QTest::newRow("two blanks name no time") << "9:05:00  AM" << QTime();
}

void TestSetTime::parse()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    const std::optional<QTime> parsed = parseSetTimeText(text);
    // Compares presence first. On a mismatch QCOMPARE leaves the test, so the value below is
    // compared only when a valid time was expected, and the check before it keeps an empty
    // optional from being read.
    QCOMPARE(parsed.has_value(), time.isValid());
    if (parsed)
        QCOMPARE(*parsed, time);
}

QTEST_GUILESS_MAIN(TestSetTime)
#include "TestSetTime.moc"
