// Argument lists for the shutdown tool.
#include "run/ToolCommandLine.h"

#include "InputChecks.h"
#include "store/LocalText.h"

namespace ToolCommandLine {

namespace {

// The tool sees the bytes the program passes in argv, so its checks get the
// same bytes.
std::string toolBytes(const QString& text)
{
    return LocalText::encode(text).toStdString();
}

QString fromTool(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QString pcProblem(const QString& pc)
{
    if (pc.contains(u' '))
        return QStringLiteral("PC name holds a blank");
    if (pc.contains(u'\t'))
        return QStringLiteral("PC name holds a tab");
    if (pc.contains(u'"'))
        return QStringLiteral("PC name holds a double quote");
    return fromTool(poweroff::hostProblem(toolBytes(pc)));
}

QString messageProblem(const QString& message)
{
    if (message.contains(u'"'))
        return QStringLiteral("message holds a double quote");
    return fromTool(poweroff::messageProblem(toolBytes(message)));
}

QStringList build(const Order& order, const QString& pc, QString* reason)
{
    QString problem = pcProblem(pc);
    if (problem.isEmpty() && !order.abort) {
        if (order.delaySeconds < 0)
            problem = QStringLiteral("countdown below 0 seconds");
        else if (order.messageOn)
            problem = messageProblem(order.message);
    }
    if (!problem.isEmpty()) {
        if (reason)
            *reason = problem;
        return {};
    }

    const QString target = QStringLiteral("\\\\") + pc;
    if (order.abort)
        return {QStringLiteral("-a"), target};
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("-k"), QStringLiteral("-t"),
                          QString::number(order.delaySeconds)};
    if (order.messageOn)
        arguments << QStringLiteral("-m") << order.message;
    arguments << target;
    return arguments;
}

} // namespace ToolCommandLine
