// The user's working folder and its starter data.
#include "app/UserFolder.h"

#include "store/DataPaths.h"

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

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Creates the missing folders of an absolute path, each one only for the user.
bool makeFolders(const QString& path, QString* reason)
{
    const QStringList parts = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString sofar;
    for (const QString& part : parts) {
        sofar += u'/' + part;
        const QByteArray native = QFile::encodeName(sofar);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            *reason = QStringLiteral("%1: %2").arg(sofar, systemReason());
            return false;
        }
    }
    return true;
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

bool writeStarterData(const QString& folder, QString* reason)
{
    // Filled beside its place and renamed into it, so that a start that
    // fails halfway leaves no half data folder that a later start would keep.
    QTemporaryDir staging(folder + QStringLiteral("/.data-XXXXXX"));
    if (!staging.isValid()) {
        *reason = staging.errorString();
        return false;
    }
    const QDir starter(QStringLiteral(":/starter-data"));
    const QStringList names = starter.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        *reason = QStringLiteral("the program carries no starter data");
        return false;
    }
    for (const QString& name : names) {
        QFile source(starter.filePath(name));
        QFile target(staging.filePath(name));
        if (!source.open(QIODevice::ReadOnly)) {
            *reason = source.errorString();
            return false;
        }
        // Written, not copied: a copy would take over the resource's
        // read-only permissions.
        const QByteArray bytes = source.readAll();
        if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            target.write(bytes) != bytes.size() || !target.flush()) {
            *reason = QStringLiteral("%1: %2").arg(name, target.errorString());
            return false;
        }
    }
    const QString data = QDir(folder).filePath(DataPaths::dataFolder());
    if (::renameat2(AT_FDCWD, QFile::encodeName(staging.path()).constData(), AT_FDCWD,
                    QFile::encodeName(data).constData(), RENAME_NOREPLACE) != 0) {
        // A second start that made it meanwhile has made the same folder.
        if (errno == EEXIST)
            return true;
        *reason = QStringLiteral("%1: %2").arg(data, systemReason());
        return false;
    }
    staging.setAutoRemove(false);
    return true;
}

Expected<Done> enter()
{
    const QString folder = path();
    QString reason;
    if (!makeFolders(folder, &reason))
        return Expected<Done>::failure(reason);
    if (!present(QDir(folder).filePath(DataPaths::dataFolder())) &&
        !writeStarterData(folder, &reason))
        return Expected<Done>::failure(reason);
    if (!QDir::setCurrent(folder))
        return Expected<Done>::failure(QStringLiteral("%1: cannot be entered").arg(folder));
    return Done{};
}

} // namespace UserFolder
