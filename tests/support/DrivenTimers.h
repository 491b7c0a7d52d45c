// Timers that a test fires itself, at the moment it chooses, through the
// connections the program made; and a way to know that the calls the program
// queued so far have run, in place of waiting a while.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <memory>

namespace DrivenTimers {

// Ends the running timer's period now, as its own timeout would: a
// single-shot timer stops first, a repeating one begins its next period from
// here. False for a timer that is off, which would never have fired.
[[nodiscard]] inline bool fire(QTimer* timer)
{
    if (!timer || !timer->isActive())
        return false;
    if (timer->isSingleShot())
        timer->stop();
    else
        timer->start();
    // timeout() is a private signal; its meta-method has no arguments.
    return QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

// Runs the calls already queued for receiver (a zero-length single shot, a
// queued connection): a call queued behind them runs after them.
[[nodiscard]] inline bool runQueuedCalls(QObject* receiver, int timeoutMs = 5000)
{
    // Shared, so that a call that comes after a timeout finds its flag.
    auto reached = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        receiver, [reached] { *reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([reached] { return *reached; }, timeoutMs);
}

} // namespace DrivenTimers
