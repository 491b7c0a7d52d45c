// Reading and writing the data folder's line files: ListFile (names closed by
// "EOF"), CheckStateFile ("checked"/"unchecked" per name) and settings files.
// Every operation opens, reads or writes whole, and closes; failures throw
// IoError.
#pragma once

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

// Every line of a file. A line ends at CR LF, at a lone LF or at a lone CR;
// text after the last line end is a last line.
QStringList readLines(const QString& path);

// Replaces the file with these lines, each ended by CR LF. The new content is
// written beside the file and renamed over it, so the old file stays whole
// when anything fails. A file without write permission fails with EACCES
// ("File access denied"), a missing folder with ENOTDIR ("Invalid filename").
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
// Both files are read before anything is returned.
QList<Row> readRows(const QString& listPath, const QString& statePath);

// "checked" or "unchecked" per row, in order, no "EOF".
void writeCheckStateFile(const QString& path, const QList<bool>& ticks);
void writeCheckStateFile(const QString& path, const QList<Row>& rows);

// The first count lines of a settings file; missing lines read as empty.
QStringList readSettings(const QString& path, int count);

// Deletes a file; a file that does not exist is no error. A file without write
// permission fails with EACCES, a missing folder with ENOTDIR.
void deleteFile(const QString& path);

} // namespace LineFile
