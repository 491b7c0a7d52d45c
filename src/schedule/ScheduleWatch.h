// The window's watch over the schedule: every second it looks, on the clock
// the daily timer reads, whether a slot has come; then it claims the slots
// under the run lock and queues their runs, which the window's run controller
// starts one after another, each when no other run is under way.
#pragma once

#include "run/PowerDownRun.h"
#include "run/RunQueue.h"
#include "schedule/ScheduleState.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

class ScheduleWatch : public QObject, public RunQueue {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // objectName "ScheduleWatch"; its timer "ScheduleTimer", 1000 ms.
    explicit ScheduleWatch(Clock clock, QObject* parent = nullptr);

    QTimer* timer() { return &m_timer; }
    void start() { m_timer.start(); }

    // One look: false when nothing was claimed (nothing due, or another run
    // holds the run lock: the slots wait for it). Throws IoError.
    bool tick();
    // The timer's handler: tick() through the error report, which shows a
    // failing file once until it reads again.
    void ScheduleTimerTimer();

    // The runs waiting, which the window's run controller starts.
    bool hasPending() const override { return !m_pending.isEmpty(); }
    // The next run waiting; taken once it has started. Throws IoError.
    RunRequest pendingRequest() const override;
    void takePending() override { m_pending.removeFirst(); }

signals:
    // Slots were claimed: runs wait in the queue.
    void runsDue();
    // Slots that came too late, already written to log.txt.
    void slotsMissed(const QList<ScheduleSlot>& missed);
    // The state lay ahead of a clock that was later than now; said in
    // log.txt already, and the schedule goes on from now.
    void clockWasLater();
    // The state file held no instant that could be read; said in log.txt
    // already, and the schedule goes on from now.
    void stateUnreadable();

private:
    Clock m_clock;
    QTimer m_timer;
    QList<QList<ScheduleSlot>> m_pending;
    bool m_failing = false;
};
