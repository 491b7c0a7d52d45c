// The power-down run: walks the ticked entries of the main list and starts the
// shutdown tool for every PC they designate, with gauge, status and log.txt.
// It advances on the event loop: every pause is a wait of its world, and every
// tool's outcome arrives later into the run's results.
#pragma once

#include "errors/UserError.h"
#include "run/RunHost.h"
#include "run/RunResults.h"
#include "run/RunSteps.h"
#include "run/RunWorld.h"
#include "run/ToolCommandLine.h"
#include "targets/View.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the run takes from its host (the window's list and switches, or the
// console's) when it starts.
struct RunRequest {
    bool abort = false;           // an abort run: every PC gets the abort command line
    View view = View::Groups;     // the ticked rows are groups, or PCs of currentGroup
    QString currentGroup;         // the group the PC view shows
    bool shutDownOn = true;       // PCs are acted on only while on
    bool cleanProfilesOn = false; // while on, no tool is started

    // A retry: these PCs, group by group, in place of the ticked rows and the
    // files, with the options of the run they came from in place of
    // data/options.ini.
    std::optional<QList<RetryGroup>> retry;
    std::optional<ToolCommandLine::Order> order;
    // The results of the run a retry comes from: the retried PCs' rows are
    // updated in them, every other row stays. Without them a retry has
    // results of its own.
    QPointer<RunResults> retryInto{};

    // Off for a plan of the run (see RunPlan): the walk leaves log.txt as it is.
    bool writesLog = true;

    // Power On: Wake-on-LAN packets to each PC (its MAC address from
    // data/macs.ini), then the tool's check of each woken PC until it
    // answers, every wakeCheckMs (15 s; shorter only in a test).
    bool wakeUp = false;
    int wakeCheckMs = 15000;

    // Restart, Sleep or Log Off in place of the power-off (a retry takes
    // its order's).
    PowerAction action = PowerAction::PowerOff;
};

// The status text shown while a run is asked for and about to start ("Powering Down..",
// "Aborting Halvern.."), and Power On's ("Powering On..").
QString runRequestedText(bool abortRequested, bool wakeUp = false);

class AnsibleBatch;
class AwakeWatch;

class PowerDownRun : public QObject {
    Q_OBJECT
public:
    // The world starts the tools, times the pauses and gives the log's time
    // stamps; it outlives the run and its results.
    PowerDownRun(RunHost& host, RunWorld& world, RunRequest request, QObject* parent = nullptr);
    ~PowerDownRun() override;

    // The run's steps up to its first pause; the rest
    // follows on the event loop. Each pause ends at a deadline: the run's
    // start and every pause so far, so that the time of the steps and a
    // timer's lateness do not add up over many PCs. A file that cannot be read or a delay count
    // that is not a number ends the run at that step and goes to the error
    // report; a paused clock watch is started again first.
    void start();
    bool running() const { return m_running; }

    // Ends a run in progress before its next PC: log.txt gets what was done.
    // The run ends at once, without its last pause.
    void stop();

    // The outcome of every PC acted on, as the outcomes arrive. They outlive
    // the run: outcomes keep arriving after it has ended.
    RunResults* results() const { return m_results; }

    // The lines written to log.txt and the PCs the tool could not be started for.
    const QStringList& logLines() const { return *m_log; }
    int notStartedCount() const { return m_notStarted; }
    // What every start of this run shares, for a retry of its failures.
    const ToolCommandLine::Order& order() const { return m_order; }
    const RunRequest& request() const { return m_request; }
    // The pauses so far, summed: the least time the walk takes.
    std::chrono::milliseconds paused() const { return m_paused; }
    // Why log.txt could not be written ("log.txt could not be written: Disk
    // full."), or none: a record of the run, which changes no outcome.
    const Reason& logProblem() const { return m_logProblem; }
    // The failure that ended the walk at a step (a file that could not be
    // read), as the error report showed it (UserError::withFile()); none
    // otherwise.
    const Reason& failure() const { return m_failure; }
    // Why a ticked group ended the walk, its files having no name
    // (DataPaths::checkUsableGroup()), as the status said it; none otherwise.
    const Reason& unusableGroup() const { return m_unusableGroup; }
    // Whether the walk met a ticked row (a group, or a PC of the PC view).
    bool metTickedEntry() const { return m_tickedEntryMet; }

signals:
    // The run has ended; abortStaysRequested says whether the next run is to
    // be an abort run (never, however the run ends).
    void finished(bool abortStaysRequested);

private:
    void step();
    void end();
    RunSteps walk();
    RunSteps walkGroup(QString group, std::optional<QStringList> pcs);
    RunSteps actOnPc(QString group, QString pc);
    RunSteps flashGauge();
    void startAnsible();
    void readOptions();
    void writeLog();
    void resumeClockWatch();
    // Waits until the start and every pause so far, this one included.
    void pauseThen(int milliseconds, void (PowerDownRun::*then)());

    RunHost& m_host;
    RunWorld& m_world;
    RunWorld::Moment m_paceFrom{};
    std::chrono::milliseconds m_paused{0};
    RunRequest m_request;
    RunSteps m_steps;
    QList<Row> m_rows; // the main list as it was when the run started
    QPointer<RunResults> m_results;
    QPointer<AwakeWatch> m_awake;
    QPointer<AnsibleBatch> m_ansible; // until the walk hands its PCs to Ansible
    ToolCommandLine::Order m_order;
    bool m_running = false;
    bool m_clockWatchPaused = false;
    double m_progressStep = 0;
    int m_progress = 0;
    bool m_tickedEntryMet = false;
    std::shared_ptr<QStringList> m_log = std::make_shared<QStringList>();
    int m_notStarted = 0;
    Reason m_failure;
    Reason m_unusableGroup;
    Reason m_logProblem;
};
