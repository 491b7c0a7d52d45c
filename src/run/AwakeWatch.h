// After the wake-up packets: the tool's check (-c) of each woken PC, every
// 15 s until it answers or its wol-wait has passed, which turns its results
// row from Waiting into Awake or Did not wake.
#pragma once

#include "run/Outcome.h"
#include "run/ShutdownTool.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class RunResults;

class AwakeWatch : public QObject {
    Q_OBJECT
public:
    // Calls then() after milliseconds, from the event loop.
    using Wait = std::function<void(int milliseconds, std::function<void()> then)>;

    // The time between two checks of one PC, as the checks are counted.
    static constexpr int kCheckSeconds = 15;

    // Lives as long as the results it fills. intervalMs is the wait between
    // two checks (kCheckSeconds, but for a test that must not wait that long).
    AwakeWatch(RunResults* results, StartTool startTool, Wait wait,
               int intervalMs = kCheckSeconds * 1000);

    // Checks pc, the PC of results row index, after every interval, at most
    // waitSeconds / 15 times (rounded up).
    void watch(int index, const QString& pc, int waitSeconds);

private:
    void checkLater(int index, QString pc, int attemptsLeft);
    void check(int index, QString pc, int attemptsLeft);

    QPointer<RunResults> m_results;
    StartTool m_startTool;
    Wait m_wait;
    int m_intervalMs;
};
