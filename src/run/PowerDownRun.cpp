// The power-down run, step by step, through the window's RunHost.
#include "run/PowerDownRun.h"

#include "store/DataPaths.h"
#include "store/IoError.h"
#include "store/LineFile.h"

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

void PowerDownRun::perform()
{
    m_host.stopTriggers();
    // The next run must not turn into an abort run, nor may the daily timer
    // stay off, however this run ends.
    const auto endEarly = [this] {
        if (m_clockWatchPaused)
            m_host.setClockWatchRunning(true);
        m_request.abortRequested = false;
    };
    try {
        readOptions();
        walk();
    } catch (const UnusableGroup& unusable) {
        endEarly();
        m_host.setStatus(unusable.status);
        return;
    } catch (...) {
        // The error box tells the user what went wrong.
        endEarly();
        throw;
    }
    finish();
}

void PowerDownRun::readOptions()
{
    const QStringList options = LineFile::readSettings(DataPaths::optionsIni(), 4);
    const bool delayOn = options[0] == kChecked;
    const QString& delayText = options[2];
    m_order.abort = m_request.abortRequested;
    m_order.messageOn = options[1] == kChecked;
    m_order.message = options[3];
    if (!delayOn)
        return;

    const qint64 count = toInteger(delayText.section(u' ', 0, 0));
    // The later unit letter among the first five characters decides.
    qint64 unit = 0;
    for (const QChar c : QStringView(delayText).left(5)) {
        if (c == u'm')
            unit = 60;
        else if (c == u's')
            unit = 1;
    }
    m_order.delaySeconds = count * unit;
    // The clock watch rests while the countdowns run, so a run with a delay
    // cannot trigger itself again at the same minute.
    if (m_host.clockWatchRunning()) {
        m_host.setClockWatchRunning(false);
        m_clockWatchPaused = true;
    }
}

void PowerDownRun::walk()
{
    const bool pcView = m_request.viewMode == 2;
    QString listPath;
    if (pcView) {
        listPath = DataPaths::pcList(m_request.currentGroup);
        int ticked = 0;
        for (int row = 0; row < m_host.rowCount(); ++row) {
            if (m_host.rowTicked(row))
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

    const qsizetype entries = qMin<qsizetype>(names, m_host.rowCount());
    for (int row = 0; row < entries; ++row) {
        if (m_host.rowTicked(row)) {
            const QString entry = m_host.rowText(row);
            if (pcView)
                actOnPc(entry);
            else
                walkGroup(entry);
            m_tickedEntryMet = true;
        }
        if (!pcView && m_tickedEntryMet) {
            m_host.setGauge(100);
            m_host.pause(kPcPause);
            m_host.setGauge(0);
        }
    }

    LineFile::writeLines(DataPaths::runLog(), m_logLines);

    if (!m_tickedEntryMet) {
        m_host.setStatus(pcView ? QStringLiteral("Select PC(s) Then Click Halvern.")
                                : QStringLiteral("Select Group(s) Then Click Halvern."));
        return;
    }
    if (pcView) {
        m_host.setGauge(100);
        m_host.pause(kPcPause);
        m_host.setGauge(0);
    }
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
    if (m_request.checkBox1Ticked && !m_request.checkBox2Ticked) {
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

void PowerDownRun::finish()
{
    if (m_clockWatchPaused)
        m_host.setClockWatchRunning(true);
    m_host.pause(kFinalPause);
    m_request.abortRequested = false;
}
