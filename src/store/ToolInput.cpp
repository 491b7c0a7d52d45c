// Checks of the tool's input over the bytes of argv.
#include "store/ToolInput.h"

#include "poweroff/InputChecks.h"
#include "store/LocalText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace ToolInput {

namespace {

// The reasons of these checks and of the tool's own (tool/src), which the
// tool prints and log.txt and the files keep in English; shownProblem()
// gives them in the user's language. %1 stands for an address.
const char* const kReasons[] = {
    QT_TRANSLATE_NOOP("ToolInput", "PC name holds a blank"),
    QT_TRANSLATE_NOOP("ToolInput", "PC name holds a tab"),
    QT_TRANSLATE_NOOP("ToolInput", "PC name holds a double quote"),
    QT_TRANSLATE_NOOP("ToolInput", "message holds a double quote"),
    QT_TRANSLATE_NOOP("ToolInput", "empty PC name"),
    QT_TRANSLATE_NOOP("ToolInput", "PC name longer than 255 characters"),
    QT_TRANSLATE_NOOP("ToolInput", "PC name starts with '-'"),
    QT_TRANSLATE_NOOP(
        "ToolInput", "PC name holds a character other than letters, digits, '.', '-', '_' and ':'"),
    QT_TRANSLATE_NOOP("ToolInput", "message is not valid UTF-8"),
    QT_TRANSLATE_NOOP("ToolInput", "message holds a control character"),
    QT_TRANSLATE_NOOP("ToolInput", "message longer than 512 characters"),
    QT_TRANSLATE_NOOP("ToolInput", "empty MAC address"),
    QT_TRANSLATE_NOOP("ToolInput", "MAC address holds a character that is not a hex digit"),
    QT_TRANSLATE_NOOP("ToolInput", "MAC address is not 6 bytes long"),
    QT_TRANSLATE_NOOP("ToolInput", "MAC address 00:00:00:00:00:00 is no PC's address"),
    QT_TRANSLATE_NOOP("ToolInput",
                      "MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's"),
    QT_TRANSLATE_NOOP("ToolInput",
                      "a MAC address is written aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or "
                      "aabb.ccdd.eeff"),
    QT_TRANSLATE_NOOP("ToolInput",
                      "an address and prefix are written ADDRESS/PREFIX, such as 10.1.2.0/24"),
    QT_TRANSLATE_NOOP("ToolInput", "the prefix must be 1 to 30"),
    QT_TRANSLATE_NOOP("ToolInput", "MAC address %1 is a group (multicast) address, no PC's"),
    QT_TRANSLATE_NOOP("ToolInput", "'%1' is not an IPv4 address"),
    QT_TRANSLATE_NOOP("ToolInput", "%1 is not a unicast address"),
    QT_TRANSLATE_NOOP("ToolInput", "%1 is the broadcast address of its subnet"),
};

QString shownReason(const QString& reason)
{
    for (const char* const english : kReasons) {
        const QString format = QString::fromLatin1(english);
        const qsizetype hole = format.indexOf(QLatin1String("%1"));
        if (hole < 0) {
            if (reason == format)
                return QCoreApplication::translate("ToolInput", english);
            continue;
        }
        const QString before = format.left(hole);
        const QString after = format.mid(hole + 2);
        // An address holds no blank.
        if (reason.size() > before.size() + after.size() && reason.startsWith(before) &&
            reason.endsWith(after)) {
            const QString address =
                reason.mid(before.size(), reason.size() - before.size() - after.size());
            if (!address.contains(u' '))
                return QCoreApplication::translate("ToolInput", english).arg(address);
        }
    }
    return {};
}

} // namespace

QString shownProblem(const QString& problem)
{
    if (const QString shown = shownReason(problem); !shown.isEmpty())
        return shown;
    // "MAC address is not 6 bytes long: 02:00", the reason and what it is about.
    const qsizetype colon = problem.lastIndexOf(QLatin1String(": "));
    if (colon > 0)
        if (const QString shown = shownReason(problem.left(colon)); !shown.isEmpty())
            return shown + problem.mid(colon);
    return problem;
}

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
