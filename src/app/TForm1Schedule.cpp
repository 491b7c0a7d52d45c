// The main window's part in the week's schedule: its watch, the runs it
// queues, started as Halvern!'s are, the missed slots, and Tools -> Schedule.
#include "app/TForm1.h"

#include "app/ScheduleWindow.h"
#include "app/ShowCentred.h"
#include "app/Skins.h"
#include "errors/ErrorReport.h"
#include "run/ResultsModel.h"
#include "schedule/ClockWatch.h"
#include "schedule/ScheduleRuns.h"
#include "schedule/ScheduleWatch.h"

#include <QTimer>

void TForm1::startScheduleWatch()
{
    // The schedule reads the daily timer's clock, also one a test set later;
    // its own timer ticks whether the daily timer is on or not.
    m_scheduleWatch = new ScheduleWatch([watch = m_clockWatch] { return watch->clock()(); }, this);
    connect(m_scheduleWatch, &ScheduleWatch::runsDue, this,
            ErrorReport::guarded([this] { startScheduledRun(); }));
    connect(m_scheduleWatch, &ScheduleWatch::slotsMissed, this, &TForm1::showMissedSlots);
    connect(m_scheduleWatch, &ScheduleWatch::clockWasLater, this,
            [this] { setStatus(ScheduleState::shownClockWasLaterText()); });
    m_scheduleWatch->start();
    // Slots missed while the program was not running are told at once.
    m_scheduleWatch->ScheduleTimerTimer();
}

void TForm1::startScheduledRun()
{
    // Halvern! (or the daily timer) requested, a retry armed, a run under
    // way: the schedule's run comes after it.
    if (m_ending || !m_scheduleWatch || !m_scheduleWatch->hasPending() || runInProgress() ||
        m_timer5->isActive() || m_timedRunPending || m_runs.retryArmed())
        return;
    RunRequest request = m_scheduleWatch->pendingRequest();
    request.wakeCheckMs = m_wakeCheckMs;
    setStatus(runRequestedText(false, request.wakeUp));
    const Expected<Done> started = m_runs.start(request);
    if (started) {
        m_scheduleWatch->takePending();
        setRunInProgress(true);
        return;
    }
    const Reason& refusal = started.reason();
    if (refusal.is(RunController::kLockNotTaken)) {
        // Another program's run: this one is tried again at the next tick.
        setStatus(RunLock::heldStatus().shown());
        QTimer::singleShot(1000, this, ErrorReport::guarded([this] { startScheduledRun(); }));
        return;
    }
    m_scheduleWatch->takePending();
    if (refusal.is(RunController::kNoTool))
        setStatus(tr("Cannot write the shutdown tool: ") + refusal.argumentReason(0).shown());
    else if (refusal.is(RunController::kFailedAtStart))
        setStatus(notStartedText(refusal.argumentReason(0)));
}

void TForm1::showMissedSlots(const QList<ScheduleSlot>& missed)
{
    QStringList texts;
    for (const ScheduleSlot& slot : missed)
        texts << ScheduleSlots::missedReason(slot).shown();
    setStatus(texts.join(u' '));
    // In Results too, unless they show a run under way.
    if (!runInProgress())
        m_runs.adoptResults(ScheduleRuns::missedResults(missed));
}

void TForm1::Schedule1Click()
{
    if (!m_scheduleWindow) {
        m_scheduleWindow =
            new ScheduleWindow([watch = m_clockWatch] { return watch->clock()(); }, this);
        Skins::dress(m_scheduleWindow);
    }
    m_scheduleWindow->refresh();
    showCentred(m_scheduleWindow);
}
