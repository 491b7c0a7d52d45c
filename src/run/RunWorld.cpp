// The program's real world: its one reading of the system clock.
#include "run/RunWorld.h"

#include "errors/ErrorReport.h"
#include "run/ShutdownTool.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

class RealWorld final : public RunWorld {
public:
    Expected<Done> startTool(const QStringList& arguments,
                             std::function<void(const ToolEnd&)> ended) override
    {
        return startShutdownTool(arguments, std::move(ended));
    }

    // A precise timer for the milliseconds left, rounded up, so that a wait
    // never ends before its deadline; one that the timer ends a little early
    // all the same waits for the rest.
    void waitUntil(Moment deadline, std::function<void()> then) override
    {
        using namespace std::chrono;
        const auto left = ceil<milliseconds>(deadline - steadyNow()).count();
        QTimer::singleShot(int(std::clamp<decltype(left)>(left, 0, INT_MAX)), Qt::PreciseTimer,
                           QCoreApplication::instance(),
                           [this, deadline, then = std::move(then)]() mutable {
                               if (steadyNow() < deadline) {
                                   waitUntil(deadline, std::move(then));
                                   return;
                               }
                               ErrorReport::run(then);
                           });
    }

    Moment steadyNow() const override { return std::chrono::steady_clock::now(); }

    QDateTime nowUtc() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace

RunWorld& RunWorld::real()
{
    // Never destroyed: a wait or a results row may still read it while the
    // program's statics go.
    static RunWorld* const world = new RealWorld;
    return *world;
}
