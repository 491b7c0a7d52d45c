// The console commands. A run is the one PowerDownRun, on a ConsoleHost in
// the real world; a listing and a check walk the same run as a plan (RunPlan).
#include "console/Console.h"

#include "console/ConsoleHost.h"
#include "console/ConsoleText.h"
#include "errors/ErrorReport.h"
#include "run/EndSignals.h"
#include "run/PcCheck.h"
#include "run/PowerDownRun.h"
#include "run/RunController.h"
#include "run/RunLock.h"
#include "run/RunPlan.h"
#include "run/RunWorld.h"
#include "run/ToolUse.h"
#include "schedule/ScheduleRuns.h"
#include "schedule/ScheduleState.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"
#include "store/ResultsFile.h"
#include "store/ResultsHistory.h"
#include "store/SwitchesFile.h"

#include <QDir>
#include <QEventLoop>

#include <csignal>
#include <functional>
#include <memory>
#include <optional>

namespace Console {

namespace {

class Printer {
public:
    Printer(FILE* out, FILE* err) : m_out(out), m_err(err) {}
    // Every line is cleaned (ConsoleText::field()): a control byte, an
    // escape or a tab of a group's or PC's name never reaches the terminal.
    void out(const QString& line) const { print(m_out, ConsoleText::field(line) + u'\n'); }
    // A tab-separated line of ConsoleText::field()s: its tabs stay.
    void outFields(const QString& line) const { print(m_out, ConsoleText::fields(line) + u'\n'); }
    // A tab-separated line of these fields, each one cleaned.
    void outFields(const QStringList& fields) const
    {
        QStringList cleaned;
        for (const QString& field : fields)
            cleaned << ConsoleText::field(field);
        print(m_out, cleaned.join(u'\t') + u'\n');
    }
    // text: one or more whole lines (the error box's two), or one line
    // without its end.
    void err(const QString& text) const
    {
        QStringList lines = text.split(u'\n');
        if (text.endsWith(u'\n'))
            lines.removeLast();
        QString cleaned;
        for (const QString& line : std::as_const(lines))
            cleaned += ConsoleText::field(line) + u'\n';
        print(m_err, cleaned);
    }

private:
    // Each line goes out whole and at once, so that a reader of a pipe sees
    // every outcome as it arrives.
    static void print(FILE* stream, const QString& text)
    {
        const QByteArray bytes = LocalText::encode(text);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    }
    FILE* m_out;
    FILE* m_err;
};

// The error box of the window, for as long as a command runs: its text and
// file on standard error.
class ErrorLines {
public:
    explicit ErrorLines(const Printer& printer)
    {
        m_previous = ErrorReport::setHandler([this, &printer](const UserError& error) {
            ++m_count;
            printer.err(ConsoleText::errorLines(error));
        });
    }
    ~ErrorLines() { ErrorReport::setHandler(m_previous); }
    ErrorLines(const ErrorLines&) = delete;
    ErrorLines& operator=(const ErrorLines&) = delete;
    int count() const { return m_count; }

private:
    ErrorReport::Handler m_previous;
    int m_count = 0;
};

// What the window reads before a run can start: its switches and the group
// list with its ticks.
struct Setting {
    Switches switches;
    QList<Row> groups;
};

std::optional<Setting> readSetting()
{
    std::optional<Setting> setting;
    ErrorReport::run([&setting] {
        // A save that a crash interrupted is completed before anything is read.
        LineFile::recoverPendingWrites();
        ResultsHistory::recoverInterruptedWrites();
        Setting read;
        read.switches = SwitchesFile::read();
        read.groups = LineFile::readRows(DataPaths::groupList(), DataPaths::groupChecks());
        setting = read;
    });
    return setting;
}

// Halvern! in the group view, with the window's switches: " Shut  Down" is
// always on there, " Clean Profiles" as data/halvern.ini has it.
RunRequest requestOf(bool abort, const Switches& switches)
{
    RunRequest request;
    request.abort = abort;
    request.view = View::Groups;
    request.shutDownOn = true;
    request.cleanProfilesOn = switches.cleanProfilesOn;
    return request;
}

// refusal: a reason of RunController::kNoTool, the tool's reason inside it.
void printNoTool(const Reason& refusal, const Printer& printer)
{
    printer.err(QStringLiteral("Cannot write the shutdown tool %1: %2.")
                    .arg(QDir::current().absoluteFilePath(DataPaths::tool()),
                         refusal.argumentReason(0).english()));
}

// Why a run that start() refused started nothing, when no error line said
// it already: a ticked group whose files cannot be named.
void printEndedAtStart(const Reason& refusal, const Printer& printer)
{
    if (refusal.is(RunController::kUnusableGroup))
        printer.err(refusal.argumentReason(0).english());
}

void printStopped(const Printer& printer, int signal, const char* whatWasDone)
{
    printer.err(
        QStringLiteral("Stopped by signal %1; %2.").arg(signal).arg(QLatin1String(whatWasDone)));
}

// The end of a command that ran tools: what is still running is awaited (a
// second signal cuts the wait short) and ended, the results kept; a file
// that could not take them is said in a line of its own.
void finishRuns(RunController& runs, const EndSignals& ends, const Printer& printer)
{
    const QMetaObject::Connection cut =
        QObject::connect(&ends, &EndSignals::endRequested, &runs, &RunController::cutWaitShort);
    runs.finish();
    QObject::disconnect(cut);
    for (const Reason& problem : runs.saveProblems())
        printer.err(problem.english());
}

// The exit status of outcomes that are all in: a PC that did not do what was
// asked, or whose outcome is not known, is no success.
int outcomesStatus(const RunResults& results)
{
    return results.failed() > 0 || results.count(Outcome::Unknown) > 0 ? kSomeFailed : kAllDone;
}

// The end of a plan: its error or its status. Returns the exit status.
int planEnd(const RunPlan& plan, const Printer& printer)
{
    if (plan.error) {
        printer.err(ConsoleText::errorLines(HandedOnError(plan.error)));
        return kRefused;
    }
    if (plan.unusableGroup) {
        printer.err(plan.unusableGroup.english());
        return kRefused;
    }
    return kAllDone;
}

// Prints each row of results as its outcome arrives.
void printRows(RunResults& results, const Printer& printer)
{
    QObject::connect(&results, &RunResults::rowChanged, [&printer, &results](int index) {
        printer.outFields(ConsoleText::resultLine(results.rows().at(index)));
    });
}

// Runs the event loop from start() until source sends done or ends catches a
// signal; at a signal, stop() runs first. The signal's number, or 0. The
// caller keeps ends, so that a signal while it writes what was done is caught
// too.
template <class Source, class Done>
int runUntil(const EndSignals& ends, Source* source, Done done, const std::function<void()>& start,
             const std::function<bool()>& finished, const std::function<void()>& stop = {})
{
    QEventLoop loop;
    QObject::connect(source, done, &loop, &QEventLoop::quit);
    int stoppedBy = 0;
    QObject::connect(&ends, &EndSignals::endRequested, &loop, [&](int signal) {
        stoppedBy = signal;
        if (stop)
            stop();
        loop.quit();
    });
    start();
    if (!finished())
        loop.exec();
    return stoppedBy;
}

int runPowerDown(bool abort, const Printer& printer, bool wakeUp = false,
                 PowerAction action = PowerAction::PowerOff)
{
    ErrorLines errors(printer);
    ConsoleHost host;
    RunController runs(host, RunWorld::real(), ToolUse::Holder::Console);
    if (const Expected<Done> locked = runs.takeRunLock(); !locked) {
        printer.err(locked.reason().english() + QStringLiteral(" Nothing was started."));
        return kRefused;
    }
    const std::optional<Setting> setting = readSetting();
    if (!setting)
        return kRefused;
    // The groups are read once the lock is taken: a second run reads nothing.
    host.setGroups(setting->groups);

    RunRequest request = requestOf(abort, setting->switches);
    request.wakeUp = wakeUp;
    request.action = action;
    // At a signal the run stops before its next PC; log.txt gets what was done.
    const EndSignals ends;
    RunResults* results = nullptr;
    // Each row is printed as its outcome arrives, from the run's start on.
    QObject::connect(&runs, &RunController::resultsReplaced, [&](RunResults* replaced) {
        results = replaced;
        if (results)
            printRows(*results, printer);
    });
    std::optional<Expected<Done>> started;
    const int stoppedBy = runUntil(
        ends, &runs, &RunController::resultsCompleted, [&] { started = runs.start(request); },
        [&] { return !*started || results->complete(); }, [&runs] { runs.stop(); });
    if (!*started && started->reason().is(RunController::kNoTool)) {
        printNoTool(started->reason(), printer);
        return kRefused;
    }
    // A file that could not be read (its lines are out already), or a group
    // whose files cannot be named, before the first PC.
    if (!*started) {
        printEndedAtStart(started->reason(), printer);
        return kRefused;
    }

    // results.csv as the window keeps it: the last run's outcome per PC,
    // the tools still running awaited first. A file that cannot take the
    // results (log.txt, results.csv, the history) is told in a line of its
    // own, and the run's outcomes stay its own.
    finishRuns(runs, ends, printer);
    if (stoppedBy != 0) {
        printStopped(printer, stoppedBy, "log.txt and results.csv hold what was done");
        return kSomeFailed;
    }
    if (errors.count() > 0)
        return kRefused;
    if (const Reason& unusable = runs.unusableGroup()) {
        printer.err(unusable.english());
        return kRefused;
    }
    // The closing line is the window's status at the end of the run. A run
    // that started nothing (nothing ticked) did not do what a nightly job
    // asked of it.
    printer.out(results->total() > 0 ? results->summaryText() : host.status());
    if (results->total() == 0)
        return kRefused;
    return outcomesStatus(*results);
}

int list(bool abort, const Printer& printer, PowerAction action = PowerAction::PowerOff)
{
    const ErrorLines errors(printer);
    const std::optional<Setting> setting = readSetting();
    if (!setting)
        return kRefused;
    const PlainCheckList groups(setting->groups);
    RunRequest request = requestOf(abort, setting->switches);
    request.action = action;
    const RunPlan plan = planRun(groups, request);
    for (const PlannedPc& pc : plan.pcs)
        printer.outFields(ConsoleText::planLine(pc));
    const int status = planEnd(plan, printer);
    // Why nothing is listed: nothing ticked.
    if (status == kAllDone && plan.pcs.isEmpty() && !plan.ticked)
        printer.err(plan.status);
    return status;
}

int check(const Printer& printer)
{
    const ErrorLines errors(printer);
    const std::optional<Setting> setting = readSetting();
    if (!setting)
        return kRefused;
    const PlainCheckList groups(setting->groups);
    const RunPlan plan = planRun(groups, requestOf(false, setting->switches));
    if (const int status = planEnd(plan, printer); status != kAllDone)
        return status;
    if (plan.pcs.isEmpty()) {
        printer.out(plan.status);
        return kRefused;
    }
    ConsoleHost host;
    RunController runs(host, RunWorld::real(), ToolUse::Holder::Console);
    const Expected<PcCheck*> prepared = runs.prepareCheck();
    if (!prepared) {
        printNoTool(prepared.reason(), printer);
        return kRefused;
    }
    PcCheck* pcCheck = prepared.value();
    printRows(*pcCheck->results(), printer);
    const EndSignals ends;
    const int stoppedBy = runUntil(
        ends, pcCheck, &PcCheck::finished, [&] { pcCheck->start(plan.pcs, plan.order); },
        [&pcCheck] { return pcCheck->isFinished(); });
    finishRuns(runs, ends, printer);
    if (stoppedBy != 0) {
        printStopped(printer, stoppedBy, "the checks under way were awaited or ended");
        return kSomeFailed;
    }
    printer.out(pcCheck->summaryText());
    return outcomesStatus(*pcCheck->results());
}

// Halvern --due: the slots of the schedule since the last firing, claimed
// under the run lock, which stays held while their runs go one after
// another; a run under way elsewhere leaves them for the next look.
int runDue(const Printer& printer)
{
    ErrorLines errors(printer);
    ConsoleHost host;
    RunController runs(host, RunWorld::real(), ToolUse::Holder::Console);
    if (const Expected<Done> locked = runs.takeRunLock(); !locked) {
        printer.err(locked.reason().english() + QStringLiteral(" The due runs wait for it."));
        return kAllDone;
    }
    std::optional<ScheduleClaim> claimed;
    ErrorReport::run([&claimed] {
        LineFile::recoverPendingWrites();
        ResultsHistory::recoverInterruptedWrites();
        claimed = ScheduleState::claim(ScheduleRules::read(), RunWorld::real().now());
        ScheduleRuns::logClaim(*claimed);
    });
    if (!claimed)
        return kRefused;
    if (claimed->stateUnreadable)
        printer.out(ScheduleState::stateUnreadableText());
    if (claimed->clockWasLater)
        printer.out(ScheduleState::clockWasLaterText());
    for (const ScheduleSlot& slot : claimed->missed)
        printer.out(ScheduleSlots::missedText(slot));
    int status = claimed->missed.isEmpty() ? kAllDone : kSomeFailed;

    const EndSignals ends;
    RunResults* results = nullptr;
    QObject::connect(&runs, &RunController::resultsReplaced, [&](RunResults* replaced) {
        results = replaced;
        if (results)
            printRows(*results, printer);
    });
    for (const QList<ScheduleSlot>& batch : ScheduleRuns::batches(claimed->due)) {
        std::optional<RunRequest> request;
        ErrorReport::run([&] { request = ScheduleRuns::requestFor(batch); });
        if (!request) {
            status = kRefused;
            continue;
        }
        std::optional<Expected<Done>> started;
        results = nullptr;
        const int stoppedBy = runUntil(
            ends, &runs, &RunController::resultsCompleted, [&] { started = runs.start(*request); },
            [&] { return !*started || (results && results->complete()); },
            [&runs] { runs.stop(); });
        if (!*started && started->reason().is(RunController::kNoTool)) {
            printNoTool(started->reason(), printer);
            status = kRefused;
            break;
        }
        if (!*started) {
            printEndedAtStart(started->reason(), printer);
            status = kRefused;
            continue;
        }
        if (stoppedBy != 0) {
            finishRuns(runs, ends, printer);
            printStopped(printer, stoppedBy, "log.txt and results.csv hold what was done");
            return kSomeFailed;
        }
        if (results && results->total() > 0) {
            printer.out(results->summaryText());
            if (status == kAllDone)
                status = outcomesStatus(*results);
        }
    }
    finishRuns(runs, ends, printer);
    return errors.count() > 0 ? kRefused : status;
}

// Halvern --schedule: the next firings; the lines that are no rule go to
// standard error with their file and line, and make the status 2; when no
// firing is listed, a line there says why.
int printSchedule(const Printer& printer)
{
    const ErrorLines errors(printer);
    std::optional<Schedule> schedule;
    ErrorReport::run([&schedule] { schedule = ScheduleRules::read(); });
    if (!schedule)
        return kRefused;
    for (const ScheduleProblem& problem : schedule->problems)
        printer.err(QStringLiteral("%1:%2: %3: %4.")
                        .arg(problem.file)
                        .arg(problem.line)
                        .arg(problem.text, problem.reason.english()));
    const QDateTime now = RunWorld::real().nowUtc();
    const QList<ScheduleSlot> next = ScheduleSlots::next(*schedule, now);
    for (const ScheduleSlot& slot : next)
        printer.outFields(ScheduleSlots::tabFields(slot));
    if (next.isEmpty())
        printer.err(ScheduleSlots::noNextRunReason(*schedule, now).english());
    return schedule->problems.isEmpty() ? kAllDone : kRefused;
}

} // namespace

int run(Command command, bool abort, FILE* out, FILE* err)
{
    return run(command, abort, PowerAction::PowerOff, out, err);
}

int run(Command command, bool abort, PowerAction action, FILE* out, FILE* err)
{
    // A reader that goes away (Halvern --run | head -n 1) must not end a run
    // halfway: a line written to it is lost, and the run goes on. The tools
    // start with every signal's default handling.
    std::signal(SIGPIPE, SIG_IGN);
    const Printer printer(out, err);
    switch (command) {
    case Command::Run:
        return runPowerDown(abort, printer, false, action);
    case Command::List:
        return list(abort, printer, action);
    case Command::Check:
        return check(printer);
    case Command::PowerOn:
        return runPowerDown(false, printer, true);
    case Command::Due:
        return runDue(printer);
    case Command::Schedule:
        return printSchedule(printer);
    case Command::Import:
    case Command::Export:
    case Command::Report:
        break; // they take their own arguments: ConsoleImport, ConsoleReport
    }
    return kRefused;
}

} // namespace Console
