// The entry functions through which the fuzzer and the corpus test feed the
// tool's two parsers: they check what must hold for every input and abort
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

} // namespace poweroff::fuzz
