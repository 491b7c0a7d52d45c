// One line each way over a plain local socket: "forward" from the second
// start, "shown" back. Both ends ask the kernel who is at the other end
// (SO_PEERCRED) before a byte goes either way, and speak only to their own
// user. A folder is held open by a descriptor and the socket named through
// /proc/self/fd, so the name fits a socket address however long the folder's
// path is, and the folder checked is the folder used (without /proc there is
// no socket, and a second start shows its box).
#include "app/RunningProgram.h"

#include "store/DataPaths.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace RunningProgram {

namespace {

const QByteArray kRequest = "forward\n";
const QByteArray kAnswer = "shown\n";
// Neither end reads more of the other than this.
constexpr qsizetype kLongestLine = 64;
// A caller of this user that says nothing is hung up on after this.
constexpr int kCallerPatienceMs = 5000;

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

} // namespace

// A folder the socket may lie in, held open, and the socket's name in it.
struct Place {
    Fd folder;
    QByteArray name;
    QString path; // for people and tests
};

namespace {

bool ownFolder(int folder, struct stat* status)
{
    return ::fstat(folder, status) == 0 && S_ISDIR(status->st_mode) &&
           status->st_uid == ::geteuid();
}

// The data folder: the one the folder's lock lies in.
Place dataPlace()
{
    const QByteArray path = QFile::encodeName(DataPaths::dataFolder());
    return {Fd(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)), "halvern.socket",
            DataPaths::dataFolder() + QStringLiteral("/halvern.socket")};
}

// Whether no one but this user can make a file in the folder.
bool onlyTheUserMakesFiles(int folder)
{
    struct stat status {};
    return ownFolder(folder, &status) && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The user's runtime folder, when it is what it should be: an absolute path
// to a folder of this user that no one else may enter (as a session's
// /run/user/UID is). A folder that fails is not used at all.
Place runtimePlace()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    Fd folder(::open(runtime, O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (folder.get() < 0 || !ownFolder(folder.get(), &status) || (status.st_mode & 0777) != 0700)
        return {};
    // One name for each data folder, whichever path led to it.
    const QString dataFolder = QFileInfo(DataPaths::dataFolder()).canonicalFilePath();
    if (dataFolder.isEmpty())
        return {};
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(dataFolder), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    const QByteArray name = "halvern-" + hash + ".socket";
    return {std::move(folder), name, QFile::decodeName(runtime) + u'/' + QFile::decodeName(name)};
}

sockaddr_un address(const Place& place)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path =
        "/proc/self/fd/" + QByteArray::number(place.folder.get()) + '/' + place.name;
    // Always fits: a descriptor's number and one of the two short names.
    std::copy_n(path.constData(),
                std::min<size_t>(size_t(path.size()), sizeof address.sun_path - 1),
                address.sun_path);
    return address;
}

bool peerIsThisUser(int socket)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof peer && peer.uid == ::geteuid();
}

// Asks at one place; true when a listener of this user answered "shown".
bool askAt(const Place& place, const QDeadlineTimer& deadline)
{
    if (place.folder.get() < 0 || deadline.hasExpired())
        return false;
    const Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    // Bounds the wait of a connection that a busy listener has not taken yet.
    const qint64 remaining = std::max<qint64>(1, deadline.remainingTime());
    const timeval limit{time_t(remaining / 1000), suseconds_t(remaining % 1000 * 1000)};
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const sockaddr_un to = address(place);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return false;
    if (!peerIsThisUser(socket.get()))
        return false;
    if (::send(socket.get(), kRequest.constData(), size_t(kRequest.size()), MSG_NOSIGNAL) !=
        kRequest.size())
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < kLongestLine) {
        pollfd ready{socket.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        std::array<char, kLongestLine> bytes;
        const ssize_t got =
            ::recv(socket.get(), bytes.data(), size_t(kLongestLine - answer.size()), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        answer.append(bytes.data(), got);
    }
    return answer == kAnswer;
}

// One caller of this user: its line is read as it comes, and it is hung up
// on after an answer, a wrong line or a silence.
class Caller : public QObject {
public:
    Caller(int fd, std::function<void()> comeForward, QObject* parent)
        : QObject(parent), m_fd(fd), m_comeForward(std::move(comeForward)),
          m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        connect(m_notifier, &QSocketNotifier::activated, this, &Caller::read);
        QTimer::singleShot(kCallerPatienceMs, this, &Caller::hangUp);
    }

private:
    void read()
    {
        std::array<char, kLongestLine> bytes;
        const ssize_t got =
            ::recv(m_fd.get(), bytes.data(), size_t(kLongestLine - m_line.size()), MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0)
            return hangUp();
        m_line.append(bytes.data(), got);
        if (!m_line.contains('\n')) {
            if (m_line.size() >= kLongestLine)
                hangUp();
            return;
        }
        m_notifier->setEnabled(false);
        if (m_line == kRequest) {
            m_comeForward();
            ::send(m_fd.get(), kAnswer.constData(), size_t(kAnswer.size()),
                   MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        hangUp();
    }
    void hangUp()
    {
        m_notifier->setEnabled(false);
        deleteLater();
    }

    Fd m_fd;
    std::function<void()> m_comeForward;
    QByteArray m_line;
    QSocketNotifier* m_notifier;
};

} // namespace

bool bringForward(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    return askAt(dataPlace(), deadline) || askAt(runtimePlace(), deadline);
}

Listener::Listener(std::function<void()> comeForward, QObject* parent)
    : QObject(parent), m_comeForward(std::move(comeForward))
{
    Place data = dataPlace();
    if (!onlyTheUserMakesFiles(data.folder.get()) || !listenAt(data)) {
        Place runtime = runtimePlace();
        listenAt(runtime);
    }
}

bool Listener::listenAt(Place& place)
{
    const int folder = place.folder.get();
    if (folder < 0)
        return false;
    const char* name = place.name.constData();
    struct stat found {};
    if (::fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(found.st_mode) &&
        found.st_uid == ::geteuid())
        ::unlinkat(folder, name, 0);
    // A file of another kind in its place, or a file system without sockets:
    // not here.
    Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    const sockaddr_un at = address(place);
    if (socket.get() < 0 ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return false;
    // Closed to others before anyone can connect.
    struct stat made {};
    if (::fchmodat(folder, name, S_IRUSR | S_IWUSR, 0) != 0 ||
        ::fstatat(folder, name, &made, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::listen(socket.get(), 8) != 0) {
        ::unlinkat(folder, name, 0);
        return false;
    }
    m_device = made.st_dev;
    m_inode = made.st_ino;
    m_folder = place.folder.release();
    m_name = place.name;
    m_path = place.path;
    m_socket = socket.release();
    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Listener::acceptCallers);
    return true;
}

Listener::~Listener()
{
    if (m_socket < 0)
        return;
    delete m_notifier;
    ::close(m_socket);
    // Only the file made here: one put in its place since is left alone.
    struct stat found {};
    if (::fstatat(m_folder, m_name.constData(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
        found.st_dev == m_device && found.st_ino == m_inode)
        ::unlinkat(m_folder, m_name.constData(), 0);
    ::close(m_folder);
}

void Listener::acceptCallers()
{
    for (;;) {
        const int caller = ::accept4(m_socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (caller < 0 && errno == EINTR)
            continue;
        if (caller < 0)
            return;
        if (peerIsThisUser(caller))
            new Caller(caller, m_comeForward, this);
        else
            ::close(caller);
    }
}

} // namespace RunningProgram
