// Slots into runs.
#include "schedule/ScheduleRuns.h"

#include "run/RunResults.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QFileInfo>

namespace ScheduleRuns {

QList<QList<ScheduleSlot>> batches(const QList<ScheduleSlot>& due)
{
    QList<QList<ScheduleSlot>> runs;
    for (const ScheduleSlot& slot : due) {
        if (runs.isEmpty() || runs.back().front().action != slot.action)
            runs.append(QList<ScheduleSlot>());
        // A group twice in one run (two rules at one time) is walked once.
        const bool again =
            std::any_of(runs.back().cbegin(), runs.back().cend(),
                        [&slot](const ScheduleSlot& s) { return s.group == slot.group; });
        if (!again)
            runs.back().append(slot);
    }
    return runs;
}

RunRequest requestFor(const QList<ScheduleSlot>& batch)
{
    // The groups and PCs are given as a retry's are, so the walk takes them
    // in place of the ticked rows; without an order of its own it reads
    // data/options.ini for the countdown and message.
    RunRequest request;
    request.view = View::Groups;
    request.shutDownOn = true;
    request.cleanProfilesOn = false;
    request.wakeUp = !batch.isEmpty() && batch.front().action == ScheduleAction::PowerOn;
    QList<RetryGroup> groups;
    for (const ScheduleSlot& slot : batch)
        groups.append({slot.group, LineFile::readListFile(DataPaths::pcList(slot.group))});
    request.retry = groups;
    return request;
}

namespace {

void appendToLog(const QStringList& added)
{
    if (added.isEmpty())
        return;
    const QString log = DataPaths::runLog();
    QStringList lines = QFileInfo::exists(log) ? LineFile::readLines(log) : QStringList();
    lines += added;
    LineFile::writeLines(log, lines);
}

QStringList missedTexts(const QList<ScheduleSlot>& missed)
{
    QStringList texts;
    for (const ScheduleSlot& slot : missed)
        texts << ScheduleSlots::missedText(slot);
    return texts;
}

} // namespace

void logMissed(const QList<ScheduleSlot>& missed)
{
    appendToLog(missedTexts(missed));
}

void logClaim(const ScheduleClaim& claimed)
{
    QStringList lines;
    if (claimed.stateUnreadable)
        lines << ScheduleState::stateUnreadableText();
    if (claimed.clockWasLater)
        lines << ScheduleState::clockWasLaterText();
    appendToLog(lines + missedTexts(claimed.missed));
}

RunResults* missedResults(const QList<ScheduleSlot>& missed, QObject* parent)
{
    auto* results = new RunResults(parent);
    for (const ScheduleSlot& slot : missed) {
        const int row =
            results->add(slot.group, QString(), ScheduleSlots::actionReason(slot.action));
        results->arrive(row, ToolOutcome{Outcome::NotStarted, ScheduleSlots::missedReason(slot)},
                        slot.fireAt.toLocalTime());
    }
    results->setRetryable(false);
    results->setMissedSlots(true);
    results->endWalk();
    return results;
}

} // namespace ScheduleRuns
