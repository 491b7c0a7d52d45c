// What became of one PC of a run: the outcome classes and how a tool's end
// reads as one of them.
#pragma once

#include "errors/Reason.h"

#include <QByteArray>
#include <QString>

#include <optional>

enum class Outcome {
    Waiting,    // the tool still runs
    Accepted,   // exit status 0: the PC accepted the request
    Failed,     // exit status 1, another status or a signal: refused, not reachable, timed out
    Refused,    // exit status 2: the tool refused its input or settings
    NotStarted, // the run could not hand the PC to the tool
    Awake,      // a woken PC answered the check, or it answered before any packet
    DidNotWake, // a woken PC did not answer the check in time
    Ready,      // a check's exit status 0: a power-off would be allowed
    Reachable,  // a check logged in but cannot prove that a power-off would be allowed
    Skipped,    // exit status 5: somebody uses the PC, which was left on (skip-in-use)
    // The program ended while the PC's tool ran, or before a woken PC
    // answered: what became of the PC is not known.
    Unknown,
};

// "Waiting", "Accepted", "Failed", "Refused", "Not started", "Ready", "Awake",
// "Did not wake", "Reachable", "Skipped", "Unknown".
QString outcomeText(Outcome outcome);
std::optional<Outcome> outcomeFromText(const QString& text);

// Whether the PC did not do what the run (or the check) asked: Failed,
// Refused, Not started and Did not wake.
bool isFailure(Outcome outcome);

// Whether the PC did what was asked: accepted, awake or ready.
bool isSuccess(Outcome outcome);

// What a tool's results line says beside its words, from the code the tool
// puts after them where the program needs to know.
enum class ToolReport {
    None,
    AlreadyOn,  // a wake-up found the PC on before any packet
    DidNotWake, // a wake-up's list of ways went without an answer
};

// How a started tool ended: its exit status or the signal that ended it, and
// the first line it wrote (its results line).
struct ToolEnd {
    bool signalled = false;
    int code = 0; // the exit status, or the signal's number
    QString line; // the words, without the tool's code
    ToolReport report = ToolReport::None;

    // The first line of the tool's output, as it printed it.
    void setResultsLine(const QByteArray& printed);
};

struct ToolOutcome {
    Outcome outcome = Outcome::Waiting;
    Reason detail;          // the tool's line as it came, or the program's reason
    bool signalled = false; // the tool was ended by a signal: it did not do its job

    ToolOutcome() = default;
    ToolOutcome(Outcome what, Reason why, bool bySignal = false)
        : outcome(what), detail(std::move(why)), signalled(bySignal)
    {
    }
    // A tool's line, or another text from outside the program, as it came.
    ToolOutcome(Outcome what, const QString& line, bool bySignal = false)
        : ToolOutcome(what, Reason::verbatim(line), bySignal)
    {
    }
};

ToolOutcome outcomeOf(const ToolEnd& end);

// The tool's exit statuses of a check (-c) beside 0 (ready), 1 (failed) and
// 2 (refused input): logged in, but a power-off would be refused; and logged
// in, but whether a power-off would be allowed cannot be read without trying.
inline constexpr int kCheckNotReady = 3;
inline constexpr int kCheckUnproven = 4;
// The tool's exit status of a PC that skip-in-use left on.
inline constexpr int kSkippedInUse = 5;

// The details of a PC that the program's end left without an outcome of its
// own.
namespace StoppedDetail {
// Its tool still ran when the program ended, and had to be ended with it.
Reason whileToolRan();
// A woken PC had not answered its check yet.
Reason beforeWokenPcAnswered();
// Its check waited for a free slot.
Reason beforeCheckRan();
} // namespace StoppedDetail

// The detail of a PC the tool could not be started for, when nothing says
// more: "the shutdown tool could not be started".
Reason toolNotStarted();

// Whether a check got as far as a login: the PC is up, ready or not.
bool checkLoggedIn(const ToolEnd& end);

// A check's end as an outcome: Ready, Reachable, or a failure as outcomeOf
// has it.
ToolOutcome checkOutcomeOf(const ToolEnd& end);
