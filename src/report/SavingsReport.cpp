// Counting the savings. The history is read once, each PC's states kept as
// moments; the day and night boundaries of the period are worked out once in
// local time, so the count itself is arithmetic on milliseconds.
#include "report/SavingsReport.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/PowerHistory.h"
#include "store/ResultsHistory.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Turns the power history into the figures of a savings report in one pass. Each history line goes
// to a slot for its PC, and the slots become off intervals, which are cut at the day boundaries
// for hours and kWh and measured against the nights for those left on. PC figures add up into
// group rows and those into the total; only then are costs worked out, lists sorted and cut, and
// notes written. The order matters: groups must be known before the energy settings are read, and
// the left-on list is shortened before outcomes are looked up. Bad input ends the report with a
// reason, while an unreadable results history only adds a note.
inline constexpr ReasonKind kNotADate{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "'%1' is not a date (YYYY-MM-DD)")};
inline constexpr ReasonKind kEndsBeforeBegins{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "the period ends before it begins")};
inline constexpr ReasonKind kTooLong{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "the period is longer than ten years")};
inline constexpr ReasonKind kUnknownGroup{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "there is no group '%1'")};
inline constexpr ReasonKind kGroupsUnread{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "The group list could not be read: %1")};

// The notes under the table.
inline constexpr ReasonKind kEmpty{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport", "The power history holds no entries: nothing is counted.")};
inline constexpr ReasonKind kBegins{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport", "The history begins on %1: earlier hours are not counted.")};
inline constexpr ReasonKind kBeginsAfter{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport",
                      "The history begins on %1, after the period: nothing is counted.")};
inline constexpr ReasonKind kAfterNow{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport", "The period begins after now: nothing is counted.")};
inline constexpr ReasonKind kNothingOfGroup{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "The power history holds nothing of %1.")};
inline constexpr ReasonKind kFirstSeen{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport", "%1 in %2 is first seen at %3: before it, unknown.")};
inline constexpr ReasonKind kMoreFirstSeen{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport",
                      "%1 more PCs are first seen inside the period: before that, unknown.")};
inline constexpr ReasonKind kOneDamaged{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport",
                      "1 line of the power history is no entry (cut short or damaged) "
                      "and is left out.")};
inline constexpr ReasonKind kDamaged{
    "SavingsReport",
    QT_TRANSLATE_NOOP("SavingsReport",
                      "%1 lines of the power history are no entries (cut short or damaged) "
                      "and are left out.")};
inline constexpr ReasonKind kResultsUnread{
    "SavingsReport", QT_TRANSLATE_NOOP("SavingsReport", "The last outcomes could not be read: %1")};

constexpr double kMsPerHour = 3600.0 * 1000.0;

// The pattern settles the shape and the parse settles the calendar: 2026-2-3 fails the first,
// 2026-02-30 passes it but fails the second. Either way the caller gets an invalid date to test
// for.
QDate isoDate(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return {};
    return QDate::fromString(text, Qt::ISODate);
}

// Group and PC names in the order a reader looks for them.
bool byName(const QString& a, const QString& b)
{
    // Names that differ only in case compare equal at first; the exact comparison then decides, so
    // that "Lab" and "lab" always land in the same order.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// A moment a PC was seen, in 8 bytes, as a year of a large lab holds about
// 1.5 million: the milliseconds since the epoch times two, plus one when it
// was seen off (or asleep).
class Moment {
public:
    // The lowest bit carries the state and the rest the time: 1000 seen off is packed as 2001,
    // which shifts back to 1000 and leaves the bit 1.
    Moment(qint64 at, bool off) : m_packed(at * 2 + (off ? 1 : 0)) {}
    qint64 at() const { return m_packed >> 1; }
    bool off() const { return m_packed & 1; }

private:
    qint64 m_packed;
};

// Off time, in milliseconds, that the intervals (sorted, apart) share with
// [from, to); next is where the search begins and is moved on.
qint64 overlap(const std::vector<std::pair<qint64, qint64>>& intervals, size_t& next, qint64 from,
               qint64 to)
{
    // Intervals that ended by the start of this stretch cannot touch a later one, so they are
    // passed for good. This holds only while callers ask in ascending order with the same next.
    while (next < intervals.size() && intervals[next].second <= from)
        ++next;
    qint64 shared = 0;
    // The walk uses its own index and leaves next alone, because an interval that runs past to may
    // also cover the next night. For a night of 22:00 to 06:00, intervals of 20:00 to 23:00 and
    // 05:00 to 09:00 share one hour each, two in all.
    for (size_t i = next; i < intervals.size() && intervals[i].first < to; ++i)
        shared += std::min(to, intervals[i].second) - std::max(from, intervals[i].first);
    return shared;
}

QString localMinute(qint64 at)
{
    return QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Besides being shown, this text is compared in make() to tell whether a PC appeared on the
// history's first day.
QString localDay(qint64 at)
{
    return QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime).date().toString(Qt::ISODate);
}

template <class T> Expected<T> failedWith(Reason reason)
{
    return Expected<T>::failure(std::move(reason));
}

// The outcome of each PC's newest row in the results history, for the PCs
// listed; a note when it cannot be read.
void findLastOutcomes(QList<LeftOnPc>& pcs, QList<Reason>& notes)
{
    // With nobody left on, the results history is not opened at all, so it cannot add a note
    // either.
    if (pcs.isEmpty())
        return;
    // Maps each PC still without an outcome to its place in pcs. The list must not be reordered or
    // resized while this is in use.
    QHash<PowerPc, qsizetype> wanted;
    for (qsizetype i = 0; i < pcs.size(); ++i)
        wanted.insert({pcs[i].group, pcs[i].pc}, i);
    try {
        for (const ResultsHistory::Entry& entry : ResultsHistory::entries()) {
            for (const ResultsRecord& record : ResultsHistory::read(entry)) {
                const auto found = wanted.constFind({record.group, record.pc});
                if (found == wanted.cend())
                    continue;
                pcs[found.value()].lastOutcome = record.outcome;
                pcs[found.value()].lastOutcomeTime =
                    QDateTime::fromString(record.time, Qt::ISODate);
                // The first row met for a PC is the one kept, so the result is the newest only as
                // long as entries and their rows come newest first. Erasing the PC also lets the
                // search end as soon as all are found.
                wanted.erase(found);
            }
            if (wanted.isEmpty())
                break;
        }
    } catch (const UserError& error) {
        // Outcomes found before the failure stay in the list; the other PCs keep an empty outcome.
        notes.append(Reason(kResultsUnread).with(error.withFile()));
    }
}

Expected<QStringList> listedGroups()
{
    try {
        return LineFile::readListFile(DataPaths::groupList());
    } catch (const IoError& error) {
        // A missing group list is not an error: the groups are then those of the history alone.
        // Other read failures end the report.
        if (error.code() == ENOENT)
            return QStringList();
        return failedWith<QStringList>(Reason(kGroupsUnread).with(error.withFile()));
    } catch (const UserError& error) {
        return failedWith<QStringList>(Reason(kGroupsUnread).with(error.withFile()));
    }
}

} // namespace

namespace SavingsReport {

Expected<SavingsPeriod> periodOf(const QString& from, const QString& to, const QDate& today)
{
    SavingsPeriod period;
    // The last day is settled first, as the default for the first day is taken from it. With to as
    // 2026-11-17 and no from, the period is 2026-11-01 to 2026-11-17, 17 days.
    if (!to.isEmpty()) {
        period.last = isoDate(to);
        if (!period.last.isValid())
            return failedWith<SavingsPeriod>(Reason(kNotADate, to));
    } else {
        period.last = today;
    }
    if (!from.isEmpty()) {
        period.first = isoDate(from);
        if (!period.first.isValid())
            return failedWith<SavingsPeriod>(Reason(kNotADate, from));
    } else {
        period.first = QDate(period.last.year(), period.last.month(), 1);
    }
    // This also catches a from later than today when to is left out.
    if (period.last < period.first)
        return failedWith<SavingsPeriod>(Reason(kEndsBeforeBegins));
    // days() counts both ends, so a period of exactly kMostDays passes and one day more is
    // refused.
    if (period.days() > kMostDays)
        return failedWith<SavingsPeriod>(Reason(kTooLong));
    return period;
}

Expected<Savings> make(const SavingsRequest& request, const QDateTime& now)
{
    Savings savings;
    savings.request = request;
    const SavingsPeriod& period = request.period;
    const int days = period.days();
    // Validity is tested apart from the length because daysTo() gives 0 for an invalid date, which
    // would pass as a period of one day. From here on there is at least one day, which front() and
    // back() below rely on.
    if (!period.first.isValid() || !period.last.isValid() || days < 1)
        return failedWith<Savings>(Reason(kEndsBeforeBegins));
    const qint64 nowAt = now.toMSecsSinceEpoch();

    // The boundaries of the days and nights, in local time.
    std::vector<qint64> dayStarts(static_cast<size_t>(days) + 1);
    std::vector<std::pair<qint64, qint64>> nights(static_cast<size_t>(days));
    // Runs one step past the last day, since the end of each day is read as the start of the next:
    // 30 days need 31 boundaries, but only 30 nights.
    for (int d = 0; d <= days; ++d) {
        const QDate date = period.first.addDays(d);
        // startOfDay() rather than 00:00, as in some time zones a change of the clock skips
        // midnight.
        dayStarts[size_t(d)] = date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
        if (d < days)
            nights[size_t(d)] = {
                QDateTime(date, QTime(kNightBeginsHour, 0), Qt::LocalTime).toMSecsSinceEpoch(),
                QDateTime(date.addDays(1), QTime(kNightEndsHour, 0), Qt::LocalTime)
                    .toMSecsSinceEpoch()};
        savings.days.append(date);
    }
    // Takes off the extra date that the closing boundary added, leaving one date for each place in
    // a series.
    savings.days.removeLast();
    const qint64 periodStart = dayStarts.front();
    const qint64 periodEnd = dayStarts.back();
    // Nothing after now is known, nor counted.
    const qint64 countedEnd = std::min(periodEnd, nowAt);
    // The last night of the period ends on the day after it: what was seen
    // until then says whether it was left on.
    const qint64 seenEnd = std::min(nights.back().second, nowAt);

    // Each PC's moments, of the group chosen or of all: of those before the
    // period only the latest, which says the state it began in, and the
    // time of the first, from which on the PC is known.
    struct Seen {
        // The earliest time among the PC's lines, kept for PCs of other groups too, as it decides
        // whether their group counts as seen in the period.
        qint64 firstAt = 0;
        std::optional<Moment> before;
        std::vector<Moment> moments;
        bool wanted = false;
        // Set when a line is older than the one read before it, so that only the PCs that need it
        // are sorted.
        bool unsorted = false;
    };
    std::vector<Seen> seen;
    const Expected<PowerHistory::Scan> scanned = PowerHistory::scan(
        [&](const PowerEntry& entry, int pc) {
            const qint64 at = entry.time.toMSecsSinceEpoch();
            // A new PC is recognised by a number equal to the slots so far, so numbers must start
            // at 0 and grow by one. Unwanted PCs get a slot as well, which keeps seen in step with
            // scan.pcs.
            if (size_t(pc) == seen.size()) {
                seen.emplace_back();
                seen.back().firstAt = at;
                seen.back().wanted = request.group.isEmpty() || entry.group == request.group;
            }
            Seen& of = seen[size_t(pc)];
            // Lines may be out of order in time, so the first one read is not necessarily the
            // earliest.
            of.firstAt = std::min(of.firstAt, at);
            if (!of.wanted)
                return;
            // Any state other than On counts as off.
            const Moment moment(at, entry.state != PowerState::On);
            if (at < periodStart) {
                // Of two at one time the one written last.
                if (!of.before || at >= of.before->at())
                    of.before = moment;
                return;
            }
            // Equal times do not count as unsorted: they already stand in the order they were
            // written.
            if (!of.moments.empty() && at < of.moments.back().at())
                of.unsorted = true;
            of.moments.push_back(moment);
        },
        QDateTime::fromMSecsSinceEpoch(seenEnd, Qt::UTC));
    if (!scanned)
        return failedWith<Savings>(scanned.reason());
    const PowerHistory::Scan& scan = scanned.value();

    const Expected<QStringList> listed = listedGroups();
    if (!listed)
        return failedWith<Savings>(listed.reason());
    QStringList known = listed.value();
    QStringList historyGroups;
    // A PC first seen after the period (on the morning after its last
    // night) is not in it.
    const auto inPeriod = [&](qsizetype pc) { return seen[size_t(pc)].firstAt < countedEnd; };
    for (qsizetype pc = 0; pc < scan.pcs.size(); ++pc) {
        if (inPeriod(pc) && !historyGroups.contains(scan.pcs[pc].group))
            historyGroups.append(scan.pcs[pc].group);
    }
    // Joins the groups of the history to those listed, so that a group missing from the list can
    // still be chosen and is among the names handed to the energy settings.
    for (const QString& group : historyGroups) {
        if (!known.contains(group))
            known.append(group);
    }
    // A group that is listed but has no history passes here and ends as a row of zeros with a
    // note.
    if (!request.group.isEmpty() && !known.contains(request.group))
        return failedWith<Savings>(Reason(kUnknownGroup, request.group));
    const Expected<EnergySettings> energy = EnergyFile::read(&known);
    if (!energy)
        return failedWith<Savings>(energy.reason());
    savings.price = energy.value().price;
    savings.energyProblems = energy.value().problems;

    // The groups in the report, by name, each with its series.
    QStringList groups = request.group.isEmpty() ? historyGroups : QStringList{request.group};
    std::sort(groups.begin(), groups.end(), byName);
    QHash<QString, qsizetype> groupIndex;
    QList<SavingsRow> groupRows;
    for (const QString& group : groups) {
        groupIndex.insert(group, groupRows.size());
        groupRows.append(SavingsRow{group, {}, 0, 0, 0, 0, {}});
        // Filled with zeros for each day, so that place d of a series belongs to savings.days[d]
        // even when nothing was saved.
        savings.perDay.append(DaySeries{group, QList<double>(days, 0.0)});
    }

    struct FirstSeen {
        qint64 at;
        // The PC's place in pcRows, not its number in the scan.
        qsizetype pc;
    };
    QList<FirstSeen> firstSeen;
    QList<SavingsRow> pcRows;
    QList<LeftOnPc> leftOn;
    // The 0 stands in when the history has no entries; the notes below check that first before
    // they use firstLine.
    const qint64 firstLine = scan.first.isValid() ? scan.first.toMSecsSinceEpoch() : 0;
    const QString firstDay = scan.first.isValid() ? localDay(firstLine) : QString();
    std::vector<std::pair<qint64, qint64>> offs;
    for (qsizetype pc = 0; pc < scan.pcs.size(); ++pc) {
        Seen& of = seen[size_t(pc)];
        if (!of.wanted || !inPeriod(pc))
            continue;
        std::vector<Moment>& list = of.moments;
        if (list.empty() && !of.before)
            continue;
        // The sort must be stable: of two lines at one time the later written then still comes
        // last and decides the state.
        if (of.unsorted)
            std::stable_sort(list.begin(), list.end(),
                             [](const Moment& a, const Moment& b) { return a.at() < b.at(); });
        const PowerPc& name = scan.pcs[pc];
        const Watts watts = energy.value().wattsOf(name.group);
        // The energy saved is the difference between the two wattages. With 60 W on and 2 W off,
        // 58 W is 0.058 kW, so ten hours off save 0.58 kWh.
        const double kwhPerMs = (watts.on - watts.off) / 1000.0 / kMsPerHour;
        const qint64 knownFrom = of.firstAt;

        // Off from each moment seen off to the next seen on; the last one
        // open until now.
        offs.clear();
        bool off = false;
        const auto follow = [&](const Moment& moment) {
            // Only a change of state opens or closes an interval, and the end of 0 holds the place
            // until one closes it. Off at 23:00, off again at 01:00 and on at 07:00 make one
            // interval, 23:00 to 07:00. The intervals thus come out sorted and without overlap, as
            // overlap() needs.
            if (moment.off() && !off)
                offs.push_back({moment.at(), 0});
            else if (!moment.off() && off)
                offs.back().second = moment.at();
            off = moment.off();
        };
        // The state before the period goes first, so that a PC already off when it began is
        // counted from its first moment.
        if (of.before)
            follow(*of.before);
        for (const Moment& moment : list)
            follow(moment);
        // Now may lie well past the last moment gathered, but the hours are cut at countedEnd and
        // nights that end after now are skipped, so neither count reaches beyond seenEnd. The max
        // keeps an interval from ending before it begins.
        if (off)
            offs.back().second = std::max(offs.back().first, nowAt);

        SavingsRow row{name.group, name.pc, 1, 0, 0, 0, {}};
        // Each PC that gets here has its group in the index: it is either the group chosen or one
        // gathered in historyGroups. The reference stays good because perDay does not grow in this
        // loop.
        QList<double>& series = savings.perDay[groupIndex.value(name.group)].kwh;
        qint64 offMs = 0;
        for (const auto& [begins, ends] : offs) {
            qint64 from = std::max(begins, periodStart);
            const qint64 to = std::min(ends, countedEnd);
            if (from >= to)
                continue;
            offMs += to - from;
            // The first boundary later than from, less one, is the day that holds from. As from
            // lies inside the period, both that boundary and the next exist.
            auto day = std::upper_bound(dayStarts.begin(), dayStarts.end(), from) - 1;
            // Shares the interval out among the days it crosses: 20:00 to 07:00 puts four hours on
            // the first day and seven on the second.
            while (from < to) {
                const qint64 dayEnd = *(day + 1);
                const qint64 piece = std::min(to, dayEnd) - from;
                series[day - dayStarts.begin()] += double(piece) * kwhPerMs;
                from += piece;
                ++day;
            }
        }
        row.hoursOff = double(offMs) / kMsPerHour;
        row.kwh = double(offMs) * kwhPerMs;

        // Starts over for each PC, since the position belongs to that PC's intervals; the nights
        // then run in ascending order.
        size_t next = 0;
        for (const auto& [begins, ends] : nights) {
            // A PC first seen at 23:00 is not judged on that night, and a night still going on is
            // left for a later report.
            if (begins < knownFrom || ends > nowAt)
                continue;
            const qint64 length = ends - begins;
            const qint64 onMs = length - overlap(offs, next, begins, ends);
            // Doubling avoids halving a whole number. In a night of eight hours, exactly four
            // hours on is not left on; a minute more is.
            if (onMs * 2 > length)
                ++row.nightsLeftOn;
        }

        // The row is appended further down, so the present size is the place it will take.
        if (knownFrom > periodStart && knownFrom < countedEnd)
            firstSeen.append({knownFrom, pcRows.size()});
        if (row.nightsLeftOn > 0)
            leftOn.append({name.group, name.pc, row.nightsLeftOn, {}, {}});
        SavingsRow& group = groupRows[groupIndex.value(name.group)];
        ++group.pcs;
        group.hoursOff += row.hoursOff;
        // Adds up nights per PC: three PCs left on during the same night count as three.
        group.nightsLeftOn += row.nightsLeftOn;
        group.kwh += row.kwh;
        pcRows.append(row);
    }

    // The cost comes from the unrounded kWh, for the total too, so the printed costs may not add
    // up to the printed total: two rows of 0.004 show 0.00 each, their total 0.01.
    const auto priced = [&savings](SavingsRow& row) {
        if (savings.price)
            row.cost = row.kwh * savings.price->perKwh;
    };
    if (request.group.isEmpty()) {
        savings.rows = groupRows;
        savings.total = SavingsRow{{}, {}, 0, 0, 0, 0, {}};
        for (const SavingsRow& row : groupRows) {
            savings.total.pcs += row.pcs;
            savings.total.hoursOff += row.hoursOff;
            savings.total.nightsLeftOn += row.nightsLeftOn;
            savings.total.kwh += row.kwh;
        }
    } else {
        // A copy is sorted and pcRows keeps its order, because firstSeen holds places in it.
        savings.rows = pcRows;
        std::sort(savings.rows.begin(), savings.rows.end(),
                  [](const SavingsRow& a, const SavingsRow& b) { return byName(a.pc, b.pc); });
        // With a group chosen, groupRows holds exactly that one row, even when the group has no
        // PCs.
        savings.total = groupRows.first();
    }
    for (SavingsRow& row : savings.rows)
        priced(row);
    priced(savings.total);

    std::sort(leftOn.begin(), leftOn.end(), [](const LeftOnPc& a, const LeftOnPc& b) {
        if (a.nightsLeftOn != b.nightsLeftOn)
            return a.nightsLeftOn > b.nightsLeftOn;
        if (a.pc != b.pc)
            return byName(a.pc, b.pc);
        return byName(a.group, b.group);
    });
    // Cut before the outcomes are looked up, so that the results history is searched for no more
    // than these PCs.
    if (leftOn.size() > kLeftOnListed)
        leftOn.resize(kLeftOnListed);
    findLastOutcomes(leftOn, savings.notes);
    savings.leftOn = leftOn;

    // What the history cannot know.
    QList<Reason> notes;
    // The reasons for an empty report are tried from the broadest down, and just one is given;
    // details about single PCs follow only when something could be counted.
    if (periodStart > nowAt) {
        notes.append(Reason(kAfterNow));
    } else if (!scan.first.isValid()) {
        notes.append(Reason(kEmpty));
    } else if (firstLine >= countedEnd) {
        notes.append(Reason(kBeginsAfter, firstDay));
    } else {
        if (firstLine > periodStart)
            notes.append(Reason(kBegins, firstDay));
        if (!request.group.isEmpty() && pcRows.isEmpty())
            notes.append(Reason(kNothingOfGroup, request.group));
        // PCs that came later than the history's first day, named.
        QList<FirstSeen> later;
        for (const FirstSeen& seen : firstSeen) {
            // PCs that appeared on the history's first day are covered by the note on where it
            // begins. If it begins on 2026-11-03 inside the period, a PC first seen that day is
            // not named, one first seen on 2026-11-10 is. If it began by the start of the period,
            // there is no such note and no PC is passed over.
            if (firstLine <= periodStart || localDay(seen.at) != firstDay)
                later.append(seen);
        }
        std::sort(later.begin(), later.end(), [&pcRows](const FirstSeen& a, const FirstSeen& b) {
            if (a.at != b.at)
                return a.at < b.at;
            return byName(pcRows[a.pc].pc, pcRows[b.pc].pc);
        });
        for (qsizetype i = 0; i < later.size() && i < kFirstSeenNamed; ++i)
            notes.append(Reason(kFirstSeen, pcRows[later[i].pc].pc, pcRows[later[i].pc].group,
                                localMinute(later[i].at)));
        // With eight such PCs, five are named and this note speaks of 3 more.
        if (later.size() > kFirstSeenNamed)
            notes.append(Reason(kMoreFirstSeen, QString::number(later.size() - kFirstSeenNamed)));
    }
    if (scan.damaged == 1)
        notes.append(Reason(kOneDamaged));
    else if (scan.damaged > 1)
        notes.append(Reason(kDamaged, QString::number(scan.damaged)));
    // Up to here savings.notes can hold only the note on unread outcomes, which goes last.
    savings.notes = notes + savings.notes;
    return savings;
}

} // namespace SavingsReport
