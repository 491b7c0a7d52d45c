// The one reader and writer of results.csv, the last run's outcome per PC,
// beside log.txt in the working directory: a heading line, then one line per
// PC (group, PC, action, outcome, detail, ISO 8601 time, tries), quoted as
// RFC 4180 has it, CR LF after every line, in the data files' encoding. A
// cell that a spreadsheet would take for a formula (it begins with = + - @, a
// tab or a carriage return) is written with an apostrophe in front, which
// reading takes off again. A file of six columns (no tries) reads as one try
// per PC.
#pragma once

#include "errors/Expected.h"

#include <QList>
#include <QString>
#include <QStringList>

struct ResultsRecord {
    QString group;
    QString pc;
    QString action;
    QString outcome;
    QString detail;
    QString time;  // ISO 8601 with the offset, or empty
    int tries = 1; // how often the run started this PC: a retry adds one
    friend bool operator==(const ResultsRecord&, const ResultsRecord&) = default;
};

namespace ResultsFile {

// "Group,PC,Action,Outcome,Detail,Time,Tries".
QStringList heading();

// The file's bytes for these records, and the records of such bytes. A
// text that is not such a file throws FormatError.
QByteArray toBytes(const QList<ResultsRecord>& records);
QList<ResultsRecord> fromBytes(const QByteArray& bytes);

// results.csv replaced whole (through a temporary file and a rename), or
// read; failures throw IoError, a damaged file FormatError.
void write(const QList<ResultsRecord>& records);
QList<ResultsRecord> read();

// One cell as results.csv writes it (the formula guard, then RFC 4180
// quoting), and a cell's text as it was before the guard: for every CSV the
// program writes and reads back.
QByteArray cell(const QString& text);
QString unguarded(const QString& cell);

// write() for the end of a run, whose outcome a file that cannot be written
// must not change: done, or the one line that says why ("results.csv could
// not be written: File access denied.").
Expected<Done> save(const QList<ResultsRecord>& records);

} // namespace ResultsFile
