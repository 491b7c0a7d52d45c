// Argument lists for the shutdown tool.
#include "run/ToolCommandLine.h"

#include "store/ToolInput.h"

namespace ToolCommandLine {

QStringList build(const Order& order, const QString& pc, QString* reason)
{
    QString problem = ToolInput::pcProblem(pc);
    if (problem.isEmpty() && !order.abort && !order.wakeUp) {
        if (order.delaySeconds < 0)
            problem = QStringLiteral("countdown below 0 seconds");
        else if (order.messageOn)
            problem = ToolInput::messageProblem(order.message);
    }
    if (!problem.isEmpty()) {
        if (reason)
            *reason = problem;
        return {};
    }

    const QString target = QStringLiteral("\\\\") + pc;
    if (order.wakeUp)
        return {QStringLiteral("-w"), target};
    if (order.abort)
        return {QStringLiteral("-a"), target};
    QStringList arguments{QStringLiteral("-f"), toolSwitch(order.action), QStringLiteral("-t"),
                          QString::number(order.delaySeconds)};
    if (order.messageOn)
        arguments << QStringLiteral("-m") << order.message;
    arguments << target;
    return arguments;
}

QStringList check(const QString& pc, QString* reason)
{
    if (const QString problem = ToolInput::pcProblem(pc); !problem.isEmpty()) {
        if (reason)
            *reason = problem;
        return {};
    }
    return {QStringLiteral("-c"), QStringLiteral("\\\\") + pc};
}

QStringList check(const Order& order, const QString& pc, QString* reason)
{
    if (order.abort || order.wakeUp)
        return check(pc, reason);
    // The run's own words, checked as the run checks them.
    QStringList arguments = build(order, pc, reason);
    if (arguments.isEmpty())
        return {};
    arguments[0] = QStringLiteral("-c");
    return arguments;
}

} // namespace ToolCommandLine
