// The run controller.
#include "run/RunController.h"

#include "errors/ErrorReport.h"
#include "run/PowerAction.h"
#include "run/ShutdownTool.h"
#include "store/ResultsFile.h"
#include "store/ResultsHistory.h"
#include "store/ToolFiles.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <utility>

RunController::RunController(RunHost& host, RunWorld& world, ToolUse::Holder holder,
                             QObject* parent)
    : QObject(parent), m_host(host), m_world(world), m_tool(std::make_unique<ToolUse>(holder))
{
}

RunController::~RunController() = default;

namespace {

Expected<Done> refused(const ReasonKind& kind, const Reason& why)
{
    return Expected<Done>::failure(Reason(kind).with(why));
}

} // namespace

Expected<Done> RunController::takeLock()
{
    return m_lock.take();
}

Expected<Done> RunController::takeRunLock()
{
    const Expected<Done> taken = takeLock();
    if (taken)
        m_lockUntilFinish = true;
    return taken;
}

ToolUse& RunController::tool()
{
    if (m_pendingTool) {
        m_tool = m_pendingTool->lease();
        m_pendingTool.reset();
    }
    return *m_tool;
}

Expected<Done> RunController::takeTool()
{
    return tool().take();
}

Expected<Done> RunController::start(RunRequest request)
{
    if (running())
        return Done{};
    m_unusableGroup = Reason();
    if (!m_lockUntilFinish)
        if (const Expected<Done> locked = takeLock(); !locked) {
            m_retry.reset();
            return refused(kLockNotTaken, locked.reason());
        }
    // The tool of a run is there before its first PC, whoever removed it.
    if (const Expected<Done> tool = takeTool(); !tool) {
        if (!m_lockUntilFinish)
            m_lock.release();
        m_retry.reset();
        return refused(kNoTool, tool.reason());
    }
    if (m_retry)
        request = *std::exchange(m_retry, std::nullopt);
    const RunRequest asked = request;
    auto* run = new PowerDownRun(m_host, m_world, std::move(request), this);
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
        return Done{};
    }
    // Ended at its first step: nothing was started, and the window shows
    // what it showed before.
    const Expected<Done> refusal = run->unusableGroup()
                                       ? refused(kUnusableGroup, run->unusableGroup())
                                       : refused(kFailedAtStart, run->failure());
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
    m_saveProblems = kept.saveProblems;
    m_logProblems = kept.logProblems;
    emit resultsReplaced(m_results);
    return refusal;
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
        m_unusableGroup = run->unusableGroup();
        // Results complete at the walk's end were kept before this: the
        // log comes first all the same, as it was written first.
        if (run->logProblem() && run->results() == m_results) {
            m_logProblems << run->logProblem();
            m_saveProblems.prepend(run->logProblem());
        }
        // The order of a retry is that of the run the PCs came from.
        if (m_lastRequest && !m_lastRequest->order)
            m_lastRequest->order = run->order();
        run->deleteLater();
    }
    if (!retried && !wakeUp)
        m_abortRequested = abortStaysRequested;
    emit runFinished(abortStaysRequested, retried, wakeUp);
    if (std::exchange(m_timedRunPending, false))
        request();
    startQueued();
}

void RunController::request()
{
    // A second request while a run is in progress starts no second run, and
    // a closing host starts none.
    if (running() || m_closed)
        return;
    const PowerAction action =
        m_retry && m_retry->order ? m_retry->order->action : m_actionRequested;
    const bool abort =
        m_retry ? m_retry->abort
                : m_abortRequested && !m_wakeUpRequested && action == PowerAction::PowerOff;
    const bool wakeUp = m_retry ? m_retry->wakeUp : m_wakeUpRequested;
    m_host.setStatus(!abort && !wakeUp && action != PowerAction::PowerOff
                         ? powerActionRequestedText(action)
                         : runRequestedText(abort, wakeUp));
    m_triggered = true;
    m_host.startTrigger();
}

void RunController::requestWakeUp()
{
    if (running())
        return;
    m_wakeUpRequested = true;
    request();
}

void RunController::requestAction(PowerAction action)
{
    if (running())
        return;
    m_actionRequested = action;
    request();
}

bool RunController::requestRetry()
{
    if (running() || !armRetry())
        return false;
    request();
    return true;
}

void RunController::timedRunDue()
{
    // The set second passed during a run: that day's run starts when this
    // one ends.
    if (running()) {
        m_host.stopTriggers();
        m_timedRunPending = true;
        return;
    }
    request();
}

void RunController::startRequested(RunRequest shown)
{
    if (running() || m_closed)
        return;
    m_triggered = false;
    RunRequest request = std::move(shown);
    request.wakeUp = m_wakeUpRequested;
    request.action = request.wakeUp ? PowerAction::PowerOff : m_actionRequested;
    // Restart, Sleep and Log Off are asked for as such, never turned into an abort.
    request.abort = m_abortRequested && !request.wakeUp && request.action == PowerAction::PowerOff;
    request.wakeCheckMs = m_wakeCheckMs;
    // A retry armed by Retry Failed takes this request's place.
    const bool retry = m_retry.has_value();
    const Expected<Done> started = start(request);
    if (started) {
        if (!retry) {
            m_wakeUpRequested = false;
            m_actionRequested = PowerAction::PowerOff;
        }
        emit runStarted();
        return;
    }
    emit startRefused(started.reason());
    // Nothing was started: the next request is the one the user makes, not
    // an abort or an action that was refused.
    m_host.stopTriggers();
    m_abortRequested = false;
    m_wakeUpRequested = false;
    m_actionRequested = PowerAction::PowerOff;
}

void RunController::startQueued()
{
    // Halvern! (or the daily timer) requested, a retry armed, a run under
    // way: the schedule's run comes after it.
    if (m_closed || !m_queue || !m_queue->hasPending() || running() || m_triggered ||
        m_timedRunPending || m_retry)
        return;
    std::optional<RunRequest> request;
    ErrorReport::run([this, &request] { request = m_queue->pendingRequest(); });
    // A run whose files cannot be read (the error report has said why) is
    // refused as its first step would refuse it, and keeps no later one
    // waiting.
    if (!request) {
        m_queue->takePending();
        startQueued();
        return;
    }
    request->wakeCheckMs = m_wakeCheckMs;
    m_host.setStatus(runRequestedText(false, request->wakeUp));
    const Expected<Done> started = start(*request);
    const bool lockHeld = !started && started.reason().is(kLockNotTaken);
    if (!lockHeld)
        m_queue->takePending();
    if (started) {
        emit runStarted();
        return;
    }
    emit startRefused(started.reason());
    // Another program's run: this one is tried again in a moment.
    if (lockHeld)
        m_world.wait(kQueueRetryMs, [self = QPointer<RunController>(this)] {
            if (self)
                self->startQueued();
        });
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

Expected<PcCheck*> RunController::prepareCheck()
{
    if (running())
        return Expected<PcCheck*>::failure(Reason());
    if (const Expected<Done> tool = takeTool(); !tool)
        return Expected<PcCheck*>::failure(refused(kNoTool, tool.reason()).reason());
    if (m_check) {
        delete m_check->results();
        delete m_check;
    }
    auto* check = new PcCheck(m_world, this);
    m_check = check;
    connect(check, &PcCheck::finished, this, [this, check] {
        if (!check->results())
            return;
        if (const Expected<Done> kept = keepInHistory(check->results()); !kept)
            m_saveProblems << kept.reason();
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
    kept->saveProblems = m_saveProblems;
    kept->logProblems = m_logProblems;
    m_results = results;
    m_saveProblems.clear();
    m_logProblems.clear();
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
    if (!kept.results || kept.results == current)
        return;
    // A run started while the last one's answers still come in: those PCs
    // may have accepted a power-off, which must not be lost.
    if (!kept.results->restored() && !kept.results->complete() && !kept.results->settled())
        keepOpenEarlier(kept.results);
    else
        kept.results->deleteLater();
}

void RunController::keepOpenEarlier(RunResults* results)
{
    m_earlier << results;
    connect(results, &RunResults::completed, this, [this, results] { keepEarlier(results); });
}

void RunController::keepEarlier(RunResults* results)
{
    if (!m_earlier.removeAll(results))
        return;
    if (const Expected<Done> kept = keepInHistory(results); !kept)
        m_saveProblems << kept.reason();
    emit earlierResultsKept();
    results->deleteLater();
}

QList<RunResults*> RunController::earlierResults() const
{
    QList<RunResults*> open;
    for (const QPointer<RunResults>& results : m_earlier)
        if (results)
            open << results;
    return open;
}

// A file that cannot take the results changes nothing of the run: the host
// shows saveProblems(), one line each.
void RunController::saveResults()
{
    if (!m_results || m_results->restored() || !m_results->retryable())
        return;
    QList<Reason> problems = m_logProblems;
    if (m_results->logProblem() && !problems.contains(m_results->logProblem()))
        problems << m_results->logProblem();
    if (const Expected<Done> csv = ResultsFile::save(m_results->records()); !csv)
        problems << csv.reason();
    if (const Expected<Done> history = keepInHistory(m_results); !history)
        problems << history.reason();
    m_saveProblems = problems;
}

// Runs, checks and Power Ons alike are kept in data/results; a history that
// cannot be written is said as results.csv's problem is. One that handed no
// PC to the tool (refused, or a folder found unsafe) leaves it as it is.
Expected<Done> RunController::keepInHistory(RunResults* results)
{
    if (results->count(Outcome::NotStarted) == results->total())
        return Done{};
    const auto kind = results->wakeUp()      ? ResultsHistory::Kind::PowerOn
                      : results->retryable() ? ResultsHistory::Kind::Run
                                             : ResultsHistory::Kind::Check;
    return ResultsHistory::save(kind, results->records(), m_world.now());
}

void RunController::settleOpenResults()
{
    if (m_run)
        m_run->stop();
    QList<QPointer<RunResults>> open;
    QList<RunResults*> candidates = earlierResults();
    candidates << m_results.data() << (m_check ? m_check->results() : nullptr);
    for (RunResults* results : std::as_const(candidates)) {
        if (results && !results->restored() && !results->complete() && !results->settled())
            open << results;
    }
    // No more tools: a woken PC between its checks, or a check that waits
    // for a slot, gets its outcome now.
    for (RunResults* results : open)
        results->stopStarts();

    // Each tool still running is awaited up to its PC's time limit (after
    // which the tool has ended its call and says so), and a little for its
    // last line.
    constexpr qint64 kLastLineMs = 2000;
    struct Awaited {
        QPointer<RunResults> results;
        int row;
        qint64 until;
    };
    QList<Awaited> awaited;
    QHash<QString, int> limits;
    QElapsedTimer clock;
    clock.start();
    for (RunResults* results : open) {
        for (int row = 0; row < results->total(); ++row) {
            const QString& pc = results->rows().at(row).pc;
            if (results->rows().at(row).outcome != Outcome::Waiting)
                continue;
            if (!limits.contains(pc))
                limits.insert(pc, ToolFiles::timeLimitSeconds(pc));
            awaited.append({results, row, limits.value(pc) * 1000 + kLastLineMs});
        }
    }
    const auto waiting = [](const Awaited& a) {
        return a.results && a.results->rows().at(a.row).outcome == Outcome::Waiting;
    };
    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    // Past its time: Unknown, unless its line still comes before the wait
    // for the others ends.
    const auto check = [&] {
        const qint64 now = clock.elapsed();
        QList<Awaited> overdue;
        for (const Awaited& a : std::as_const(awaited)) {
            if (waiting(a) && now >= a.until)
                overdue << a;
        }
        for (const Awaited& a : std::as_const(overdue)) {
            if (waiting(a))
                a.results->arrive(a.row,
                                  ToolOutcome{Outcome::Unknown, StoppedDetail::whileToolRan()});
        }
        awaited.removeIf([&waiting](const Awaited& a) { return !waiting(a); });
        if (awaited.isEmpty()) {
            loop.quit();
            return;
        }
        qint64 soonest = awaited.first().until;
        for (const Awaited& a : std::as_const(awaited))
            soonest = std::min(soonest, a.until);
        next.start(int(std::max<qint64>(0, soonest - now)));
    };
    connect(&next, &QTimer::timeout, &loop, check);
    for (RunResults* results : open)
        connect(results, &RunResults::rowChanged, &loop, [&] {
            awaited.removeIf([&waiting](const Awaited& a) { return !waiting(a); });
            if (awaited.isEmpty())
                loop.quit();
        });
    check();
    if (!awaited.isEmpty()) {
        m_waitLoop = &loop;
        loop.exec();
        m_waitLoop = nullptr;
    }
    for (const QPointer<RunResults>& results : open) {
        if (results)
            results->settle(StoppedDetail::whileToolRan());
    }
}

void RunController::cutWaitShort()
{
    if (m_waitLoop)
        m_waitLoop->quit();
}

void RunController::finish()
{
    settleOpenResults();
    // Complete results were written when their last outcome came.
    if (m_results && !m_results->complete())
        saveResults();
    // Nothing of a run outlives the program: what is still running now
    // overran its time limit, and its outcome is kept as Unknown.
    endShutdownTools();
    // The tool goes unless another program of the folder (Halvern --run)
    // still uses it; that one removes it when it ends.
    tool().end();
    m_lock.release();
    m_lockUntilFinish = false;
}
