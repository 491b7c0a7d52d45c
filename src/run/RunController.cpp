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
    m_lastRequest = request;
    auto* run = new PowerDownRun(m_host, std::move(request), this);
    m_run = run;
    adoptResults(run->results());
    connect(run, &PowerDownRun::finished, this, &RunController::runEnded);
    run->start();
    return Refusal::None;
}

void RunController::runEnded(bool abortStaysRequested)
{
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
    // A run's results take the place of a check's.
    if (m_check && results != m_check->results()) {
        m_check->deleteLater();
        m_check = nullptr;
    }
    // A retry goes on in the results it came from: they stay as they are
    // connected.
    const bool same = results == m_results;
    if (m_results && !same)
        m_results->deleteLater();
    m_results = results;
    m_saveProblem.clear();
    if (results && !same) {
        results->setParent(this);
        connect(results, &RunResults::rowChanged, this, [this, results] {
            if (results == m_results && results->walkEnded())
                emit resultsChanged();
        });
        connect(results, &RunResults::completed, this, [this, results] {
            if (results != m_results)
                return;
            saveResults();
            emit resultsCompleted();
        });
    }
    emit resultsReplaced(results);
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
