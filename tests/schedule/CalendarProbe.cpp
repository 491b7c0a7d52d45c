// Reads the calendar named on its command line as the installed program
// reads one: through the calendar module that its own folder, or the
// package's library folder beside it, holds. Prints each day or range
// without runs ("2026-12-24 2026-12-26 Christmas"), or the reason on
// standard error and exit code 1. The install and package tests copy it
// beside the installed program.
#include "schedule/ScheduleCalendar.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: CalendarProbe FILE.ics\n");
        return 2;
    }
    const CalendarImport imported = ScheduleCalendar::readFile(
        QString::fromLocal8Bit(argv[1]), QDate(2000, 1, 1), QDate(2099, 12, 31));
    if (imported.problem) {
        std::fprintf(stderr, "%s\n", qPrintable(imported.problem.english()));
        return 1;
    }
    for (const NoRunSpan& span : imported.spans)
        std::printf("%s %s %s\n", qPrintable(span.first.toString(Qt::ISODate)),
                    qPrintable(span.last.toString(Qt::ISODate)), qPrintable(span.label));
    return 0;
}
