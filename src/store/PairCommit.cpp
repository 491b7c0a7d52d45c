// Files of one folder replaced as one step: the intent that journals a
// commit, its completion after a kill, and the recovery of interrupted writes.
#include "store/PairCommit.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/FileAccess.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileAccess;

namespace {

// The intent of a pending commit is ".halvern-intent".
const QByteArray kIntentName = ".halvern-intent";
// An intent names a few files; anything larger is not one of ours.
constexpr qint64 kMaxIntentBytes = 1024 * 1024;

std::function<void(LineFile::CommitStep, int)>& commitStepHook()
{
    static std::function<void(LineFile::CommitStep, int)> hook;
    return hook;
}

void reachStep(LineFile::CommitStep step, int index = 0)
{
    if (commitStepHook())
        commitStepHook()(step, index);
}

bool isTempName(const QByteArray& name)
{
    if (name.size() <= kTempExtra || !name.startsWith('.'))
        return false;
    if (name.mid(name.size() - 15, 9) != kTempMark)
        return false;
    for (const char c : name.right(6)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// The temporary files of the program's versions before the pair commit:
// "." + name + "." + six characters as mkstemp() makes them (a digit or a
// capital among them, so that ".groups.ini.backup" is no temporary file), for
// names ending in ".ini" (or, in the working directory, log.txt and
// results.csv), and only beside that file.
bool isOldTempName(const QByteArray& folder, const QByteArray& name,
                   const QList<QByteArray>& ownNames)
{
    if (name.size() < 9 || !name.startsWith('.') || name[name.size() - 7] != '.')
        return false;
    bool random = false;
    for (const char c : name.right(6)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
        random = random || std::isdigit(static_cast<unsigned char>(c)) ||
                 std::isupper(static_cast<unsigned char>(c));
    }
    if (!random)
        return false;
    const QByteArray file = name.mid(1, name.size() - 8);
    if (ownNames.isEmpty() ? !(file.size() > 4 && file.endsWith(".ini")) : !ownNames.contains(file))
        return false;
    struct stat st;
    return ::lstat((folder + '/' + file).constData(), &st) == 0;
}

// One line of an intent: a word, then percent-encoded paths relative to the
// folder.
QByteArray intentLine(const QByteArray& word, const QList<QByteArray>& paths)
{
    QByteArray line = word;
    for (const QByteArray& p : paths)
        line += ' ' + p.toPercentEncoding("/");
    return line + '\n';
}

// A path of an intent: relative, inside the folder, without "." or "..".
bool isIntentPath(const QByteArray& relative)
{
    if (relative.isEmpty() || relative.startsWith('/') || relative.contains('\0'))
        return false;
    for (const QByteArray& part : relative.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

struct Intent {
    QList<std::pair<QByteArray, QByteArray>> renames; // temporary file, target
    QList<QByteArray> deletions;
};

std::optional<Intent> parseIntent(const QByteArray& text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines[0] != "halvern-intent 1" || !lines.last().isEmpty() ||
        lines[lines.size() - 2] != "end")
        return std::nullopt;
    Intent intent;
    for (qsizetype i = 1; i + 2 < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        QList<QByteArray> paths;
        for (qsizetype w = 1; w < words.size(); ++w) {
            paths.append(QByteArray::fromPercentEncoding(words[w]));
            if (!isIntentPath(paths.last()))
                return std::nullopt;
        }
        if (words[0] == "rename" && paths.size() == 2 && isTempName(baseName(paths[0])))
            intent.renames.append({paths[0], paths[1]});
        else if (words[0] == "remove" && paths.size() == 1 && !paths[0].contains('/'))
            intent.deletions.append(paths[0]);
        else
            return std::nullopt;
    }
    return intent;
}

} // namespace

namespace PairCommit {

// Completes the commit that the folder's intent names, if there is one: the
// temporary files still there are renamed over their targets (each was
// written in full and synced before the intent existed), the files to delete
// are deleted, and the intent goes. Doing it twice is harmless. The caller
// holds the folder's lock.
bool completeIntent(const QByteArray& folder)
{
    const QByteArray intentPath = folder + '/' + kIntentName;
    const QString shown = LocalText::decode(intentPath);
    struct stat st;
    if (::lstat(intentPath.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        throw IoError(errno, shown);
    }
    if (!S_ISREG(st.st_mode))
        throw IoError(EACCES, shown);
    const std::optional<Intent> intent =
        parseIntent(readBounded(shown, intentPath, kMaxIntentBytes));
    // An intent is renamed into place whole, so one that does not read as
    // one was never written by this program; nothing it names is touched.
    if (intent) {
        QList<QByteArray> folders{folder};
        const QByteArray inside = canonical(folder);
        for (const auto& [temp, target] : intent->renames) {
            const QByteArray from = folder + '/' + temp;
            const QByteArray to = folder + '/' + target;
            // A file of a folder below this one stays there, also when that
            // folder became a link since, and none comes in from elsewhere.
            const QByteArray below = canonical(folderOf(to)), source = canonical(folderOf(from));
            if ((below != inside && !liesInside(below, inside)) ||
                (source != inside && !liesInside(source, inside)))
                throw IoError(EACCES, LocalText::decode(to));
            if (::lstat(from.constData(), &st) != 0) {
                if (errno == ENOENT)
                    continue; // renamed before the kill
                throw IoError(errno, LocalText::decode(to));
            }
            if (!S_ISREG(st.st_mode) || ::rename(from.constData(), to.constData()) != 0)
                throw IoError(S_ISREG(st.st_mode) ? errno : EACCES, LocalText::decode(to));
            if (!folders.contains(folderOf(to)))
                folders.append(folderOf(to));
        }
        for (const QByteArray& name : intent->deletions) {
            const QByteArray gone = folder + '/' + name;
            if (::lstat(gone.constData(), &st) == 0 && !S_ISDIR(st.st_mode) &&
                ::unlink(gone.constData()) != 0 && errno != ENOENT)
                throw IoError(errno, LocalText::decode(gone));
        }
        for (const QByteArray& f : folders)
            syncFolder(f, LocalText::decode(f));
    }
    if (::unlink(intentPath.constData()) != 0 && errno != ENOENT)
        throw IoError(errno, shown);
    return intent.has_value();
}

} // namespace PairCommit

namespace {

// Removes the temporary files of interrupted writes from a folder: regular
// files of the program's own pattern, and when ownNames is given only those
// of these names. The caller holds the folder's lock.
int removeTemporaries(const QByteArray& folder, const QList<QByteArray>& ownNames)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    QList<QByteArray> stray;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        bool ours = isOldTempName(folder, name, ownNames);
        if (!ours && isTempName(name)) {
            const QByteArray file = name.mid(1, name.size() - kTempExtra);
            ours = ownNames.isEmpty() || ownNames.contains(file);
        }
        if (ours)
            stray.append(name);
    }
    ::closedir(dir);
    int removed = 0;
    for (const QByteArray& name : stray) {
        const QByteArray path = folder + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

// A path of a file in the folder (as given, or as a link resolved it)
// relative to that folder.
QByteArray relativeTo(const QByteArray& folder, const QByteArray& path)
{
    if (path.startsWith(folder + '/'))
        return path.mid(folder.size() + 1);
    return path.mid(canonical(folder).size() + 1);
}

} // namespace

namespace PairCommit {

void commitFiles(const QList<std::pair<QString, QByteArray>>& files, const QStringList& deletions)
{
    if (files.isEmpty())
        return;
    const QString& firstPath = files.first().first;
    const QByteArray folder = folderOf(nativePath(firstPath));
    FolderLock lock(folder, firstPath);
    // A commit that a kill left pending is completed before this one looks
    // at the files and writes its own intent.
    completeIntent(folder);

    // Every file is looked at before anything is written.
    QList<DataFile> targets;
    for (const auto& [path, data] : files) {
        const QByteArray native = nativePath(path);
        if (folderOf(native) != folder)
            throw IoError(EINVAL, path);
        DataFile file = locate(path, native);
        checkWritable(path, native, file);
        // Two names for one file would commit only one of their contents.
        const QByteArray name = baseName(file.target);
        for (const DataFile& other : targets) {
            if (other.target == file.target ||
                (file.exists && other.exists && other.st.st_dev == file.st.st_dev &&
                 other.st.st_ino == file.st.st_ino))
                throw IoError(EACCES, path);
        }
        if (name == kIntentName || isTempName(name))
            throw IoError(EACCES, path);
        targets.append(file);
    }
    for (const QString& path : deletions) {
        const QByteArray native = nativePath(path);
        if (folderOf(native) != folder)
            throw IoError(EINVAL, path);
        checkDeletable(path, native);
    }

    QList<QByteArray> temps;
    try {
        for (qsizetype i = 0; i < files.size(); ++i)
            temps.append(writeTemporary(files[i].first, targets[i], files[i].second));
    } catch (...) {
        for (const QByteArray& temp : temps)
            ::unlink(temp.constData());
        throw;
    }
    reachStep(LineFile::CommitStep::TemporariesWritten);

    // One file alone is replaced whole by its rename; more than one need an
    // intent that a reader after a kill completes.
    const bool together = files.size() > 1 || !deletions.isEmpty();
    const QByteArray intentPath = folder + '/' + kIntentName;
    if (together) {
        QByteArray intent = "halvern-intent 1\n";
        for (qsizetype i = 0; i < files.size(); ++i)
            intent += intentLine(
                "rename", {relativeTo(folder, temps[i]), relativeTo(folder, targets[i].target)});
        for (const QString& path : deletions)
            intent += intentLine("remove", {baseName(nativePath(path))});
        intent += "end\n";
        const DataFile intentFile{intentPath, false, {}};
        QByteArray intentTemp;
        try {
            intentTemp = writeTemporary(LocalText::decode(intentPath), intentFile, intent);
            if (::rename(intentTemp.constData(), intentPath.constData()) != 0)
                throw IoError(errno, firstPath);
            syncFolder(folder, firstPath);
        } catch (...) {
            if (!intentTemp.isEmpty())
                ::unlink(intentTemp.constData());
            for (const QByteArray& temp : temps)
                ::unlink(temp.constData());
            throw;
        }
        reachStep(LineFile::CommitStep::IntentWritten);
    }

    // From here on the new files are the committed ones: a failure leaves
    // the intent, which the next reader completes.
    QList<QByteArray> folders{folder};
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].constData(), targets[i].target.constData()) != 0) {
            const int error = errno;
            if (!together)
                ::unlink(temps[i].constData());
            throw IoError(error, files[i].first);
        }
        if (!folders.contains(folderOf(targets[i].target)))
            folders.append(folderOf(targets[i].target));
        reachStep(LineFile::CommitStep::FileRenamed, int(i));
    }
    for (const QString& path : deletions) {
        if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
            throw IoError(errno, path);
    }
    reachStep(LineFile::CommitStep::FilesDeleted);
    if (together) {
        for (const QByteArray& f : folders)
            syncFolder(f, firstPath);
        reachStep(LineFile::CommitStep::FolderSynced);
        if (::unlink(intentPath.constData()) != 0 && errno != ENOENT)
            throw IoError(errno, firstPath);
    }
}

} // namespace PairCommit

using namespace PairCommit;

namespace LineFile {

void commit(const QList<FileText>& files, const QStringList& deletions)
{
    const QString first = files.isEmpty() ? QString() : files.first().path;
    guarded(first, [&] {
        QList<std::pair<QString, QByteArray>> contents;
        for (const FileText& file : files)
            contents.append({file.path, linesToBytes(file.lines)});
        commitFiles(contents, deletions);
    });
}

void commitBytes(const QList<FileBytes>& files, const QStringList& deletions)
{
    const QString first = files.isEmpty() ? QString() : files.first().path;
    guarded(first, [&] {
        QList<std::pair<QString, QByteArray>> contents;
        for (const FileBytes& file : files)
            contents.append({file.path, file.bytes});
        commitFiles(contents, deletions);
    });
}

Recovery recoverPendingWrites(const QString& folder)
{
    const QByteArray native = nativePath(folder);
    return guarded(folder, [&] {
        Recovery done;
        if (!isFolder(native))
            return done;
        FolderLock lock(native, folder);
        done.completedCommits = completeIntent(native) ? 1 : 0;
        done.removedTemporaries = removeTemporaries(native, {});
        return done;
    });
}

Recovery recoverPendingWrites()
{
    Recovery done = recoverPendingWrites(DataPaths::dataFolder());
    // log.txt and results.csv are written beside the data folder.
    const QString working = QStringLiteral(".");
    guarded(working, [&] {
        FolderLock lock(".", working);
        done.removedTemporaries += removeTemporaries(
            ".", {nativePath(DataPaths::runLog()), nativePath(DataPaths::results())});
    });
    return done;
}

void setCommitStepHook(std::function<void(CommitStep, int)> hook)
{
    commitStepHook() = std::move(hook);
}

} // namespace LineFile
