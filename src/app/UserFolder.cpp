// The user's working folder and its starter data.
#include "app/UserFolder.h"

#include "store/DataPaths.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace UserFolder {

namespace {

// A file or folder and the system's words for what went wrong with it.
inline constexpr ReasonKind kFailedAt{"UserFolder", QT_TRANSLATE_NOOP("UserFolder", "%1: %2")};
inline constexpr ReasonKind kNoStarterData{
    "UserFolder", QT_TRANSLATE_NOOP("UserFolder", "the program carries no starter data")};
inline constexpr ReasonKind kCannotEnter{"UserFolder",
                                         QT_TRANSLATE_NOOP("UserFolder", "%1: cannot be entered")};

Reason systemReason(const QString& path)
{
    return Reason(kFailedAt, path, QString::fromLocal8Bit(std::strerror(errno)));
}

// Creates the missing folders of an absolute path, each one only for the user.
Expected<Done> makeFolders(const QString& path)
{
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString sofar;
    for (const QString& part : parts) {
        sofar += u'/' + part;
        const QByteArray native = QFile::encodeName(sofar);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return Expected<Done>::failure(systemReason(sofar));
    }
    return Done{};
}

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

QString path()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(home + QStringLiteral("/halvern"));
}

Expected<Done> writeStarterData(const QString& folder)
{
    // Filled beside its place and renamed into it, so that a start that
    // fails halfway leaves no half data folder that a later start would keep.
    QTemporaryDir staging(folder + QStringLiteral("/.data-XXXXXX"));
    if (!staging.isValid())
        return Expected<Done>::failure(staging.errorString());
    const QDir starter(QStringLiteral(":/starter-data"));
    const QStringList names = starter.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        return Expected<Done>::failure(Reason(kNoStarterData));
    for (const QString& name : names) {
        QFile source(starter.filePath(name));
        QFile target(staging.filePath(name));
        if (!source.open(QIODevice::ReadOnly))
            return Expected<Done>::failure(source.errorString());
        // Written, not copied: a copy would take over the resource's
        // read-only permissions.
        const QByteArray bytes = source.readAll();
        if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            target.write(bytes) != bytes.size() || !target.flush())
            return Expected<Done>::failure(Reason(kFailedAt, name, target.errorString()));
    }
    const QString data = QDir(folder).filePath(DataPaths::dataFolder());
    if (::renameat2(AT_FDCWD, QFile::encodeName(staging.path()).constData(), AT_FDCWD,
                    QFile::encodeName(data).constData(), RENAME_NOREPLACE) != 0) {
        // A second start that made it meanwhile has made the same folder.
        if (errno == EEXIST)
            return Done{};
        return Expected<Done>::failure(systemReason(data));
    }
    staging.setAutoRemove(false);
    return Done{};
}

Expected<Done> enter()
{
    const QString folder = path();
    if (Expected<Done> made = makeFolders(folder); !made)
        return made;
    if (!present(QDir(folder).filePath(DataPaths::dataFolder()))) {
        if (Expected<Done> written = writeStarterData(folder); !written)
            return written;
    }
    if (!QDir::setCurrent(folder))
        return Expected<Done>::failure(Reason(kCannotEnter, folder));
    return Done{};
}

} // namespace UserFolder
