// The main window's part in the week's schedule: its watch, whose runs the
// run controller starts, the missed slots, and Tools -> Schedule.
#include "app/TForm1.h"

#include "app/ScheduleWindow.h"
#include "app/ShowCentred.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "schedule/ClockWatch.h"
#include "schedule/ScheduleRuns.h"
#include "schedule/ScheduleWatch.h"

void TForm1::startScheduleWatch()
{
    // The schedule reads the daily timer's clock, also one a test set later;
    // its own timer ticks whether the daily timer is on or not.
    m_scheduleWatch = new ScheduleWatch([watch = m_clockWatch] { return watch->clock()(); }, this);
    // Its runs start one after another as the run controller lets them.
    m_runs.setQueue(m_scheduleWatch);
    connect(m_scheduleWatch, &ScheduleWatch::runsDue, this,
            ErrorReport::guarded([this] { m_runs.startQueued(); }));
    connect(m_scheduleWatch, &ScheduleWatch::slotsMissed, this, &TForm1::showMissedSlots);
    connect(m_scheduleWatch, &ScheduleWatch::clockWasLater, this,
            [this] { setStatus(ScheduleState::shownClockWasLaterText()); });
    connect(m_scheduleWatch, &ScheduleWatch::stateUnreadable, this,
            [this] { setStatus(ScheduleState::shownStateUnreadableText()); });
    m_scheduleWatch->start();
    // Slots missed while the program was not running are told at once.
    m_scheduleWatch->ScheduleTimerTimer();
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
