// The lines the console commands print: one tab-separated line per PC, the
// tool's command lines as a POSIX shell reads them, and the error box's two
// lines.
#pragma once

#include "errors/UserError.h"
#include "run/RunPlan.h"
#include "run/RunResults.h"

#include <QString>
#include <QStringList>

namespace ConsoleText {

// One field of a tab-separated line: a tab, a line end or another control
// character shows as an escape (\t, \n, \r, \x1b, \u009b, \u2028), so that
// every line keeps its fields and no name can rewrite the terminal. Every
// line the console prints goes through it; what it gives, it gives back as
// it is.
QString field(const QString& text);
// A tab-separated line made of field()s: each field cleaned as above, the
// tabs between them kept.
QString fields(const QString& line);

// "GROUP<TAB>PC<TAB>OUTCOME<TAB>DETAIL" for a row that has its outcome.
QString resultLine(const ResultRow& row);

// One word as a POSIX shell reads it back: as it is when it holds only
// characters no shell treats specially, else in single quotes (a quote in it
// written '\'').
QString shellWord(const QString& word);

// The tool's start as a line to paste into a shell in the working
// directory: data/poweroff and its arguments.
QString toolCommand(const QStringList& arguments);

// "GROUP<TAB>PC<TAB>COMMAND", or "GROUP<TAB>PC<TAB>Not started: REASON" for a
// PC the run could not hand to the tool.
QString planLine(const PlannedPc& pc);

// The file an error box names, relative to the working directory, or an
// empty text for an error about no file.
QString errorFile(const UserError& error);

// The error box's text in English and, on a second line, its file.
QString errorLines(const UserError& error);

} // namespace ConsoleText
