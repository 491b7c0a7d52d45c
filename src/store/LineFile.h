// Reading and writing the data folder's line files: ListFile (names closed by
// "EOF"), CheckStateFile ("checked"/"unchecked" per name) and settings files.
// Every operation opens, reads or writes whole, and closes; failures throw
// IoError. Every write is a commit of PairCommit.h (included here); files
// that only grow are AppendFile.h's.
//
// A data file is only ever a regular file: a fifo, device, folder or socket in
// its place, a dangling link, a link loop or a link that leads out of the
// folder holding it is refused with EACCES ("File access denied") before
// anything is read or changed. A link to a regular file inside that folder is
// read and written through (the link stays, its target changes). A file
// larger than kMaxFileBytes is refused the same way, unread, and a failed
// allocation while reading is an IoError with ENOMEM, never an abort.
#pragma once

// The commit every write goes through, for the callers of both.
#include "store/PairCommit.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// A ListFile ("EOF" after the names) and its CheckStateFile, and the
// deletion of the files named, as one commit().
void writePair(const QString& listPath, const QStringList& names, const QString& statePath,
               const QList<bool>& ticks, const QStringList& deletions = {});

} // namespace LineFile
