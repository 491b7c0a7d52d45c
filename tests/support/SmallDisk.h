// A small disk in place of a working folder: a tmpfs mounted over it in a
// mount namespace of the test process's own (so the machine never sees it,
// and the programs the test starts do), with the folder's files copied onto
// it. fill() then leaves no byte free, so that every write fails with "No
// space left on device" while reads and empty files still work. Root only:
// elsewhere ready() is false and problem() says why.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, int kib = 1024) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_problem = QStringLiteral("a tmpfs needs root");
            return;
        }
        // What the folder holds, copied onto the new disk.
        struct Entry {
            QString relative;
            bool folder;
            QByteArray bytes;
            QFile::Permissions permissions;
        };
        QList<Entry> entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            Entry entry{QDir(folder).relativeFilePath(info.filePath()),
                        info.isDir(),
                        {},
                        info.permissions()};
            if (!entry.folder) {
                QFile file(info.filePath());
                if (!file.open(QIODevice::ReadOnly)) {
                    m_problem = QStringLiteral("cannot read ") + info.filePath();
                    return;
                }
                entry.bytes = file.readAll();
            }
            entries.append(entry);
        }
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_problem = QStringLiteral("no mount namespace: ") +
                        QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) != 0) {
            m_problem = QStringLiteral("no tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
        // The working folder is the one under the new disk from now on.
        m_previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral("/"));
        QDir::setCurrent(folder);
        for (const Entry& entry : entries) {
            const QString path = QDir(folder).filePath(entry.relative);
            if (entry.folder) {
                QDir().mkpath(path);
            } else {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly) ||
                    file.write(entry.bytes) != entry.bytes.size()) {
                    m_problem = QStringLiteral("cannot copy ") + entry.relative;
                    return;
                }
            }
            QFile::setPermissions(path, entry.permissions);
        }
    }
    ~SmallDisk()
    {
        if (!m_mounted)
            return;
        QDir::setCurrent(QStringLiteral("/"));
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        QDir::setCurrent(m_previous);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return m_mounted && m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }

    // Writes a filler file until the disk has no byte left.
    bool fill()
    {
        const QByteArray path =
            QFile::encodeName(QDir(m_folder).filePath(QStringLiteral(".filler")));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        // The last bytes of a partly free page.
        while (::write(fd, "x", 1) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QString m_folder;
    QString m_previous;
    QString m_problem;
    bool m_mounted = false;
};
