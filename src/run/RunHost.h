// What a power-down run needs from the window it runs in.
#pragma once

#include "targets/CheckList.h"

#include <QString>
#include <QStringList>

class RunHost {
public:
    virtual ~RunHost() = default;
    // The main list: the run walks its rows in display order.
    virtual const CheckList& checkList() const = 0;
    // Switches the trigger timers Timer5, Timer2 and Timer3 off, so that each
    // trigger starts exactly one run.
    virtual void stopTriggers() = 0;
    virtual void setGauge(int position) = 0;         // clamped to 0..100, repainted at once
    virtual void setStatus(const QString& text) = 0; // repainted at once
    virtual bool clockWatchRunning() const = 0;
    virtual void setClockWatchRunning(bool running) = 0;
    // Starts the shutdown tool with these arguments without waiting for it;
    // false, with the reason, when it could not be started.
    virtual bool startTool(const QStringList& arguments, QString* reason) = 0;
    virtual void pause(int milliseconds) = 0;
    // The local date in the short date format and the time in the long time
    // format, joined by one blank.
    virtual QString dateTimeText() const = 0;
};
