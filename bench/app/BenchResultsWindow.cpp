// The Results window open while a run's outcomes arrive one by one, as a
// run of many PCs fills it: the time from the first outcome to the last,
// through the window's own model, sort and column fitting. Run as
//   QT_QPA_PLATFORM=offscreen build/bench/app/BenchResultsWindow
#include "app/ResultsWindow.h"
#include "app/skins/Skins.h"
#include "run/RunResults.h"
#include "support/DataFolder.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

double arrivals(int pcs)
{
    DataFolder data;
    RunResults results;
    for (int i = 0; i < pcs; ++i)
        results.add(QStringLiteral("Lab A"), QStringLiteral("lab-%1").arg(i),
                    QStringLiteral("Power off in 45 s"));
    ResultsWindow window;
    window.setResults(&results);
    window.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < pcs; ++i) {
        // Every third PC refuses with a reason that wraps.
        const bool refused = i % 3 == 0;
        results.arrive(i, {refused ? Outcome::Refused : Outcome::Accepted,
                           refused ? QStringLiteral("lab-%1: settings refused: ssh-config "
                                                    "/etc/halvern/labs/ssh_config: No such file "
                                                    "or directory")
                                         .arg(i)
                                   : QStringLiteral("lab-%1: power-off in 45 s requested").arg(i)});
        QCoreApplication::processEvents();
    }
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Skins::apply(QStringLiteral("MacMetal (internal)"));
    std::printf("the Results window shown, one outcome per turn of the event loop\n");
    for (const int pcs : {200, 1000, 2000}) {
        const double ms = arrivals(pcs);
        std::printf("%5d PCs  %8.1f ms  (%.2f ms an outcome)\n", pcs, ms, ms / pcs);
    }
    return 0;
}
