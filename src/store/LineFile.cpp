// The data folder's line files: lines ended by CR LF, ListFile ("EOF" after
// the names), CheckStateFile and settings files, and the pair of the two.
#include "store/LineFile.h"

#include "errors/UserError.h"
#include "store/FileAccess.h"
#include "store/LocalText.h"

#include <cerrno>
#include <unistd.h>

using namespace FileAccess;
using PairCommit::commitFiles;
using PairCommit::completeIntent;

namespace {

void replaceFile(const QString& path, const QByteArray& data)
{
    commitFiles({{path, data}}, {});
}

QStringList stateLines(const QList<bool>& ticks)
{
    QStringList lines;
    lines.reserve(ticks.size());
    for (const bool ticked : ticks)
        lines.append(ticked ? kChecked : kUnchecked);
    return lines;
}

// Bytes are split before decoding, which is sound because no byte of a longer UTF-8 sequence
// equals CR or LF. "a\r\nb\n\nc" gives "a", "b", "" and "c".
QStringList splitLines(const QByteArray& data)
{
    QStringList lines;
    const char* p = data.constData();
    const qsizetype n = data.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != '\r' && p[i] != '\n')
            continue;
        lines.append(LocalText::decode(QByteArrayView(p + start, i - start)));
        // The LF of a CR LF is skipped, or it would count as an empty line of its own.
        if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A file that ends with a line end gets no extra empty line, and an empty file gives no lines.
    if (start < n)
        lines.append(LocalText::decode(QByteArrayView(p + start, n - start)));
    return lines;
}

QStringList namesOf(const QStringList& lines)
{
    // Only a line that is exactly "EOF" ends the names; when it comes first, the list is empty.
    const qsizetype eof = lines.indexOf(kEofLine);
    return eof < 0 ? lines : lines.first(eof);
}

} // namespace

namespace LineFile {

QByteArray linesToBytes(const QStringList& lines)
{
    QByteArray data;
    for (const QString& line : lines) {
        data += LocalText::encode(line);
        data += "\r\n";
    }
    return data;
}

QStringList readLines(const QString& path)
{
    return guarded(path, [&] { return splitLines(readWhole(path)); });
}

void writeLines(const QString& path, const QStringList& lines)
{
    guarded(path, [&] { replaceFile(path, linesToBytes(lines)); });
}

QByteArray readBytes(const QString& path)
{
    return guarded(path, [&] { return readWhole(path); });
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    guarded(path, [&] { replaceFile(path, bytes); });
}

QStringList readListFile(const QString& path)
{
    // Guards may nest: the outer one covers the work done on the lines after readLines() returns.
    return guarded(path, [&] { return namesOf(readLines(path)); });
}

void writeListFile(const QString& path, const QStringList& names)
{
    guarded(path, [&] {
        QStringList lines = names;
        lines.append(kEofLine);
        writeLines(path, lines);
    });
}

QList<Row> readRows(const QString& listPath, const QString& statePath)
{
    return guarded(listPath, [&] {
        const QByteArray folder = folderOf(nativePath(listPath));
        // The order matters: the lock keeps other commits out, the pending one is completed under
        // it, and only then are the two files read. The lock lasts until the rows are built, and
        // the reads inside take no lock, so they cannot wait for this one.
        FolderLock lock(folder, listPath);
        completeIntent(folder);
        const QStringList names = readListFile(listPath);
        const QStringList states = readLines(statePath);
        QList<Row> rows;
        rows.reserve(names.size());
        // The names decide the number of rows. Three names with the states "checked" and
        // "unchecked" give true, false, false; surplus state lines are ignored.
        for (qsizetype i = 0; i < names.size(); ++i)
            rows.append(Row{names[i], i < states.size() && states[i] == kChecked});
        return rows;
    });
}

void writeCheckStateFile(const QString& path, const QList<bool>& ticks)
{
    guarded(path, [&] { writeLines(path, stateLines(ticks)); });
}

void writeCheckStateFile(const QString& path, const QList<Row>& rows)
{
    QList<bool> ticks;
    ticks.reserve(rows.size());
    for (const Row& row : rows)
        ticks.append(row.ticked);
    writeCheckStateFile(path, ticks);
}

QStringList readSettings(const QString& path, int count)
{
    return guarded(path, [&] {
        QStringList lines = readLines(path);
        // The result has exactly count entries for a count of 0 or more, so a caller can index
        // them without checking the size.
        if (lines.size() > count)
            lines.resize(count);
        while (lines.size() < count)
            lines.append(QString());
        return lines;
    });
}

void deleteFile(const QString& path)
{
    const QByteArray native = nativePath(path);
    checkDeletable(path, native);
    // The file may vanish between the check and unlink(); ENOENT then means the wanted state is
    // already reached.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw IoError(errno, path);
}

// ticks[i] belongs to names[i], and the lengths are not compared: with too few ticks, readRows()
// shows the remaining names as unticked. A failed allocation is reported against listPath,
// whichever file it was for.
void writePair(const QString& listPath, const QStringList& names, const QString& statePath,
               const QList<bool>& ticks, const QStringList& deletions)
{
    guarded(listPath, [&] {
        QStringList lines = names;
        lines.append(kEofLine);
        // Both files and the deletions go into a single call; separate writes could leave new
        // names beside old ticks.
        commit({{listPath, lines}, {statePath, stateLines(ticks)}}, deletions);
    });
}

} // namespace LineFile
