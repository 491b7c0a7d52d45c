// The power-down run: walks the ticked entries of the main list and starts the
// shutdown tool for every PC they designate, with gauge, status and log.txt.
#pragma once

#include "run/RunHost.h"
#include "run/ToolCommandLine.h"
#include "targets/View.h"

#include <QString>
#include <QStringList>

// What the run takes from the window when Timer5 fires.
struct RunRequest {
    bool abort = false;           // an abort run: every PC gets the abort command line
    View view = View::Groups;     // the ticked rows are groups, or PCs of currentGroup
    QString currentGroup;         // the group the PC view shows
    bool shutDownOn = true;       // PCs are acted on only while on
    bool cleanProfilesOn = false; // while on, no tool is started
};

// The status text Button1Click shows when it arms Timer5.
QString runRequestedText(bool abortRequested);

class PowerDownRun {
public:
    PowerDownRun(RunHost& host, RunRequest request);

    // Timer5Timer's body, in full. A file that cannot be read or a delay count
    // that is not a number ends the run at that step and goes to the error
    // report; a paused Timer1 is started again first. Returns whether an
    // abort stays requested for the next run: never, however the run ends.
    [[nodiscard]] bool perform();

    // After perform(): the lines written to log.txt and the PCs the tool could
    // not be started for.
    const QStringList& logLines() const { return m_logLines; }
    int notStartedCount() const { return m_notStarted; }

private:
    void readOptions();
    void walk();
    void walkGroup(const QString& group);
    void actOnPc(const QString& pc);
    void flashGauge();
    void resumeClockWatch();

    RunHost& m_host;
    RunRequest m_request;
    ToolCommandLine::Order m_order;
    bool m_clockWatchPaused = false;
    double m_progressStep = 0;
    int m_progress = 0;
    bool m_tickedEntryMet = false;
    QStringList m_logLines;
    int m_notStarted = 0;
};
