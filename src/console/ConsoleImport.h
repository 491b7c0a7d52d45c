// The console's import and export of PCs (Halvern --import, --export): the
// import's preview as TAB lines, then its commit; the export to standard
// output.
#pragma once

#include <QString>

#include <cstdio>

namespace ConsoleImport {

// Reads file ("-": standard input) in the format its bytes show, prints a
// line per input line (line, name, MAC, group, what happens, TAB between
// them) and the closing status, and commits unless dryRun. Lines that name
// no group go to group. Exit 0 when every line is applied, 1 when some are
// refused, 2 when nothing is applied (every line refused, or an error).
int importPcs(const QString& file, const QString& group, bool dryRun, FILE* out = stdout,
              FILE* err = stderr);

// The ticked groups as CSV, or as an Ansible inventory, on out; for the
// inventory a line on err for each PC that it leaves out (a name the tool
// refuses). Exit 0, or 2 when a list cannot be read or, for
// the inventory, the tool would refuse poweroff.ini.
int exportPcs(bool ansible, FILE* out = stdout, FILE* err = stderr);

} // namespace ConsoleImport
