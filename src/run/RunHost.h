// What a power-down run needs from the window (or the console) it runs in.
#pragma once

#include "run/Outcome.h"
#include "targets/CheckList.h"

#include <QString>
#include <QStringList>

#include <functional>

class RunHost {
public:
    virtual ~RunHost() = default;
    // The main list: the run walks its rows in display order, as they are
    // when it starts.
    virtual const CheckList& checkList() const = 0;
    // Switches the host's triggers of a run off, so that each
    // trigger starts exactly one run.
    virtual void stopTriggers() = 0;
    virtual void setGauge(int position) = 0;         // clamped to 0..100, repainted at once
    virtual void setStatus(const QString& text) = 0; // repainted at once
    virtual bool clockWatchRunning() const = 0;
    virtual void setClockWatchRunning(bool running) = 0;
    // Starts the shutdown tool with these arguments without waiting for it;
    // false, with the reason, when it could not be started. Once the tool has
    // ended, ended() gets how, on the event loop (never from inside this call).
    virtual bool startTool(const QStringList& arguments, QString* reason,
                           std::function<void(const ToolEnd&)> ended) = 0;
    // Calls then() after milliseconds, from the event loop; the run waits
    // meanwhile without holding the event loop.
    virtual void pause(int milliseconds, std::function<void()> then) = 0;
    // The local date in the short date format and the time in the long time
    // format, joined by one blank.
    virtual QString dateTimeText() const = 0;
};
