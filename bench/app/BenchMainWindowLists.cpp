// The list commands through the real main window (offscreen) on a group of
// 10,000 PCs and more: View Group, Add PC, Del PC, Sort, Save Config, Done.
// Prints the median of several runs; run as
//   QT_QPA_PLATFORM=offscreen build/bench/app/BenchMainWindowLists
#include "app/TForm1.h"
#include "support/DataFolder.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double timed(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// Sorts its own copy. Of five values it takes index 2, the middle one; the list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each run has a new data folder and form, since the commands change both. Within a run their
// order counts: View Group opens the list that the later commands work on.
void measure(int pcs)
{
    constexpr int kRuns = 5;
    QList<double> view, add, del, sort, save, done;
    for (int run = 0; run < kRuns; ++run) {
        DataFolder data;
        QStringList names;
        // 7919 is prime and divides none of the sizes used, so each number comes up exactly once
        // but out of order: for 1000 PCs the names begin pc-00000, pc-00919, pc-00838. Sort
        // therefore has real work to do.
        for (int i = 0; i < pcs; ++i)
            names.append(QStringLiteral("pc-%1").arg((i * 7919) % pcs, 5, 10, QLatin1Char('0')));
        data.addGroup(QStringLiteral("Big"), names);
        TForm1 form;
        ScriptedPrompter prompter;
        // Scripted replies, set anew for each run, so that no dialog waits for a person while the
        // clock runs.
        prompter.texts = {QStringLiteral("new-pc")};
        prompter.answers = {Answer::Yes};
        form.setPrompter(&prompter);
        form.CheckListBox1Fill();
        form.list().setHighlighted(0);
        view.append(timed([&] { form.SpeedButton4Click(); }));
        add.append(timed([&] { form.SpeedButton5Click(); }));
        // A row in the middle, chosen outside the timed call.
        form.list().setHighlighted(pcs / 2);
        del.append(timed([&] { form.SpeedButton6Click(); }));
        sort.append(timed([&] { form.Sort1Click(); }));
        save.append(timed([&] { form.Save1Click(); }));
        done.append(timed([&] { form.SpeedButton7Click(); }));
    }
    std::printf("%6d PCs  View Group %7.1f ms  Add PC %7.1f ms  Del PC %7.1f ms  Sort %7.1f ms  "
                "Save Config %7.1f ms  Done %6.1f ms\n",
                pcs, median(view), median(add), median(del), median(sort), median(save),
                median(done));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("median of 5 runs, the real main window, files on disk\n");
    for (const int pcs : {1000, 10000, 20000})
        measure(pcs);
    return 0;
}
