// Paths of the data files.
#include "store/DataPaths.h"

#include "errors/UserError.h"
#include "store/LocalText.h"

#include <QCoreApplication>

#include <cerrno>

namespace DataPaths {

namespace {

// Why a group's files cannot be named.
inline constexpr ReasonKind kNeedsName{"DataPaths",
                                       QT_TRANSLATE_NOOP("DataPaths", "a group needs a name")};
inline constexpr ReasonKind kControl{
    "DataPaths", QT_TRANSLATE_NOOP("DataPaths", "a group name cannot hold control characters")};
inline constexpr ReasonKind kForbidden{
    "DataPaths",
    QT_TRANSLATE_NOOP("DataPaths", "a group name cannot hold any of \\ / : * ? \" < > |")};
inline constexpr ReasonKind kDots{"DataPaths",
                                  QT_TRANSLATE_NOOP("DataPaths", "a group name cannot be . or ..")};
inline constexpr ReasonKind kOwnFile{
    "DataPaths",
    QT_TRANSLATE_NOOP("DataPaths", "the group name is taken by one of the program's own files")};
inline constexpr ReasonKind kTooLong{
    "DataPaths", QT_TRANSLATE_NOOP("DataPaths", "the group name is too long for a file name")};
// %1 the group, %2 the reason as a sentence.
inline constexpr ReasonKind kCannotUse{
    "DataPaths", QT_TRANSLATE_NOOP("DataPaths", "Cannot Use Group : %1. %2.")};

Expected<Done> refused(const ReasonKind& kind)
{
    return Expected<Done>::failure(Reason(kind));
}

QString groupFile(const QString& group, const char* suffix)
{
    // Checked before any path is formed, so both of a group's files are refused for the same
    // names. A caller that wants the reason rather than an exception asks checkGroupFileName()
    // first.
    if (!checkGroupFileName(group))
        throw IoError(ENOTDIR, QStringLiteral("data/") + group + QLatin1String(suffix));
    return QStringLiteral("data/") + group + QLatin1String(suffix);
}

} // namespace

QString dataFolder()
{
    return QStringLiteral("data");
}
QString groupList()
{
    return QStringLiteral("data/groups.ini");
}
QString groupChecks()
{
    return QStringLiteral("data/groupsconfig.ini");
}
QString pcList(const QString& group)
{
    return groupFile(group, ".ini");
}
QString pcChecks(const QString& group)
{
    return groupFile(group, "config.ini");
}
QString halvernIni()
{
    return QStringLiteral("data/halvern.ini");
}
QString optionsIni()
{
    return QStringLiteral("data/options.ini");
}
QString timerIni()
{
    return QStringLiteral("data/timer.ini");
}
QString tool()
{
    return QStringLiteral("data/poweroff");
}
QString toolSettings()
{
    return QStringLiteral("data/poweroff.ini");
}
QString macs()
{
    return QStringLiteral("data/macs.ini");
}
QString runLog()
{
    return QStringLiteral("log.txt");
}
QString results()
{
    return QStringLiteral("results.csv");
}
QString instanceLock()
{
    return QStringLiteral("data/halvern.lock");
}

Expected<Done> checkGroupFileName(const QString& group)
{
    if (group.isEmpty())
        return refused(kNeedsName);
    // The first character that is refused decides the reason: "a/b" and a tab after it reports the
    // slash, not the tab.
    for (const QChar c : group) {
        // The C0 controls, DEL (0x7F) and the C1 controls up to 0x9F.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return refused(kControl);
        // Refusing both slashes keeps the name a single path component, so the file stays directly
        // in the data folder.
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            return refused(kForbidden);
    }
    if (group == u"." || group == u"..")
        return refused(kDots);
    // These groups' files would be the data folder's own files; compared
    // without case, as a file system that ignores case would.
    const QString folded = group.toCaseFolded();
    // Names without their ending, as a group's name is: a group "Timer" would have
    // "data/Timer.ini" as its PC list, which is data/timer.ini where case is ignored. A new file
    // of the program's own in the data folder that ends in .ini needs its name here.
    for (const char* own :
         {"groups", "groupsconfig", "halvern", "options", "timer", "poweroff", "macs"}) {
        if (folded == QLatin1String(own))
            return refused(kOwnFile);
    }
    // Measured in encoded bytes, not characters, and with "config.ini", the longer of the two
    // endings, so that both files fit. The ending takes 10 bytes (sizeof also counts the closing
    // zero, hence the 1 taken off), which leaves 245 for the name: 245 + 10 is 255 and passes, 246
    // is refused.
    if (LocalText::encode(group).size() + qsizetype(sizeof("config.ini") - 1) > kMaxFileNameBytes)
        return refused(kTooLong);
    return Done{};
}

Expected<Done> checkUsableGroup(const QString& group)
{
    const Expected<Done> named = checkGroupFileName(group);
    if (named)
        return named;
    // The group fills %1 of the status text and the reason, made a sentence, fills %2.
    return Expected<Done>::failure(
        Reason(kCannotUse, group).with(Reason(named.reason()).startSentence()));
}

} // namespace DataPaths
