// Loading the calendar module.
#include "schedule/CalendarModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace CalendarModule {

namespace {

inline constexpr ReasonKind kNotFound{
    "ScheduleCalendar",
    QT_TRANSLATE_NOOP("ScheduleCalendar", "the calendar reader %1 is not installed in %2")};
inline constexpr ReasonKind kWritableByOthers{
    "ScheduleCalendar",
    QT_TRANSLATE_NOOP("ScheduleCalendar",
                      "the calendar reader %1 may be changed by other users, so it is not loaded")};
inline constexpr ReasonKind kNotLoaded{
    "ScheduleCalendar",
    QT_TRANSLATE_NOOP("ScheduleCalendar", "the calendar reader %1 cannot be loaded: %2")};

std::mutex g_mutex;
std::optional<QStringList> g_folders;
std::optional<Expected<CalendarRead>> g_read;

// Whether only root or this user may change the file and its folder (as
// sshd's StrictModes asks of what it runs): owned by one of them, and
// writable by no group and no other user.
bool safe(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return false;
    return (st.st_uid == 0 || st.st_uid == ::geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

Expected<CalendarRead> load(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).absoluteFilePath(fileName());
        if (!QFile::exists(path))
            continue;
        if (!safe(path) || !safe(QDir(folder).absolutePath()))
            return Expected<CalendarRead>::failure(Reason(kWritableByOthers, path));
        QLibrary module(path);
        // Kept loaded: the module's code and libical stay until the end.
        if (!module.load())
            return Expected<CalendarRead>::failure(Reason(kNotLoaded, path, module.errorString()));
        const auto read = reinterpret_cast<CalendarRead>(module.resolve(kCalendarReadName));
        if (!read)
            return Expected<CalendarRead>::failure(Reason(kNotLoaded, path, module.errorString()));
        return read;
    }
    return Expected<CalendarRead>::failure(
        Reason(kNotFound, fileName(), folders.join(QStringLiteral(", "))));
}

} // namespace

QString fileName()
{
    return QStringLiteral(HALVERN_CALENDAR_MODULE);
}

QStringList folders()
{
    const std::lock_guard lock(g_mutex);
    if (g_folders)
        return *g_folders;
    const QString program = QCoreApplication::applicationDirPath();
    return {program, QDir::cleanPath(program + u'/' + QStringLiteral(HALVERN_MODULE_FOLDER))};
}

void setFolders(const QStringList& folders)
{
    const std::lock_guard lock(g_mutex);
    g_folders = folders;
}

Expected<CalendarRead> read()
{
    const QStringList searched = folders();
    const std::lock_guard lock(g_mutex);
    // A module that could not be loaded is looked for again at the next
    // import (it may have been installed meanwhile).
    if (!g_read || !*g_read)
        g_read = load(searched);
    return *g_read;
}

} // namespace CalendarModule
