// SIGINT, SIGTERM and SIGHUP as events of the event loop while a console
// command runs, so that a command stopped by Ctrl+C or by systemd still
// writes what it did and releases its lock and its tool.
#pragma once

#include <QObject>

#include <csignal>
#include <functional>

class QSocketNotifier;

class StopSignals {
public:
    // stopped gets the signal's number, on the event loop.
    explicit StopSignals(std::function<void(int signal)> stopped);
    ~StopSignals(); // the signals' earlier handling comes back
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::function<void(int)> m_stopped;
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previous[3]{};
};
