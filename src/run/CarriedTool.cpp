// Writing the carried tool. It is stored uncompressed, so its bytes are
// written straight from the program's own read-only data, without a copy.
#include "run/CarriedTool.h"

#include "store/DataPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <sys/mman.h>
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

} // namespace

namespace CarriedTool {

bool writeIfMissing(QString* reason, bool* written)
{
    if (written)
        *written = false;
    const QString path = DataPaths::tool();
    if (present(path))
        return true;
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
    if (file.write(bytes, carried.size()) != carried.size() || !file.flush())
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
