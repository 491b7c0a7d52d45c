// Reading macs.ini line by line, and its writers under one flock: appends of
// whole lines, rewrites through a temporary file renamed over it.
#include "poweroff/MacsFile.h"

#include "poweroff/InputChecks.h"
#include "poweroff/RegularFiles.h"
#include "poweroff/ResultsLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace poweroff {

namespace {

// One line of the file as the reader and the writers see it.
struct Line {
    // Blank and Comment lines are never an error; one Refused line makes readMacsText() report a
    // problem for the whole file.
    enum class Kind { Blank, Comment, Entry, Refused } kind = Kind::Blank;
    MacEntry entry;      // for Entry
    std::string pc;      // lower case, for Entry and for a refused line whose PC is readable
    std::string problem; // for Refused
};

// Takes a line apart from left to right: PC up to '=', MAC up to a blank or '#', then an optional
// network and an optional comment. Only the first problem is kept. Both the reader and the writers
// go through here, so they agree on what a line means.
Line readLine(std::string_view raw)
{
    Line line;
    const std::string_view text = trimmed(raw);
    if (text.empty())
        return line;
    if (text.front() == '#') {
        line.kind = Line::Kind::Comment;
        return line;
    }
    // Refused until every check has passed, so each early return below only has to set the
    // problem.
    line.kind = Line::Kind::Refused;
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        line.problem = "expected PC = MAC";
        return line;
    }
    const std::string_view pc = trimmed(text.substr(0, equals));
    if (const InputProblem problem = hostProblem(pc)) {
        line.problem = problem.text();
        return line;
    }
    // Set before the MAC is checked, so that the writers can still tell whose line it is when the
    // rest is refused, and replace it.
    line.pc = lower(pc);
    const std::string_view rest = trimmed(text.substr(equals + 1));
    // When nothing is found, find_first_of() gives npos, the largest size_t, and min() turns it
    // into the end of the text.
    const std::size_t end = std::min(rest.find_first_of(" \t#"), rest.size());
    const std::string_view mac = rest.substr(0, end);
    std::string_view comment = trimmed(rest.substr(end));
    std::string_view net;
    if (!comment.empty() && comment.front() != '#') {
        const std::size_t netEnd = std::min(comment.find_first_of(" \t#"), comment.size());
        net = comment.substr(0, netEnd);
        comment = trimmed(comment.substr(netEnd));
        if (net.find('/') == std::string_view::npos)
            comment = net;
    }
    if (!comment.empty() && comment.front() != '#') {
        line.problem = "expected PC = MAC [ADDRESS/PREFIX], then at most a # comment";
        return line;
    }
    if (const InputProblem problem = macProblem(mac, &line.entry.mac)) {
        line.problem = problem.text();
        return line;
    }
    if (!net.empty()) {
        Ipv4Net read;
        if (const InputProblem problem = ipv4NetProblem(net, &read)) {
            line.problem = problem.text();
            return line;
        }
        line.entry.net = read;
    }
    line.kind = Line::Kind::Entry;
    line.entry.pc = std::string(pc);
    // The mark at the start of the comment is all that tells a learned line from one written by
    // hand, so changing the mark would turn existing learned lines into hand-written ones.
    line.entry.learned = comment.starts_with(kLearnedMark);
    return line;
}

// Reads errno, so it has to be called before anything else that may change it.
std::string errorText(const std::string& what, const std::string& path)
{
    return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// "macs.ini" gives ".", "/macs.ini" gives "/" and "/a/b/macs.ini" gives "/a/b".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// macs.ini open for appending under its exclusive flock; released on close.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) : m_path(path) { open(); }
    ~LockedFile()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    int fd() const { return m_fd; }
    const std::string& problem() const { return m_problem; }
    const struct stat& info() const { return m_info; }

private:
    void open()
    {
        using Clock = std::chrono::steady_clock;
        // One deadline for both loops: waiting for the lock and starting again after a replacement
        // share the same 10 s.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        for (;;) {
            m_fd = openLogFile(m_path, m_problem, "macs.ini", true);
            if (m_fd < 0)
                return;
            // Polled, so that a writer that never lets go cannot hold the
            // tool beyond the deadline.
            while (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) {
                    // The message is made before release(), because close() may change errno.
                    m_problem = errno == EWOULDBLOCK
                                    ? "macs.ini " + m_path + " stayed locked for 10 s"
                                    : errorText("lock", m_path);
                    release();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // A rewrite renames a new file over the path while others wait
            // for the lock of the old one: they must lock the new one.
            struct stat named {};
            // The lock belongs to the file, not to its name. Only if the path still leads to the
            // same device and inode is the locked file the one that others will open; otherwise a
            // line written to it would vanish with the old file.
            if (fstat(m_fd, &m_info) == 0 && lstat(m_path.c_str(), &named) == 0 &&
                named.st_dev == m_info.st_dev && named.st_ino == m_info.st_ino)
                return;
            release();
            if (Clock::now() >= deadline) {
                m_problem = "macs.ini " + m_path + " was replaced again and again for 10 s";
                return;
            }
        }
    }
    // With m_fd back at -1 the destructor does not close the number a second time, and callers see
    // that there is no lock.
    void release()
    {
        close(m_fd);
        m_fd = -1;
    }

    std::string m_path;
    int m_fd = -1;
    std::string m_problem;
    // Taken under the lock; replaceLocked() copies mode and owner from it.
    struct stat m_info {};
};

// The whole file behind a locked descriptor, at most one byte beyond 1 MiB.
std::string readLocked(const LockedFile& file, const std::string& path, std::string& problem)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        // The one byte beyond the limit tells a file that is too large from one that just fits. At
        // exactly 1 MiB the last round asks for 1 byte, gets 0 and ends without a problem; a
        // larger file yields that byte, and the next want is 0.
        const std::size_t want = std::min(sizeof buffer, kMaxMacsBytes + 1 - text.size());
        if (want == 0)
            break;
        // pread() takes its position from what has been read so far and leaves the descriptor's
        // own offset alone.
        const ssize_t n = pread(file.fd(), buffer, want, static_cast<off_t>(text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = errorText("read", path);
            return {};
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (text.size() > kMaxMacsBytes)
        problem = "macs.ini " + path + " is larger than 1 MiB";
    return text;
}

bool writeAll(int fd, std::string_view text)
{
    // write() may take only part of the text, so the rest is offered again. A result of 0 counts
    // as failure, since repeating it might never end.
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Puts text in place of the locked file: a temporary file beside it with the
// same mode and owner, synced, renamed over it, the folder synced.
std::string replaceLocked(const LockedFile& file, const std::string& path, std::string_view text)
{
    // The temporary file has to be in the same folder, because rename() replaces a file in one
    // step only within a file system. A reader then sees either the old text or the new one, never
    // a mixture.
    const std::string folder = folderOf(path);
    std::string temporary = folder + "/.macs.ini.XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errorText("create a temporary file in", folder);
    std::string problem;
    // mkostemp() creates the file for its owner alone, so the mode has to be carried over. The
    // mask leaves out the file type bits that st_mode also holds.
    const struct stat& info = file.info();
    if (fchmod(fd, info.st_mode & 07777) != 0)
        problem = errorText("set the mode of", temporary);
    // Only root can give it away; another user's file is left to its owner.
    if (problem.empty() && (info.st_uid != geteuid() || info.st_gid != getegid()) &&
        fchown(fd, info.st_uid, info.st_gid) != 0)
        problem = errorText("keep the owner of", path);
    if (problem.empty() && !writeAll(fd, text))
        problem = errorText("write", temporary);
    // Synced before the rename, so that after a crash the name does not lead to a file whose
    // contents never reached the disk.
    if (problem.empty() && fsync(fd) != 0)
        problem = errorText("sync", temporary);
    close(fd);
    if (problem.empty() && rename(temporary.c_str(), path.c_str()) != 0)
        problem = errorText("rename " + temporary + " to", path);
    // Every failure so far ends here, with macs.ini untouched and the temporary file removed.
    if (!problem.empty()) {
        unlink(temporary.c_str());
        return problem;
    }
    // Makes the rename itself last through a crash. The new file is already in place, so a failure
    // here is not reported. The caller's lock now belongs to the replaced file, so nothing more
    // may be written through that descriptor.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return {};
}

std::string compactLocked(const LockedFile& file, const std::string& path, bool always)
{
    std::string problem;
    const std::string text = readLocked(file, path, problem);
    if (!problem.empty())
        return problem;
    const CompactedMacs compacted = compactMacsText(text);
    // Unless always is set, the rewrite waits until at least half of the lines can go: with 30
    // kept, 20 dropped leave the file as it is and 30 cause a rewrite. This way most appends do
    // not copy the whole file.
    if (compacted.dropped == 0 || (!always && compacted.dropped < compacted.kept))
        return {};
    return replaceLocked(file, path, compacted.text);
}

} // namespace

MacsText readMacsText(std::string_view text)
{
    MacsText macs;
    if (text.size() > kMaxMacsBytes) {
        macs.problem = "macs.ini is larger than 1 MiB";
        return macs;
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const std::size_t line =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + nul, '\n'));
        macs.problem = "macs.ini line " + std::to_string(line) + ": a NUL byte";
        return macs;
    }
    std::size_t number = 0;
    for (const std::string_view raw : splitLines(text)) {
        // Blank lines and comments count too, so the number is the one an editor shows.
        ++number;
        Line line = readLine(raw);
        if (line.kind == Line::Kind::Entry) {
            line.entry.line = number;
            macs.entries.push_back(std::move(line.entry));
        } else if (line.kind == Line::Kind::Refused && macs.problem.empty()) {
            macs.problem = "macs.ini line " + std::to_string(number) + ": " + line.problem;
        }
    }
    // entries may be filled even when problem is set, so callers have to look at problem first.
    return macs;
}

// The last entry of each kind wins, and one written by hand goes before a learned one even if the
// learned one comes later. Null when the PC has no entry. The pointer leads into macs and is valid
// only while that exists.
const MacEntry* macFor(const MacsText& macs, std::string_view pc)
{
    const std::string wanted = lower(pc);
    const MacEntry* byHand = nullptr;
    const MacEntry* learned = nullptr;
    for (const MacEntry& entry : macs.entries) {
        if (lower(entry.pc) != wanted)
            continue;
        (entry.learned ? learned : byHand) = &entry;
    }
    return byHand ? byHand : learned;
}

// Three results: found with the entry, a problem, or neither when the file is missing or does not
// name the PC. One bad line anywhere is a problem for every PC.
MacLookup readMacFor(const std::string& path, std::string_view pc)
{
    MacLookup lookup;
    const FileText file = readRegularFile("macs.ini", path, kMaxMacsBytes);
    if (file.missing)
        return lookup;
    if (!file.problem.empty()) {
        lookup.problem = file.problem;
        return lookup;
    }
    const MacsText macs = readMacsText(file.text);
    if (!macs.problem.empty()) {
        lookup.problem = macs.problem;
        return lookup;
    }
    if (const MacEntry* entry = macFor(macs, pc)) {
        lookup.found = true;
        lookup.entry = *entry;
    }
    return lookup;
}

// Gives no line break; the callers add it. The name keeps the case it was given in, since
// comparisons use lower().
std::string handMacLine(std::string_view pc, const MacAddress& mac,
                        const std::optional<Ipv4Net>& net)
{
    return std::string(pc) + " = " + macText(mac) + (net ? " " + ipv4NetText(*net) : "");
}

// pc and source go in as they are, so neither may contain a line break.
std::string learnedMacLine(std::string_view pc, const MacAddress& mac, std::time_t when,
                           std::string_view source, const std::optional<Ipv4Net>& net)
{
    return handMacLine(pc, mac, net) + "  " + std::string(kLearnedMark) + isoStamp(when) +
           " from " + std::string(source);
}

// Drops a learned line when a later learned line names the same PC; hand-written, blank, comment
// and refused lines all stay, in their order. Each kept line ends in a line break, even if the
// last one had none.
CompactedMacs compactMacsText(std::string_view text)
{
    const std::vector<std::string_view> raw = splitLines(text);
    std::vector<Line> lines;
    lines.reserve(raw.size());
    for (const std::string_view line : raw)
        lines.push_back(readLine(line));
    // Going backwards, the first learned line of a PC is its last.
    std::vector<bool> keep(lines.size(), true);
    // With learned lines for a, b and a again, the loop sees the last a first and keeps it, keeps
    // b, and drops the first a because insert() finds it already there: kept 2, dropped 1.
    std::unordered_set<std::string> seen;
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].kind == Line::Kind::Entry && lines[i].entry.learned)
            keep[i] = seen.insert(lines[i].pc).second;
    }
    CompactedMacs compacted;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!keep[i]) {
            ++compacted.dropped;
            continue;
        }
        ++compacted.kept;
        compacted.text += raw[i];
        compacted.text += '\n';
    }
    return compacted;
}

std::string appendLearnedMac(const std::string& path, std::string_view pc, const MacAddress& mac,
                             std::time_t when, std::string_view source, std::size_t compactAbove,
                             const std::optional<Ipv4Net>& net)
{
    // A name that hostProblem() refuses would make a line that readLine() refuses, and with it the
    // whole file.
    if (const InputProblem problem = hostProblem(pc))
        return problem.text();
    // Held until the function returns, so that the check, the append and any compacting are one
    // step for every writer that takes this lock.
    const LockedFile file(path);
    if (file.fd() < 0)
        return file.problem();
    // Only to a file that the wake-up can read: a line added to one it
    // refuses would be lost, and the file would look as if it knew the PC.
    std::string problem;
    const std::string text = readLocked(file, path, problem);
    if (const MacsText macs = readMacsText(text); !macs.problem.empty())
        return macs.problem;
    if (!problem.empty())
        return problem;
    const off_t size = static_cast<off_t>(text.size());
    std::string record = learnedMacLine(pc, mac, when, source, net) + "\n";
    // A file edited by hand may lack its last line break.
    if (!text.empty() && text.back() != '\n')
        record.insert(0, 1, '\n');
    // Nor may the line make it one that the wake-up refuses: compacted, or not at all.
    if (text.size() + record.size() > kMaxMacsBytes) {
        // The new line is the last one in this text, so compacting keeps it and drops older
        // learned lines of the same PC to make room.
        const CompactedMacs compacted = compactMacsText(text + record);
        if (compacted.text.size() > kMaxMacsBytes)
            return "macs.ini " + path + " would be larger than 1 MiB";
        return replaceLocked(file, path, compacted.text);
    }
    // Repeated only when a signal came before anything was written. A short write is not continued
    // but undone below, back to size, the length read under this same lock.
    ssize_t written;
    do {
        written = write(file.fd(), record.data(), record.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0 || static_cast<std::size_t>(written) != record.size()) {
        problem = written < 0 ? errorText("write", path) : "cannot write " + path + ": short write";
        // Never half a line: what was written of it goes again.
        if (written > 0 && ftruncate(file.fd(), size) != 0)
            problem += "; " + errorText("truncate", path);
        return problem;
    }
    // The line is already in the file at this point, so a problem returned from here concerns only
    // the compacting.
    if (static_cast<std::size_t>(size) + record.size() > compactAbove)
        return compactLocked(file, path, false);
    return {};
}

std::string compactMacsFile(const std::string& path)
{
    const LockedFile file(path);
    if (file.fd() < 0)
        return file.problem();
    // Here a single superseded line is enough for a rewrite; without one the file is not touched.
    return compactLocked(file, path, true);
}

std::string setMacByHand(const std::string& path, std::string_view pc, const MacAddress& mac,
                         const std::optional<Ipv4Net>& net)
{
    if (const InputProblem problem = hostProblem(pc))
        return problem.text();
    // The bytes did not necessarily come from macProblem(), so they go through it as text, which
    // refuses zero, broadcast and group addresses here too.
    if (const InputProblem problem = macProblem(macText(mac)))
        return problem.text();
    const LockedFile file(path);
    if (file.fd() < 0)
        return file.problem();
    std::string problem;
    const std::string text = readLocked(file, path, problem);
    // Only the reading has to succeed. Lines that are refused do not stop the change, so a broken
    // line of this PC can be put right this way.
    if (!problem.empty())
        return problem;
    const std::string wanted = lower(pc);
    const std::string line = handMacLine(pc, mac, net);
    std::string result;
    bool placed = false;
    for (const std::string_view raw : splitLines(text)) {
        const Line read = readLine(raw);
        // Covers refused lines of the PC as well as its hand-written entries. The first is
        // replaced where it stands and later ones go; learned lines stay, because macFor() prefers
        // the hand-written one anyway.
        const bool byHand =
            read.pc == wanted && !(read.kind == Line::Kind::Entry && read.entry.learned);
        if (byHand && placed)
            continue;
        result += byHand ? std::string_view(line) : raw;
        result += '\n';
        placed = placed || byHand;
    }
    // The PC had no such line yet, so it gets one at the end.
    if (!placed)
        result += line + "\n";
    return replaceLocked(file, path, compactMacsText(result).text);
}

// Works on text alone, without file or lock. Unlike setMacByHand() it also removes the learned
// lines of the PCs in macs.
std::string withMacsByHand(std::string_view text,
                           const std::vector<std::pair<std::string, MacAddress>>& macs)
{
    std::unordered_map<std::string, std::size_t> wanted;
    // When names differ only in case, the last one wins: for Office at 0 and office at 1, the map
    // holds 1.
    for (std::size_t i = 0; i < macs.size(); ++i)
        wanted[lower(macs[i].first)] = i;
    std::vector<bool> placed(macs.size(), false);
    std::string result;
    for (const std::string_view raw : splitLines(text)) {
        const Line read = readLine(raw);
        const auto found = read.pc.empty() ? wanted.end() : wanted.find(read.pc);
        if (found == wanted.end()) {
            result += raw;
            result += '\n';
            continue;
        }
        const bool learned = read.kind == Line::Kind::Entry && read.entry.learned;
        // A learned line goes without marking its PC as placed, so a PC that had only learned
        // lines gets its new line at the end.
        if (learned || placed[found->second])
            continue;
        result += handMacLine(macs[found->second].first, macs[found->second].second);
        result += '\n';
        placed[found->second] = true;
    }
    for (std::size_t i = 0; i < macs.size(); ++i) {
        // The second test skips the earlier of two equal names: index 0 is never placed, but the
        // map holds 1, so only the later one is written.
        if (!placed[i] && wanted[lower(macs[i].first)] == i)
            result += handMacLine(macs[i].first, macs[i].second) + "\n";
    }
    return compactMacsText(result).text;
}

} // namespace poweroff
