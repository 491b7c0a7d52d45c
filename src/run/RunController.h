// What a run of the folder needs beside its walk, for the window and the
// console alike: the run lock beside log.txt, the lease on the tool, the
// results of the last run or check, a retry of their failures in the same
// results, and results.csv, which only it writes; and for the window, which
// run comes next. The host shows what the controller tells it; the walk
// itself is PowerDownRun's.
#pragma once

#include "run/PcCheck.h"
#include "run/PowerDownRun.h"
#include "run/RunLock.h"
#include "run/RunQueue.h"
#include "run/RunResults.h"
#include "run/ToolUse.h"
#include "run/ToolWrite.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class RunController : public QObject {
    Q_OBJECT
public:
    // The world starts the tools, times the pauses and tells the time, for
    // every run and check of this controller; it outlives the controller.
    RunController(RunHost& host, RunWorld& world, ToolUse::Holder holder,
                  QObject* parent = nullptr);
    ~RunController() override;

    // Why a run or a check did not start: the kind of the reason start() or
    // prepareCheck() gives, whose one argument (argumentReason(0)) says why.
    // Another run writes log.txt, or its lock cannot be made: the lock's
    // reason.
    static constexpr ReasonKind kLockNotTaken{"RunController", "%1"};
    // data/poweroff cannot be written: the tool's reason.
    static constexpr ReasonKind kNoTool{"RunController", "%1"};
    // The walk ended at its first step, before any PC was handed to the
    // tool: a file it reads could not be read, which the error report has
    // shown (UserError::withFile()). The last results stay the last ones and
    // nothing of the folder changed.
    static constexpr ReasonKind kFailedAtStart{"RunController", "%1"};
    // The same for a ticked group whose name cannot form a file name, which
    // the host's status says (DataPaths::checkUsableGroup()).
    static constexpr ReasonKind kUnusableGroup{"RunController", "%1"};

    // The run lock, taken ahead of start() and then held until finish():
    // a console command takes it before it reads the folder, so that a
    // second run reads nothing, and keeps it while its tools end, so that
    // their outcomes' corrections of log.txt are its own. The lock's reason
    // when another run holds it. A lock that start() takes itself is given
    // up when the run's walk ends.
    Expected<Done> takeRunLock();

    // Starts a run of request, or of the retry that armRetry() prepared: the
    // run lock (unless taken already) and the tool's lease first, which
    // writes a tool that has gone missing. Done when the run started (or one
    // is under way already); else why not, by the kinds above.
    Expected<Done> start(RunRequest request);

    // Prepares the next start() as a retry of the last run's failures, into
    // its own results; false when there is nothing to retry (no run of this
    // session, a check's results, nothing failed).
    bool armRetry();
    bool retryArmed() const { return m_retry.has_value(); }

    // Which run comes next, for a host with commands and triggers (the
    // window): what was asked for, a timed run that waits for the run under
    // way, the schedule's runs and a retry. A request shows what is asked for
    // in the status and switches the host's run trigger on (startTrigger());
    // the trigger then calls startRequested(), so that any number of
    // requests before it fires start one run.

    // Halvern!, and the triggers that end in it (Abort!'s, the daily
    // timer's): nothing while a run is in progress or after close().
    void request();
    // Abort!: the next run that powers off is an abort run. Asked for during
    // a run, the request ends with that run, unless it is a retry or a Power
    // On. The host's own abort trigger then calls request().
    void requestAbort() { m_abortRequested = true; }
    bool abortRequested() const { return m_abortRequested; }
    // Power On, Restart, Sleep, Log Off: request() with that in place of the
    // power-off; nothing while a run is in progress.
    void requestWakeUp();
    void requestAction(PowerAction action);
    // Retry Failed: armRetry(), then request(); false when there is nothing
    // to retry or a run is in progress.
    bool requestRetry();
    // The daily timer's set second: request() now, or once when the run
    // under way ends, however often the second comes meanwhile; the host's
    // triggers go off until then.
    void timedRunDue();
    // The host's run trigger fired: the run asked for, with the host's list
    // and switches as shown (the armed retry in its place). Started, the
    // requests are done (an abort lasts until the run's end); refused
    // (startRefused()), every request is cleared, the retry too, and the
    // host's triggers go off, so that the next Halvern! is a plain one.
    void startRequested(RunRequest shown);
    // The schedule's runs, which start one after another when no run is under
    // way or asked for, retry or timed run included: at startQueued() (new
    // runs came due), and when a run ends. One that another program's run
    // keeps from the lock is tried again after kQueueRetryMs; one that cannot
    // be made or is refused otherwise is dropped. The queue outlives the
    // controller, or is set to none first.
    void setQueue(RunQueue* queue) { m_queue = queue; }
    void startQueued();
    static constexpr int kQueueRetryMs = 1000;
    // How long a woken PC waits between two checks, for the runs that
    // request() and the queue start (15 s; a test makes it short).
    void setWakeCheckInterval(int milliseconds) { m_wakeCheckMs = milliseconds; }
    // The host closes: nothing starts any more, also after a run that ends.
    void close() { m_closed = true; }

    // A check, in place of the check before, for its caller to connect to
    // and start (PcCheck::start, at most PcCheck::kMaxAtOnce PCs at once);
    // the last run's results stay (and can be retried), and go when the next
    // run's come. Why not (kNoTool) when the tool cannot be written, or a run
    // is under way (none).
    Expected<PcCheck*> prepareCheck();

    // Stops a run before its next PC; its log is written as it ends.
    void stop();
    bool running() const { return m_run && m_run->running(); }
    PowerDownRun* run() const { return m_run; }
    PcCheck* check() const { return m_check; }
    const std::optional<RunRequest>& lastRequest() const { return m_lastRequest; }

    // The last run's results; earlier ones read from results.csv until then.
    RunResults* results() const { return m_results; }
    // The runs before it whose outcomes still come in, oldest first.
    QList<RunResults*> earlierResults() const;
    void adoptResults(RunResults* results);

    // The ticked group whose files could not be named that ended the last
    // run's walk after its first step, as its status said; none otherwise.
    const Reason& unusableGroup() const { return m_unusableGroup; }
    // The files that could not take the last results, one line each:
    // "log.txt could not be written: Disk full.", "results.csv could not be
    // written: ...", "The results could not be kept in data/results: ...".
    // They change no outcome.
    const QList<Reason>& saveProblems() const { return m_saveProblems; }

    // results.csv written now with the last run's results (a run stopped
    // part way, the program's end); nothing for a check's or restored ones.
    void saveResults();
    // The end of the program or command: a walk still going stops before
    // its next PC; the tools still running are awaited up to the longest
    // time limit of their PCs (poweroff.ini's time-limit, and a little for
    // their last line), and what is still waiting then is Unknown; the
    // results are kept, every tool still running is ended with what it
    // started, and the tool's lease is given up (the last holder deletes
    // the tool).
    void finish();
    // Ends the wait of finish() for the tools at once (a second end signal).
    void cutWaitShort();
    // The lease taken before the controller was made.
    void holdTool(std::unique_ptr<ToolUse> tool) { m_tool = std::move(tool); }
    // The lease still being taken on another thread (the window's start
    // writes the tool while the window is made and shown): every run, check
    // and the end await it before they touch the tool.
    void holdTool(std::shared_ptr<ToolWrite> pending) { m_pendingTool = std::move(pending); }

signals:
    // A run that startRequested() or the queue started is under way.
    void runStarted();
    // Why the run that startRequested() or the queue was to start did not
    // start (start()'s reason, of one of the kinds above), for the host's
    // status.
    void startRefused(const Reason& refusal);
    // The run has ended its walk: the lock is free. abortStaysRequested as
    // PowerDownRun::finished gives it; retried and wakeUp say what the run was.
    // The timed run that waited for it, or else the schedule's next, is asked
    // for after this.
    void runFinished(bool abortStaysRequested, bool retried, bool wakeUp);
    // Other results than before are the last run's.
    void resultsReplaced(RunResults* results);
    // A row of the last results changed after the walk had ended.
    void resultsChanged();
    // Every outcome of the last run is in, and results.csv was written (or
    // saveProblem() says why not).
    void resultsCompleted();
    // The results of an earlier run, replaced while their outcomes still
    // came in, have all their outcomes and were kept in data/results.
    void earlierResultsKept();

private:
    // What other results replaced, kept until the run that brought them is
    // sure to have started.
    struct Replaced {
        QPointer<RunResults> results;
        QPointer<PcCheck> check;
        QList<Reason> saveProblems;
        QList<Reason> logProblems;
    };
    void replaceResults(RunResults* results, Replaced* kept);
    void dropReplaced(Replaced& kept, RunResults* current);
    // Results that a later run replaced while their outcomes still came in
    // go on taking them, and are kept in data/results as their own run once
    // the last one is in (at finish() at the latest).
    void keepOpenEarlier(RunResults* results);
    void keepEarlier(RunResults* results);
    void runEnded(bool abortStaysRequested);
    Expected<Done> takeLock();
    Expected<Done> takeTool();
    // Done, or why the history could not keep the results.
    Expected<Done> keepInHistory(RunResults* results);
    // The tools' outcomes awaited and the results settled, for finish().
    void settleOpenResults();

    RunHost& m_host;
    RunWorld& m_world;
    RunLock m_lock;
    std::unique_ptr<ToolUse> m_tool;
    std::shared_ptr<ToolWrite> m_pendingTool;
    // The lease, once a pending write has ended.
    ToolUse& tool();
    QPointer<PowerDownRun> m_run;
    QPointer<PcCheck> m_check;
    QPointer<RunResults> m_results;
    QList<QPointer<RunResults>> m_earlier;
    std::optional<RunRequest> m_lastRequest;
    std::optional<RunRequest> m_retry;
    bool m_lockUntilFinish = false;
    // start() is inside the run's first step: an end now is a refusal.
    bool m_starting = false;
    Reason m_unusableGroup;
    QList<Reason> m_saveProblems;
    // log.txt's problems of the walks into the last results.
    QList<Reason> m_logProblems;
    QEventLoop* m_waitLoop = nullptr;

    // Which run comes next.
    bool m_abortRequested = false;
    bool m_wakeUpRequested = false;
    PowerAction m_actionRequested = PowerAction::PowerOff;
    // A request has switched the host's run trigger on, and it has not fired.
    bool m_triggered = false;
    // The daily timer's second came during a run.
    bool m_timedRunPending = false;
    bool m_closed = false;
    int m_wakeCheckMs = 15000;
    RunQueue* m_queue = nullptr;
};
