// The Report window over a year of power history of 2,000 PCs in 40 groups
// (bench/report/YearOfHistory.h, about 1.4 million lines): the memory of the
// process with the main window alone, then with the Report window shown over
// a month and over the year with its chart drawn (RSS, and the peak while
// the year was read); the time until the report is shown, and the longest
// wait of a timer of 10 ms meanwhile, which says whether the window went on.
// Run as
//   QT_QPA_PLATFORM=offscreen build/bench/app/BenchReportWindow
#include "YearOfHistory.h"
#include "app/ReportWindow.h"
#include "app/SavingsChart.h"
#include "app/TForm1.h"
#include "app/skins/Skins.h"
#include "support/DataFolder.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// A field of /proc/self/status in MiB: "VmRSS", "VmHWM".
double statusMiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kib = 0;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            kib = std::atol(line + length + 1);
    std::fclose(status);
    return double(kib) / 1024.0;
}

// The window's report of the dates, shown and drawn: the milliseconds it
// took and the longest wait of a 10 ms timer meanwhile.
struct Shown {
    double ms = 0;
    double longestWaitMs = 0;
};

Shown showPeriod(ReportWindow& window, const QDate& first, const QDate& last)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    double longest = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    ticks.start(10);
    window.findChild<QDateEdit*>(QStringLiteral("FromDate"))->setDate(first);
    window.findChild<QDateEdit*>(QStringLiteral("ToDate"))->setDate(last);
    while (window.reading())
        QTest::qWait(5);
    // Drawn: the chart's scene laid out and painted.
    QTest::qWait(200);
    window.chart()->grab();
    ticks.stop();
    return {clock.nsecsElapsed() / 1e6 - 200, longest};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Skins::apply(QStringLiteral("MacMetal (internal)"));
    // A first start's data folder, with the year's groups and history.
    DataFolder data;
    const YearOfHistory::Written written = YearOfHistory::writeYear(data.folder(), 2000);
    std::printf("a year of 2,000 PCs in %d groups: %lld lines (%.1f MiB)\n", YearOfHistory::kGroups,
                static_cast<long long>(written.lines), double(written.bytes) / (1024.0 * 1024.0));

    TForm1 form;
    form.show();
    (void)QTest::qWaitForWindowExposed(&form);
    QTest::qWait(200);
    const double alone = statusMiB("VmRSS");
    std::printf("the main window alone:              RSS %6.1f MiB\n", alone);

    // As Main > Report makes it, on the day after the year.
    auto* window = new ReportWindow(
        [] { return QDateTime(YearOfHistory::kLastDay.addDays(1), QTime(12, 0)); }, &form);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    QTest::qWait(300);
    window->refresh();
    while (window->reading())
        QTest::qWait(5);
    QTest::qWait(200);
    const double empty = statusMiB("VmRSS");
    std::printf("with the Report window, no days:    RSS %6.1f MiB (+%.1f MiB)\n", empty,
                empty - alone);
    const Shown month = showPeriod(*window, QDate(2026, 11, 1), QDate(2026, 11, 30));
    const double withMonth = statusMiB("VmRSS");
    std::printf("with the Report window, a month:    RSS %6.1f MiB (+%.1f MiB), shown in %.0f ms, "
                "longest wait of the window %.0f ms\n",
                withMonth, withMonth - alone, month.ms, month.longestWaitMs);
    const Shown year = showPeriod(*window, YearOfHistory::kFirstDay, YearOfHistory::kLastDay);
    const double withYear = statusMiB("VmRSS");
    const SavingsBars& bars = window->chart()->bars();
    std::printf("with the Report window, the year:   RSS %6.1f MiB (+%.1f MiB), shown in %.0f ms, "
                "longest wait of the window %.0f ms\n",
                withYear, withYear - alone, year.ms, year.longestWaitMs);
    std::printf("the year's chart: %lld bars a %s, %lld stacks; %.0f kWh saved\n",
                static_cast<long long>(bars.starts.size()),
                bars.step == SavingsBars::Step::Day ? "day" : "month",
                static_cast<long long>(bars.stacks.size()), bars.total);
    std::printf("peak RSS of the process: %.1f MiB\n", statusMiB("VmHWM"));
    delete window;
    return 0;
}
