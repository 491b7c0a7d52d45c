// What the lab saved over a period of local days: hours off, nights left on,
// the energy saved and its cost per group (and per PC of one group), the kWh
// saved per day, the PCs most often left on and what the history cannot
// know. Counted from the power history (PowerHistory), the watts and price
// of energy.ini (EnergyFile) and the results history (ResultsHistory).
//
// A PC is off (asleep counts as off) from the moment it was seen off to the
// next moment it was seen on; an interval still open ends at now. Before a
// PC's first line its state is unknown, so it saves nothing there and its
// nights are not counted. A night is 22:00 to 06:00 local time, its real
// length (7 or 9 hours across a change of the clock); a PC was left on when
// it was on for more than half of it. A night belongs to the day it begins
// on, and counts only once it has ended and the PC's state is known for the
// whole of it.
#pragma once

#include "errors/Expected.h"
#include "errors/Reason.h"
#include "store/EnergyFile.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Whole local days, the first to the last.
struct SavingsPeriod {
    QDate first;
    QDate last;
    int days() const { return int(first.daysTo(last)) + 1; }
    friend bool operator==(const SavingsPeriod&, const SavingsPeriod&) = default;
};

struct SavingsRequest {
    SavingsPeriod period;
    QString group; // empty: every group
};

// A row of the table: a group's, or (pc not empty) a PC's.
struct SavingsRow {
    QString group;
    QString pc;
    int pcs = 0; // the PCs the history holds of the group; 1 for a PC
    double hoursOff = 0;
    int nightsLeftOn = 0;
    double kwh = 0;
    std::optional<double> cost; // with a price only
};

// A PC to look at: left on at night, with the outcome of its newest row in
// the results history.
struct LeftOnPc {
    QString group;
    QString pc;
    int nightsLeftOn = 0;
    QString lastOutcome; // empty when the results history has none
    QDateTime lastOutcomeTime;
};

// One group's kWh saved on each day of the period.
struct DaySeries {
    QString group;
    QList<double> kwh;
};

struct Savings {
    SavingsRequest request;
    // Every group of the history, or the PCs of the group chosen; each by
    // name.
    QList<SavingsRow> rows;
    // The sum of the rows: the whole lab, or the group chosen.
    SavingsRow total;
    QList<QDate> days;
    QList<DaySeries> perDay; // a series a group, in the order of the groups
    QList<LeftOnPc> leftOn;  // the most nights first, then by name
    std::optional<EnergyPrice> price;
    QList<EnergyProblem> energyProblems;
    // What the history cannot know, and what was left out.
    QList<Reason> notes;
};

namespace SavingsReport {

constexpr int kNightBeginsHour = 22;
constexpr int kNightEndsHour = 6;
// The PCs listed as most often left on, and those named in the notes as
// first seen inside the period.
constexpr int kLeftOnListed = 10;
constexpr int kFirstSeenNamed = 5;
// The longest period: ten years.
constexpr int kMostDays = 3660;

// The period of --from and --to (YYYY-MM-DD, both days counted): without
// --from the first day of the last day's month, without --to today.
Expected<SavingsPeriod> periodOf(const QString& from, const QString& to, const QDate& today);

// The report of the working directory's data folder at now. A group chosen
// must be in data/groups.ini or in the history.
Expected<Savings> make(const SavingsRequest& request, const QDateTime& now);

} // namespace SavingsReport
