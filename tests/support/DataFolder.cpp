// The data-folder fixture of the tests.
#include "DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Builds a throwaway working folder, moves the process into it and puts the old current folder
// back at the end, so code that opens data/... by relative path meets only the test's files. The
// writing and reading helpers resolve names through path(), and addGroup() keeps the group list in
// memory and rewrites the list files from it. makeSpecial() swaps a data file for something that
// is not an ordinary one, snapshot() records the whole tree for comparison before and after, and
// interrupted() stops a commit midway in a forked child. The current folder belongs to the whole
// process, so fixtures that overlap must end in reverse order.
DataFolder::DataFolder(Contents contents) : m_previous(QDir::currentPath())
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkdir(QStringLiteral("data"));
    QDir::setCurrent(m_dir.path());
    if (contents == Contents::Empty)
        return;
    // An empty group list still holds its EOF line, while the check-mark file has no such line and
    // is zero bytes long.
    write(QStringLiteral("data/groups.ini"), {QStringLiteral("EOF")});
    write(QStringLiteral("data/groupsconfig.ini"), {});
    write(QStringLiteral("data/halvern.ini"),
          {QStringLiteral("checked"), QStringLiteral("unchecked"), QStringLiteral("unchecked"),
           QStringLiteral("MacMetal (internal)")});
    write(QStringLiteral("data/options.ini"),
          {QStringLiteral("unchecked"), QStringLiteral("unchecked"), QStringLiteral("30 sec"),
           QStringLiteral("Going down")});
    write(QStringLiteral("data/timer.ini"), {QStringLiteral("9:05:00 AM"), QStringLiteral("9"),
                                             QStringLiteral("05"), QStringLiteral("AM")});
}

DataFolder::~DataFolder()
{
    // Must come before the members are destroyed: m_dir removes the folder after this body, and
    // the process would be left standing in a folder that is gone.
    QDir::setCurrent(m_previous);
    // Read-only files and folders must not keep the folder from going.
    QDir dir(m_dir.path());
    // The outer folder comes first, since data cannot be reached until its parent can be searched
    // again.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.filePath(QStringLiteral("data")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// An absolute path comes back unchanged, so the helpers also accept the result of outsideFile().
QString DataFolder::path(const QString& relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

// The last line gets its CR LF too: {"a", "EOF"} gives "a\r\nEOF\r\n", and an empty list gives no
// bytes.
QByteArray DataFolder::crlf(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

void DataFolder::write(const QString& relative, const QStringList& lines) const
{
    writeBytes(relative, crlf(lines));
}

void DataFolder::writeBytes(const QString& relative, const QByteArray& bytes) const
{
    QFile file(path(relative));
    // Lets a file that makeReadOnly() locked be written again; for a file not there yet the call
    // fails without effect. The file stays writable by its owner afterwards.
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(relative));
    file.write(bytes);
}

QByteArray DataFolder::read(const QString& relative) const
{
    QFile file(path(relative));
    // Any failure to open gives this marker, lack of permission included, so that it differs from
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// A link is judged by its target, so a dangling link or a link loop counts as not there.
bool DataFolder::exists(const QString& relative) const
{
    return QFile::exists(path(relative));
}

void DataFolder::remove(const QString& relative) const
{
    QFile::remove(path(relative));
}

// Has no hold on a process run as root, which may write regardless of the mode.
void DataFolder::makeReadOnly(const QString& relative) const
{
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

void DataFolder::addGroup(const QString& name, const QStringList& pcs, const QList<bool>& ticks,
                          bool groupTicked)
{
    // Both list files are rewritten whole from m_groups, so groups a test put there with write()
    // are lost. A name added twice is listed twice, and its own two files keep the later PCs.
    m_groups.append({name, groupTicked});
    QStringList names;
    QStringList states;
    for (const auto& [group, ticked] : m_groups) {
        names.append(group);
        states.append(ticked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    }
    names.append(QStringLiteral("EOF"));
    write(QStringLiteral("data/groups.ini"), names);
    write(QStringLiteral("data/groupsconfig.ini"), states);

    QStringList pcList = pcs;
    pcList.append(QStringLiteral("EOF"));
    write(QStringLiteral("data/") + name + QStringLiteral(".ini"), pcList);
    QStringList pcStates;
    // Ticks may be fewer than PCs: three PCs with {true} give checked, unchecked, unchecked.
    // Surplus ticks are ignored.
    for (qsizetype i = 0; i < pcs.size(); ++i)
        pcStates.append(i < ticks.size() && ticks[i] ? QStringLiteral("checked")
                                                     : QStringLiteral("unchecked"));
    write(QStringLiteral("data/") + name + QStringLiteral("config.ini"), pcStates);
}

QString DataFolder::specialName(Special kind)
{
    switch (kind) {
    case Special::Fifo:
        return QStringLiteral("a fifo");
    case Special::DevNullLink:
        return QStringLiteral("a link to /dev/null");
    case Special::DeviceNode:
        return QStringLiteral("a device node");
    case Special::Directory:
        return QStringLiteral("a folder");
    case Special::Socket:
        return QStringLiteral("a socket");
    case Special::DanglingLink:
        return QStringLiteral("a dangling link");
    case Special::LinkLoop:
        return QStringLiteral("a link loop");
    case Special::LinkOut:
        return QStringLiteral("a link out of the folder");
    case Special::Oversize:
        return QStringLiteral("a file of 64 MiB and 1 byte");
    }
    return {};
}

// Kept by hand beside the enum: a new kind is not covered by tests that loop over this list until
// it is added here.
QList<DataFolder::Special> DataFolder::specials()
{
    return {Special::Fifo,      Special::DevNullLink, Special::DeviceNode,
            Special::Directory, Special::Socket,      Special::DanglingLink,
            Special::LinkLoop,  Special::LinkOut,     Special::Oversize};
}

QString DataFolder::outsideFile()
{
    // Made on first use and then kept, so every LinkOut of one fixture leads to the same file.
    // From then on snapshot() includes its folder, so the first of two snapshots to be compared
    // must be taken after this.
    if (!m_outside) {
        m_outside = std::make_unique<QTemporaryDir>();
        QFile file(m_outside->filePath(QStringLiteral("outside.ini")));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot make the outside file");
        file.write("outside\r\nEOF\r\n");
    }
    return m_outside->filePath(QStringLiteral("outside.ini"));
}

bool DataFolder::makeSpecial(const QString& relative, Special kind)
{
    // unlink() takes a file or the link itself, never its target, and rmdir() an empty folder; the
    // one that does not fit fails harmlessly. A folder with entries stays, and making the special
    // file then returns false.
    const QByteArray native = QFile::encodeName(path(relative));
    ::unlink(native.constData());
    ::rmdir(native.constData());
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case Special::DevNullLink:
        return ::symlink("/dev/null", native.constData()) == 0;
    case Special::DeviceNode:
        return ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Special::Directory:
        return ::mkdir(native.constData(), 0755) == 0;
    case Special::Socket: {
        // Bound by a path relative to the working folder, which stays short.
        const QByteArray shortPath =
            QFile::encodeName(QDir(folder()).relativeFilePath(path(relative)));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Leaves room for at least one zero byte from the initializer, which ends the path. Tested
        // before the socket is opened, so this return has no descriptor to close.
        if (size_t(shortPath.size()) >= sizeof address.sun_path)
            return false;
        ::memcpy(address.sun_path, shortPath.constData(), size_t(shortPath.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind() resolves the short path against the current folder, which the test may have
        // changed since the fixture was made.
        const QString current = QDir::currentPath();
        QDir::setCurrent(folder());
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        QDir::setCurrent(current);
        // Closing the descriptor does not remove the bound name: the socket file stays, with
        // nobody listening.
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    case Special::DanglingLink:
        return ::symlink("no-such-file.ini", native.constData()) == 0;
    case Special::LinkLoop:
        // The target is the bare file name, read relative to the link's own folder:
        // data/groups.ini points to groups.ini beside it, which is itself.
        return ::symlink(QFile::encodeName(QFileInfo(path(relative)).fileName()).constData(),
                         native.constData()) == 0;
    case Special::LinkOut:
        return ::symlink(QFile::encodeName(outsideFile()).constData(), native.constData()) == 0;
    case Special::Oversize: {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // Extends the file without writing data, so it takes almost no disk space where the file
        // system supports holes.
        const bool sized = fd >= 0 && ::ftruncate(fd, LineFile::kMaxFileBytes + 1) == 0;
        if (fd >= 0)
            ::close(fd);
        return sized;
    }
    }
    return false;
}

namespace {

// The SHA-256 of a file's bytes, read extent by extent: a hole of a sparse
// file counts by its place and size, so that a file of 64 MiB of holes takes
// no time.
QString contentHash(const QByteArray& native)
{
    // An unreadable file gets a fixed text, so a change to its bytes alone shows only if its size
    // changes.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return QStringLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    off_t at = 0;
    char buffer[65536];
    for (;;) {
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0)
            break; // ENXIO: only a hole is left
        // This moves the file offset to the hole, hence the seek back to data before reading.
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        const QByteArray extent =
            QByteArray::number(qint64(data)) + '+' + QByteArray::number(qint64(hole - data)) + ':';
        // Place and length go into the hash ahead of the bytes: a plain 10-byte file hashes
        // "0+10:" and then its content. The result is therefore not the file's ordinary SHA-256. A
        // hole at the end adds nothing; snapshot() records the size beside the hash.
        hash.addData(extent);
        ::lseek(fd, data, SEEK_SET);
        for (off_t left = hole - data; left > 0;) {
            // A read may return less than asked, so left counts down by what arrived; an error or
            // an early end leaves this extent and goes on after it.
            const ssize_t n = ::read(fd, buffer, size_t(std::min<off_t>(left, sizeof buffer)));
            if (n <= 0)
                break;
            hash.addData(QByteArrayView(buffer, n));
            left -= n;
        }
        at = hole;
    }
    ::close(fd);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

// Times are not recorded, so a file rewritten with the same bytes, mode and owner compares equal.
// The two root folders themselves are not entries either.
QMap<QString, QString> DataFolder::snapshot() const
{
    QMap<QString, QString> entries;
    QStringList roots{m_dir.path()};
    if (m_outside)
        roots.append(m_outside->path());
    for (const QString& root : roots) {
        // System is needed for fifos, sockets, device nodes and broken links, which are otherwise
        // left out of the listing.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QByteArray native = QFile::encodeName(entry);
            struct stat st;
            if (::lstat(native.constData(), &st) != 0) {
                entries.insert(entry, QStringLiteral("<gone>"));
                continue;
            }
            // The octal mode includes the type bits: a regular file of mode 0644 shows 100644, a
            // fifo 10644. Fifos, sockets and folders need no further text.
            QString what = QStringLiteral("mode %1 owner %2:%3 ")
                               .arg(st.st_mode, 0, 8)
                               .arg(st.st_uid)
                               .arg(st.st_gid);
            if (S_ISLNK(st.st_mode)) {
                what += QStringLiteral("link to ") + QFile::symLinkTarget(entry);
            } else if (S_ISREG(st.st_mode)) {
                what += QStringLiteral("size %1 ").arg(st.st_size) + contentHash(native);
            } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
                what += QStringLiteral("device %1").arg(st.st_rdev);
            }
            entries.insert(entry, what);
        }
    }
    return entries;
}

void DataFolder::interruptedCommit(const QList<LineFile::FileText>& files,
                                   const QStringList& deletions, LineFile::CommitStep step,
                                   int index)
{
    interrupted([&] { LineFile::commit(files, deletions); }, step, index);
}

void DataFolder::interrupted(const std::function<void()>& work, LineFile::CommitStep step,
                             int index)
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Set after the fork, so the hook exists only in the child and the parent's later commits
        // run through.
        LineFile::setCommitStepHook([step, index](LineFile::CommitStep at, int i) {
            if (at == step && i == index)
                ::_exit(0);
        });
        // The child must leave through _exit() on each path: returning or unwinding would run its
        // copy of the fixture's destructor and remove the folder the parent is about to check.
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(1); // the step was never reached
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    // 0 means the step was reached, 1 that the work finished without reaching it, 2 that it threw.
    QCOMPARE(WEXITSTATUS(status), 0);
}
