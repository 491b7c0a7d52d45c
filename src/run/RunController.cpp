// The run controller.
#include "run/RunController.h"

#include "store/ResultsFile.h"
#include "store/ResultsHistory.h"

#include <utility>

RunController::RunController(RunHost& host, ToolUse::Holder holder, QObject* parent)
    : QObject(parent), m_host(host), m_tool(std::make_unique<ToolUse>(holder))
{
}

RunController::~RunController() = default;

bool RunController::takeLock()
{
    const Expected<Done> taken = m_lock.take();
    if (!taken)
        m_problem = taken.problem();
    return taken.ok();
}

bool RunController::takeRunLock()
{
    if (!takeLock())
        return false;
    m_lockUntilFinish = true;
    return true;
}

bool RunController::takeTool()
{
    const Expected<Done> taken = m_tool->take();
    if (!taken)
        m_problem = taken.problem();
    return taken.ok();
}

RunController::Refusal RunController::start(RunRequest request)
{
    if (running())
        return Refusal::None;
    m_failure.reset();
    if (!m_lockUntilFinish && !takeLock()) {
        m_retry.reset();
        return Refusal::LockHeld;
    }
    // The tool of a run is there before its first PC, whoever removed it.
    if (!takeTool()) {
        if (!m_lockUntilFinish)
            m_lock.release();
        m_retry.reset();
        return Refusal::NoTool;
    }
    if (m_retry)
        request = *std::exchange(m_retry, std::nullopt);
    const RunRequest asked = request;
    auto* run = new PowerDownRun(m_host, std::move(request), this);
    m_run = run;
    // The host sees the run's results from its first row on; the ones they
    // replace stay until the first step is done.
    Replaced kept;
    replaceResults(run->results(), &kept);
    connect(run, &PowerDownRun::finished, this, &RunController::runEnded);
    m_starting = true;
    run->start();
    m_starting = false;
    if (run->running()) {
        m_lastRequest = asked;
        dropReplaced(kept, run->results());
        return Refusal::None;
    }
    // Ended at its first step: nothing was started, and the window shows
    // what it showed before.
    m_failure = run->failure();
    RunResults* made = run->results();
    if (!m_lockUntilFinish)
        m_lock.release();
    m_run = nullptr;
    run->deleteLater();
    if (made && made != kept.results) {
        made->disconnect(this);
        made->deleteLater();
    }
    m_results = kept.results;
    if (kept.check)
        m_check = kept.check;
    m_saveProblem = kept.saveProblem;
    emit resultsReplaced(m_results);
    return Refusal::EndedAtStart;
}

void RunController::runEnded(bool abortStaysRequested)
{
    // An end inside start() is its refusal, which start() itself undoes.
    if (m_starting)
        return;
    if (!m_lockUntilFinish)
        m_lock.release();
    PowerDownRun* run = m_run;
    m_run = nullptr;
    bool retried = false;
    bool wakeUp = false;
    if (run) {
        retried = run->request().retry.has_value();
        wakeUp = run->request().wakeUp;
        // The order of a retry is that of the run the PCs came from.
        if (m_lastRequest && !m_lastRequest->order)
            m_lastRequest->order = run->order();
        run->deleteLater();
    }
    emit runFinished(abortStaysRequested, retried, wakeUp);
}

bool RunController::armRetry()
{
    if (running() || !m_results || !m_results->retryable() || !m_lastRequest)
        return false;
    const QList<RetryGroup> targets = m_results->retryTargets();
    if (targets.isEmpty())
        return false;
    RunRequest retry = *m_lastRequest;
    retry.retry = targets;
    retry.retryInto = m_results;
    m_retry = retry;
    return true;
}

PcCheck* RunController::prepareCheck(StartTool startTool)
{
    if (running() || !takeTool())
        return nullptr;
    if (m_check) {
        delete m_check->results();
        delete m_check;
    }
    auto* check = new PcCheck(std::move(startTool), this);
    m_check = check;
    connect(check, &PcCheck::finished, this, [this, check] {
        if (check->results())
            keepInHistory(check->results());
    });
    return check;
}

void RunController::stop()
{
    if (m_run)
        m_run->stop();
}

void RunController::adoptResults(RunResults* results)
{
    Replaced kept;
    replaceResults(results, &kept);
    dropReplaced(kept, results);
}

void RunController::replaceResults(RunResults* results, Replaced* kept)
{
    // A run's results take the place of a check's.
    if (m_check && results != m_check->results()) {
        kept->check = m_check;
        m_check = nullptr;
    }
    // A retry goes on in the results it came from: they stay as they are
    // connected.
    const bool same = results == m_results;
    kept->results = m_results;
    kept->saveProblem = m_saveProblem;
    m_results = results;
    m_saveProblem.clear();
    if (results && !same) {
        results->setParent(this);
        connect(results, &RunResults::rowChanged, this, [this, results] {
            if (results == m_results && results->walkEnded())
                emit resultsChanged();
        });
        connect(results, &RunResults::completed, this, [this, results] {
            if (results != m_results || m_starting)
                return;
            saveResults();
            emit resultsCompleted();
        });
    }
    emit resultsReplaced(results);
}

void RunController::dropReplaced(Replaced& kept, RunResults* current)
{
    if (kept.check)
        kept.check->deleteLater();
    if (kept.results && kept.results != current)
        kept.results->deleteLater();
}

// A results.csv that cannot be written changes nothing of the run: the host
// shows saveProblem() in one line.
void RunController::saveResults()
{
    if (!m_results || m_results->restored() || !m_results->retryable())
        return;
    m_saveProblem = ResultsFile::save(m_results->records());
    keepInHistory(m_results);
}

// Runs, checks and Power Ons alike are kept in data/results; a history that
// cannot be written is said as results.csv's problem is. One that handed no
// PC to the tool (refused, or a folder found unsafe) leaves it as it is.
void RunController::keepInHistory(RunResults* results)
{
    if (results->count(Outcome::NotStarted) == results->total())
        return;
    const auto kind = results->wakeUp()      ? ResultsHistory::Kind::PowerOn
                      : results->retryable() ? ResultsHistory::Kind::Run
                                             : ResultsHistory::Kind::Check;
    const QString problem = ResultsHistory::save(kind, results->records());
    if (m_saveProblem.isEmpty())
        m_saveProblem = problem;
}

void RunController::finish()
{
    // Complete results were written when their last outcome came.
    if (m_results && !m_results->complete())
        saveResults();
    // The tool goes unless another program of the folder (Halvern --run)
    // still uses it; that one removes it when it ends.
    m_tool->end();
    m_lock.release();
    m_lockUntilFinish = false;
}
