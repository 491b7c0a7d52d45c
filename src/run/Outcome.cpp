// Outcome classes.
#include "run/Outcome.h"

#include "poweroff/ResultsLog.h"
#include "store/LocalText.h"

#include <QCoreApplication>

namespace {

// Turns a tool's end into the outcome and detail of one PC. setResultsLine() splits the printed
// line into words and report; outcomeOf() maps the exit status and those words to an outcome, and
// checkOutcomeOf() takes the statuses peculiar to a check first and leaves the rest to
// outcomeOf(). The constants here hold the program's own detail texts, marked for translation.
inline constexpr ReasonKind kWhileToolRan{
    "Outcome", QT_TRANSLATE_NOOP("Outcome", "the run was stopped while its tool ran")};
inline constexpr ReasonKind kBeforeWokenPcAnswered{
    "Outcome",
    QT_TRANSLATE_NOOP("Outcome", "the run was stopped before the PC answered its check")};
inline constexpr ReasonKind kBeforeCheckRan{
    "Outcome", QT_TRANSLATE_NOOP("Outcome", "the check was stopped before its tool ran")};
inline constexpr ReasonKind kNotStarted{
    "Outcome", QT_TRANSLATE_NOOP("Outcome", "the shutdown tool could not be started")};
// How a tool ended that left no line, or not as it should.
inline constexpr ReasonKind kSignal{"Outcome",
                                    QT_TRANSLATE_NOOP("Outcome", "the tool ended with signal %1")};
inline constexpr ReasonKind kStatus{"Outcome",
                                    QT_TRANSLATE_NOOP("Outcome", "the tool ended with status %1")};
// %2 the tool's line as it came.
inline constexpr ReasonKind kStatusAndLine{
    "Outcome", QT_TRANSLATE_NOOP("Outcome", "the tool ended with status %1: %2")};

} // namespace

namespace StoppedDetail {

Reason whileToolRan()
{
    return Reason(kWhileToolRan);
}

Reason beforeWokenPcAnswered()
{
    return Reason(kBeforeWokenPcAnswered);
}

Reason beforeCheckRan()
{
    return Reason(kBeforeCheckRan);
}

} // namespace StoppedDetail

Reason toolNotStarted()
{
    return Reason(kNotStarted);
}

// Sets line and report together from one split, so the tool's code stays out of the words. A code
// other than the two compared here gives None.
void ToolEnd::setResultsLine(const QByteArray& printed)
{
    const poweroff::CodedLine coded =
        poweroff::splitCode(std::string_view(printed.constData(), size_t(printed.size())));
    line = LocalText::decode(QByteArray(coded.words.data(), qsizetype(coded.words.size())));
    report = coded.code == poweroff::kCodeAlreadyOn    ? ToolReport::AlreadyOn
             : coded.code == poweroff::kCodeDidNotWake ? ToolReport::DidNotWake
                                                       : ToolReport::None;
}

// outcomeFromText() compares with these exact words, so after a change of wording the former text
// is no longer recognised.
QString outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Waiting:
        return QStringLiteral("Waiting");
    case Outcome::Accepted:
        return QStringLiteral("Accepted");
    case Outcome::Failed:
        return QStringLiteral("Failed");
    case Outcome::Refused:
        return QStringLiteral("Refused");
    case Outcome::NotStarted:
        return QStringLiteral("Not started");
    case Outcome::Awake:
        return QStringLiteral("Awake");
    case Outcome::DidNotWake:
        return QStringLiteral("Did not wake");
    case Outcome::Ready:
        return QStringLiteral("Ready");
    case Outcome::Reachable:
        return QStringLiteral("Reachable");
    case Outcome::Skipped:
        return QStringLiteral("Skipped");
    case Outcome::Unknown:
        return QStringLiteral("Unknown");
    }
    return {};
}

// The match is exact: "Ready" gives Ready, "ready" gives nothing. An outcome missing from this
// list cannot be read back, even if outcomeText() has words for it.
std::optional<Outcome> outcomeFromText(const QString& text)
{
    for (const Outcome outcome :
         {Outcome::Waiting, Outcome::Accepted, Outcome::Failed, Outcome::Refused,
          Outcome::NotStarted, Outcome::Ready, Outcome::Awake, Outcome::DidNotWake,
          Outcome::Reachable, Outcome::Skipped, Outcome::Unknown}) {
        if (text == outcomeText(outcome))
            return outcome;
    }
    return std::nullopt;
}

// Not the opposite of isFailure(): Waiting, Reachable, Skipped and Unknown are neither.
bool isSuccess(Outcome outcome)
{
    return outcome == Outcome::Accepted || outcome == Outcome::Awake || outcome == Outcome::Ready;
}

bool isFailure(Outcome outcome)
{
    return outcome == Outcome::Failed || outcome == Outcome::Refused ||
           outcome == Outcome::NotStarted || outcome == Outcome::DidNotWake;
}

bool checkLoggedIn(const ToolEnd& end)
{
    // After a signal, code holds the signal's number, so signal 3 or 4 would otherwise pass for a
    // check's status.
    return !end.signalled &&
           (end.code == 0 || end.code == kCheckNotReady || end.code == kCheckUnproven);
}

ToolOutcome checkOutcomeOf(const ToolEnd& end)
{
    // Statuses 3 and 4 count as a check's answer only with a line; without one, outcomeOf() makes
    // them Failed with the bare status as detail.
    if (!end.signalled && !end.line.isEmpty()) {
        if (end.code == kCheckNotReady)
            return {Outcome::Failed, end.line};
        if (end.code == kCheckUnproven)
            return {Outcome::Reachable, end.line};
    }
    ToolOutcome outcome = outcomeOf(end);
    // Status 0 of a check means that nothing was switched off yet, so only the class changes and
    // the detail stays.
    if (outcome.outcome == Outcome::Accepted)
        outcome.outcome = Outcome::Ready;
    return outcome;
}

ToolOutcome outcomeOf(const ToolEnd& end)
{
    // Must come before the switch: signal 2 would otherwise read as status 2, Refused.
    if (end.signalled)
        return {Outcome::Failed, Reason(kSignal, QString::number(end.code)), true};
    const QString status = QString::number(end.code);
    // An end without a line still gets a detail, such as "the tool ended with status 1".
    const Reason detail = end.line.isEmpty() ? Reason(kStatus, status) : Reason::verbatim(end.line);
    switch (end.code) {
    case 0:
        return {Outcome::Accepted, detail};
    case 1:
        return {Outcome::Failed, detail};
    case 2:
        return {Outcome::Refused, detail};
    case kSkippedInUse:
        return {Outcome::Skipped, detail};
    // The status goes before the line, since the class alone would not show it: 127 with the line
    // "x" gives "the tool ended with status 127: x".
    default:
        // Not a status the tool gives: it did not end as it should.
        return {Outcome::Failed, end.line.isEmpty() ? Reason(kStatus, status)
                                                    : Reason(kStatusAndLine, status, end.line)};
    }
}
