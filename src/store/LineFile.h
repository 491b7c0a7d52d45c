// Reading and writing the data folder's line files: ListFile (names closed by
// "EOF"), CheckStateFile ("checked"/"unchecked" per name) and settings files.
// Every operation opens, reads or writes whole, and closes; failures throw
// IoError.
//
// A data file is only ever a regular file: a fifo, device, folder or socket in
// its place, a dangling link, a link loop or a link that leads out of the
// folder holding it is refused with EACCES ("File access denied") before
// anything is read or changed. A link to a regular file inside that folder is
// read and written through (the link stays, its target changes). A file
// larger than kMaxFileBytes is refused the same way, unread, and a failed
// allocation while reading is an IoError with ENOMEM, never an abort.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

inline const QString kEofLine = QStringLiteral("EOF");
inline const QString kChecked = QStringLiteral("checked");
inline const QString kUnchecked = QStringLiteral("unchecked");

// One row of a list: a name exactly as stored and its tick.
struct Row {
    QString name;
    bool ticked = false;
    friend bool operator==(const Row&, const Row&) = default;
};

namespace LineFile {

// The largest data file that is read: 64 MiB.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// Every line of a file. A line ends at CR LF, at a lone LF or at a lone CR;
// text after the last line end is a last line.
QStringList readLines(const QString& path);

// Replaces the file with these lines, each ended by CR LF. The new content is
// written beside the file and renamed over it, so the old file stays whole
// when anything fails; the new file keeps the old one's mode, and its owner
// and group where the program may set them. A file without write permission
// fails with EACCES ("File access denied"), a missing folder with ENOTDIR
// ("Invalid filename").
void writeLines(const QString& path, const QStringList& lines);

// The bytes of a file, and a file replaced by these bytes as writeLines()
// replaces it.
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// The names of a ListFile: the lines before the first "EOF" line, or all lines
// when the file has none.
QStringList readListFile(const QString& path);

// The names in order, then "EOF".
void writeListFile(const QString& path, const QStringList& names);

// A ListFile paired line by line with its CheckStateFile: a row is ticked when
// its state line is exactly "checked"; missing state lines leave rows unticked.
// A pending commit of the folder is completed first, and both files are read
// while no commit of this program runs, so the rows are never half of one
// save and half of another.
QList<Row> readRows(const QString& listPath, const QString& statePath);

// "checked" or "unchecked" per row, in order, no "EOF".
void writeCheckStateFile(const QString& path, const QList<bool>& ticks);
void writeCheckStateFile(const QString& path, const QList<Row>& rows);

// The first count lines of a settings file; missing lines read as empty.
QStringList readSettings(const QString& path, int count);

// Deletes a file; a file that does not exist is no error. A file without write
// permission fails with EACCES, a missing folder with ENOTDIR. A link goes,
// what it names stays.
void deleteFile(const QString& path);

// The bytes of lines as a data file holds them: each in the local text
// encoding, followed by CR LF.
QByteArray linesToBytes(const QStringList& lines);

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

// A ListFile ("EOF" after the names) and its CheckStateFile, and the
// deletion of the files named, as one commit().
void writePair(const QString& listPath, const QStringList& names, const QString& statePath,
               const QList<bool>& ticks, const QStringList& deletions = {});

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

// What scanLines() met.
struct LineScan {
    qint64 lines = 0;    // lines handed on
    qint64 tooLong = 0;  // lines longer than the bound, left out
    qint64 tornEnds = 0; // files whose last bytes are no whole line, left out
};

// Hands on every whole line of the files in turn, in pieces of the files as
// they are read, so that a large file never stands in memory: the bytes
// before each LF, without a CR before it. A line longer than maxLineBytes and
// the bytes after a file's last LF (a line whose writer never finished it)
// are left out and counted. The files are of one folder; a missing one is
// skipped, anything else in a file's place is refused as readLines() refuses
// it, and so is a file larger than kMaxFileBytes. All of them are opened
// while no appendLines() or commit of the folder runs, so that what they hold
// together is never half of an append's turn. Throws IoError.
LineScan scanLines(const QStringList& paths, qsizetype maxLineBytes,
                   const std::function<void(int file, QByteArrayView line)>& line);

// How appendLines() begins a file and when it turns it.
struct AppendRules {
    QByteArray header;    // what a new or empty file begins with: a whole line, or nothing
    qint64 turnAbove = 0; // a file larger than this is turned first; 0: never
    QString turnedPath;   // where a turned file goes, replacing what was there
};

// Appends whole lines (bytes that end with a line end) to a file that only
// ever grows, as one write on a file opened to append, synced before it
// returns. The file is found as writeLines() finds it (a regular file or a
// link to one in its folder; a special file or a link out of the folder is
// refused with EACCES) and made when missing with the mode a new data file
// gets. A file larger than turnAbove is first renamed to turnedPath and a new
// one with its owner and mode begun. When the file does not end with a line
// end (a crash cut its last line), the new lines begin on a line of their
// own; a write that fails is taken back. Appends and commits of one folder
// take turns (as commit() does). Throws IoError.
void appendLines(const QString& path, const QByteArray& lines, const AppendRules& rules = {});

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
