// Days without runs from calendars written for the test.
#include "schedule/ScheduleCalendar.h"

#include <QTest>

class TestScheduleCalendar : public QObject {
    Q_OBJECT
private slots:
    void allDayEventsBecomeDays();
    void notACalendar();
};

void TestScheduleCalendar::allDayEventsBecomeDays()
{
    const QByteArray calendar =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
        "BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20261224\r\n"
        "DTEND;VALUE=DATE:20261225\r\nSUMMARY:Christmas Eve\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;VALUE=DATE:20261228\r\n"
        "DTEND;VALUE=DATE:20270107\r\nSUMMARY:Winter break\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:3\r\nDTSTART:20261222T090000Z\r\n"
        "DTEND:20261222T100000Z\r\nSUMMARY:Staff meeting\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:4\r\nDTSTART;VALUE=DATE:20260501\r\n"
        "RRULE:FREQ=YEARLY\r\nSUMMARY:Labour Day\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n";
    const CalendarImport imported =
        ScheduleCalendar::read(calendar, QDate(2026, 12, 1), QDate(2028, 12, 31));
    QVERIFY2(imported.problem.isEmpty(), qPrintable(imported.problem));
    QCOMPARE(imported.timedEvents, 1);
    QStringList texts;
    for (const NoRunSpan& span : imported.spans)
        texts << ScheduleRules::noRunText(span);
    // DTEND is the day after the last; the yearly rule expands within the
    // bounds, its 2026 day before them left out.
    QCOMPARE(texts, QStringList({"2026-12-24 Christmas Eve", "2026-12-28..2027-01-06 Winter break",
                                 "2027-05-01 Labour Day", "2028-05-01 Labour Day"}));
}

void TestScheduleCalendar::notACalendar()
{
    QVERIFY(
        !ScheduleCalendar::read("hello", QDate(2026, 1, 1), QDate(2027, 1, 1)).problem.isEmpty());
    QVERIFY(!ScheduleCalendar::readFile("/nonexistent/x.ics", QDate(2026, 1, 1), QDate(2027, 1, 1))
                 .problem.isEmpty());
}

QTEST_GUILESS_MAIN(TestScheduleCalendar)
#include "TestScheduleCalendar.moc"
