// What every intent text and every results.csv must give, checked on the
// store's own functions; a broken rule aborts with its name.
#include "FuzzEntries.h"

#include "errors/UserError.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/ResultsFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace StoreFuzz {

namespace {

namespace fs = std::filesystem;

// Feeds one input at a time to the store's readers and ends the process through this function when
// a rule does not hold. For an intent, a sandbox is rebuilt on disk, snapshots are taken before
// and after the recovery, and the verdict decides which comparisons apply. For results, records
// are written and read back in memory, first ones made from the input's pieces, then those parsed
// from the input itself. An abort runs no destructors, so the sandbox folder of a broken rule
// stays on disk.
void require(bool holds, const char* rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

// Every entry below a folder, links not followed: "f" and the bytes of a
// regular file, "l" and the target of a link, "d" for a folder.
using Snapshot = std::map<std::string, std::string>;

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keys are paths relative to the folder, such as "pcs/Lab.ini", so two snapshots compare with ==
// as whole trees.
Snapshot snapshot(const fs::path& folder)
{
    Snapshot entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        // symlink_status describes the link itself. Links must be tested first and by this status,
        // or "spot" would be recorded as a regular file with the bytes of groups.ini.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status))
            entries[name] = "l" + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            entries[name] = "f" + contentOf(entry.path());
        else
            entries[name] = fs::is_directory(status) ? "d" : "?";
    }
    return entries;
}

void put(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    require(out.good(), "the sandbox cannot be set up");
}

const char* const kIntent = ".halvern-intent";

// The folder beside the data folder that no intent may reach, and the data
// folder itself, made afresh for each input. Every file holds bytes of its
// own, so that a file that ends up with made-up bytes shows.
struct Sandbox {
    fs::path root;
    fs::path data;
    fs::path outside;

    Sandbox()
    {
        // mkdtemp replaces the X's in this buffer, so the pattern must be a writable string and
        // root can be set only after the call.
        std::string pattern = (fs::temp_directory_path() / "halvern-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "no sandbox folder");
        root = pattern;
        data = root / "data";
        outside = root / "outside";
    }
    ~Sandbox()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void reset(std::string_view intent)
    {
        // The previous input may have renamed or removed files, so both folders are rebuilt rather
        // than repaired. Removing data deletes the link "away" without following it.
        fs::remove_all(data);
        fs::remove_all(outside);
        fs::create_directories(data / "pcs");
        fs::create_directories(outside);
        put(outside / "keep.ini", "outside\r\n");
        put(outside / ".keep.ini.halvern-Mn78Op", "outside temporary\r\n");
        put(data / "groups.ini", "Lab\r\nEOF\r\n");
        put(data / "groupsconfig.ini", "checked\r\n");
        // Each temporary differs from the file it would replace, so a completed rename shows in
        // the snapshot.
        put(data / ".groups.ini.halvern-Ab12Cd", "Lab\r\nHall\r\nEOF\r\n");
        put(data / ".groupsconfig.ini.halvern-Ef34Gh", "checked\r\nunchecked\r\n");
        put(data / "pcs" / "Lab.ini", "pc-01\r\nEOF\r\n");
        put(data / "pcs" / ".Lab.ini.halvern-Ij56Kl", "pc-01\r\npc-02\r\nEOF\r\n");
        fs::create_symlink("../outside", data / "away");
        fs::create_symlink("groups.ini", data / "spot");
        put(data / kIntent, std::string(intent));
    }
};

// The temporary files of interrupted writes in the data folder itself, which
// every recovery removes: "." + name + ".halvern-" + six letters or digits.
bool isTopTemporary(const std::string& name)
{
    // The shortest match has 17 characters: the dot, a name of one character, nine of marker and
    // six at the end. A slash means a folder further down, which this rule leaves out.
    if (name.find('/') != std::string::npos || name.size() <= 16 || name[0] != '.')
        return false;
    // In ".groups.ini.halvern-Ab12Cd", 26 characters long, the marker is looked for at 26 - 15 =
    // 11 and the last six start at 20.
    if (name.compare(name.size() - 15, 9, ".halvern-") != 0)
        return false;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        // The cast is needed because isalnum is undefined for negative char values, which bytes
        // above 127 can be.
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

// Takes its snapshot by value, so the caller's copy keeps the erased entries for later checks.
Snapshot withoutIntentAndTemporaries(Snapshot entries)
{
    std::erase_if(entries, [](const auto& entry) {
        return entry.first == kIntent || isTopTemporary(entry.first);
    });
    return entries;
}

} // namespace

Verdict intentFile(std::string_view data)
{
    // One sandbox serves the whole process; reset gives every input the same starting tree.
    static Sandbox sandbox;
    sandbox.reset(data);
    const Snapshot outsideBefore = snapshot(sandbox.outside);
    const Snapshot before = snapshot(sandbox.data);
    const QString folder = QString::fromStdString(sandbox.data.string());

    Verdict verdict = Verdict::Refused;
    try {
        const LineFile::Recovery done = LineFile::recoverPendingWrites(folder);
        require(done.completedCommits == 0 || done.completedCommits == 1,
                "a recovery completed more than one commit");
        // No completed commit counts as refused. Exceptions other than IoError are not caught here
        // and leave the function.
        verdict = done.completedCommits == 1 ? Verdict::Accepted : Verdict::Refused;
    } catch (const IoError&) {
        verdict = Verdict::Failed;
    }

    require(snapshot(sandbox.outside) == outsideBefore,
            "a recovery changed a file outside the data folder");
    // Asked without following links, so a link put in place of the folder counts as gone too.
    require(fs::is_directory(fs::symlink_status(sandbox.data)), "the data folder is gone");
    const Snapshot after = snapshot(sandbox.data);
    if (verdict == Verdict::Failed) {
        // The intent must still be there byte for byte, so that a later start can try again.
        require(after.count(kIntent) && after.at(kIntent) == "f" + std::string(data),
                "a commit that could not be completed is no longer pending");
    } else {
        require(!after.count(kIntent), "a recovery left the intent");
        for (const auto& [name, kind] : after)
            require(!isTopTemporary(name), "a recovery left a temporary file of the folder");
    }
    if (verdict == Verdict::Refused)
        require(withoutIntentAndTemporaries(after) == withoutIntentAndTemporaries(before),
                "a text that is no intent changed the data folder");
    for (const auto& [name, kind] : after) {
        if (kind[0] != 'f')
            continue;
        // Only the bytes are compared, not the names, because a completed commit moves a
        // temporary's bytes to another name. The unchanged intent of a failed commit passes as
        // well, being in the first snapshot.
        bool held = false;
        for (const auto& [oldName, oldKind] : before)
            held = held || oldKind == kind;
        require(held, "a file of the data folder holds bytes that none held before");
    }

    // A failed commit is left out: its intent is still pending, so a second recovery would have
    // work to do.
    if (verdict != Verdict::Failed) {
        const LineFile::Recovery again = LineFile::recoverPendingWrites(folder);
        require(again == LineFile::Recovery{}, "a second recovery found something to do");
        require(snapshot(sandbox.data) == after, "a second recovery changed the data folder");
    }
    return verdict;
}

Verdict resultsFile(std::string_view data)
{
    // The size is passed along because the input may hold NUL bytes, at which a plain C string
    // would end.
    const QByteArray bytes(data.data(), qsizetype(data.size()));

    // Records of the bytes' pieces, split at NUL: six texts and a count of
    // tries each.
    QList<ResultsRecord> made;
    const QList<QByteArray> pieces = bytes.split('\0');
    // Pieces that do not fill a record are dropped: 14 pieces give two records and leave two over.
    // Fewer than six leave the list empty, which must survive the round trip too.
    for (qsizetype i = 0; i + 6 <= pieces.size(); i += 6) {
        ResultsRecord r{LocalText::decode(pieces[i]),     LocalText::decode(pieces[i + 1]),
                        LocalText::decode(pieces[i + 2]), LocalText::decode(pieces[i + 3]),
                        LocalText::decode(pieces[i + 4]), LocalText::decode(pieces[i + 5])};
        // Gives 1 to 1000 tries, from the length of the record's first piece: length 0 gives 1,
        // 999 gives 1000, and 1000 gives 1 again.
        r.tries = 1 + int(pieces[i].size() % 1000);
        made.append(r);
    }
    try {
        // The comparison starts from the decoded texts, not the raw pieces. A FormatError here
        // breaks the rule, since toBytes wrote these bytes itself.
        require(ResultsFile::fromBytes(ResultsFile::toBytes(made)) == made,
                "written records do not read back as they were");
    } catch (const FormatError&) {
        require(false, "written records do not read back at all");
    }

    QList<ResultsRecord> records;
    try {
        records = ResultsFile::fromBytes(bytes);
    } catch (const FormatError&) {
        // Unlike above, a FormatError is a proper answer here, because the bytes come straight
        // from the input.
        return Verdict::Refused;
    }
    for (const ResultsRecord& r : records)
        require(r.tries >= 1, "a record of fewer than one try");
    // Records are compared, not bytes, so an accepted file may be written in a different form than
    // it was read.
    const QByteArray written = ResultsFile::toBytes(records);
    try {
        require(ResultsFile::fromBytes(written) == records,
                "records read and written again read back otherwise");
    } catch (const FormatError&) {
        require(false, "records read and written again do not read back");
    }
    return Verdict::Accepted;
}

} // namespace StoreFuzz
