// Checks of woken PCs, kMaxAtOnce at a time: a check that is due when all
// slots are taken starts as soon as one frees, in the order they came due.
#include "run/AwakeWatch.h"

#include "run/RunResults.h"
#include "run/ToolCommandLine.h"
#include "store/ToolFiles.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A PC of Power On that answered before any wake-up packet was sent.
inline constexpr ReasonKind kAlreadyOn{"AwakeWatch", QT_TRANSLATE_NOOP("AwakeWatch", "Already on")};

} // namespace

AwakeWatch::AwakeWatch(RunResults* results, RunWorld& world, int intervalMs)
    : QObject(results), m_results(results), m_world(world), m_intervalMs(intervalMs)
{
    connect(results, &RunResults::startsStopped, this, &AwakeWatch::stop);
}

void AwakeWatch::stop()
{
    m_stopped = true;
    QList<int> rows(m_between.begin(), m_between.end());
    for (const Check& check : m_due)
        rows.append(check.index);
    m_between.clear();
    m_due.clear();
    std::sort(rows.begin(), rows.end());
    for (const int index : rows)
        m_results->arrive(index,
                          ToolOutcome{Outcome::Unknown, StoppedDetail::beforeWokenPcAnswered()});
}

Reason AwakeWatch::alreadyOnDetail()
{
    return Reason(kAlreadyOn);
}

void AwakeWatch::watch(int index, const QString& pc, int waitSeconds, ToolReport wakeUp)
{
    if (m_stopped) {
        if (m_results)
            m_results->arrive(
                index, ToolOutcome{Outcome::Unknown, StoppedDetail::beforeWokenPcAnswered()});
        return;
    }
    const int attempts = std::max(1, (waitSeconds + kCheckSeconds - 1) / kCheckSeconds);
    // A PC that answered before any packet was sent is awake already; for
    // the others, the wake-up line noted on the row says which way the
    // packets went.
    if (m_results && index >= 0 && index < m_results->total()) {
        if (wakeUp == ToolReport::AlreadyOn) {
            m_results->arrive(index, ToolOutcome{Outcome::Awake, alreadyOnDetail()});
            return;
        }
        m_wokeDetail.insert(index,
                            ToolFiles::wokeDetail(m_results->rows().at(index).detail.english()));
    }
    checkLater(Check{index, pc, attempts});
}

void AwakeWatch::checkLater(Check check)
{
    m_between.insert(check.index);
    m_world.wait(m_intervalMs, [watch = QPointer<AwakeWatch>(this), check = std::move(check)] {
        // A stop gave the row its outcome meanwhile.
        if (!watch || !watch->m_between.remove(check.index))
            return;
        watch->m_due.push_back(check);
        watch->startDue();
    });
}

void AwakeWatch::startDue()
{
    while (m_running < kMaxAtOnce && !m_due.empty() && m_results && !m_stopped) {
        const Check check = std::move(m_due.front());
        m_due.pop_front();
        start(check);
    }
}

void AwakeWatch::start(const Check& check)
{
    const Expected<QStringList> arguments = ToolCommandLine::check(check.pc);
    Reason reason = arguments.reason();
    if (arguments) {
        ++m_running;
        const auto done = [watch = QPointer<AwakeWatch>(this), check](const ToolEnd& end) {
            if (!watch)
                return;
            --watch->m_running;
            watch->ended(check, end);
            if (watch)
                watch->startDue();
        };
        const Expected<Done> started = m_world.startTool(arguments.value(), done);
        if (started)
            return;
        --m_running;
        reason = started.reason();
    }
    m_results->arrive(check.index, ToolOutcome{Outcome::DidNotWake, reason});
}

void AwakeWatch::ended(const Check& check, const ToolEnd& end)
{
    if (!m_results)
        return;
    // A PC that answers the check's login is awake, whether or not it would
    // take a power-off now.
    if (checkLoggedIn(end)) {
        const QString woke = m_wokeDetail.value(check.index);
        m_results->arrive(check.index,
                          ToolOutcome{Outcome::Awake, woke.isEmpty() ? end.line : woke});
    } else if (m_stopped) {
        m_results->arrive(check.index,
                          ToolOutcome{Outcome::Unknown, StoppedDetail::beforeWokenPcAnswered()});
    } else if (check.attemptsLeft > 1) {
        m_results->note(check.index, end.line);
        checkLater(Check{check.index, check.pc, check.attemptsLeft - 1});
    } else {
        m_results->arrive(check.index, ToolOutcome{Outcome::DidNotWake, end.line});
    }
}
