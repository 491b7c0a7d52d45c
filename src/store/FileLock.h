// An exclusive lock on one file of the folder, by flock(): held while its
// process lives, and free again however that process ends (a kill, a crash,
// a machine that lost power), so a lock is never left behind. The file names
// its holder (process id, program, host) for whoever finds it taken, and goes
// at release while still held: a program that opened it meanwhile sees that
// its file is no longer the one in the folder and tries again.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class FileLock {
public:
    explicit FileLock(const QString& path);
    ~FileLock(); // release()
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    enum class Result { Taken, HeldByAnother, CannotMake };
    // Takes the lock without waiting; a lock held already is Taken. For
    // CannotMake, *error is the system's error number.
    Result take(int* error = nullptr);
    void release();
    bool held() const { return m_fd >= 0; }

    struct Holder {
        qint64 pid = 0;
        QString program;
        QString host;
    };
    // The holder the file names, once take() found it held by another.
    std::optional<Holder> holder() const;

private:
    QByteArray m_path;
    int m_fd = -1;
};
