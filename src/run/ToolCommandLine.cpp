// Argument lists for the shutdown tool.
#include "run/ToolCommandLine.h"

#include "store/ToolInput.h"

#include <QCoreApplication>

namespace ToolCommandLine {

namespace {

// Refuses a negative delaySeconds only; 0 passes and gives "-t 0".
inline constexpr ReasonKind kNegativeCountdown{
    "ToolCommandLine", QT_TRANSLATE_NOOP("ToolCommandLine", "countdown below 0 seconds")};

} // namespace

// Every check runs before the list is begun, the name first, then countdown, then message, so a
// caller gets the first reason that applies and never a partial list.
Expected<QStringList> build(const Order& order, const QString& pc)
{
    if (const Expected<Done> named = ToolInput::checkPc(pc); !named)
        return Expected<QStringList>::failure(named.reason());
    // Abort and wake-up lists carry neither countdown nor message, so a bad value in either does
    // not block them.
    if (!order.abort && !order.wakeUp) {
        if (order.delaySeconds < 0)
            return Expected<QStringList>::failure(Reason(kNegativeCountdown));
        if (order.messageOn)
            if (const Expected<Done> message = ToolInput::checkMessage(order.message); !message)
                return Expected<QStringList>::failure(message.reason());
    }

    // The escaped literal is two backslashes: pc "DESK1" becomes \\DESK1.
    const QString target = QStringLiteral("\\\\") + pc;
    // Tested before abort, so an order with both flags set gives the -w list.
    if (order.wakeUp)
        return QStringList{QStringLiteral("-w"), target};
    if (order.abort)
        return QStringList{QStringLiteral("-a"), target};
    QStringList arguments{QStringLiteral("-f"), toolSwitch(order.action), QStringLiteral("-t"),
                          QString::number(order.delaySeconds)};
    // The text stays one list element, blanks included, with no quotes added.
    if (order.messageOn)
        arguments << QStringLiteral("-m") << order.message;
    arguments << target;
    return arguments;
}

// Applies the same name check as build(), so both refuse the same names.
Expected<QStringList> check(const QString& pc)
{
    if (const Expected<Done> named = ToolInput::checkPc(pc); !named)
        return Expected<QStringList>::failure(named.reason());
    return QStringList{QStringLiteral("-c"), QStringLiteral("\\\\") + pc};
}

} // namespace ToolCommandLine
