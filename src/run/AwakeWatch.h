// After the wake-up packets: the tool's check (-c) of each woken PC, every
// 15 s until it answers or its wol-wait has passed, which turns its results
// row from Waiting into Awake or Did not wake; a PC that answered before any
// packet is Awake ("Already on") at once. At most kMaxAtOnce checks run
// at once; a check that comes due while they all run waits for the first
// one to end. Once its results stop their starts (the program ends), a PC
// between its checks is Unknown at once, and a check under way ends it.
#pragma once

#include "run/Outcome.h"
#include "run/RunWorld.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>

class RunResults;

class AwakeWatch : public QObject {
    Q_OBJECT
public:
    // The time between two checks of one PC, as the checks are counted.
    static constexpr int kCheckSeconds = 15;

    // Each check is a tool with an ssh or net process and a connection: a lab
    // of hundreds of PCs that do not wake must not start them all at once
    // (as many as PcCheck runs).
    static constexpr int kMaxAtOnce = 32;

    // Lives as long as the results it fills; the world starts the checks and
    // times the waits, and outlives both. intervalMs is the wait between two
    // checks (kCheckSeconds, but for a test that must not wait that long).
    AwakeWatch(RunResults* results, RunWorld& world, int intervalMs = kCheckSeconds * 1000);

    // Checks pc, the PC of results row index, after every interval, at most
    // waitSeconds / 15 times (rounded up). A check that waits for a free slot
    // counts as one of them once it has run, so every PC gets its own number
    // of checks however many others are woken with it. A PC whose wake-up
    // reported it answered before any packet is Awake at once, with the
    // detail alreadyOnDetail(), and is not checked.
    void watch(int index, const QString& pc, int waitSeconds, ToolReport wakeUp = ToolReport::None);

    // "Already on".
    static Reason alreadyOnDetail();

    // Checks started and not yet ended, and checks due that wait for a slot.
    int runningCount() const { return m_running; }
    int dueCount() const { return int(m_due.size()); }

private:
    struct Check {
        int index = 0;
        QString pc;
        int attemptsLeft = 0;
    };

    void checkLater(Check check);
    void stop();
    void startDue();
    void start(const Check& check);
    void ended(const Check& check, const ToolEnd& end);

    QPointer<RunResults> m_results;
    RunWorld& m_world;
    int m_intervalMs;
    QHash<int, QString> m_wokeDetail; // row: "woke after ...", from its wake-up line
    std::deque<Check> m_due;          // oldest first
    QSet<int> m_between;              // rows whose next check waits for its time
    int m_running = 0;
    bool m_stopped = false;
};
