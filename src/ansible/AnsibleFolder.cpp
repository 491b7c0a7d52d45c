// The private folder, made with mkdtemp and filled with O_EXCL files.
#include "ansible/AnsibleFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

inline constexpr ReasonKind kFolderFailed{
    "AnsibleFolder",
    QT_TRANSLATE_NOOP("AnsibleFolder", "Cannot make a private folder for Ansible in %1: %2")};
inline constexpr ReasonKind kFileFailed{"AnsibleFolder",
                                        QT_TRANSLATE_NOOP("AnsibleFolder", "Cannot write %1: %2")};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// XDG_RUNTIME_DIR when it is an absolute folder of this user's, mode 0700.
QString runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    // lstat looks at the path itself, so a symbolic link fails S_ISDIR even when it leads to a
    // good folder. A single bit for group or others is enough to refuse: 0750 & 077 leaves 050.
    struct stat info {};
    if (::lstat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0)
        return {};
    return QFile::decodeName(runtime);
}

} // namespace

Expected<std::shared_ptr<AnsibleFolder>> AnsibleFolder::make(const QString& fallback)
{
    QString base = runtimeFolder();
    if (base.isEmpty())
        base = QDir(fallback).absolutePath();
    QByteArray name = QFile::encodeName(base + QStringLiteral("/halvern-ansible-XXXXXX"));
    // mkdtemp fills in the six X within name itself and makes the folder with mode 0700, so name
    // is the real path only after it succeeds.
    if (!::mkdtemp(name.data()))
        return Expected<std::shared_ptr<AnsibleFolder>>::failure(
            Reason(kFolderFailed, base, systemError(errno)));
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<AnsibleFolder>(new AnsibleFolder(QFile::decodeName(name)));
}

AnsibleFolder::~AnsibleFolder()
{
    remove();
}

Expected<QString> AnsibleFolder::write(const QString& name, const QByteArray& content, bool program)
{
    const QString path = filePath(name);
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, program ? 0700 : 0600);
    if (fd < 0)
        return Expected<QString>::failure(Reason(kFileFailed, path, systemError(errno)));
    qsizetype done = 0;
    while (done < content.size()) {
        // write may take fewer bytes than asked, so the loop goes on from done; a signal that came
        // before any byte only means another try.
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // errno is saved before close, which may change it. A write of 0 bytes sets no errno,
            // so it is told as EIO.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return Expected<QString>::failure(Reason(kFileFailed, path, systemError(error)));
        }
        done += n;
    }
    if (::close(fd) != 0)
        return Expected<QString>::failure(Reason(kFileFailed, path, systemError(errno)));
    return path;
}

Expected<QString> AnsibleFolder::folder(const QString& name)
{
    const QString path = filePath(name);
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return Expected<QString>::failure(Reason(kFileFailed, path, systemError(errno)));
    return path;
}

void AnsibleFolder::remove()
{
    // An empty path would make QDir mean the working directory. Clearing m_path below therefore
    // makes a second call harmless, as when the destructor follows AnsiblePlay::finish().
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    m_path.clear();
}
