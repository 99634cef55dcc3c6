/*
 * Carries SIGTERM and SIGINT out of signal context as bytes in a non-blocking pipe. The
 * constructor publishes the write end in g_writeFd and installs the handler, which writes the
 * signal's number there; TakeSignal later reads it back in ordinary code. The handler has no
 * object to work on, so this state is global, and g_writeFd also tells a second constructor to
 * stay unarmed.
 */
#include "platform/base/TerminationSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
// The pipe's write end for the handler; -1 when no object is armed.
std::atomic<int> g_writeFd{-1};
struct sigaction g_previous[std::size(kSignals)];

void OnTerminationSignal(int signal) {
    const int savedErrno = errno;
    // Only async-signal-safe calls: the next request takes the default action.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &fallback, nullptr);
    const int fd = g_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    // The interrupted code may be about to read errno, which write can change.
    errno = savedErrno;
}

} // namespace

TerminationSignal::TerminationSignal() {
    if (g_writeFd.load() >= 0)
        return;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Stored before the handlers go in, so the first signal already finds the pipe.
    g_writeFd.store(fds[1]);
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    m_readFd = fds[0];
}

TerminationSignal::~TerminationSignal() {
    if (m_readFd < 0)
        return;
    // Handlers go first, so later signals don't write to a closed descriptor.
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    ::close(g_writeFd.exchange(-1));
    ::close(m_readFd);
}

std::optional<int> TerminationSignal::TakeSignal() {
    std::optional<int> last;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = m_readFd >= 0 ? ::read(m_readFd, bytes, sizeof bytes) : -1;
        if (n > 0) {
            // The newest byte wins: 15 then 2 answers 2.
            last = bytes[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return last;
    }
}

} // namespace plat
