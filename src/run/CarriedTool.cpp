// Writing the carried tool. It is stored uncompressed, so its bytes lie in
// the program file as they are: the kernel copies them from there, and they
// never become part of the program's memory.
#include "run/CarriedTool.h"

#include "store/DataPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/sendfile.h>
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

// Where bytes of the program's read-only data lie in the file they were
// loaded from: that file and the offset, or an offset of -1.
struct FilePlace {
    const char* bytes;
    qint64 size;
    QByteArray file;
    off_t offset = -1;
};

int findPlace(dl_phdr_info* info, size_t, void* data)
{
    auto* place = static_cast<FilePlace*>(data);
    const auto at = ElfW(Addr)(place->bytes);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const ElfW(Addr) start = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type != PT_LOAD || at < start ||
            at + ElfW(Addr)(place->size) > start + segment.p_filesz)
            continue;
        // The program itself has no name here.
        place->file = info->dlpi_name && *info->dlpi_name ? QByteArray(info->dlpi_name)
                                                          : QByteArrayLiteral("/proc/self/exe");
        place->offset = off_t(segment.p_offset + (at - start));
        return 1;
    }
    return 0;
}

bool sameBytes(int fd, off_t offset, const char* expected, size_t count)
{
    QByteArray read(qsizetype(count), Qt::Uninitialized);
    return ::pread(fd, read.data(), count, offset) == ssize_t(count) &&
           std::memcmp(read.constData(), expected, count) == 0;
}

enum class Copy { Done, NotDone, Failed };

// Copies the bytes into the empty file fd from the file they were loaded
// from, in the kernel. NotDone, with fd empty again, when that cannot be done
// or the copy's ends differ from the bytes in memory (a program file changed
// or packed after loading); Failed when fd could not be emptied again.
Copy copyFromProgramFile(int fd, const char* bytes, qint64 size)
{
    FilePlace place{bytes, size, {}, -1};
    if (size <= 0 || dl_iterate_phdr(findPlace, &place) == 0 || place.offset < 0)
        return Copy::NotDone;
    const int source = ::open(place.file.constData(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return Copy::NotDone;
    off_t offset = place.offset;
    qint64 left = size;
    while (left > 0) {
        const ssize_t n = ::sendfile(fd, source, &offset, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        left -= n;
    }
    ::close(source);
    const size_t edge = size_t(qMin<qint64>(size, 4096));
    if (left == 0 && sameBytes(fd, 0, bytes, edge) &&
        sameBytes(fd, off_t(size - qint64(edge)), bytes + size - qint64(edge), edge))
        return Copy::Done;
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 ? Copy::NotDone : Copy::Failed;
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
    // Matched by hand: a name filter would compile a regular expression,
    // which costs start-up half a megabyte.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(prefix))
            continue;
        bool number = false;
        const pid_t pid = pid_t(name.mid(prefix.size()).toInt(&number));
        if (number && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

// Q_INIT_RESOURCE must be called outside any namespace.
static void initResource()
{
    Q_INIT_RESOURCE(poweroff);
}

namespace CarriedTool {

void registerResource()
{
    static std::once_flag once;
    std::call_once(once, initResource);
}

namespace {

inline constexpr ReasonKind kNoCarriedTool{
    "CarriedTool", QT_TRANSLATE_NOOP("CarriedTool", "the program carries no shutdown tool")};

// Whether this call wrote the tool, or why it cannot be written.
Expected<bool> write()
{
    const QString path = DataPaths::tool();
    removeIfEmpty(path);
    if (present(path))
        return false;
    removeDeadParts(path);
    const QResource carried(QStringLiteral(":/poweroff"));
    if (!carried.isValid() || carried.compressionAlgorithm() != QResource::NoCompression)
        return Expected<bool>::failure(Reason(kNoCarriedTool));
    const QString part = path + QStringLiteral(".writing-%1").arg(::getpid());
    QFile file(part);
    // Read too: the copy is checked against the bytes in memory.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return Expected<bool>::failure(Reason::verbatim(file.errorString()));
    const auto fail = [&file] {
        const Reason reason = Reason::verbatim(file.errorString());
        file.remove();
        return Expected<bool>::failure(reason);
    };
    const auto* bytes = reinterpret_cast<const char*>(carried.data());
    switch (copyFromProgramFile(file.handle(), bytes, carried.size())) {
    case Copy::Done:
        break;
    case Copy::NotDone:
        if (file.write(bytes, carried.size()) != carried.size())
            return fail();
        break;
    case Copy::Failed:
        return fail();
    }
    // On disk before it is moved into place, so that no crash leaves a tool
    // file that exists but is not whole.
    if (!file.flush() || ::fsync(file.handle()) != 0)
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
            return false;
        }
        return fail();
    }
    return true;
}

} // namespace

Expected<bool> writeIfMissing()
{
    registerResource();
    return write();
}

} // namespace CarriedTool
