// The power-down run, step by step, through the window's RunHost and its
// RunWorld. The walk is one coroutine: each co_yield Pause is a wait on the
// event loop, so the steps stay in their order while the window keeps
// answering.
#include "run/PowerDownRun.h"

#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "run/AnsibleBatch.h"
#include "run/AwakeWatch.h"
#include "run/TimeText.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/OptionsFile.h"
#include "store/ToolFiles.h"

#include <cmath>

namespace {

const QString kRule = QString(40, u'-');
constexpr int kPcPause = 100; // after every PC acted on, and every flash of the gauge
constexpr int kFinalPause = 1;

// Rounds to the nearest integer, halves to the even neighbour, so that 8 PCs
// move the gauge 12, 24, 36 ... 96.
int roundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return int(below);
    if (fraction > 0.5)
        return int(below) + 1;
    return std::fmod(below, 2.0) == 0.0 ? int(below) : int(below) + 1;
}

} // namespace

QString runRequestedText(bool abortRequested, bool wakeUp)
{
    if (wakeUp)
        return PowerDownRun::tr("Powering On..");
    return abortRequested ? PowerDownRun::tr("Aborting Halvern..")
                          : PowerDownRun::tr("Powering Down..");
}

PowerDownRun::PowerDownRun(RunHost& host, RunWorld& world, RunRequest request, QObject* parent)
    : QObject(parent), m_host(host), m_world(world), m_request(std::move(request)),
      m_results(m_request.retry && m_request.retryInto ? m_request.retryInto.data()
                                                       : new RunResults(parent))
{
    m_results->setClock(m_world);
    // A plan writes no log, so a late end of an earlier run may still
    // correct that run's.
    if (m_request.writesLog)
        m_results->attachLog(m_log);
    if (m_request.wakeUp) {
        m_results->setWakeUp(true);
        m_awake = new AwakeWatch(m_results, m_world, m_request.wakeCheckMs);
    }
    // The PCs of engine = ansible sections go to one ansible-playbook call
    // at the end of the walk; a plan hands every PC to its world, which
    // starts nothing.
    if (m_request.writesLog)
        m_ansible = new AnsibleBatch(m_results);
}

PowerDownRun::~PowerDownRun() = default;

void PowerDownRun::start()
{
    m_running = true;
    m_host.stopTriggers();
    m_rows = m_host.checkList().rows();
    m_paceFrom = m_world.steadyNow();
    m_paused = {};
    m_steps = walk();
    step();
}

void PowerDownRun::step()
{
    // The next run must not turn into an abort run, nor may the daily timer
    // stay off, however this run ends; the error box tells the user what
    // went wrong.
    if (const std::optional<int> pause = m_steps.advance()) {
        pauseThen(*pause, &PowerDownRun::step);
        return;
    }
    if (m_unusableGroup) {
        // A ticked group whose name cannot form a file name (a hand-edited
        // group list) ends the run with a status text that names it.
        resumeClockWatch();
        m_host.setStatus(m_unusableGroup);
        end();
        return;
    }
    if (m_steps.failure()) {
        resumeClockWatch();
        m_failure = m_steps.failure();
        ErrorReport::show(m_failure);
        end();
        return;
    }
    resumeClockWatch();
    pauseThen(kFinalPause, &PowerDownRun::end);
}

void PowerDownRun::pauseThen(int milliseconds, void (PowerDownRun::*then)())
{
    const std::chrono::milliseconds pause(milliseconds);
    m_paused += pause;
    RunWorld::Moment deadline = m_paceFrom + m_paused;
    // A step that took longer than a whole pause (a slow file, a busy
    // machine) moves the later deadlines back, so that the PCs after it are
    // not started without their pauses to catch up.
    if (const RunWorld::Moment now = m_world.steadyNow(); now - deadline >= pause) {
        m_paceFrom += now - deadline;
        deadline = now;
    }
    m_world.waitUntil(deadline, [run = QPointer<PowerDownRun>(this), then] {
        if (run && run->m_running)
            (run->*then)();
    });
}

void PowerDownRun::end()
{
    m_running = false;
    if (m_results)
        m_results->endWalk();
    emit finished(false);
}

void PowerDownRun::stop()
{
    if (!m_running)
        return;
    m_steps = RunSteps();
    // The PCs handed to Ansible so far are acted on, as a tool already
    // started for a PC is.
    startAnsible();
    resumeClockWatch();
    writeLog();
    end();
}

void PowerDownRun::writeLog()
{
    if (!m_request.writesLog)
        return;
    try {
        LineFile::writeLines(DataPaths::runLog(), *m_log);
    } catch (const UserError& error) {
        m_logProblem = RunResults::logNotWritten(error);
    }
}

void PowerDownRun::resumeClockWatch()
{
    if (std::exchange(m_clockWatchPaused, false))
        m_host.setClockWatchRunning(true);
}

void PowerDownRun::readOptions()
{
    Options options;
    if (m_request.order) {
        m_order = *m_request.order;
        options.delayOn = m_order.delaySeconds > 0;
    } else {
        options = OptionsFile::read();
        m_order.messageOn = options.messageOn;
        m_order.message = options.messageText;
        m_order.delaySeconds = OptionsFile::countdownSeconds(options);
    }
    m_order.abort = m_request.abort;
    m_order.wakeUp = m_request.wakeUp;
    if (!m_request.order)
        m_order.action = m_request.action;
    // The clock watch rests while the countdowns run, so a run with a delay
    // cannot trigger itself again at the same minute.
    if (options.delayOn && m_host.clockWatchRunning()) {
        m_host.setClockWatchRunning(false);
        m_clockWatchPaused = true;
    }
}

void PowerDownRun::startAnsible()
{
    if (m_ansible)
        std::exchange(m_ansible, nullptr)->start();
}

RunSteps PowerDownRun::flashGauge()
{
    m_host.setGauge(100);
    co_yield Pause{kPcPause};
    m_host.setGauge(0);
}

RunSteps PowerDownRun::walk()
{
    readOptions();
    const bool pcView = m_request.view == View::Pcs;

    // The entries of the walk: the list's rows as the run found them, or the
    // groups of a retry, every one of them ticked.
    QList<Row> entries = m_rows;
    qsizetype names = entries.size();
    if (m_request.retry) {
        entries.clear();
        if (pcView) {
            for (const RetryGroup& group : *m_request.retry)
                for (const QString& pc : group.pcs)
                    entries.append(Row{pc, true});
        } else {
            for (const RetryGroup& group : *m_request.retry)
                entries.append(Row{group.group, true});
        }
        names = entries.size();
    }

    if (pcView) {
        int ticked = 0;
        for (const Row& row : entries) {
            if (row.ticked)
                ++ticked;
        }
        if (ticked != 0)
            m_progressStep = 100.0 / ticked;
    }

    m_progress = 0;
    // Only the number of names counts; the names are the list's rows.
    if (!m_request.retry)
        names = LineFile::readListFile(pcView ? DataPaths::pcList(m_request.currentGroup)
                                              : DataPaths::groupList())
                    .size();

    if (pcView)
        *m_log << kRule << QStringLiteral("PC Halvern - ") + TimeText::dateTimeText(m_world.now())
               << kRule;

    const qsizetype count = qMin<qsizetype>(names, entries.size());
    for (qsizetype row = 0; row < count; ++row) {
        if (entries[row].ticked) {
            const QString entry = entries[row].name;
            if (pcView) {
                co_yield actOnPc(m_request.currentGroup, entry);
            } else {
                std::optional<QStringList> pcs;
                if (m_request.retry)
                    pcs = m_request.retry->at(row).pcs;
                co_yield walkGroup(entry, pcs);
                if (m_unusableGroup)
                    co_return;
            }
            m_tickedEntryMet = true;
        }
        if (!pcView && m_tickedEntryMet)
            co_yield flashGauge();
    }

    startAnsible();
    writeLog();

    if (!m_tickedEntryMet) {
        m_host.setStatus(pcView ? tr("Select PC(s) Then Click Halvern.")
                                : tr("Select Group(s) Then Click Halvern."));
        co_return;
    }
    if (pcView)
        co_yield flashGauge();
    m_host.setStatus(tr("Complete."));
}

RunSteps PowerDownRun::walkGroup(QString group, std::optional<QStringList> pcNames)
{
    m_progressStep = 0;
    m_host.setGauge(0);
    QList<Row> pcs;
    if (pcNames) {
        for (const QString& pc : *pcNames)
            pcs.append(Row{pc, true});
    } else {
        if (const Expected<Done> usable = DataPaths::checkUsableGroup(group); !usable) {
            m_unusableGroup = usable.reason();
            co_return;
        }
        pcs = LineFile::readRows(DataPaths::pcList(group), DataPaths::pcChecks(group));
    }
    int checked = 0;
    for (const Row& pc : pcs) {
        if (pc.ticked)
            ++checked;
    }
    if (checked != 0)
        m_progressStep = 100.0 / checked;
    m_progress = 0;

    *m_log << kRule
           << QStringLiteral("Group : ") + group + QStringLiteral(" - ") +
                  TimeText::dateTimeText(m_world.now())
           << kRule;
    for (const Row& pc : pcs) {
        if (!pc.ticked)
            continue;
        co_yield actOnPc(group, pc.name);
        m_host.setStatus(pc.name);
    }
}

RunSteps PowerDownRun::actOnPc(QString group, QString pc)
{
    const bool wakeUp = m_request.wakeUp;
    const QString done =
        wakeUp ? QStringLiteral("Powering On : ") : QStringLiteral("Powering Down : ");
    const QString notDone =
        wakeUp ? QStringLiteral("Not Powered On : ") : QStringLiteral("Not Powered Down : ");
    bool handedToAnsible = false;
    if (m_request.shutDownOn && !m_request.cleanProfilesOn) {
        const RowAction asked = RowAction::of(m_order);
        const int row = !m_results ? -1
                        : m_request.retry && m_request.retryInto
                            ? m_results->retry(group, pc, asked)
                            : m_results->add(group, pc, asked);
        Expected<QStringList> arguments = ToolCommandLine::build(m_order, pc);
        // A PC whose MAC address nobody knows cannot be woken: the tool is
        // not started for it.
        if (wakeUp && arguments)
            if (const Expected<Done> wakeable = ToolFiles::checkWakeable(pc); !wakeable)
                arguments = Expected<QStringList>::failure(wakeable.reason());
        const auto arrived = [results = m_results, awake = m_awake, row, pc,
                              wakeUp](const ToolEnd& end) {
            if (!results)
                return;
            // A PC that answered before any packet is awake already: its
            // outcome comes at once, with no Waiting row before it.
            if (wakeUp && !end.signalled && end.code == 0 && end.report == ToolReport::AlreadyOn) {
                results->arrive(row, ToolOutcome{Outcome::Awake, AwakeWatch::alreadyOnDetail()});
                return;
            }
            // Sent: the PC is awake once it answers the check.
            if (wakeUp && !end.signalled && end.code == 0 && awake) {
                results->note(row, end.line);
                awake->watch(row, pc, ToolFiles::wakeWaitSeconds(pc), end.report);
                return;
            }
            // A list of ways that the tool tried in turn without an answer.
            if (wakeUp && !end.signalled && end.code == 1 && end.report == ToolReport::DidNotWake) {
                results->arrive(row, ToolOutcome{Outcome::DidNotWake, end.line});
                return;
            }
            results->arrive(row, outcomeOf(end));
        };
        // A PC of an engine = ansible section waits for the walk's one call,
        // without the pause between two tools.
        bool& toAnsible = handedToAnsible;
        if (arguments && m_ansible && m_ansible->handles(pc, arguments.value())) {
            if (Reason problem = m_ansible->problem(pc); problem)
                arguments = Expected<QStringList>::failure(std::move(problem));
            else
                toAnsible = true;
        }
        const Expected<Done> started =
            !arguments  ? Expected<Done>::failure(arguments.reason())
            : toAnsible ? (m_ansible->add(row, group, pc, arguments.value(), arrived),
                           Expected<Done>(Done{}))
                        : m_world.startTool(arguments.value(), arrived);
        if (started) {
            *m_log << done + pc;
            if (m_results)
                m_results->setLogLine(row, int(m_log->size()) - 1);
        } else {
            const Reason reason = started.reason() ? started.reason() : toolNotStarted();
            *m_log << notDone + pc + QStringLiteral(" (") + reason.english() + u')';
            ++m_notStarted;
            if (m_results)
                m_results->arrive(row, ToolOutcome{Outcome::NotStarted, reason});
        }
    } else {
        *m_log << QString();
    }
    m_progress = roundHalfEven(m_progress + m_progressStep);
    m_host.setGauge(m_progress);
    if (!handedToAnsible)
        co_yield Pause{kPcPause};
}
