// The power-down run: walks the ticked entries of the main list and starts the
// shutdown tool for every PC they designate, with gauge, status and log.txt.
#pragma once

#include "run/RunHost.h"
#include "run/ToolCommandLine.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// What the run takes from the window when Timer5 fires.
struct RunRequest {
    bool& abortRequested;         // AbortRequested: read for the whole run, cleared at its end
    int viewMode = 1;             // ViewMode: 1 the group view, 2 the PC view of currentGroup
    QString currentGroup;         // CurrentGroup
    bool checkBox1Ticked = true;  // " Shut  Down": PCs are acted on only while ticked
    bool checkBox2Ticked = false; // " Clean Profiles": while ticked, no tool is started
};

// The status text Button1Click shows when it arms Timer5.
QString runRequestedText(bool abortRequested);

class PowerDownRun {
public:
    PowerDownRun(RunHost& host, RunRequest request);

    // Timer5Timer's body, in full. A file that cannot be read or a delay count
    // that is not a number ends the run by throwing IoError or ConvertError;
    // AbortRequested is cleared and a paused Timer1 is started again first.
    void perform();

    // After perform(): the lines written to log.txt and the PCs the tool could
    // not be started for.
    const QStringList& logLines() const { return m_logLines; }
    int notStartedCount() const { return m_notStarted; }

private:
    void readOptions();
    void walk();
    void walkGroup(const QString& group);
    void actOnPc(const QString& pc);
    void finish();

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
