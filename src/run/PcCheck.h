// The check before a countdown: the shutdown tool's -c, which changes
// nothing on a PC, for every PC of a run's plan, many at once, each outcome a
// row of RunResults ("Ready", or why a power-off would fail).
#pragma once

#include "run/RunPlan.h"
#include "run/RunResults.h"
#include "run/RunWorld.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class PcCheck : public QObject {
    Q_OBJECT
public:
    // At most this many tools run at once: each one is an ssh or net process
    // with a connection, and a lab of hundreds of PCs must not start them all.
    static constexpr int kMaxAtOnce = 32;

    // The results are made with the same parent as the check, so that they
    // can outlive it. The world starts the tools and outlives the results.
    explicit PcCheck(RunWorld& world, QObject* parent = nullptr);
    ~PcCheck() override;

    // Starts the checks: one results row per PC of the plan, in its order,
    // with the action "Check". A PC that the run could not hand to the tool is
    // "Not started" at once with the plan's reason. finished() may be emitted
    // before this returns (a plan without a PC to check).
    void start(const QList<PlannedPc>& pcs);

    RunResults* results() const { return m_results; }
    bool isFinished() const { return m_finished; }
    int runningCount() const { return m_running; }

    // "Checked. 20 of 20 ready.", "Checked. 18 of 20 ready, 2 failed.", and
    // while outcomes are still to come "Checking. 3 of 20 ready, 17 waiting.".
    QString summaryText() const;

    // A check's outcome from the tool's end: status 0 is Ready, the rest reads
    // as for a power-off (1 Failed, 2 Refused, anything else Failed).
    static ToolOutcome outcomeOf(const ToolEnd& end);

    static QString actionText() { return QStringLiteral("Check"); }

signals:
    // Every outcome is in; emitted once.
    void finished();

private:
    void startNext();
    // The program ends: the checks not started yet are not started.
    void stop();

    RunWorld& m_world;
    QPointer<RunResults> m_results;
    QList<std::pair<int, QStringList>> m_queue; // row and arguments, next first
    qsizetype m_next = 0;
    int m_running = 0;
    bool m_finished = false;
    bool m_stopped = false;
};
