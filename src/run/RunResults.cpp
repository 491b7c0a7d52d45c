// Results of a run.
#include "run/RunResults.h"

#include "errors/ErrorReport.h"
#include "run/PowerAction.h"
#include "run/RunLock.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

RunResults::RunResults(QObject* parent) : QObject(parent) {}

int RunResults::add(const QString& group, const QString& pc, const RowAction& asked)
{
    // The row is stored and counted before rowAdded() goes out, so a slot can already read it by
    // its index.
    const int index = append(ResultRow{group, pc, Reason::verbatim(asked.text()), Outcome::Waiting,
                                       Reason(), QDateTime(), 1, asked});
    emit rowAdded(index);
    return index;
}

int RunResults::add(const QString& group, const QString& pc, const Reason& action)
{
    const int index =
        append(ResultRow{group, pc, action, Outcome::Waiting, Reason(), QDateTime(), 1, {}});
    emit rowAdded(index);
    return index;
}

// Emits nothing, which lets fromRecords() fill rows silently. When a group and PC occur twice, the
// index keeps the first row, and that is the one retry() reuses.
int RunResults::append(ResultRow row)
{
    const int index = int(m_rows.size());
    countIn(row.outcome, 1);
    const std::pair key(row.group, row.pc);
    if (!m_rowOfPc.contains(key))
        m_rowOfPc.insert(key, index);
    m_rows.append(std::move(row));
    return index;
}

// Keeps three tallies in step: the count per outcome, the accepted and the failed. The outcome's
// number is the slot, and the list grows with zeros when a higher one first appears. A delta of -1
// undoes an earlier +1.
void RunResults::countIn(Outcome outcome, int delta)
{
    const qsizetype slot = qsizetype(outcome);
    if (slot >= m_counts.size())
        m_counts.resize(slot + 1, 0);
    m_counts[slot] += delta;
    if (isSuccess(outcome))
        m_accepted += delta;
    if (isFailure(outcome))
        m_failed += delta;
}

void RunResults::recount(Outcome from, Outcome to)
{
    countIn(from, -1);
    countIn(to, 1);
}

// Reopens the walk even for a PC without a row, so completed() can be emitted once more after the
// retry's endWalk(). A known row keeps its index and its place in the order.
int RunResults::retry(const QString& group, const QString& pc, const RowAction& asked)
{
    const auto found = m_rowOfPc.constFind(std::pair(group, pc));
    m_walkEnded = false;
    m_completedSent = false;
    if (found == m_rowOfPc.constEnd())
        return add(group, pc, asked);
    const int index = *found;
    ResultRow& row = m_rows[index];
    // Must run before row.outcome is overwritten, because the old outcome tells which count to
    // lower.
    recount(row.outcome, Outcome::Waiting);
    row.action = Reason::verbatim(asked.text());
    row.asked = asked;
    row.outcome = Outcome::Waiting;
    row.detail = Reason();
    row.time = QDateTime();
    ++row.tries;
    // The old entry points into the log of the earlier walk; left in place, a signalled retry
    // could correct a line that is not its own. setLogLine() gives the row a new one.
    m_logLineOfRow.remove(index);
    emit rowChanged(index);
    return index;
}

namespace {

// The results whose run wrote log.txt last.
int g_newestLog = 0;

// %1 the system's words and a full stop.
inline constexpr ReasonKind kLogNotWritten{
    "RunResults", QT_TRANSLATE_NOOP("RunResults", "log.txt could not be written: %1")};

// Now as local time, held with its offset from UTC so that results.csv's
// text needs no look-up in the time zone's rules per row. The rules are
// looked up once a second: an offset only ever changes at a whole second.
QDateTime localNow(const RunWorld& world)
{
    // The lowest value matches no real second, so the first call on each thread looks the offset
    // up.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local int offset = 0;
    const qint64 now = world.nowUtc().toMSecsSinceEpoch();
    const qint64 nowSecond = now / 1000;
    if (nowSecond != second) {
        second = nowSecond;
        offset = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offset);
}

// "2026-12-18T21:00:04+01:00": the local time with its offset, "Z" for UTC,
// as Qt::ISODate writes it. A time held with its offset is written here
// without Qt's formatting, which costs more than the rest of a row.
QString isoText(const QDateTime& time)
{
    // Local times and named zones are first turned into a fixed offset, then left to Qt.
    const Qt::TimeSpec kind = time.timeSpec();
    if (kind != Qt::OffsetFromUTC && kind != Qt::UTC)
        return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
    const int offset = time.offsetFromUtc();
    const QDate date = time.date();
    const QTime clock = time.time();
    // A year without exactly four digits, or an offset with odd seconds, does not fit the fixed
    // layout below.
    if (date.year() < 1000 || date.year() > 9999 || offset % 60 != 0)
        return time.toString(Qt::ISODate);
    char text[32];
    int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(),
                      date.day(), clock.hour(), clock.minute(), clock.second());
    if (kind == Qt::UTC) {
        // Overwrites the terminating zero, which is harmless because the length is passed on
        // explicitly.
        text[length++] = 'Z';
    } else {
        // The sign is written separately, so the division works on the absolute value: -12600 s
        // gives 210 minutes and "-03:30".
        const int minutes = std::abs(offset) / 60;
        length += std::snprintf(text + length, sizeof text - size_t(length), "%c%02d:%02d",
                                offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    }
    return QString::fromLatin1(text, length);
}

} // namespace

// Each attached log gets the next number of a counter shared by all results in the process. Logs
// attached earlier thereby stop being the newest, and corrections to them stay in memory.
void RunResults::attachLog(std::shared_ptr<QStringList> lines)
{
    m_log = std::move(lines);
    m_generation = ++g_newestLog;
}

// Stores the current log and its number with the row, so attachLog() has to come first. A later
// attachLog() for a retry leaves the rows of the earlier walk pointing at their own log.
void RunResults::setLogLine(int index, int line)
{
    m_logLineOfRow.insert(index, LogLine{m_log, line, m_generation});
}

// An unknown index and anything after settle() are ignored. The row is complete before
// rowChanged() is emitted, and completion is checked last.
void RunResults::arrive(int index, const ToolOutcome& outcome, const QDateTime& time)
{
    if (index < 0 || index >= m_rows.size() || m_settled)
        return;
    ResultRow& row = m_rows[index];
    recount(row.outcome, outcome.outcome);
    row.outcome = outcome.outcome;
    row.detail = outcome.detail;
    row.time = time.isValid() ? time : localNow(*m_clock);
    // Comes after the detail is set, since the corrected line quotes it.
    if (outcome.signalled)
        correctLog(index);
    emit rowChanged(index);
    checkComplete();
}

// Corrects the shared lines in memory first, then log.txt where this log still owns it. A row
// without a log line is left alone.
void RunResults::correctLog(int index)
{
    const auto found = m_logLineOfRow.constFind(index);
    if (found == m_logLineOfRow.constEnd() || !found->log || found->line >= found->log->size())
        return;
    const LogLine at = *found;
    const ResultRow& row = m_rows.at(index);
    // The replaced line is kept because rewriteLog() needs it to recognise the file's present
    // contents.
    const QString written = std::exchange(
        (*at.log)[at.line],
        (m_wakeUp ? QStringLiteral("Not Powered On : ") : QStringLiteral("Not Powered Down : ")) +
            row.pc + QStringLiteral(" (") + row.detail.english() + u')');
    // During the walk the run writes the log at its end; a walk whose log
    // is no longer the newest leaves log.txt to the later one.
    if ((at.log == m_log && !m_walkEnded) || at.generation != g_newestLog)
        return;
    // log.txt is a record of the run: one that cannot take the correction
    // changes no outcome, and is said as results.csv's problem is.
    try {
        rewriteLog(at, written);
    } catch (const UserError& error) {
        m_logProblem = logNotWritten(error);
    }
}

void RunResults::rewriteLog(const LogLine& at, const QString& written)
{
    // Another program's run (Halvern --run in the same folder) may be writing
    // log.txt now or have written it since: then the log is no longer this
    // run's, and it stays as it is.
    RunLock lock;
    // When this process already holds the lock, the write goes ahead under it. Otherwise the local
    // lock is taken here and freed on return.
    if (!RunLock::heldHere() && !lock.take())
        return;
    const QString path = DataPaths::runLog();
    // Rebuilds what the file should hold just before this correction: the corrected lines with the
    // one old line put back. Any difference means that the file has been changed since, and it is
    // not overwritten.
    QStringList onDisk = *at.log;
    onDisk[at.line] = written;
    if (!QFileInfo::exists(path) || LineFile::readLines(path) != onDisk)
        return;
    LineFile::writeLines(path, *at.log);
}

Reason RunResults::logNotWritten(const UserError& error)
{
    return Reason(kLogNotWritten).with(error.reason().endSentence());
}

// Outcome, time and counts stay as they are, so a note can never complete the results.
void RunResults::note(int index, const QString& line)
{
    if (index < 0 || index >= m_rows.size() || m_settled)
        return;
    m_rows[index].detail = Reason::verbatim(line);
    emit rowChanged(index);
}

// Outcomes may all have arrived during the walk, and a walk without rows has none to wait for; in
// both cases completed() is emitted from here.
void RunResults::endWalk()
{
    m_walkEnded = true;
    checkComplete();
}

void RunResults::stopStarts()
{
    // The flag is set before the signal, so a repeated or nested call emits nothing.
    if (std::exchange(m_startsStopped, true))
        return;
    emit startsStopped();
}

// The waiting rows all get one common time. They go through arrive(), so m_settled may be set only
// after the loop; set earlier, it would make arrive() drop every one of them.
void RunResults::settle(const Reason& detail)
{
    if (m_settled)
        return;
    const QDateTime now = localNow(*m_clock);
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index].outcome == Outcome::Waiting)
            arrive(index, ToolOutcome{Outcome::Unknown, detail}, now);
    }
    m_settled = true;
    m_walkEnded = true;
    checkComplete();
}

void RunResults::checkComplete()
{
    if (complete() && !m_completedSent) {
        // Set before emitting, so a slot that leads back here does not cause a second completed().
        // retry() clears it.
        m_completedSent = true;
        emit completed();
    }
}

int RunResults::accepted() const
{
    return m_accepted;
}

int RunResults::failed() const
{
    return m_failed;
}

int RunResults::count(Outcome outcome) const
{
    // An outcome that was never counted may lie beyond the end of the list and reads as 0.
    const qsizetype slot = qsizetype(outcome);
    return slot < m_counts.size() ? m_counts[slot] : 0;
}

int RunResults::waiting() const
{
    return count(Outcome::Waiting);
}

// Builds the sentence from the kept counts without walking the rows. Parts with a count of zero
// are left out, and the ending depends on what is still open.
QString RunResults::summaryText() const
{
    const QString complete = tr("Complete.");
    if (m_rows.isEmpty())
        return complete;
    const int open = waiting();
    // A Power On's walk ends long before its PCs are up: it still works.
    const QString start = m_wakeUp && open > 0 ? tr("Powering On..") : complete;
    QString text =
        start +
        (m_wakeUp ? tr(" %1 of %2 awake") : tr(" %1 of %2 accepted")).arg(accepted()).arg(total());
    const int notWoken = count(Outcome::DidNotWake);
    const int notStarted = count(Outcome::NotStarted);
    // PCs that did not wake or were not started have parts of their own, so they are taken out
    // here: 5 failed with 1 not woken and 2 not started reads ", 2 failed".
    const int failures = failed() - notWoken - notStarted;
    const int unknown = count(Outcome::Unknown);
    if (failures > 0)
        text += tr(", %1 failed").arg(failures);
    if (notWoken > 0)
        text += tr(", %1 did not wake").arg(notWoken);
    if (notStarted > 0)
        text += tr(", %1 not started").arg(notStarted);
    // Left on for the people at them: neither done nor to be retried.
    if (const int skipped = count(Outcome::Skipped); skipped > 0)
        text += tr(", %1 skipped").arg(skipped);
    if (unknown > 0)
        text += tr(", %1 unknown").arg(unknown);
    // Waiting rows decide the ending first, so "see Results" appears once nothing is open.
    if (open > 0)
        return text + tr(", %1 waiting.").arg(open);
    if (failed() > 0 || unknown > 0)
        return text + tr(": see Results.");
    return text + u'.';
}

namespace {

// The outcomes that a retry starts again.
constexpr Outcome kRetried[] = {Outcome::Failed, Outcome::NotStarted, Outcome::DidNotWake};

// Shares its list with hasRetryTargets(), so the quick answer and the collected targets agree.
bool retried(Outcome outcome)
{
    return std::find(std::begin(kRetried), std::end(kRetried), outcome) != std::end(kRetried);
}

} // namespace

bool RunResults::hasRetryTargets() const
{
    return std::any_of(std::begin(kRetried), std::end(kRetried),
                       [this](Outcome outcome) { return count(outcome) > 0; });
}

// Groups stand in the order of their first PC to retry, even when their rows are scattered:
// failures A/1, B/2, A/3 give A with 1 and 3, then B with 2.
QList<RetryGroup> RunResults::retryTargets() const
{
    QList<RetryGroup> groups;
    QHash<QString, qsizetype> groupAt;
    for (const ResultRow& row : m_rows) {
        if (!retried(row.outcome))
            continue;
        const auto at = groupAt.constFind(row.group);
        if (at == groupAt.constEnd()) {
            groupAt.insert(row.group, groups.size());
            groups.append(RetryGroup{row.group, {row.pc}});
        } else {
            groups[*at].pcs.append(row.pc);
        }
    }
    return groups;
}

// Action and detail are written in English, whatever language the window shows. A row without an
// outcome time gets an empty time.
QList<ResultsRecord> RunResults::records() const
{
    QList<ResultsRecord> records;
    records.reserve(m_rows.size());
    for (const ResultRow& row : m_rows) {
        records.append({row.group, row.pc, row.action.english(), outcomeText(row.outcome),
                        row.detail.english(), row.time.isValid() ? isoText(row.time) : QString(),
                        row.tries});
    }
    return records;
}

// The rows are taken as finished: the walk counts as ended and completed() as sent. Without a
// parent, the caller owns the returned object.
RunResults* RunResults::fromRecords(const QList<ResultsRecord>& records, QObject* parent)
{
    auto* results = new RunResults(parent);
    for (const ResultsRecord& r : records) {
        // The file's words, shown as it has them.
        ResultRow row{r.group,
                      r.pc,
                      Reason::verbatim(r.action),
                      Outcome::Failed,
                      Reason::verbatim(r.detail),
                      QDateTime(),
                      r.tries,
                      RowAction::fromText(r.action)};
        // An unknown outcome such as "Odd" with the detail "text" stays Failed and shows "Odd:
        // text", so the file's word is not lost.
        if (const std::optional<Outcome> known = outcomeFromText(r.outcome))
            row.outcome = *known;
        else
            row.detail = Reason::verbatim(r.outcome + QStringLiteral(": ") + r.detail);
        // Empty or unreadable text gives an invalid time, which records() writes back as empty.
        row.time = QDateTime::fromString(r.time, Qt::ISODate);
        results->append(std::move(row));
    }
    results->m_restored = true;
    results->m_walkEnded = true;
    results->m_completedSent = true;
    return results;
}

QString RowAction::text() const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::Check:
        return QStringLiteral("Check");
    case Kind::Order:
        // Abort and Power On have fixed words without a countdown; the other orders take theirs
        // from powerActionText().
        if (order.abort || order.wakeUp)
            return RunResults::actionText(order.abort, order.delaySeconds, order.wakeUp);
        return powerActionText(order.action, order.delaySeconds);
    }
    return {};
}

// Works by trial: it builds candidate actions, makes their words with text() and compares. Text
// that differs in any character gives None, and the wording stays defined in one place.
RowAction RowAction::fromText(const QString& text)
{
    if (text == check().text())
        return check();
    ToolCommandLine::Order order;
    order.abort = true;
    if (text == of(order).text())
        return of(order);
    order.abort = false;
    order.wakeUp = true;
    if (text == of(order).text())
        return of(order);
    order.wakeUp = false;
    // "<Action> now", "<Action> in N s", "<Action> in N min": the words of
    // each action with the count the file gives, made again and compared.
    qint64 seconds = 0;
    // Reads the count after the last " in ": "Restart in 5 min" gives 300 seconds, "in 45 s" gives
    // 45. Without a usable count it stays 0. Another unit is taken as seconds here, and the
    // comparison below decides.
    if (const qsizetype in = text.lastIndexOf(QLatin1String(" in ")); in > 0) {
        const QStringList count = text.mid(in + 4).split(u' ');
        bool number = false;
        const qint64 n = count.value(0).toLongLong(&number);
        if (count.size() == 2 && number && n > 0)
            seconds = count.value(1) == QLatin1String("min") ? n * 60 : n;
    }
    for (const PowerAction action :
         {PowerAction::PowerOff, PowerAction::Restart, PowerAction::Sleep, PowerAction::LogOff}) {
        order.action = action;
        order.delaySeconds = seconds;
        if (text == of(order).text())
            return of(order);
    }
    return {};
}

// Power On wins over abort, and both ignore the countdown.
QString RunResults::actionText(bool abort, qint64 countdownSeconds, bool wakeUp)
{
    if (wakeUp)
        return QStringLiteral("Power on");
    if (abort)
        return QStringLiteral("Abort");
    // Has to precede the minutes test, since 0 also divides by 60 and would read "in 0 min".
    if (countdownSeconds == 0)
        return QStringLiteral("Power off now");
    // Whole minutes are said as minutes: 300 gives "5 min", while 90 stays "90 s".
    if (countdownSeconds % 60 == 0)
        return QStringLiteral("Power off in %1 min").arg(countdownSeconds / 60);
    return QStringLiteral("Power off in %1 s").arg(countdownSeconds);
}
