// The entry functions through which the fuzzer and the corpus test feed the
// tool's three parsers: they check what must hold for every input and abort
// when it does not, so that the fuzzer stops there.
#pragma once

#include <string_view>

namespace poweroff::fuzz {

enum class Verdict { Accepted, Refused };

// data is the command line, its arguments separated by NUL bytes (no NUL
// at all: one argument; empty: none). Every accepted request passes the
// input checks, every refusal names its reason in one line, and the remote
// command of an accepted request decodes back into exactly its words.
Verdict commandLine(std::string_view data);

// data is the text of a poweroff.ini, read for the PC lab07 (and for win-01,
// which must agree that the text is accepted or refused). Accepted settings
// hold only values in their ranges, absolute paths, and prefix words that
// reach the remote side exactly, in a power-off, an abort and a check.
Verdict settingsFile(std::string_view data);

// data is the text of a macs.ini. Every accepted line names a PC the checks
// accept and a MAC that no PC lacks (not zero, broadcast or a group) and that
// reads back from the form the tool writes; compaction keeps every line that
// is not a replaced learned one, changes no PC's address, and compacting
// again changes nothing.
Verdict macsFile(std::string_view data);

} // namespace poweroff::fuzz
