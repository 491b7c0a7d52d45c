// The outcome of every PC of one run, in run order, as the outcomes arrive:
// what the Results window shows, the status text says and results.csv keeps.
#pragma once

#include "errors/UserError.h"
#include "run/Outcome.h"
#include "run/RunWorld.h"
#include "run/ToolCommandLine.h"
#include "store/ResultsFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

// What the tool was asked for a row's PC, as values: the row's Action
// words and its command line are made from them, never read back from the
// words.
struct RowAction {
    enum class Kind {
        None,  // no tool's action: a slot of the schedule that was missed, or
               // words of results.csv this program does not know
        Order, // the order of a run: power off, restart, sleep or log off
               // with a countdown, abort, or Power On
        Check, // the check of a PC (-c)
    };
    Kind kind = Kind::None;
    ToolCommandLine::Order order; // for Order

    static RowAction of(const ToolCommandLine::Order& order) { return {Kind::Order, order}; }
    static RowAction check() { return {Kind::Check, {}}; }
    // "Power off now", "Restart in 45 s", "Log off in 5 min", "Abort",
    // "Power on", "Check"; empty for None.
    QString text() const;
    // The values of the Action words of results.csv (without the message,
    // which the file does not keep); None for words of no known action.
    static RowAction fromText(const QString& text);
    friend bool operator==(const RowAction& a, const RowAction& b)
    {
        return a.kind == b.kind && a.order.abort == b.order.abort &&
               a.order.delaySeconds == b.order.delaySeconds &&
               a.order.messageOn == b.order.messageOn && a.order.message == b.order.message &&
               a.order.wakeUp == b.order.wakeUp && a.order.action == b.order.action;
    }
};

struct ResultRow {
    QString group;
    QString pc;
    // The Action words: "Power off now", "Power off in 45 s", "Abort" (made
    // from asked), a missed slot's "power-off", or the words of results.csv.
    Reason action;
    Outcome outcome = Outcome::Waiting;
    // The tool's line as it came, or the program's reason in its place.
    Reason detail;
    QDateTime time;  // when the outcome arrived; invalid while waiting
    int tries = 1;   // how often the run started the PC: a retry adds one
    RowAction asked; // the action as values
    friend bool operator==(const ResultRow&, const ResultRow&) = default;
};

// The PCs of one group that a retry starts again.
struct RetryGroup {
    QString group;
    QStringList pcs;
    friend bool operator==(const RetryGroup&, const RetryGroup&) = default;
};

class RunResults : public QObject {
    Q_OBJECT
public:
    explicit RunResults(QObject* parent = nullptr);

    // A row for a PC of the run, waiting for its outcome; returns its index.
    int add(const QString& group, const QString& pc, const RowAction& asked);
    // A row with Action words only, of no tool's action (a missed slot's).
    int add(const QString& group, const QString& pc, const Reason& action);
    // The same with words from outside the program, shown as they are.
    int add(const QString& group, const QString& pc, const QString& words)
    {
        return add(group, pc, Reason::verbatim(words));
    }
    // A retry of these results: the row of the PC waits again, one try
    // more, and the walk is open again until the retry's walk ends. A PC
    // that has no row yet gets one. Returns the row's index.
    int retry(const QString& group, const QString& pc, const RowAction& asked);
    // The outcome of row index, arrived now (or at the time given).
    void arrive(int index, const ToolOutcome& outcome, const QDateTime& time = {});
    // A new detail for a row still waiting (a woken PC that has not answered
    // its check yet), without an outcome: the tool's line as it came.
    void note(int index, const QString& line);
    // The run's walk has ended: from now on the summary counts.
    void endWalk();

    // The program is ending: whatever fills these results starts no more
    // tools (startsStopped()); a woken PC between its checks, or a check
    // that has not started, gets its outcome now.
    void stopStarts();
    bool startsStoppedAlready() const { return m_startsStopped; }
    // The end of these results: every row still waiting becomes Unknown
    // with the detail, the walk counts as ended, and no outcome that
    // arrives later changes a row.
    void settle(const Reason& detail);
    bool settled() const { return m_settled; }

    const QList<ResultRow>& rows() const { return m_rows; }
    int total() const { return int(m_rows.size()); }
    int accepted() const;
    int failed() const; // every failure, not started and refused included
    int waiting() const;
    int count(Outcome outcome) const;
    bool walkEnded() const { return m_walkEnded; }
    // Whether every outcome is in, after the walk.
    bool complete() const { return m_walkEnded && waiting() == 0; }

    // The status text at the end of a run: "Complete." with the counts once
    // there are PCs: "Complete. 12 of 20 accepted, 1 failed, 7 waiting.",
    // "Complete. 20 of 20 accepted.", "Complete. 18 of 20 accepted, 1 failed,
    // 1 not started: see Results.", "Complete. 18 of 20 accepted, 2 skipped."
    // (PCs in use, left on, never retried), "Complete. 3 of 5 accepted, 2
    // unknown: see Results." (the program ended while their tools ran). A
    // Power On that still waits for its PCs
    // reads "Powering On.. 3 of 20 awake, 17 waiting.", at its end "Complete.
    // 18 of 20 awake, 1 did not wake, 1 not started: see Results.".
    QString summaryText() const;

    // The PCs whose outcome is Failed, Not started or Did not wake, group by
    // group in run order.
    QList<RetryGroup> retryTargets() const;
    // Whether retryTargets() has any PC, without looking at the rows.
    bool hasRetryTargets() const;

    // Results read back from results.csv rather than made by a run of this
    // session; they cannot be retried, having lost their run's options.
    bool restored() const { return m_restored; }
    // Results of a check rather than a run: a retry would power the PCs off.
    bool retryable() const { return m_retryable && !m_restored; }
    void setRetryable(bool retryable) { m_retryable = retryable; }
    QList<ResultsRecord> records() const;
    // Rows from results.csv; a record whose outcome is no known text is kept
    // as Failed with its text in front of the detail.
    static RunResults* fromRecords(const QList<ResultsRecord>& records, QObject* parent = nullptr);

    // "Power off now", "Power off in 45 s", "Power off in 5 min", "Abort",
    // "Power on".
    static QString actionText(bool abort, qint64 countdownSeconds, bool wakeUp = false);

    // Results of a Power On run: they count the PCs that woke up ("Complete.
    // 18 of 20 awake, 2 failed: see Results."), and the PCs that did not
    // wake are retried with the rest.
    bool wakeUp() const { return m_wakeUp; }
    void setWakeUp(bool wakeUp) { m_wakeUp = wakeUp; }
    // The clock of the outcomes' times (the real world's unless set); it
    // outlives the results.
    void setClock(const RunWorld& world) { m_clock = &world; }

    // Rows for the slots of the schedule that passed while the program was
    // not running: runs that did not start, not a check.
    bool missedSlots() const { return m_missedSlots; }
    void setMissedSlots(bool missed) { m_missedSlots = missed; }

    // The run's log.txt lines, shared with the run that writes them, and the
    // line of each row's PC. A tool that a signal ended did not power its PC
    // down: its line becomes "Not Powered Down : PC (the tool ended with
    // signal N)", and log.txt is written again when the walk has ended, no
    // later run has written it since and no other program's run holds it.
    void attachLog(std::shared_ptr<QStringList> lines);
    void setLogLine(int index, int line);

    // Why a correction of log.txt could not be written, or none.
    const Reason& logProblem() const { return m_logProblem; }
    // "log.txt could not be written: Disk full.", for every writer of the
    // run's log.
    static Reason logNotWritten(const UserError& error);

signals:
    void rowAdded(int index);
    void rowChanged(int index);
    // stopStarts() was called.
    void startsStopped();
    // Every outcome of a walk that has ended is in; emitted once.
    void completed();

private:
    // Where a row's PC stands in the log of the walk that started it (a
    // retry's walk writes a log of its own).
    struct LogLine {
        std::shared_ptr<QStringList> log;
        int line = 0;
        int generation = 0;
    };

    // Every row is added here: counted and, the first of its PC, found again
    // by a retry without a search.
    int append(ResultRow row);
    // A row's outcome changed: the counts follow, so that no summary nor
    // arrival has to count the rows.
    void recount(Outcome from, Outcome to);
    void countIn(Outcome outcome, int delta);

    void checkComplete();

    void correctLog(int index);
    // Writes the corrected log while log.txt still holds what this run wrote,
    // the line before its correction being written.
    static void rewriteLog(const LogLine& at, const QString& written);

    QList<ResultRow> m_rows;
    QHash<std::pair<QString, QString>, int> m_rowOfPc; // group and PC: the first row
    QList<int> m_counts;                               // rows per outcome, by its number
    int m_accepted = 0;
    int m_failed = 0;
    std::shared_ptr<QStringList> m_log;
    QHash<int, LogLine> m_logLineOfRow;
    int m_generation = 0;
    const RunWorld* m_clock = &RunWorld::real();
    bool m_walkEnded = false;
    bool m_completedSent = false;
    bool m_restored = false;
    bool m_retryable = true;
    bool m_wakeUp = false;
    bool m_missedSlots = false;
    bool m_startsStopped = false;
    bool m_settled = false;
    Reason m_logProblem;
};
