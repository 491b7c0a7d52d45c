// The one reader and writer of data/power-history.csv: every power state
// Halvern saw a PC change to, appended as it is seen. A heading line, then
// one line per state: time (UTC, ISO 8601 with Z), group, PC, state (on,
// off, asleep) and how it was seen (confirmed, check, power-on, look, run),
// cells as results.csv writes them (the formula guard, RFC 4180 quotes), CR
// LF after every line. Only whole lines are ever written; a line that a
// crash cut short is left out when read, and the file goes on after it.
// Above 16 MiB the file becomes power-history.1.csv (the one kept before it)
// and a new one begins.
#pragma once

#include "errors/Expected.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class PowerState { On, Off, Asleep };

// How a state was seen: the watch after a power-off confirmed it, a check,
// a Power On, a light look of the PC view, a run's connection.
enum class PowerSeen { Confirmed, Check, PowerOn, Look, Run };

struct PowerEntry {
    QDateTime time; // kept to the second, in UTC
    QString group;
    QString pc;
    PowerState state = PowerState::On;
    PowerSeen seen = PowerSeen::Check;
    friend bool operator==(const PowerEntry&, const PowerEntry&) = default;
};

// A PC of a group, as the history names it.
struct PowerPc {
    QString group;
    QString pc;
    friend bool operator==(const PowerPc&, const PowerPc&) = default;
};
size_t qHash(const PowerPc& pc, size_t seed = 0) noexcept;

namespace PowerHistory {

// A file above this size is turned before the next append: 16 MiB.
constexpr qint64 kTurnAbove = 16 * 1024 * 1024;
// A longer line is no entry: far more than a time, two names and two words.
constexpr qsizetype kMaxLineBytes = 4096;

QString path();       // "data/power-history.csv"
QString turnedPath(); // "data/power-history.1.csv"

// "Time,Group,PC,State,Seen".
QStringList heading();

// "on", "off", "asleep"; "confirmed", "check", "power-on", "look", "run".
QString stateWord(PowerState state);
QString seenWord(PowerSeen seen);

// One entry's line, with its CR LF.
QByteArray lineOf(const PowerEntry& entry);

// Appends the entries, in their order, as one write of whole lines. An entry
// that could not be read back (no valid time, a name that is empty or holds
// a control character) fails the whole batch before anything is written.
Expected<Done> append(const QList<PowerEntry>& entries);

// What a scan of the history read.
struct Scan {
    QList<PowerPc> pcs; // each PC met, numbered in the order met
    qint64 entries = 0; // entries handed on
    qint64 damaged = 0; // lines that are no entry: cut short, too long, foreign
    QDateTime first;    // the earliest time of any entry, also one not handed on
};

// Hands on every entry of both files, power-history.1.csv first, each in
// the order of its file, with the number of its PC in Scan::pcs. Entries at
// or after before (when valid) are not handed on. Missing files are an empty
// history; a file that cannot be read fails the scan.
Expected<Scan> scan(const std::function<void(const PowerEntry& entry, int pc)>& each,
                    const QDateTime& before = QDateTime());

// The newest entry of each PC: the latest time, of two at one time the one
// written last.
Expected<QHash<PowerPc, PowerEntry>> lastStates();

} // namespace PowerHistory
