// The entry functions through which the fuzzer and the corpus test feed the
// tool's parsers of its input and of the PCs' answers: they check what must
// hold for every input and abort when it does not, so that the fuzzer stops
// there.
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

// The answers of a PC, each the whole output of its remote side as the tool
// reads it. The token of the call is kToken, so that a corpus can hold it;
// no answer counts without it. Every line the tool makes of an answer is
// one clean line of at most 4 KiB that names the PC first.

// The token that the answers below are read with.
inline constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";

// A check's answer, read for each branch (no prefix, sudo, sudo -u root,
// another prefix) and each end of ssh: nothing is Ready without this
// call's token, and nothing through another prefix. Accepted: Ready in
// some branch.
Verdict checkAnswer(std::string_view data);

// A guarded power-off's answer (skip-in-use): Accepted only with the report
// "halvern-ok TOKEN", Skipped only with "halvern-skip TOKEN", and a skip
// without the acceptance is never accepted. Accepted: skipped.
Verdict inUseAnswer(std::string_view data);

// The postponement's reports: "; Postponed by NAME until HH:MM" with a name
// of safe characters, or nothing; the offer's end one of its own texts.
// Accepted: a postponement was read.
Verdict postponeAnswer(std::string_view data);

// The notices' and the log off's reports: one of their own texts, with
// counts no larger than the answer's lines. Accepted: the notices' end
// was reported.
Verdict noticeAnswer(std::string_view data);

// A relay's answer: sent only with this call's report of one of the relay's
// tools and ssh's success. Accepted: sent.
Verdict relayAnswer(std::string_view data);

// The PC's MAC report (halvern-mac, halvern-addr), ip's lines, a neighbour
// table and ssh -G's output: what is read is an address the checks accept.
// Accepted: a MAC address was read.
Verdict macAnswer(std::string_view data);

} // namespace poweroff::fuzz
