// The schedule's watch.
#include "schedule/ScheduleWatch.h"

#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "run/RunLock.h"
#include "schedule/ScheduleRuns.h"

ScheduleWatch::ScheduleWatch(Clock clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_timer(this)
{
    setObjectName(QStringLiteral("ScheduleWatch"));
    m_timer.setObjectName(QStringLiteral("ScheduleTimer"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ScheduleWatch::ScheduleTimerTimer);
}

bool ScheduleWatch::tick()
{
    const QDateTime now = m_clock();
    const Schedule schedule = ScheduleRules::read();
    // A folder without rules keeps no state.
    if (schedule.rules.isEmpty())
        return false;
    // The state also moves on once a minute when nothing was due, so that a
    // rule written now is not taken for one that was missed earlier today.
    const std::optional<QDateTime> handled = ScheduleState::handledUntil();
    const bool stale = !handled || handled->secsTo(now.toUTC()) >= 60;
    if (!stale && !ScheduleState::anythingDue(schedule, now))
        return false;
    // A run under way (this window's, another's) holds the lock: the slots
    // are claimed when it has ended.
    RunLock lock;
    if (!lock.take())
        return false;
    const ScheduleClaim claimed = ScheduleState::claim(schedule, now);
    ScheduleRuns::logClaim(claimed);
    lock.release();
    m_pending += ScheduleRuns::batches(claimed.due);
    if (claimed.stateUnreadable)
        emit stateUnreadable();
    if (claimed.clockWasLater)
        emit clockWasLater();
    if (!claimed.missed.isEmpty())
        emit slotsMissed(claimed.missed);
    if (!claimed.due.isEmpty())
        emit runsDue();
    return !claimed.empty();
}

void ScheduleWatch::ScheduleTimerTimer()
{
    try {
        tick();
        m_failing = false;
    } catch (const UserError& error) {
        if (!std::exchange(m_failing, true))
            ErrorReport::show(error);
    }
}

RunRequest ScheduleWatch::pendingRequest() const
{
    return ScheduleRuns::requestFor(m_pending.front());
}
