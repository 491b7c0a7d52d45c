// Outcome classes.
#include "run/Outcome.h"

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
    return !end.signalled &&
           (end.code == 0 || end.code == kCheckNotReady || end.code == kCheckUnproven);
}

ToolOutcome checkOutcomeOf(const ToolEnd& end)
{
    if (!end.signalled && !end.line.isEmpty()) {
        if (end.code == kCheckNotReady)
            return {Outcome::Failed, end.line};
        if (end.code == kCheckUnproven)
            return {Outcome::Reachable, end.line};
    }
    ToolOutcome outcome = outcomeOf(end);
    if (outcome.outcome == Outcome::Accepted)
        outcome.outcome = Outcome::Ready;
    return outcome;
}

ToolOutcome outcomeOf(const ToolEnd& end)
{
    if (end.signalled)
        return {Outcome::Failed, QStringLiteral("the tool ended with signal %1").arg(end.code),
                true};
    const auto detail = [&end](const char* without) {
        return end.line.isEmpty() ? QString::fromLatin1(without).arg(end.code) : end.line;
    };
    switch (end.code) {
    case 0:
        return {Outcome::Accepted, detail("the tool ended with status %1")};
    case 1:
        return {Outcome::Failed, detail("the tool ended with status %1")};
    case 2:
        return {Outcome::Refused, detail("the tool ended with status %1")};
    case kSkippedInUse:
        return {Outcome::Skipped, detail("the tool ended with status %1")};
    default:
        // Not a status the tool gives: it did not end as it should.
        return {Outcome::Failed,
                QStringLiteral("the tool ended with status %1").arg(end.code) +
                    (end.line.isEmpty() ? QString() : QStringLiteral(": ") + end.line)};
    }
}
