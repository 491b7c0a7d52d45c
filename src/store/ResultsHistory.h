// The history of results: the last kKept runs, checks and Power Ons, one file
// each in data/results, written as results.csv is. The oldest goes first when
// a new one would make more. Entries are ordered by a number each one takes
// in turn, so that no clock, however wrong, can hide or overwrite one; the
// time in a name only says when it was kept.
#pragma once

#include "store/ResultsFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ResultsHistory {

constexpr int kKept = 20;

enum class Kind { Run, Check, PowerOn };

struct Entry {
    QString path;   // "data/results/000042-20261218-220000-123-run.csv"
    QDateTime time; // when it was kept, local time, as the clock said
    Kind kind = Kind::Run;
    // Its place in the order of keeping, 1 for the first; 0 for an entry
    // of an earlier version of the program, whose name has no number and
    // which counts as older than any numbered one.
    qint64 number = 0;
};

// "data/results".
QString folder();

// "run", "check", "power-on": the end of the file's name.
QString kindName(Kind kind);
// "Run", "Check", "Power On": what the window calls it.
QString kindText(Kind kind);

// Keeps the records as the newest entry (made at time, numbered one above
// the newest), then removes the oldest until kKept remain. The folder is made
// when missing; a folder that is a link or not a folder is not written
// through (IoError).
Entry add(Kind kind, const QList<ResultsRecord>& records, const QDateTime& time);

// add() for the end of a run, which a history that cannot be written must not
// change: done, or the one line that says why.
Expected<Done> save(Kind kind, const QList<ResultsRecord>& records, const QDateTime& time);

// The entries, newest first; files of other names are not entries.
QList<Entry> entries();

// Completes or removes what a write that was killed left in data/results
// (its temporary files, a pending commit), as start-up does for the data
// folder. Nothing for a folder that is missing, a link or no folder. The
// history is a record: a commit that cannot be completed now stays pending
// for the next write, which completes it or says why not.
void recoverInterruptedWrites();

// An entry's records (IoError, FormatError).
QList<ResultsRecord> read(const Entry& entry);

} // namespace ResultsHistory
