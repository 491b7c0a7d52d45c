// The clock watch.
#include "schedule/ClockWatch.h"

#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "run/RunWorld.h"
#include "schedule/SetTime.h"
#include "store/TimerFile.h"

// Compares the set time with the clock once a second and emits matched() when that time falls due.
// A timer tick goes through onTimer() to tick(), which reads the set time, has dueMoment() look
// for its second between the previous tick and now, and lets claim() refuse the second matched
// last. trayCheck() uses the same claim, so the tray and the timer do not both answer for one
// moment.
QDateTime ClockWatch::systemClock()
{
    return RunWorld::real().now();
}

ClockWatch::ClockWatch(QObject* parent) : ClockWatch(&ClockWatch::systemClock, parent) {}

ClockWatch::ClockWatch(Clock clock, QObject* parent)
    : QObject(parent), m_clock(std::move(clock)), m_timer(this)
{
    setObjectName(QStringLiteral("ClockWatch"));
    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ClockWatch::onTimer);
}

void ClockWatch::start()
{
    m_previousTick = m_clock();
    m_timer.start();
    m_resumed = false;
}

void ClockWatch::resume()
{
    // A tick from before the pause is kept, so the next tick's range reaches back over the pause.
    if (!m_previousTick.isValid())
        m_previousTick = m_clock();
    m_resumed = true;
    m_timer.start();
}

void ClockWatch::stop()
{
    m_timer.stop();
}

void ClockWatch::onTimer()
{
    bool due = false;
    ErrorReport::run([&] { due = tick(); });
    if (due)
        emit matched();
}

bool ClockWatch::tick()
{
    const QDateTime now = m_clock();
    const QDateTime previous = m_previousTick.isValid() ? m_previousTick : now;
    m_previousTick = now;
    // The exchange clears the flag, so the long look-back serves one tick and the next is back to
    // 60 seconds.
    const int lookBack = std::exchange(m_resumed, false) ? kPauseLookBackSeconds : kLookBackSeconds;

    // Reported once per run of failures; later ticks try again quietly.
    const std::optional<QString> line = m_timerFile.readSetTimeLine();
    if (!line)
        return false;

    const std::optional<QTime> setTime = SetTime::parseSetTimeText(*line);
    if (!setTime)
        return false;
    const std::optional<QDateTime> moment = dueMoment(*setTime, previous, now, lookBack);
    return moment && claim(*moment);
}

bool ClockWatch::trayCheck(const QString& setTimeText)
{
    if (!isRunning())
        return false;
    const std::optional<QTime> setTime = SetTime::parseSetTimeText(setTimeText);
    if (!setTime)
        return false;
    const QDateTime now = m_clock();
    // With both ends at now the range has no past, so a second that is already over does not
    // match.
    const std::optional<QDateTime> moment = dueMoment(*setTime, now, now, kLookBackSeconds);
    return moment && claim(*moment);
}

std::optional<QDateTime> ClockWatch::dueMoment(const QTime& setTime, const QDateTime& from,
                                               const QDateTime& to, int lookBackSeconds) const
{
    // The set second is a whole second: it is due when [moment, moment + 1 s)
    // meets (from, to], or holds to itself when the clock stood or went back.
    const QDateTime earliest = std::max(from, to.addSecs(-lookBackSeconds));
    // Yesterday is tried too because the range may cross midnight. With 23:59:59 set, a previous
    // tick at 23:59:58.5 and now 00:00:00.5, today's moment is still ahead, but yesterday's ended
    // at 00:00:00, after the earliest time, and is returned.
    for (const QDate& day : {to.date(), to.date().addDays(-1)}) {
        const QDateTime moment(day, setTime);
        const QDateTime end = moment.addSecs(1);
        const bool now = moment <= to && to < end;
        const bool passed = moment <= to && end > earliest;
        if (now || passed)
            return moment;
    }
    return std::nullopt;
}

bool ClockWatch::claim(const QDateTime& moment)
{
    // The date is part of the comparison, so the same set time matches again on the next day.
    if (m_lastMatched.isValid() && m_lastMatched == moment)
        return false;
    m_lastMatched = moment;
    return true;
}
