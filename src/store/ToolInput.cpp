// Checks of the tool's input over the bytes of argv.
#include "store/ToolInput.h"

#include "store/LocalText.h"
#include "tool/src/InputChecks.h"

namespace ToolInput {

QByteArray argvBytes(const QString& text)
{
    return LocalText::encode(text);
}

bool breaksCommandLine(const QString& pc)
{
    return pc.contains(u' ') || pc.contains(u'\t') || pc.contains(u'"');
}

QString pcProblem(const QString& pc)
{
    if (pc.contains(u' '))
        return QStringLiteral("PC name holds a blank");
    if (pc.contains(u'\t'))
        return QStringLiteral("PC name holds a tab");
    if (pc.contains(u'"'))
        return QStringLiteral("PC name holds a double quote");
    return QString::fromStdString(poweroff::hostProblem(argvBytes(pc).toStdString()));
}

QString messageProblem(const QString& message)
{
    if (message.contains(u'"'))
        return QStringLiteral("message holds a double quote");
    return QString::fromStdString(poweroff::messageProblem(argvBytes(message).toStdString()));
}

} // namespace ToolInput
