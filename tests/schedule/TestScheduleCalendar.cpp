// Days without runs from calendars written for the test.
#include "schedule/ScheduleCalendar.h"
#include "support/CalendarReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Feeds calendar texts and files to ScheduleCalendar and compares the days without runs that come
// out. Most tests build their events as lines, wrap them with calendarOf, read them for the days
// kFrom to kTo and turn the spans back into text with textsOf. The remaining results are compared
// too: a problem that concerns the whole calendar, refusals with the line of the rule, and counts
// of timed and cancelled events. Several inputs are very large or reach far back, so that the work
// has to stay within the days asked for.
class TestScheduleCalendar : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this once before the first test, so the reader is set up before any calendar is
    // read.
    void initTestCase() { useBuiltCalendarReader(); }
    void allDayEventsBecomeDays();
    void notACalendar();
    void repeatsWithinADayAreRefusedWithTheirLine_data();
    void repeatsWithinADayAreRefusedWithTheirLine();
    void fileAboveTheBoundIsRefusedUnread();
    void onlyTheDaysAskedForAreExpanded_data();
    void onlyTheDaysAskedForAreExpanded();
    void thousandsOfDailyEventsThatBeganLongAgo();
    void eventsThatMeetOrOverlapBecomeOneRange();
    void cancelledEventsAndOccurrencesAreLeftOut();
    void stoppedReadEnds();
};

namespace {

// Lines 1 to 3 are the calendar's; the events' lines follow from line 4.
QByteArray calendarOf(const QList<QByteArray>& eventLines)
{
    // Each line ends in CRLF, as iCalendar prescribes. An empty list gives a valid calendar
    // without events, which the test of the file size relies on.
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
    for (const QByteArray& line : eventLines)
        text += line + "\r\n";
    return text + "END:VCALENDAR\r\n";
}

QStringList textsOf(const CalendarImport& imported)
{
    QStringList texts;
    for (const NoRunSpan& span : imported.spans)
        texts << ScheduleRules::noRunText(span);
    return texts;
}

// Two years from a Friday, as the window asks.
const QDate kFrom(2026, 12, 18);
// Both ends count: 731 days, or 104 weeks and a Friday, Saturday and Sunday. The expected ranges
// and the number of Mondays further down depend on this.
const QDate kTo(2028, 12, 17);

// Bytes this process has read through read() and its kin so far.
qint64 bytesRead()
{
    // Linux keeps this running total per process. It only grows, so a caller takes it before and
    // after and uses the difference; -1 means that it could not be read.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    }
    return -1;
}

} // namespace

void TestScheduleCalendar::allDayEventsBecomeDays()
{
    // Four kinds of event: one day, several days, one with a time of day, and a yearly one without
    // DTEND. The timed meeting gives no day and is only counted.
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
    // A reason that is set counts as true, so its English text becomes the failure message.
    QVERIFY2(!imported.problem, qPrintable(imported.problem.english()));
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
    QCOMPARE(ScheduleCalendar::read("hello", QDate(2026, 1, 1), QDate(2027, 1, 1)).problem,
             ScheduleRules::noCalendarReason());
    // Only the presence of a problem is checked for a missing file, not its wording.
    QVERIFY(ScheduleCalendar::readFile("/nonexistent/x.ics", QDate(2026, 1, 1), QDate(2027, 1, 1))
                .problem);
    // A device that never reaches an end: it has to be refused by its kind, since reading it to
    // the end would not finish.
    QCOMPARE(ScheduleCalendar::readFile(QStringLiteral("/dev/zero"), kFrom, kTo).problem,
             ScheduleRules::notARegularFileReason());
}

void TestScheduleCalendar::repeatsWithinADayAreRefusedWithTheirLine_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<Reason>("reason");
    using ScheduleRules::RepeatUnit;
    const auto reason = [](RepeatUnit unit) { return ScheduleRules::repeatsTooOftenReason(unit); };
    QTest::newRow("by the second")
        << QByteArray("DTSTART;VALUE=DATE:20261201") << QByteArray("RRULE:FREQ=SECONDLY")
        << reason(RepeatUnit::Second);
    QTest::newRow("by the minute")
        << QByteArray("DTSTART;VALUE=DATE:20261201") << QByteArray("RRULE:FREQ=MINUTELY")
        << reason(RepeatUnit::Minute);
    QTest::newRow("by the hour") << QByteArray("DTSTART;VALUE=DATE:20261201")
                                 << QByteArray("RRULE:FREQ=HOURLY;INTERVAL=1")
                                 << reason(RepeatUnit::Hour);
    // The time of day doesn't turn this into a timed event; the rule is refused first, so
    // timedEvents has to stay 0.
    QTest::newRow("an event with a time of day by the second")
        << QByteArray("DTSTART:20261201T080000Z") << QByteArray("RRULE:FREQ=SECONDLY")
        << reason(RepeatUnit::Second);
    // The frequency alone looks harmless. It is BYHOUR that makes 13 occurrences in one day, so
    // the refusal names the hour as the unit.
    QTest::newRow("a day repeated at each hour")
        << QByteArray("DTSTART;VALUE=DATE:20261201")
        << QByteArray("RRULE:FREQ=DAILY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12")
        << reason(RepeatUnit::Hour);
    // Property names and values are matched in any case, and the parameter between the name and
    // the colon must not hide the rule.
    QTest::newRow("lower case, with a parameter")
        << QByteArray("DTSTART;VALUE=DATE:20261201") << QByteArray("rrule;X-A=1:freq=minutely")
        << reason(RepeatUnit::Minute);
    // An exception rule takes days away instead of adding them, yet it would have to be expanded
    // as well, so it is held to the same limit.
    QTest::newRow("an exception rule by the second")
        << QByteArray("DTSTART;VALUE=DATE:20261201") << QByteArray("EXRULE:FREQ=SECONDLY;BYDAY=MO")
        << reason(RepeatUnit::Second);
}

void TestScheduleCalendar::repeatsWithinADayAreRefusedWithTheirLine()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);
    QFETCH(Reason, reason);
    // The refused event stands at lines 8 to 14, the rule that refuses it
    // at line 13; the events around it are taken.
    const QByteArray calendar = calendarOf(
        {"BEGIN:VEVENT", "UID:a", "DTSTART;VALUE=DATE:20261224", "END:VEVENT",
         //
         "BEGIN:VEVENT", "UID:b", start, "SUMMARY:Bad", "RRULE:FREQ=DAILY", rule, "END:VEVENT",
         //
         "BEGIN:VEVENT", "UID:c", "DTSTART;VALUE=DATE:20261231", "SUMMARY:Eve", "END:VEVENT"});
    // Guards the expected line number against changes to the list: 3 header lines, 4 of the first
    // event, then the rule as the sixth line of the second. Splitting at the line feed leaves the
    // carriage return on the line, hence the '\r'.
    QCOMPARE(calendar.split('\n').indexOf(rule + '\r') + 1, 13);
    const CalendarImport imported = ScheduleCalendar::read(calendar, kFrom, kTo);
    QVERIFY2(!imported.problem, qPrintable(imported.problem.english()));
    QCOMPARE(imported.refused, QList<CalendarRefusal>({{13, reason}}));
    QCOMPARE(textsOf(imported), QStringList({"2026-12-24", "2026-12-31 Eve"}));
    QCOMPARE(imported.timedEvents, 0);
}

void TestScheduleCalendar::fileAboveTheBoundIsRefusedUnread()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("huge.ics"));
    // 50 MB that begin as a calendar, as a sparse file: the size alone tells.
    {
        // The inner block closes the file before it is read, so the written head and the new size
        // are both in place.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(calendarOf({}));
        QVERIFY(file.resize(50'000'000));
    }
    // Taken right before the call, so that only the reading in between is counted.
    const qint64 before = bytesRead();
    const CalendarImport imported = ScheduleCalendar::readFile(path, kFrom, kTo);
    const qint64 read = bytesRead() - before;
    QCOMPARE(imported.problem, ScheduleRules::calendarTooLargeReason(50'000'000));
    QCOMPARE(
        imported.problem.english(),
        QStringLiteral("the file has 50000000 bytes, more than the 16 MiB a calendar may have"));
    // The limit of 1 MiB leaves room for small reads such as that of the counter itself, but is
    // far below the 50 MB of the file. The check of the first value keeps an unreadable counter
    // from passing as zero bytes.
    QVERIFY2(before >= 0 && read < 1024 * 1024, qPrintable(QString::number(read)));

    // At the bound itself the file is read (and is a calendar with nothing in it).
    QVERIFY(QFile::resize(path, ScheduleCalendar::kMaxFileBytes));
    // Cutting the file to the bound keeps its head. The zero bytes that follow the end of the
    // calendar must not count as a problem.
    QCOMPARE(ScheduleCalendar::readFile(path, kFrom, kTo).problem, Reason());
}

void TestScheduleCalendar::onlyTheDaysAskedForAreExpanded_data()
{
    QTest::addColumn<QList<QByteArray>>("event");
    QTest::addColumn<QStringList>("spans");
    // Each occurrence is one day. Those outside the bounds are dropped, and the neighbours that
    // remain join into one range.
    QTest::newRow("a daily event since 1990 is one range of the days asked for")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:19900101", "RRULE:FREQ=DAILY"}
        << QStringList{"2026-12-18..2028-12-17"};
    // The day in 2028 falls after the last day asked for, so two remain.
    QTest::newRow("a yearly day since 1900")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:19001225", "RRULE:FREQ=YEARLY"}
        << QStringList{"2026-12-25", "2027-12-25"};
    // An occurrence that touches the bounds is kept whole, not cut. The first one begins 8 days
    // before kFrom, and the last one ends 6 days after kTo.
    QTest::newRow("a yearly fortnight that began before the first day and still lasts")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:20001210", "DTEND;VALUE=DATE:20001224",
                             "RRULE:FREQ=YEARLY"}
        << QStringList{"2026-12-10..2026-12-23", "2027-12-10..2027-12-23",
                       "2028-12-10..2028-12-23"};
    QTest::newRow("a single event of years that still lasts")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:20200101", "DTEND;VALUE=DATE:20300101"}
        << QStringList{"2020-01-01..2029-12-31"};
    // DTEND is not part of the event, so its last day is 2026-12-17, one day before kFrom.
    QTest::newRow("an event that ended the day before is left out")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:20261210", "DTEND;VALUE=DATE:20261218"}
        << QStringList{};
    // Starting near the bounds must not lose the rhythm of the rule: 2026-12-21 lies 1668 weeks
    // after the first Monday, an even number. The day given by UNTIL still belongs to the rule.
    QTest::newRow("every second Monday since 1995")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:19950102", "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO;"
                                                            "UNTIL=20270201"}
        << QStringList{"2026-12-21", "2027-01-04", "2027-01-18", "2027-02-01"};
    // The first day asked for is 13500 days after the start, a multiple of 3, so it is itself an
    // occurrence.
    QTest::newRow("every third day since 1990, up to a day")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:19900101",
                             "RRULE:FREQ=DAILY;INTERVAL=3;UNTIL=20261227"}
        << QStringList{"2026-12-18", "2026-12-21", "2026-12-24", "2026-12-27"};
    // 2026-12-18 is occurrence 13501, as the start is number 1. Five more days bring the count to
    // 13505, which is 2026-12-22.
    QTest::newRow("every day, counted from 1990 to the fifth day asked for")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:19900101", "RRULE:FREQ=DAILY;COUNT=13505"}
        << QStringList{"2026-12-18..2026-12-22"};
    QTest::newRow("weekdays since 1990")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:19900101",
                             "RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;UNTIL=20261223"}
        << QStringList{"2026-12-18", "2026-12-21..2026-12-23"};
    // The occurrences on the 1st, 8th and 15th lie before the bounds but use up three of the five.
    // Counting from kFrom would wrongly give five days.
    QTest::newRow("a rule with COUNT is counted from its first day")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:20261201", "RRULE:FREQ=WEEKLY;COUNT=5"}
        << QStringList{"2026-12-22", "2026-12-29"};
    // The start and the first extra day lie before the bounds. The period of one day counts as the
    // day on which it begins.
    QTest::newRow("extra days of RDATE, one of them a period")
        << QList<QByteArray>{"DTSTART;VALUE=DATE:20261101", "RDATE;VALUE=DATE:20261119,20270102",
                             "RDATE;VALUE=PERIOD:20270301T000000Z/P1D"}
        << QStringList{"2027-01-02", "2027-03-01"};
}

void TestScheduleCalendar::onlyTheDaysAskedForAreExpanded()
{
    QFETCH(QList<QByteArray>, event);
    QFETCH(QStringList, spans);
    // The rows hold only what differs between events; the lines that frame an event are added
    // here.
    const CalendarImport imported =
        ScheduleCalendar::read(calendarOf(QList<QByteArray>{"BEGIN:VEVENT", "UID:x"} + event +
                                          QList<QByteArray>{"END:VEVENT"}),
                               kFrom, kTo);
    QVERIFY2(!imported.problem, qPrintable(imported.problem.english()));
    QCOMPARE(imported.refused, QList<CalendarRefusal>());
    QCOMPARE(textsOf(imported), spans);
}

void TestScheduleCalendar::thousandsOfDailyEventsThatBeganLongAgo()
{
    // 2,000 daily events since 2000 and the same file twice over: one
    // range, each label counted once.
    QList<QByteArray> lines;
    // Labels that start on the same day are listed in text order, so "Event 10" comes before
    // "Event 2". Three are named, and 2000 - 3 = 1997 are left, although the file holds 4000
    // events.
    for (int event = 0; event < 2000; ++event)
        lines << "BEGIN:VEVENT"
              << "UID:" + QByteArray::number(event) << "DTSTART;VALUE=DATE:20000101"
              << "RRULE:FREQ=DAILY"
              << "SUMMARY:Event " + QByteArray::number(event) << "END:VEVENT";
    const CalendarImport imported = ScheduleCalendar::read(calendarOf(lines + lines), kFrom, kTo);
    QCOMPARE(textsOf(imported),
             QStringList{"2026-12-18..2028-12-17 Event 0, Event 1, Event 10 and 1997 more"});
    QCOMPARE(imported.refused, QList<CalendarRefusal>());

    // 1,000 events every Monday since 1990: each starts at the days asked
    // for, none walks the decades before them.
    QList<QByteArray> mondays;
    for (int event = 0; event < 1000; ++event)
        mondays << "BEGIN:VEVENT"
                << "UID:m" + QByteArray::number(event) << "DTSTART;VALUE=DATE:19900101"
                << "RRULE:FREQ=WEEKLY;BYDAY=MO"
                << "SUMMARY:Monday " + QByteArray::number(event) << "END:VEVENT";
    const CalendarImport weekly = ScheduleCalendar::read(calendarOf(mondays), kFrom, kTo);
    QCOMPARE(weekly.refused, QList<CalendarRefusal>());
    // The bounds span 104 full weeks from a Friday, and the 3 days left over hold no Monday.
    // Mondays never touch each other, so each stays a range of its own.
    QCOMPARE(weekly.spans.size(), 104);
    QCOMPARE(ScheduleRules::noRunText(weekly.spans.front()),
             QStringLiteral("2026-12-21 Monday 0, Monday 1, Monday 10 and 997 more"));

    // A rule that must be counted from a first day long ago is refused.
    const CalendarImport counted = ScheduleCalendar::read(
        calendarOf({"BEGIN:VEVENT", "UID:y", "DTSTART;VALUE=DATE:19000101",
                    "RRULE:FREQ=WEEKLY;BYDAY=MO,TH;COUNT=100000", "END:VEVENT"}),
        kFrom, kTo);
    QCOMPARE(counted.refused,
             QList<CalendarRefusal>({{7, ScheduleRules::tooManyOccurrencesReason()}}));
    QVERIFY(counted.spans.isEmpty());
}

void TestScheduleCalendar::eventsThatMeetOrOverlapBecomeOneRange()
{
    // An empty end or label leaves its line out. An all-day event without DTEND lasts one day.
    const auto day = [](const char* uid, const char* start, const char* end, const char* label) {
        QList<QByteArray> lines{"BEGIN:VEVENT", QByteArray("UID:") + uid,
                                QByteArray("DTSTART;VALUE=DATE:") + start};
        if (*end)
            lines << QByteArray("DTEND;VALUE=DATE:") + end;
        if (*label)
            lines << QByteArray("SUMMARY:") + label;
        return lines << "END:VEVENT";
    };
    // The first four events cover the 24th to the 26th. The 24th and the 25th share no day, so
    // being neighbours is enough to join them. The repeated "Christmas Eve" is named once, and
    // labels follow the first day of their event, then text order.
    const QByteArray calendar = calendarOf(
        day("1", "20261224", "", "Christmas Eve") + day("2", "20261225", "20261227", "Holidays") +
        day("3", "20261226", "", "Boxing Day") + day("4", "20261224", "", "Christmas Eve") +
        // A day between: a range of its own, of two events and one without label.
        day("5", "20261228", "", "Staff day") + day("6", "20261228", "", "") +
        day("7", "20261228", "", "Inventory") +
        // A yearly event meets a range in one year only.
        day("8", "20270102", "", "") + day("9", "20261231", "20270102", "New Year") + [] {
            // The founders' day on January 3rd follows the unlabelled January 2nd, so it joins the
            // New Year range in 2027. In 2028 nothing stands next to it.
            QList<QByteArray> yearly{
                "BEGIN:VEVENT",     "UID:y",     "DTSTART;VALUE=DATE:20260103", "RRULE:FREQ=YEARLY",
                "SUMMARY:Founders", "END:VEVENT"};
            return yearly;
        }());
    const CalendarImport imported = ScheduleCalendar::read(calendar, kFrom, kTo);
    QVERIFY2(!imported.problem, qPrintable(imported.problem.english()));
    QCOMPARE(textsOf(imported),
             QStringList({"2026-12-24..2026-12-26 Christmas Eve, Holidays, Boxing Day",
                          "2026-12-28 Inventory, Staff day",
                          "2026-12-31..2027-01-03 New Year, Founders", "2028-01-03 Founders"}));

    // The days of 82,000 events on 700 days in a row, as a school's shared
    // calendar exports them: one line.
    QList<QByteArray> many;
    // The remainder spreads the events over day 0 to day 699, and day 699 after kFrom is
    // 2028-11-16. The temporary byte arrays live until the end of the statement, long enough for
    // the lambda to copy their text.
    for (int event = 0; event < 82000; ++event)
        many << day(QByteArray::number(event).constData(),
                    kFrom.addDays(event % 700).toString("yyyyMMdd").toLatin1().constData(), "",
                    "Closed");
    QCOMPARE(textsOf(ScheduleCalendar::read(calendarOf(many), kFrom, kTo)),
             QStringList{"2026-12-18..2028-11-16 Closed"});
}

void TestScheduleCalendar::cancelledEventsAndOccurrencesAreLeftOut()
{
    // The weekly rule gives January 6th, 13th, 20th and 27th. The two later events with the same
    // UID replace the occurrence that their RECURRENCE-ID names, and do not add one. Only the 6th
    // and the moved 21st are left.
    const QByteArray calendar = calendarOf(
        {// Called off as a whole.
         "BEGIN:VEVENT", "UID:off", "DTSTART;VALUE=DATE:20261221", "STATUS:CANCELLED",
         "SUMMARY:Open day", "END:VEVENT",
         // Every Wednesday in January: one cancelled, one moved to Thursday,
         // one taken out by EXDATE.
         "BEGIN:VEVENT", "UID:wed", "DTSTART;VALUE=DATE:20270106", "RRULE:FREQ=WEEKLY;COUNT=4",
         "EXDATE;VALUE=DATE:20270127", "SUMMARY:Exam", "END:VEVENT",
         //
         "BEGIN:VEVENT", "UID:wed", "RECURRENCE-ID;VALUE=DATE:20270113",
         "DTSTART;VALUE=DATE:20270113", "STATUS:CANCELLED", "SUMMARY:Exam", "END:VEVENT",
         //
         "BEGIN:VEVENT", "UID:wed", "RECURRENCE-ID;VALUE=DATE:20270120",
         "DTSTART;VALUE=DATE:20270121", "SUMMARY:Exam (moved)", "END:VEVENT",
         // Tentative and confirmed ones are taken.
         "BEGIN:VEVENT", "UID:t", "DTSTART;VALUE=DATE:20270301", "STATUS:TENTATIVE", "END:VEVENT",
         "BEGIN:VEVENT", "UID:c", "DTSTART;VALUE=DATE:20270302", "STATUS:CONFIRMED", "END:VEVENT"});
    const CalendarImport imported = ScheduleCalendar::read(calendar, kFrom, kTo);
    QVERIFY2(!imported.problem, qPrintable(imported.problem.english()));
    QCOMPARE(textsOf(imported),
             QStringList({"2027-01-06 Exam", "2027-01-21 Exam (moved)", "2027-03-01..2027-03-02"}));
    // The event called off and the cancelled occurrence are counted. The day removed by EXDATE is
    // not.
    QCOMPARE(imported.cancelledEvents, 2);

    // A cancellation as mail sends it calls off the events it holds.
    QByteArray cancellation = calendarOf(
        {"BEGIN:VEVENT", "UID:x", "DTSTART;VALUE=DATE:20270301", "SEQUENCE:1", "END:VEVENT"});
    // METHOD belongs to the calendar, not to an event, so it goes into the header. The event
    // itself carries no STATUS, and the method alone has to cancel it.
    cancellation.replace("VERSION:2.0\r\n", "VERSION:2.0\r\nMETHOD:CANCEL\r\n");
    const CalendarImport called = ScheduleCalendar::read(cancellation, kFrom, kTo);
    QVERIFY(called.spans.isEmpty());
    QCOMPARE(called.cancelledEvents, 1);
}

void TestScheduleCalendar::stoppedReadEnds()
{
    // Set before the read starts, so the result doesn't depend on timing. The event lies within
    // the bounds and would otherwise give a day.
    const std::atomic<bool> stop{true};
    const CalendarImport imported = ScheduleCalendar::read(
        calendarOf({"BEGIN:VEVENT", "UID:a", "DTSTART;VALUE=DATE:20261224", "END:VEVENT"}), kFrom,
        kTo, &stop);
    QVERIFY(imported.stopped);
    QVERIFY(imported.spans.isEmpty());
}

QTEST_GUILESS_MAIN(TestScheduleCalendar)
#include "TestScheduleCalendar.moc"
