// Paths of the data files.
#include "store/DataPaths.h"

#include "errors/UserError.h"
#include "store/LocalText.h"

#include <QCoreApplication>

#include <cerrno>

namespace DataPaths {

namespace {

// Why a group's files cannot be named. The English is what the console and
// log.txt take; shownUnusableGroupText() gives it in the user's language.
const char* const kNeedsName = QT_TRANSLATE_NOOP("DataPaths", "a group needs a name");
const char* const kControl =
    QT_TRANSLATE_NOOP("DataPaths", "a group name cannot hold control characters");
const char* const kForbidden =
    QT_TRANSLATE_NOOP("DataPaths", "a group name cannot hold any of \\ / : * ? \" < > |");
const char* const kDots = QT_TRANSLATE_NOOP("DataPaths", "a group name cannot be . or ..");
const char* const kOwnFile =
    QT_TRANSLATE_NOOP("DataPaths", "the group name is taken by one of the program's own files");
const char* const kTooLong =
    QT_TRANSLATE_NOOP("DataPaths", "the group name is too long for a file name");
const char* const kReasons[] = {kNeedsName, kControl, kForbidden, kDots, kOwnFile, kTooLong};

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
        return QString::fromLatin1(kNeedsName);
    // Invisible format characters (bidi overrides and isolates, zero-width
    // characters, the byte order mark) and the line separators are refused
    // as controls are: a name that shows as another group's, or turns the
    // text around it, is no name to pick from a list.
    for (const char32_t c : group.toUcs4()) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || QChar::category(c) == QChar::Other_Format ||
            c == 0x2028 || c == 0x2029)
            return QString::fromLatin1(kControl);
    }
    for (const QChar c : group) {
        if (QStringView(u"\\/:*?\"<>|").contains(c))
            return QString::fromLatin1(kForbidden);
    }
    if (group == u"." || group == u"..")
        return QString::fromLatin1(kDots);
    // These groups' files would be the data folder's own files; compared
    // without case, as a file system that ignores case would.
    const QString folded = group.toCaseFolded();
    for (const char* own :
         {"groups", "groupsconfig", "halvern", "options", "timer", "poweroff", "macs"}) {
        if (folded == QLatin1String(own))
            return QString::fromLatin1(kOwnFile);
    }
    if (LocalText::encode(group).size() + qsizetype(sizeof("config.ini") - 1) > kMaxFileNameBytes)
        return QString::fromLatin1(kTooLong);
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

QString shownGroupFileNameProblem(const QString& group)
{
    const QString problem = groupFileNameProblem(group);
    for (const char* const reason : kReasons)
        if (problem == QLatin1String(reason))
            return QCoreApplication::translate("DataPaths", reason);
    return problem;
}

QString shownUnusableGroupText(const QString& group)
{
    const QString problem = shownGroupFileNameProblem(group);
    if (problem.isEmpty())
        return {};
    return QCoreApplication::translate("DataPaths", "Cannot Use Group : %1. %2.")
        .arg(group, problem.front().toUpper() + problem.mid(1));
}

} // namespace DataPaths
