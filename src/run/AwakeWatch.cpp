// Checks of woken PCs.
#include "run/AwakeWatch.h"

#include "run/RunResults.h"
#include "run/ToolCommandLine.h"

AwakeWatch::AwakeWatch(RunResults* results, StartTool startTool, Wait wait, int intervalMs)
    : QObject(results), m_results(results), m_startTool(std::move(startTool)),
      m_wait(std::move(wait)), m_intervalMs(intervalMs)
{
}

void AwakeWatch::watch(int index, const QString& pc, int waitSeconds)
{
    const int attempts = std::max(1, (waitSeconds + kCheckSeconds - 1) / kCheckSeconds);
    checkLater(index, pc, attempts);
}

void AwakeWatch::checkLater(int index, QString pc, int attemptsLeft)
{
    m_wait(m_intervalMs, [watch = QPointer<AwakeWatch>(this), index, pc, attemptsLeft] {
        if (watch)
            watch->check(index, pc, attemptsLeft);
    });
}

void AwakeWatch::check(int index, QString pc, int attemptsLeft)
{
    if (!m_results)
        return;
    QString reason;
    const QStringList arguments = ToolCommandLine::check(pc, &reason);
    const auto ended = [watch = QPointer<AwakeWatch>(this), index, pc,
                        attemptsLeft](const ToolEnd& end) {
        if (!watch || !watch->m_results)
            return;
        // A PC that answers the check's login is awake, whether or not it
        // would take a power-off now.
        if (checkLoggedIn(end)) {
            watch->m_results->arrive(index, ToolOutcome{Outcome::Awake, end.line});
        } else if (attemptsLeft > 1) {
            watch->m_results->note(index, end.line);
            watch->checkLater(index, pc, attemptsLeft - 1);
        } else {
            watch->m_results->arrive(index, ToolOutcome{Outcome::DidNotWake, end.line});
        }
    };
    if (arguments.isEmpty() || !m_startTool(arguments, &reason, ended))
        m_results->arrive(index, ToolOutcome{Outcome::DidNotWake, reason});
}
