// The console's savings report (Halvern --report): the report's table in
// aligned columns, or its CSV, on standard output.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdio>

namespace ConsoleReport {

// The report of the period from the dates given (YYYY-MM-DD, either may be
// empty) and the group given (empty: all), at now: the table and, in text,
// the PCs most often left on and the notes. The lines of data/energy.ini
// that cannot be used go to err with their number. Exit 0, or 2 with a line
// on err when a date or the group is refused or a file cannot be read.
int report(const QString& from, const QString& to, const QString& group, bool csv,
           const QDateTime& now, FILE* out = stdout, FILE* err = stderr);

} // namespace ConsoleReport
