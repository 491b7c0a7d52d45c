// Tests of the time and date texts in several regional settings.
#include "run/TimeText.h"

#include <QTest>

// Checks how the time pattern of a locale becomes a long time text and a date-and-time text. Qt
// Test runs a slot that has a _data partner once per row of that table, and QFETCH finds a value
// by its column name. The first table pins the format fields read from a locale, the second the
// texts written with such a format, and the third the date set before the time. Locales are passed
// in explicitly except in systemSettingsAreUsed, which depends on the environment of the process.
class TestTimeText : public QObject {
    Q_OBJECT
private slots:
    void settingsOfLocale_data();
    void settingsOfLocale();
    void longTime_data();
    void longTime();
    void systemSettingsAreUsed();
    void dateTimeForTheLog_data();
    void dateTimeForTheLog();
};

void TestTimeText::settingsOfLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("twelveHour");
    QTest::addColumn<bool>("leadingZero");
    QTest::addColumn<bool>("designatorBefore");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("am");
    QTest::newRow("United States: 12-hour, no zero, AM after")
        << "en_US" << true << false << false << ":"
        << "AM";
    QTest::newRow("Britain: 24-hour with zero") << "en_GB" << false << true << false << ":"
                                                << "AM";
    QTest::newRow("Germany: 24-hour with zero") << "de_DE" << false << true << false << ":"
                                                << "AM";
    QTest::newRow("Finland: dot separator") << "fi_FI" << false << false << false << "."
                                            << "AP.";
    QTest::newRow("Japan: hour and minute words give a colon")
        << "ja_JP" << false << false << false << ":"
        << "午前";
    QTest::newRow("Korea: designator before the time") << "ko_KR" << true << false << true << ":"
                                                       << "오전";
    QTest::newRow("Australia: lower-case texts written upper-case")
        << "en_AU" << true << false << false << ":"
        << "AM";
}

void TestTimeText::settingsOfLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, twelveHour);
    QFETCH(bool, leadingZero);
    QFETCH(bool, designatorBefore);
    QFETCH(QString, separator);
    QFETCH(QString, am);
    const LongTimeFormat format = LongTimeFormat::fromLocale(QLocale(locale));
    QCOMPARE(format.twelveHour, twelveHour);
    QCOMPARE(format.leadingZero, leadingZero);
    QCOMPARE(format.designatorBefore, designatorBefore);
    QCOMPARE(format.separator, separator);
    // The designator is compared for 12-hour locales only, so the am column has no effect in the
    // 24-hour rows, such as Finland's "AP.".
    if (twelveHour)
        QCOMPARE(format.amText, am);
}

void TestTimeText::longTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("United States morning") << "en_US" << QTime(9, 5, 0) << "9:05:00 AM";
    // Hour 0 has to become 12, not 0, while noon in the next row keeps its 12 and differs by the
    // designator alone.
    QTest::newRow("United States midnight is 12 AM") << "en_US" << QTime(0, 0, 0) << "12:00:00 AM";
    QTest::newRow("United States noon is 12 PM") << "en_US" << QTime(12, 0, 7) << "12:00:07 PM";
    QTest::newRow("United States evening") << "en_US" << QTime(23, 59, 59) << "11:59:59 PM";
    QTest::newRow("Britain has no designator and no time zone")
        << "en_GB" << QTime(9, 5, 0) << "09:05:00";
    QTest::newRow("Germany evening") << "de_DE" << QTime(21, 5, 3) << "21:05:03";
    // Only the hour goes without a leading zero here; minutes and seconds keep two digits, so
    // 9:05:00 gives "9.05.00".
    QTest::newRow("Finland") << "fi_FI" << QTime(9, 5, 0) << "9.05.00";
    QTest::newRow("Japan") << "ja_JP" << QTime(9, 5, 0) << "9:05:00";
    QTest::newRow("Korea afternoon, designator first")
        << "ko_KR" << QTime(13, 5, 0) << "오후 1:05:00";
    QTest::newRow("China: the zone before the time is left out")
        << "zh_CN" << QTime(9, 5, 0) << "09:05:00";
    // Midnight stays "00" in a 24-hour format; the change from 0 to 12 belongs to 12-hour texts.
    QTest::newRow("C locale") << "C" << QTime(0, 0, 0) << "00:00:00";
}

void TestTimeText::longTime()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(TimeText::longTimeText(time, QLocale(locale)), text);
}

void TestTimeText::systemSettingsAreUsed()
{
    // The tests run with LANG=en_US.UTF-8.
    QCOMPARE(QLocale::system().name(), QStringLiteral("en_US"));
    // Without a locale argument the text follows the system locale: 21:05 becomes 21 - 12 = 9 with
    // PM.
    QCOMPARE(TimeText::longTimeText(QTime(21, 5, 0)), QStringLiteral("9:05:00 PM"));
    QCOMPARE(TimeText::dateTimeText(QDateTime(QDate(2026, 12, 18), QTime(9, 5, 0))),
             QStringLiteral("12/18/26 9:05:00 AM"));
}

// The date parts differ in order, separators and year length by locale. They rest on the locale
// data that Qt uses, so other data can change the expected texts.
void TestTimeText::dateTimeForTheLog_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("United States") << "en_US"
                                   << "12/18/26 9:05:00 AM";
    QTest::newRow("Britain") << "en_GB"
                             << "18/12/2026 09:05:00";
    QTest::newRow("Germany") << "de_DE"
                             << "18.12.26 09:05:00";
    QTest::newRow("Korea") << "ko_KR"
                           << "26. 12. 18. 오전 9:05:00";
}

void TestTimeText::dateTimeForTheLog()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // Day 18 cannot be a month, so a swap of day and month shows up, and the one-digit hour shows
    // whether a leading zero is written.
    const QDateTime moment(QDate(2026, 12, 18), QTime(9, 5, 0));
    QCOMPARE(TimeText::dateTimeText(moment, QLocale(locale)), text);
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "TestTimeText.moc"
