// The plan of a run: the real walk through a host and a world that start
// nothing and go on at once at every pause.
#include "run/RunPlan.h"

#include "errors/ErrorReport.h"

#include <memory>

namespace {

class PlanHost : public RunHost {
public:
    explicit PlanHost(const CheckList& list) : m_list(list) {}

    const CheckList& checkList() const override { return m_list; }
    void stopTriggers() override {}
    void startTrigger() override {}
    void setGauge(int) override {}
    void setStatus(const QString& text) override { status = text; }
    bool clockWatchRunning() const override { return false; }
    void setClockWatchRunning(bool) override {}

    QString status;

private:
    const CheckList& m_list;
};

// A world that starts nothing and where no time passes.
class PlanWorld : public RunWorld {
public:
    // The tool's end never comes: a plan only needs its arguments.
    Expected<Done> startTool(const QStringList& arguments,
                             std::function<void(const ToolEnd&)>) override
    {
        starts.append(arguments);
        return Done{};
    }
    void waitUntil(Moment, std::function<void()> then) override { pending = std::move(then); }
    Moment steadyNow() const override { return {}; }
    // The plan writes no log; its rows' times are the real ones.
    QDateTime nowUtc() const override { return RunWorld::real().nowUtc(); }

    // Goes on with the walk, one step after the other, until it ends.
    void drain()
    {
        while (pending)
            std::exchange(pending, {})();
    }

    QList<QStringList> starts;

private:
    std::function<void()> pending;
};

} // namespace

RunPlan planRun(const CheckList& list, RunRequest request)
{
    request.writesLog = false;
    PlanHost host(list);
    PlanWorld world;
    RunPlan plan;
    // The run hands its failure to the error report: the plan keeps it, for
    // its caller to show or print.
    const ErrorReport::Handler previous = ErrorReport::setHandler([](const UserError&) {});
    PowerDownRun run(host, world, std::move(request));
    const std::unique_ptr<RunResults> results(run.results());
    run.start();
    world.drain();
    ErrorReport::setHandler(previous);
    plan.error = run.failure();
    plan.unusableGroup = run.unusableGroup();
    plan.ticked = run.metTickedEntry();

    plan.status = host.status;
    plan.order = run.order();
    qsizetype started = 0;
    for (const ResultRow& row : results->rows()) {
        PlannedPc pc{row.group, row.pc, row.action.english(), {}, {}};
        if (row.outcome == Outcome::NotStarted)
            pc.reason = row.detail;
        else
            pc.arguments = world.starts.value(started++);
        plan.pcs.append(pc);
    }
    return plan;
}
