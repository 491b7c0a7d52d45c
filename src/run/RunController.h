// What a run of the folder needs beside its walk, for the window and the
// console alike: the run lock beside log.txt, the lease on the tool, the
// results of the last run or check, a retry of their failures in the same
// results, and results.csv, which only it writes. The host shows what the
// controller tells it; the walk itself is PowerDownRun's.
#pragma once

#include "run/PcCheck.h"
#include "run/PowerDownRun.h"
#include "run/RunLock.h"
#include "run/RunResults.h"
#include "run/ToolUse.h"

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
    RunController(RunHost& host, ToolUse::Holder holder, QObject* parent = nullptr);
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
    // The request of the armed retry, if any.
    const std::optional<RunRequest>& armedRetry() const { return m_retry; }
    void disarmRetry() { m_retry.reset(); }

    // A check, in place of the check before, for its caller to connect to
    // and start (PcCheck::start, at most PcCheck::kMaxAtOnce PCs at once);
    // the last run's results stay (and can be retried), and go when the next
    // run's come. Why not (kNoTool) when the tool cannot be written, or a run
    // is under way (none).
    Expected<PcCheck*> prepareCheck(StartTool startTool);

    // Stops a run before its next PC; its log is written as it ends.
    void stop();
    bool running() const { return m_run && m_run->running(); }
    PowerDownRun* run() const { return m_run; }
    PcCheck* check() const { return m_check; }
    const std::optional<RunRequest>& lastRequest() const { return m_lastRequest; }

    // The last run's results; earlier ones read from results.csv until then.
    RunResults* results() const { return m_results; }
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
    // The lease taken before the controller was made (the window's start
    // writes the tool while the window is made).
    void holdTool(std::unique_ptr<ToolUse> tool) { m_tool = std::move(tool); }

signals:
    // The run has ended its walk: the lock is free. abortStaysRequested as
    // PowerDownRun::finished gives it; retried and wakeUp say what the run was.
    void runFinished(bool abortStaysRequested, bool retried, bool wakeUp);
    // Other results than before are the last run's.
    void resultsReplaced(RunResults* results);
    // A row of the last results changed after the walk had ended.
    void resultsChanged();
    // Every outcome of the last run is in, and results.csv was written (or
    // saveProblem() says why not).
    void resultsCompleted();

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
    void runEnded(bool abortStaysRequested);
    Expected<Done> takeLock();
    Expected<Done> takeTool();
    // Done, or why the history could not keep the results.
    Expected<Done> keepInHistory(RunResults* results);
    // The tools' outcomes awaited and the results settled, for finish().
    void settleOpenResults();

    RunHost& m_host;
    RunLock m_lock;
    std::unique_ptr<ToolUse> m_tool;
    QPointer<PowerDownRun> m_run;
    QPointer<PcCheck> m_check;
    QPointer<RunResults> m_results;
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
};
