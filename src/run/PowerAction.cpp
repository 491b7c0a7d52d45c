// Names and switches of the run's actions.
#include "run/PowerAction.h"

#include <QCoreApplication>

// PowerOff leaves the switch for the last return, which also catches a value outside the enum.
// Without a default label, compilers can warn when a new action has no case.
QString toolSwitch(PowerAction action)
{
    switch (action) {
    case PowerAction::PowerOff:
        break;
    case PowerAction::Restart:
        return QStringLiteral("-r");
    case PowerAction::Sleep:
        return QStringLiteral("-s");
    case PowerAction::LogOff:
        return QStringLiteral("-l");
    }
    return QStringLiteral("-k");
}

QString actionWord(PowerAction action)
{
    switch (action) {
    case PowerAction::PowerOff:
        break;
    case PowerAction::Restart:
        return QStringLiteral("restart");
    case PowerAction::Sleep:
        return QStringLiteral("sleep");
    case PowerAction::LogOff:
        return QStringLiteral("logoff");
    }
    return QStringLiteral("poweroff");
}

// Compares with actionWord(), so both directions share one spelling. The match is exact: "restart"
// is found, "Restart" gives nullopt. A new action must be added to this list too, or its word is
// not recognised.
std::optional<PowerAction> actionFromWord(const QString& word)
{
    for (const PowerAction action :
         {PowerAction::PowerOff, PowerAction::Restart, PowerAction::Sleep, PowerAction::LogOff}) {
        if (word == actionWord(action))
            return action;
    }
    return std::nullopt;
}

QString powerActionName(PowerAction action)
{
    switch (action) {
    case PowerAction::PowerOff:
        break;
    case PowerAction::Restart:
        return QStringLiteral("Restart");
    case PowerAction::Sleep:
        return QStringLiteral("Sleep");
    case PowerAction::LogOff:
        return QStringLiteral("Log off");
    }
    return QStringLiteral("Power off");
}

QString powerActionText(PowerAction action, qint64 countdownSeconds)
{
    const QString what = powerActionName(action);
    // Tested before the minutes, because 0 % 60 is 0 as well and would read "in 0 min".
    if (countdownSeconds == 0)
        return what + QStringLiteral(" now");
    // Only whole minutes are shown as minutes: 300 gives "in 5 min", 90 stays "in 90 s".
    if (countdownSeconds % 60 == 0)
        return what + QStringLiteral(" in %1 min").arg(countdownSeconds / 60);
    return what + QStringLiteral(" in %1 s").arg(countdownSeconds);
}

// Unlike the names above, these texts are translated. A free function has no tr(), so the context
// is given by hand and must match the one in the translation files.
QString powerActionRequestedText(PowerAction action)
{
    switch (action) {
    case PowerAction::PowerOff:
        break;
    case PowerAction::Restart:
        return QCoreApplication::translate("PowerDownRun", "Restarting..");
    case PowerAction::Sleep:
        return QCoreApplication::translate("PowerDownRun", "Going to Sleep..");
    case PowerAction::LogOff:
        return QCoreApplication::translate("PowerDownRun", "Logging Off..");
    }
    return QCoreApplication::translate("PowerDownRun", "Powering Down..");
}
