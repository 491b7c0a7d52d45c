// Paths of the data files.
#include "store/DataPaths.h"

#include "errors/UserError.h"
#include "store/LocalText.h"

#include <cerrno>

namespace DataPaths {

namespace {

QString groupFile(const QString& group, const char* suffix)
{
    if (!groupFileNameProblem(group).isEmpty())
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

QString groupFileNameProblem(const QString& group)
{
    if (group.isEmpty())
        return QStringLiteral("a group needs a name");
    for (const QChar c : group) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return QStringLiteral("a group name cannot hold control characters");
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            return QStringLiteral("a group name cannot hold any of \\ / : * ? \" < > |");
    }
    if (group == u"." || group == u"..")
        return QStringLiteral("a group name cannot be . or ..");
    // These groups' files would be the data folder's own files; compared
    // without case, as a file system that ignores case would.
    const QString folded = group.toCaseFolded();
    for (const char* own :
         {"groups", "groupsconfig", "halvern", "options", "timer", "poweroff", "macs"}) {
        if (folded == QLatin1String(own))
            return QStringLiteral("the group name is taken by one of the program's own files");
    }
    if (LocalText::encode(group).size() + qsizetype(sizeof("config.ini") - 1) > kMaxFileNameBytes)
        return QStringLiteral("the group name is too long for a file name");
    return {};
}

QString unusableGroupText(const QString& group)
{
    const QString problem = groupFileNameProblem(group);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Cannot Use Group : ") + group + QStringLiteral(". ") +
           problem.front().toUpper() + problem.mid(1) + u'.';
}

} // namespace DataPaths
