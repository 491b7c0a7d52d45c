// The run controller.
#include "run/RunController.h"

#include "run/ShutdownTool.h"
#include "store/ResultsFile.h"
#include "store/ResultsHistory.h"
#include "store/ToolFiles.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <utility>

RunController::RunController(RunHost& host, ToolUse::Holder holder, QObject* parent)
    : QObject(parent), m_host(host), m_tool(std::make_unique<ToolUse>(holder))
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

Expected<Done> RunController::takeTool()
{
    return m_tool->take();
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

Expected<PcCheck*> RunController::prepareCheck(StartTool startTool)
{
    if (running())
        return Expected<PcCheck*>::failure(Reason());
    if (const Expected<Done> tool = takeTool(); !tool)
        return Expected<PcCheck*>::failure(refused(kNoTool, tool.reason()).reason());
    if (m_check) {
        delete m_check->results();
        delete m_check;
    }
    auto* check = new PcCheck(std::move(startTool), this);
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
    if (kept.results && kept.results != current)
        kept.results->deleteLater();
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
    return ResultsHistory::save(kind, results->records());
}

void RunController::settleOpenResults()
{
    if (m_run)
        m_run->stop();
    QList<QPointer<RunResults>> open;
    for (RunResults* results : {m_results.data(), m_check ? m_check->results() : nullptr}) {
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
    m_tool->end();
    m_lock.release();
    m_lockUntilFinish = false;
}
