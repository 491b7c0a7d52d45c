// Times the calendar import and prints the figures: 1,000 against 2,000
// events of each kind (every day since 2000, every weekday since 1990, a
// yearly day since 1900, a day each), over the two years the Schedule
// window asks for, and a file of nearly 16 MiB. Each figure is the median of
// several runs of ScheduleCalendar::read on text in memory.
//
// BenchScheduleCalendar --import FILE does once what the Schedule window's
// import does, in a data folder of its own under a temporary folder: the
// file read over the two years ahead, its days appended to
// data/no-runs.ini; it prints the lines written. Run it under
// /usr/bin/time -v for the peak memory of an import.
#include "MedianRun.h"
#include "schedule/ScheduleCalendar.h"
#include "store/LineFile.h"
#include "support/CalendarReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int kRuns = 5;
const QDate kFrom(2026, 12, 18);
const QDate kTo(2028, 12, 17);

QByteArray calendar(int events, const std::function<QByteArray(int)>& body)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    for (int event = 0; event < events; ++event)
        text += "BEGIN:VEVENT\r\nUID:" + QByteArray::number(event) + "\r\nSUMMARY:Event " +
                QByteArray::number(event) + "\r\n" + body(event) + "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

qsizetype lastSpans = 0;

double importMs(const QByteArray& text)
{
    return medianMs(
        kRuns, [] {},
        [&text] { lastSpans = ScheduleCalendar::read(text, kFrom, kTo).spans.size(); });
}

} // namespace

int importOnce(const QString& path)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("data")))
        return 2;
    QDir::setCurrent(folder.path());
    const QDate today = QDate::currentDate();
    const CalendarImport imported =
        ScheduleCalendar::readFile(path, today.addDays(-1), today.addYears(2));
    if (imported.problem) {
        std::printf("not imported: %s\n", qPrintable(imported.problem.english()));
        return 1;
    }
    QStringList lines;
    for (const NoRunSpan& span : imported.spans)
        lines << ScheduleRules::noRunText(span);
    ScheduleRules::appendLines(ScheduleRules::noRunsFile(), lines);
    std::printf("%lld lines written to data/no-runs.ini, %lld bytes\n",
                static_cast<long long>(LineFile::readLines(ScheduleRules::noRunsFile()).size()),
                static_cast<long long>(QFileInfo(ScheduleRules::noRunsFile()).size()));
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    useBuiltCalendarReader();
    if (argc == 3 && QByteArray(argv[1]) == "--import")
        return importOnce(QString::fromLocal8Bit(argv[2]));
    const struct {
        const char* name;
        std::function<QByteArray(int)> body;
    } kinds[] = {
        {"every day since 2000",
         [](int) { return QByteArray("DTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=DAILY\r\n"); }},
        {"every weekday since 1990",
         [](int) {
             return QByteArray("DTSTART;VALUE=DATE:19900101\r\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n");
         }},
        {"a yearly day since 1900",
         [](int) { return QByteArray("DTSTART;VALUE=DATE:19001225\r\nRRULE:FREQ=YEARLY\r\n"); }},
        {"a day each",
         [](int event) {
             return "DTSTART;VALUE=DATE:" +
                    kFrom.addDays(event % 700).toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                    "\r\n";
         }},
    };
    std::printf("%-26s %12s %12s %8s\n", "events", "1,000 (ms)", "2,000 (ms)", "ratio");
    for (const auto& kind : kinds) {
        const double thousand = importMs(calendar(1000, kind.body));
        const double twoThousand = importMs(calendar(2000, kind.body));
        std::printf("%-26s %12.1f %12.1f %8.2f\n", kind.name, thousand, twoThousand,
                    twoThousand / thousand);
    }
    // A day each, as many as fit in the bound.
    QByteArray big;
    for (int events = 50000;; events += 10000) {
        const QByteArray text = calendar(events, kinds[3].body);
        if (text.size() > ScheduleCalendar::kMaxFileBytes)
            break;
        big = text;
    }
    const double bigMs = importMs(big);
    std::printf("a file of %.1f MiB: %.0f ms, %lld ranges\n", double(big.size()) / (1 << 20), bigMs,
                static_cast<long long>(lastSpans));
    return 0;
}
