// The clock watch (Timer1): once a second, while the timer is on, it compares
// the set time in data/timer.ini with the time of day and says when the
// power-down trigger (Timer2) is to be switched on.
#pragma once

#include "schedule/TimerFileReport.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class ClockWatch : public QObject {
    Q_OBJECT
public:
    // The local date and time; tests pass their own.
    using Clock = std::function<QDateTime()>;
    // The real world's (RunWorld::real()).
    static QDateTime systemClock();

    // objectName "ClockWatch", so a test finds it with findChild<ClockWatch*>().
    explicit ClockWatch(QObject* parent = nullptr);
    explicit ClockWatch(Clock clock, QObject* parent = nullptr);

    // Replaces the clock, for a test that drives the watch inside a window
    // that made its own.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // The clock, for the schedule's watch, which reads the same time.
    const Clock& clock() const { return m_clock; }

    // Timer1 itself: 1000 ms, off at start, objectName "Timer1".
    QTimer* timer() { return &m_timer; }

    // Running is the timer's on/off state. start() begins a fresh one-second
    // period from this moment; starting a running watch restarts its period.
    void start();
    void stop();
    // Starts a watch that was paused (by a run with a delay, or while Set
    // Timer is filled) and keeps its previous tick, so that a set second that
    // passed during the pause, however long it lasted, still matches at the
    // next tick.
    void resume();
    bool isRunning() const { return m_timer.isActive(); }

    // One tick: reads line 1 of data/timer.ini and tells whether Timer2 is
    // to go on. The set second matches when it is now or lay between the
    // previous tick and now (a tick late because the program was busy or the
    // machine slept briefly, looking back at most kLookBackSeconds); one set
    // second of one day matches only once. A tick that cannot read the file
    // throws the IoError only when timerFile() has reported no failure since
    // its last good read, so the error box shows once; the watch stays on.
    bool tick();

    // The tray icon's time check, given line 1 of data/timer.ini as the tray
    // read it: true only while the watch runs and the set second is now, and
    // never for a second the watch has already matched (nor the other way
    // round), so the two never start two runs.
    bool trayCheck(const QString& setTimeText);

    // Stops the watch for its own lifetime and starts it again at the end when
    // it ran, also when a failure ends the handler early (Open Set Timer with
    // an unreadable data/timer.ini must not leave the timer off).
    class Pause {
    public:
        explicit Pause(ClockWatch& watch) : m_watch(watch), m_ran(watch.isRunning())
        {
            m_watch.stop();
        }
        ~Pause()
        {
            if (m_ran)
                m_watch.resume();
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ClockWatch& m_watch;
        bool m_ran;
    };

    // Whether the last read of data/timer.ini failed.
    bool failing() const { return m_timerFile.failing(); }

    // The report of data/timer.ini that the watch shares with the main
    // window's creation and its tray icon.
    TimerFileReport& timerFile() { return m_timerFile; }

    static constexpr int kLookBackSeconds = 60;
    // After a pause: back to the tick before it, at most a day.
    static constexpr int kPauseLookBackSeconds = 24 * 3600 - 1;

signals:
    // Emitted by the timer's own ticks (onTimer) on a match.
    void matched();

public:
    // The tick handler the timer is connected to: tick() through the error
    // report, then matched() on a match. Public so that a test can run the
    // tick that the timer would run.
    void onTimer();

private:
    // Whether the set second of some day lies in (from, to], or to falls in it.
    std::optional<QDateTime> dueMoment(const QTime& setTime, const QDateTime& from,
                                       const QDateTime& to, int lookBackSeconds) const;
    bool claim(const QDateTime& moment);

    Clock m_clock;
    QTimer m_timer;
    QDateTime m_previousTick;
    // The next tick looks back to the tick before a pause, not only a minute.
    bool m_resumed = false;
    QDateTime m_lastMatched; // the set second of the last match
    TimerFileReport m_timerFile;
};
