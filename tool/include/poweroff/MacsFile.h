// data/macs.ini: the PCs' MAC addresses for the wake-up, "PC = MAC" lines
// (or "PC = MAC ADDRESS/PREFIX", where the PC sits) written by hand and lines
// that tools append as they learn the addresses.
#pragma once

#include "poweroff/Ipv4Net.h"
#include "poweroff/MacAddress.h"

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poweroff {

constexpr std::size_t kMaxMacsBytes = 1024 * 1024;

// An append compacts the file once it is larger than this and most of it is
// learned lines that later ones replace.
constexpr std::size_t kCompactAboveBytes = 16 * 1024;

// The comment that marks a learned line: "lab07 = aa:bb:cc:dd:ee:ff  # learned
// 2026-12-18T21:00:04+01:00 from the PC". A line without it was written by
// hand, and a learned line never takes its place.
inline constexpr std::string_view kLearnedMark = "# learned ";

struct MacEntry {
    std::size_t line = 0; // from 1
    std::string pc;       // as written
    MacAddress mac{};
    bool learned = false;
    std::optional<Ipv4Net> net; // the PC's IPv4 address and prefix, when the line gives them
};

struct MacsText {
    std::vector<MacEntry> entries; // every accepted line, in file order
    // The first refused line, "macs.ini line 3: MAC address is not 6 bytes
    // long"; empty when every line is accepted.
    std::string problem;
};

// Reads the text of a macs.ini: blank lines, # comment lines and
// "PC = MAC [ADDRESS/PREFIX] [# comment]" lines, PC as hostProblem() takes
// it, MAC as macProblem() takes it, ADDRESS/PREFIX as ipv4NetProblem() does. Every line is read;
// problem names the first refused one. A text over 1 MiB or with a NUL byte is refused as a whole.
MacsText readMacsText(std::string_view text);

// The entry that counts for pc (case does not matter): the last line written
// by hand, else the last learned line; nullptr when there is none.
const MacEntry* macFor(const MacsText& macs, std::string_view pc);

struct MacLookup {
    bool found = false;
    MacEntry entry;
    std::string problem; // the file or one of its lines is refused; nothing is found then
};

// macFor() on the file at path. A missing file knows no PC; a file that is
// not a regular file (or a link to one) is refused without being read.
MacLookup readMacFor(const std::string& path, std::string_view pc);

// "lab07 = aa:bb:cc:dd:ee:ff" as a person would write it, with net
// "lab07 = aa:bb:cc:dd:ee:ff 10.1.2.7/24".
std::string handMacLine(std::string_view pc, const MacAddress& mac,
                        const std::optional<Ipv4Net>& net = {});

// The same with the learned mark, the time and where it was learned:
// "lab07 = aa:bb:cc:dd:ee:ff  # learned 2026-12-18T21:00:04+01:00 from the PC".
std::string learnedMacLine(std::string_view pc, const MacAddress& mac, std::time_t when,
                           std::string_view source, const std::optional<Ipv4Net>& net = {});

struct CompactedMacs {
    std::string text;
    std::size_t dropped = 0; // learned lines replaced by a later one of the same PC
    std::size_t kept = 0;    // every other line
};

// The text with only the last learned line of each PC; every other line (by
// hand, comments, blank, refused) stays as it was, in its place.
CompactedMacs compactMacsText(std::string_view text);

// The writers take an exclusive flock on the file itself, so that there is
// one writer at a time: an append is one write() of a whole line on an
// O_APPEND descriptor, and a rewrite goes to a temporary file beside it that
// is renamed over it. The file is written only as a regular file of its own
// (no symbolic link, no other hard links), created 0644 when missing. Each
// returns why it failed, or an empty text.

// Appends a learned line for pc, only to a file that readMacFor() accepts:
// otherwise nothing is written and the reason is what readMacFor() would
// say ("macs.ini line 3: ...", "macs.ini is larger than 1 MiB"), and a line
// that would make it larger than 1 MiB is appended only to the compacted
// text, if that fits. Beyond
// compactAbove bytes, when the lines that later ones replace are at least as
// many as the others, the file is compacted in the same hold of the lock.
std::string appendLearnedMac(const std::string& path, std::string_view pc, const MacAddress& mac,
                             std::time_t when, std::string_view source,
                             std::size_t compactAbove = kCompactAboveBytes,
                             const std::optional<Ipv4Net>& net = {});

// Rewrites the file compacted (compactMacsText()).
std::string compactMacsFile(const std::string& path);

// Makes mac (and net) pc's address written by hand: the first line for pc
// that is not learned (also one that is refused) becomes handMacLine(pc, mac,
// net), later ones go, and without one the line is added at the end; the
// file is compacted.
std::string setMacByHand(const std::string& path, std::string_view pc, const MacAddress& mac,
                         const std::optional<Ipv4Net>& net = {});

// The text with each PC's address written by hand, as setMacByHand() writes
// one, for many PCs at once: the first line of a PC that is not learned
// becomes its hand line, its later hand lines and all its learned lines go,
// and the PCs without a line get theirs at the end in the order given. The
// rest of the text stays as it was; the result is compacted.
std::string withMacsByHand(std::string_view text,
                           const std::vector<std::pair<std::string, MacAddress>>& macs);

} // namespace poweroff
