// The checks of a plan, kMaxAtOnce at a time: a new one starts as soon as one
// ends, so a slow PC holds up no other.
#include "run/PcCheck.h"

#include "run/AnsibleBatch.h"

#include "run/ToolCommandLine.h"

PcCheck::PcCheck(RunWorld& world, QObject* parent)
    : QObject(parent), m_world(world), m_results(new RunResults(parent))
{
    // The clock must be set before start() adds the first row.
    m_results->setClock(m_world);
    m_results->setRetryable(false);
    connect(m_results, &RunResults::completed, this, [this] {
        // Set before the signal, so a slot that asks isFinished() already gets true.
        m_finished = true;
        emit finished();
    });
    connect(m_results, &RunResults::startsStopped, this, &PcCheck::stop);
}

void PcCheck::stop()
{
    // Set first, so that a tool ending from now on starts no successor through startNext(). Tools
    // already running are left alone and still deliver their outcomes; only the rest of the queue
    // is reported as not started.
    m_stopped = true;
    while (m_next < m_queue.size())
        m_results->arrive(m_queue[m_next++].first,
                          ToolOutcome{Outcome::NotStarted, StoppedDetail::beforeCheckRan()});
}

PcCheck::~PcCheck() = default;

void PcCheck::start(const QList<PlannedPc>& pcs, const std::optional<ToolCommandLine::Order>& order)
{
    // Reasons are kept until the loop has given every PC its row, so no outcome arrives while rows
    // are still being added.
    QList<std::pair<int, Reason>> notStarted;
    // The PCs of engine = ansible sections: one ansible-playbook call.
    auto* ansible = new AnsibleBatch(m_results);
    for (const PlannedPc& planned : pcs) {
        const int row = m_results->add(planned.group, planned.pc, RowAction::check());
        Expected<QStringList> arguments = !planned.handedToTool()
                                              ? Expected<QStringList>::failure(planned.reason)
                                          : order ? ToolCommandLine::check(*order, planned.pc)
                                                  : ToolCommandLine::check(planned.pc);
        // PCs taken by the batch never enter m_queue, so they neither count towards kMaxAtOnce nor
        // are reached by stop(). A problem with the batch turns the arguments into a failure, and
        // the PC joins notStarted below.
        if (arguments && ansible->handles(planned.pc, arguments.value())) {
            Reason problem = ansible->problem(planned.pc);
            if (!problem) {
                ansible->add(row, planned.group, planned.pc, arguments.value(),
                             [results = m_results, row](const ToolEnd& end) {
                                 if (results)
                                     results->arrive(row, outcomeOf(end));
                             });
                continue;
            }
            arguments = Expected<QStringList>::failure(std::move(problem));
        }
        if (!arguments)
            notStarted.append({row, arguments.reason()});
        else
            m_queue.append({row, arguments.value()});
    }
    for (const auto& [row, reason] : notStarted)
        m_results->arrive(row, ToolOutcome{Outcome::NotStarted, reason});
    ansible->start();
    startNext();
    m_results->endWalk();
}

// Fills the free places from the queue and is called again by each tool's end. With 40 PCs queued,
// 32 start here and the 33rd follows the first end.
void PcCheck::startNext()
{
    while (m_running < kMaxAtOnce && m_next < m_queue.size() && !m_stopped) {
        const auto& [row, arguments] = m_queue[m_next++];
        const auto ended = [check = QPointer<PcCheck>(this), results = m_results,
                            row = row](const ToolEnd& end) {
            // Results and check are tested separately, since the results can outlive the check: a
            // late outcome is still recorded, but starts nothing more.
            if (results)
                results->arrive(row, outcomeOf(end));
            if (check) {
                --check->m_running;
                check->startNext();
            }
        };
        // Counted before the call, so an end reported from within startTool() finds its own place
        // to give back. A failed start gives it back here, and the loop goes on to the next PC.
        ++m_running;
        if (const Expected<Done> started = m_world.startTool(arguments, ended); !started) {
            --m_running;
            m_results->arrive(row,
                              ToolOutcome{Outcome::NotStarted,
                                          started.reason() ? started.reason() : toolNotStarted()});
        }
    }
}

// Zero counts are left out: 17 ready, 1 reachable and 2 failed of 20 read "Checked. 17 of 20
// ready, 1 reachable, 2 failed."
QString PcCheck::summaryText() const
{
    // A check's only success is Ready; Reachable counts apart.
    const int ready = m_results->accepted();
    const int reachable = m_results->count(Outcome::Reachable);
    const int failures = m_results->failed();
    const int open = m_results->waiting();
    if (m_results->total() == 0)
        return tr("Checked.");
    QString text = (open > 0 ? tr("Checking.") : tr("Checked.")) +
                   tr(" %1 of %2 ready").arg(ready).arg(m_results->total());
    if (reachable > 0)
        text += tr(", %1 reachable").arg(reachable);
    if (failures > 0)
        text += tr(", %1 failed").arg(failures);
    if (open > 0)
        text += tr(", %1 waiting").arg(open);
    return text + u'.';
}

ToolOutcome PcCheck::outcomeOf(const ToolEnd& end)
{
    return checkOutcomeOf(end);
}
