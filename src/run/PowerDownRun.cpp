// The power-down run, step by step, through the window's RunHost.
#include "run/PowerDownRun.h"

#include "store/DataPaths.h"
#include "store/ErrorReport.h"
#include "store/LineFile.h"
#include "store/OptionsFile.h"
#include "store/UserError.h"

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

QString runRequestedText(bool abortRequested)
{
    return abortRequested ? QStringLiteral("Aborting Halvern..")
                          : QStringLiteral("Powering Down..");
}

PowerDownRun::PowerDownRun(RunHost& host, RunRequest request)
    : m_host(host), m_request(std::move(request))
{
}

namespace {

// A ticked group whose name cannot form a file name (a hand-edited group
// list) ends the run with a status text that names it.
struct UnusableGroup {
    QString status;
};

} // namespace

bool PowerDownRun::perform()
{
    m_host.stopTriggers();
    // The next run must not turn into an abort run, nor may the daily timer
    // stay off, however this run ends; the error box tells the user what
    // went wrong.
    try {
        readOptions();
        walk();
    } catch (const UnusableGroup& unusable) {
        resumeClockWatch();
        m_host.setStatus(unusable.status);
        return false;
    } catch (const UserError& error) {
        resumeClockWatch();
        ErrorReport::show(error);
        return false;
    }
    resumeClockWatch();
    m_host.pause(kFinalPause);
    return false;
}

void PowerDownRun::resumeClockWatch()
{
    if (std::exchange(m_clockWatchPaused, false))
        m_host.setClockWatchRunning(true);
}

void PowerDownRun::readOptions()
{
    const Options options = OptionsFile::read();
    m_order.abort = m_request.abort;
    m_order.messageOn = options.messageOn;
    m_order.message = options.messageText;
    m_order.delaySeconds = OptionsFile::countdownSeconds(options);
    // The clock watch rests while the countdowns run, so a run with a delay
    // cannot trigger itself again at the same minute.
    if (options.delayOn && m_host.clockWatchRunning()) {
        m_host.setClockWatchRunning(false);
        m_clockWatchPaused = true;
    }
}

void PowerDownRun::flashGauge()
{
    m_host.setGauge(100);
    m_host.pause(kPcPause);
    m_host.setGauge(0);
}

void PowerDownRun::walk()
{
    const CheckList& list = m_host.checkList();
    const bool pcView = m_request.view == View::Pcs;
    QString listPath;
    if (pcView) {
        listPath = DataPaths::pcList(m_request.currentGroup);
        int ticked = 0;
        for (int row = 0; row < list.count(); ++row) {
            if (list.ticked(row))
                ++ticked;
        }
        if (ticked != 0)
            m_progressStep = 100.0 / ticked;
    } else {
        listPath = DataPaths::groupList();
    }

    m_progress = 0;
    // Only the number of names counts; the names are the list's rows.
    const qsizetype names = LineFile::readListFile(listPath).size();

    if (pcView)
        m_logLines << kRule << QStringLiteral("PC Halvern - ") + m_host.dateTimeText() << kRule;

    const qsizetype entries = qMin<qsizetype>(names, list.count());
    for (int row = 0; row < entries; ++row) {
        if (list.ticked(row)) {
            const QString entry = list.text(row);
            if (pcView)
                actOnPc(entry);
            else
                walkGroup(entry);
            m_tickedEntryMet = true;
        }
        if (!pcView && m_tickedEntryMet)
            flashGauge();
    }

    LineFile::writeLines(DataPaths::runLog(), m_logLines);

    if (!m_tickedEntryMet) {
        m_host.setStatus(pcView ? QStringLiteral("Select PC(s) Then Click Halvern.")
                                : QStringLiteral("Select Group(s) Then Click Halvern."));
        return;
    }
    if (pcView)
        flashGauge();
    m_host.setStatus(
        m_notStarted == 0
            ? QStringLiteral("Complete.")
            : QStringLiteral("Complete. %1 PC(s) not started, see log.txt").arg(m_notStarted));
}

void PowerDownRun::walkGroup(const QString& group)
{
    m_progressStep = 0;
    m_host.setGauge(0);
    if (const QString unusable = DataPaths::unusableGroupText(group); !unusable.isEmpty())
        throw UnusableGroup{unusable};
    const QList<Row> pcs = LineFile::readRows(DataPaths::pcList(group), DataPaths::pcChecks(group));
    int checked = 0;
    for (const Row& pc : pcs) {
        if (pc.ticked)
            ++checked;
    }
    if (checked != 0)
        m_progressStep = 100.0 / checked;
    m_progress = 0;

    m_logLines << kRule
               << QStringLiteral("Group : ") + group + QStringLiteral(" - ") + m_host.dateTimeText()
               << kRule;
    for (const Row& pc : pcs) {
        if (!pc.ticked)
            continue;
        actOnPc(pc.name);
        m_host.setStatus(pc.name);
    }
}

void PowerDownRun::actOnPc(const QString& pc)
{
    if (m_request.shutDownOn && !m_request.cleanProfilesOn) {
        QString reason;
        const QStringList arguments = ToolCommandLine::build(m_order, pc, &reason);
        if (!arguments.isEmpty() && m_host.startTool(arguments, &reason)) {
            m_logLines << QStringLiteral("Powering Down : ") + pc;
        } else {
            if (reason.isEmpty())
                reason = QStringLiteral("the shutdown tool could not be started");
            m_logLines << QStringLiteral("Not Powered Down : ") + pc + QStringLiteral(" (") +
                              reason + u')';
            ++m_notStarted;
        }
    } else {
        m_logLines << QString();
    }
    m_progress = roundHalfEven(m_progress + m_progressStep);
    m_host.setGauge(m_progress);
    m_host.pause(kPcPause);
}
