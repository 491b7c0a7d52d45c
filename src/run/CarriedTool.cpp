// Writing the carried tool. It is stored uncompressed, so its bytes are
// written straight from the program's own read-only data, without a copy.
#include "run/CarriedTool.h"

#include "store/DataPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <QDir>

#include <cerrno>
#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tool's bytes are needed once: their pages of the program file leave
// the program's memory again (they stay in the file and come back if read).
void releasePages(const char* data, qint64 size)
{
    const auto pageSize = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(data) + pageSize - 1) & ~(pageSize - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(pageSize - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A tool file left empty (a kill, a full disk, an earlier program that wrote
// in place) would fail every run: it is written afresh.
void removeIfEmpty(const QString& path)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
        ::unlink(native.constData());
}

// What a writer that was killed left beside the tool: a part whose program
// has ended.
void removeDeadParts(const QString& path)
{
    const QFileInfo tool(path);
    const QString prefix = tool.fileName() + QStringLiteral(".writing-");
    const QDir folder = tool.dir();
    for (const QString& name : folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden)) {
        bool number = false;
        const pid_t pid = pid_t(name.mid(prefix.size()).toInt(&number));
        if (number && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

namespace CarriedTool {

bool writeIfMissing(QString* reason, bool* written)
{
    if (written)
        *written = false;
    const QString path = DataPaths::tool();
    removeIfEmpty(path);
    if (present(path))
        return true;
    removeDeadParts(path);
    const QResource carried(QStringLiteral(":/poweroff"));
    if (!carried.isValid() || carried.compressionAlgorithm() != QResource::NoCompression) {
        *reason = QStringLiteral("the program carries no shutdown tool");
        return false;
    }
    const QString part = path + QStringLiteral(".writing-%1").arg(::getpid());
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return false;
    }
    const auto fail = [&file, reason] {
        *reason = file.errorString();
        file.remove();
        return false;
    };
    const auto* bytes = reinterpret_cast<const char*>(carried.data());
    // On disk before it is moved into place, so that no crash leaves a tool
    // file that exists but is not whole.
    if (file.write(bytes, carried.size()) != carried.size() || !file.flush() ||
        ::fsync(file.handle()) != 0)
        return fail();
    file.close();
    releasePages(bytes, carried.size());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                             QFileDevice::ExeOther))
        return fail();
    // QFile::rename never replaces a file that is there.
    if (!file.rename(path)) {
        if (present(path)) {
            file.remove();
            return true;
        }
        return fail();
    }
    if (written)
        *written = true;
    return true;
}

} // namespace CarriedTool
