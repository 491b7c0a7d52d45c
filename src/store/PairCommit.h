// Files of one folder replaced as one step, so that a kill or a crash leaves
// all the old ones or all the new ones, and the recovery of interrupted writes.
// Every write of a data file goes through here; LineFile.h includes it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace LineFile {

// One file's whole new content, as lines, for commit().
struct FileText {
    QString path;
    QStringList lines;
};

// Replaces files of one folder and deletes others there as one step: a kill
// or a crash at any moment leaves either all the old files or, once the next
// reader or recoverPendingWrites() has completed it, all the new ones. Every
// file is checked first (as writeLines() and deleteFile() check it), so a
// refused one changes nothing. Each new content is written in full to a
// temporary file beside its file and synced, an intent file in the folder
// (".halvern-intent") names the temporary files, their targets and the files
// to delete, then come the renames, the deletions, a sync of the folder, and
// the intent goes. A commit, readRows() and recoverPendingWrites() of one
// folder take turns (an advisory lock on the folder), also across processes;
// one that waits more than 10 seconds fails with EWOULDBLOCK.
void commit(const QList<FileText>& files, const QStringList& deletions = {});

// One file's whole new content, as bytes, for commitBytes().
struct FileBytes {
    QString path;
    QByteArray bytes;
};

// commit() for contents given as bytes (a file whose format is not lines
// ended by CR LF).
void commitBytes(const QList<FileBytes>& files, const QStringList& deletions = {});

// What recoverPendingWrites() did.
struct Recovery {
    int completedCommits = 0;   // pending intents completed (rolled forward)
    int removedTemporaries = 0; // temporary files of interrupted writes removed
    friend bool operator==(const Recovery&, const Recovery&) = default;
};

// Run before anything reads the data folder: completes a commit that a kill
// interrupted after its intent was written, and removes the temporary files
// that interrupted writes left in the data folder (and those of log.txt and
// results.csv in the working directory). A missing or unreadable folder is
// left to the reads that follow; a commit that cannot be completed throws
// IoError and stays pending.
Recovery recoverPendingWrites();
// The same for one folder and its files only.
Recovery recoverPendingWrites(const QString& folder);

// The steps of a commit, in order, for tests that stop one at a chosen step.
enum class CommitStep {
    TemporariesWritten,
    IntentWritten,
    FileRenamed,
    FilesDeleted,
    FolderSynced
};
// Called at each step (with the file's index for FileRenamed); empty: none.
void setCommitStepHook(std::function<void(CommitStep step, int index)> hook);

} // namespace LineFile

// For the store's own readers and writers, under the folder's lock
// (FileAccess::FolderLock).
namespace PairCommit {

// Completes the commit that the folder's intent names, if there is one: the
// temporary files still there are renamed over their targets (each was
// written in full and synced before the intent existed), the files to delete
// are deleted, and the intent goes. Doing it twice is harmless. The caller
// holds the folder's lock.
bool completeIntent(const QByteArray& folder);

// commit() of contents given as bytes, without the allocation guard; it
// takes the folder's lock itself.
void commitFiles(const QList<std::pair<QString, QByteArray>>& files, const QStringList& deletions);

} // namespace PairCommit
