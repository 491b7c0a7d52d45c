// Results of a run.
#include "run/RunResults.h"

#include "errors/ErrorReport.h"
#include "run/RunLock.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QFileInfo>

#include <algorithm>

#include <utility>

RunResults::RunResults(QObject* parent) : QObject(parent) {}

int RunResults::add(const QString& group, const QString& pc, const QString& action)
{
    m_rows.append(ResultRow{group, pc, action, Outcome::Waiting, QString(), QDateTime()});
    const int index = int(m_rows.size()) - 1;
    emit rowAdded(index);
    return index;
}

int RunResults::retry(const QString& group, const QString& pc, const QString& action)
{
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](const ResultRow& row) {
        return row.group == group && row.pc == pc;
    });
    m_walkEnded = false;
    m_completedSent = false;
    if (found == m_rows.end())
        return add(group, pc, action);
    const int index = int(found - m_rows.begin());
    found->action = action;
    found->outcome = Outcome::Waiting;
    found->detail.clear();
    found->time = QDateTime();
    ++found->tries;
    m_logLineOfRow.remove(index);
    emit rowChanged(index);
    return index;
}

namespace {

// The results whose run wrote log.txt last.
int g_newestLog = 0;

} // namespace

void RunResults::attachLog(std::shared_ptr<QStringList> lines)
{
    m_log = std::move(lines);
    m_generation = ++g_newestLog;
}

void RunResults::setLogLine(int index, int line)
{
    m_logLineOfRow.insert(index, LogLine{m_log, line, m_generation});
}

void RunResults::arrive(int index, const ToolOutcome& outcome, const QDateTime& time)
{
    if (index < 0 || index >= m_rows.size())
        return;
    ResultRow& row = m_rows[index];
    row.outcome = outcome.outcome;
    row.detail = outcome.detail;
    row.time = time.isValid() ? time : QDateTime::currentDateTime();
    if (outcome.signalled)
        correctLog(index);
    emit rowChanged(index);
    checkComplete();
}

void RunResults::correctLog(int index)
{
    const auto found = m_logLineOfRow.constFind(index);
    if (found == m_logLineOfRow.constEnd() || !found->log || found->line >= found->log->size())
        return;
    const LogLine at = *found;
    const ResultRow& row = m_rows.at(index);
    const QString written =
        std::exchange((*at.log)[at.line], (m_wakeUp ? QStringLiteral("Not Powered On : ")
                                                    : QStringLiteral("Not Powered Down : ")) +
                                              row.pc + QStringLiteral(" (") + row.detail + u')');
    // During the walk the run writes the log at its end; a walk whose log
    // is no longer the newest leaves log.txt to the later one.
    if ((at.log == m_log && !m_walkEnded) || at.generation != g_newestLog)
        return;
    ErrorReport::run([&at, &written] { rewriteLog(at, written); });
}

void RunResults::rewriteLog(const LogLine& at, const QString& written)
{
    // Another program's run (Halvern --run in the same folder) may be writing
    // log.txt now or have written it since: then the log is no longer this
    // run's, and it stays as it is.
    RunLock lock;
    if (!RunLock::heldHere() && !lock.tryTake())
        return;
    const QString path = DataPaths::runLog();
    QStringList onDisk = *at.log;
    onDisk[at.line] = written;
    if (!QFileInfo::exists(path) || LineFile::readLines(path) != onDisk)
        return;
    LineFile::writeLines(path, *at.log);
}

void RunResults::note(int index, const QString& detail)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].detail = detail;
    emit rowChanged(index);
}

void RunResults::endWalk()
{
    m_walkEnded = true;
    checkComplete();
}

void RunResults::checkComplete()
{
    if (complete() && !m_completedSent) {
        m_completedSent = true;
        emit completed();
    }
}

int RunResults::accepted() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const ResultRow& r) { return isSuccess(r.outcome); }));
}

int RunResults::failed() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const ResultRow& r) { return isFailure(r.outcome); }));
}

int RunResults::count(Outcome outcome) const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [outcome](const ResultRow& r) { return r.outcome == outcome; }));
}

int RunResults::waiting() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(),
                             [](const ResultRow& r) { return r.outcome == Outcome::Waiting; }));
}

QString RunResults::summaryText() const
{
    const QString complete = QStringLiteral("Complete.");
    if (m_rows.isEmpty())
        return complete;
    const int open = waiting();
    // A Power On's walk ends long before its PCs are up: it still works.
    const QString start = m_wakeUp && open > 0 ? QStringLiteral("Powering On..") : complete;
    QString text = start + QStringLiteral(" %1 of %2 ").arg(accepted()).arg(total()) +
                   (m_wakeUp ? QStringLiteral("awake") : QStringLiteral("accepted"));
    const int notWoken = count(Outcome::DidNotWake);
    const int notStarted = count(Outcome::NotStarted);
    const int failures = failed() - notWoken - notStarted;
    if (failures > 0)
        text += QStringLiteral(", %1 failed").arg(failures);
    if (notWoken > 0)
        text += QStringLiteral(", %1 did not wake").arg(notWoken);
    if (notStarted > 0)
        text += QStringLiteral(", %1 not started").arg(notStarted);
    // Left on for the people at them: neither done nor to be retried.
    if (const int skipped = count(Outcome::Skipped); skipped > 0)
        text += QStringLiteral(", %1 skipped").arg(skipped);
    if (open > 0)
        return text + QStringLiteral(", %1 waiting.").arg(open);
    if (failed() > 0)
        return text + QStringLiteral(": see Results.");
    return text + u'.';
}

QList<RetryGroup> RunResults::retryTargets() const
{
    QList<RetryGroup> groups;
    for (const ResultRow& row : m_rows) {
        if (row.outcome != Outcome::Failed && row.outcome != Outcome::NotStarted &&
            row.outcome != Outcome::DidNotWake)
            continue;
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&row](const RetryGroup& g) { return g.group == row.group; });
        if (found == groups.end())
            groups.append(RetryGroup{row.group, {row.pc}});
        else
            found->pcs.append(row.pc);
    }
    return groups;
}

QList<ResultsRecord> RunResults::records() const
{
    QList<ResultsRecord> records;
    records.reserve(m_rows.size());
    for (const ResultRow& row : m_rows) {
        records.append(
            {row.group, row.pc, row.action, outcomeText(row.outcome), row.detail,
             row.time.isValid()
                 ? row.time.toOffsetFromUtc(row.time.offsetFromUtc()).toString(Qt::ISODate)
                 : QString(),
             row.tries});
    }
    return records;
}

RunResults* RunResults::fromRecords(const QList<ResultsRecord>& records, QObject* parent)
{
    auto* results = new RunResults(parent);
    for (const ResultsRecord& r : records) {
        ResultRow row{r.group, r.pc, r.action, Outcome::Failed, r.detail, QDateTime(), r.tries};
        if (const std::optional<Outcome> known = outcomeFromText(r.outcome))
            row.outcome = *known;
        else
            row.detail = r.outcome + QStringLiteral(": ") + r.detail;
        row.time = QDateTime::fromString(r.time, Qt::ISODate);
        results->m_rows.append(row);
    }
    results->m_restored = true;
    results->m_walkEnded = true;
    results->m_completedSent = true;
    return results;
}

QString RunResults::actionText(bool abort, qint64 countdownSeconds, bool wakeUp)
{
    if (wakeUp)
        return QStringLiteral("Power on");
    if (abort)
        return QStringLiteral("Abort");
    if (countdownSeconds == 0)
        return QStringLiteral("Power off now");
    if (countdownSeconds % 60 == 0)
        return QStringLiteral("Power off in %1 min").arg(countdownSeconds / 60);
    return QStringLiteral("Power off in %1 s").arg(countdownSeconds);
}
