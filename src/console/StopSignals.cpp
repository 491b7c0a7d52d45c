// The signals reach the event loop through a pipe: the handler only writes
// the signal's number into it.
#include "console/StopSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Hands SIGINT, SIGTERM and SIGHUP from the signal handler to a callback run by the event loop,
// for as long as a StopSignals object lives.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
int g_pipe[2] = {-1, -1};

extern "C" void noteSignal(int signal)
{
    // write may change errno under the code that the signal interrupted, so it is put back.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void(int signal)> stopped) : m_stopped(std::move(stopped))
{
    // The pipe is made once and kept for later objects. Without it, no handler is installed.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier =
        new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] {
        unsigned char byte = 0;
        // The pipe does not block, so the loop ends once it is drained.
        while (::read(g_pipe[0], &byte, 1) == 1) {
            if (m_stopped)
                m_stopped(byte);
        }
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &m_previous[i]);
}

StopSignals::~StopSignals()
{
    if (!m_notifier)
        return;
    // The earlier handlers return before the notifier goes.
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &m_previous[i], nullptr);
    delete m_notifier;
}
