// Line files that only ever grow (the power history): whole lines appended
// as one synced write, the file turned when it grows large, and every line
// read back in pieces, so that a large file never stands in memory.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace LineFile {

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

} // namespace LineFile
