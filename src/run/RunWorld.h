// What a run reaches outside the program: the shutdown tool it starts, the
// waits between its steps, and the clock. The program has one real world;
// a test hands its own, which starts nothing and whose time it holds.
#pragma once

#include "errors/Expected.h"
#include "run/Outcome.h"

#include <QDateTime>
#include <QStringList>

#include <chrono>
#include <functional>

class RunWorld {
public:
    // A moment of the steady clock, which never jumps when the time of day
    // is set: only the distance between two of them means anything.
    using Moment = std::chrono::steady_clock::time_point;

    virtual ~RunWorld() = default;

    // Starts the shutdown tool with these arguments without waiting for it.
    // Once the tool has ended, ended() gets how, on the event loop (never
    // from inside this call); a tool that could not be started is the
    // failure's reason, and ended() is never called.
    virtual Expected<Done> startTool(const QStringList& arguments,
                                     std::function<void(const ToolEnd&)> ended) = 0;

    // Calls then() from the event loop once the steady clock has reached
    // deadline (at the next turn for one that has passed), never from inside
    // this call; the caller waits meanwhile without holding the event loop.
    virtual void waitUntil(Moment deadline, std::function<void()> then) = 0;
    virtual Moment steadyNow() const = 0;

    // The time of day, as UTC.
    virtual QDateTime nowUtc() const = 0;
    // The local date and time.
    QDateTime now() const { return nowUtc().toLocalTime(); }

    // waitUntil() milliseconds from now.
    void wait(int milliseconds, std::function<void()> then)
    {
        waitUntil(steadyNow() + std::chrono::milliseconds(milliseconds), std::move(then));
    }

    // The program's world: the carried tool started for real
    // (startShutdownTool), precise timers of the event loop whose steps go
    // through the error report, and the system clock.
    static RunWorld& real();
};
