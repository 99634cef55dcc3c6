/*
 * Runs a serial port through one watch thread, which sleeps in poll on the port and on a wake
 * descriptor. Open sets the port up and StartWatch starts the thread; from then on the thread does
 * the reading and writing and posts what it finds to the owner. Other threads leave their request
 * in a flag, an event word or the write buffer and then wake it, in that order, because the poll
 * has no time-out. The mutex guards the descriptor and the buffer, and it is released before an
 * error is shown or a character posted.
 */
#include "source/center/session/legacy/SerialLine.h"

#include "platform/base/MessageTarget.h"
#include "platform/base/Notice.h"
#include "platform/dialup/DialUpSettings.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct Speed {
    int baud;
    speed_t code;
};
constexpr std::array kSpeeds{Speed{1200, B1200},   Speed{2400, B2400},    Speed{4800, B4800},
                             Speed{9600, B9600},   Speed{19200, B19200},  Speed{38400, B38400},
                             Speed{57600, B57600}, Speed{115200, B115200}};

// The watched events and the message each sends, in the order they are sent.
struct EventMessage {
    uint32_t event;
    uint32_t message;
};
// The received-character event has no entry: ReadChars posts those itself, with the character.
constexpr std::array kEventMessages{
    EventMessage{CSerialLine::kEvCts, CSerialLine::kMsgClearToSend},
    EventMessage{CSerialLine::kEvRxFlag, CSerialLine::kMsgEventChar},
    EventMessage{CSerialLine::kEvBreak, CSerialLine::kMsgBreak},
    EventMessage{CSerialLine::kEvErr, CSerialLine::kMsgLineError},
    EventMessage{CSerialLine::kEvRing, CSerialLine::kMsgRing},
};

} // namespace

CSerialLine::CSerialLine() {
    // Wakes add up in a counter, so several before the thread's next turn are cleared by one read.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CSerialLine::~CSerialLine() {
    // Must come before the lock and the closes: the thread takes the same lock to read and write,
    // so joining under it could wait forever, and it polls both descriptors.
    StopWatch();
    std::lock_guard guard(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

std::string CSerialLine::ErrorText(std::string_view step, std::string_view systemText, int port) {
    char text[512];
    // The views need not end in a NUL, so their lengths are passed; a longer text is cut at 511
    // characters.
    std::snprintf(text, sizeof text, "WARNING:  %.*s Failed with the following error: \n%.*s\nPort: %d\n",
                  static_cast<int>(step.size()), step.data(), static_cast<int>(systemText.size()),
                  systemText.data(), port);
    return text;
}

void CSerialLine::ShowError(std::string_view step, int error) {
    // A library never shows a window: the owner's sink turns this into the error box.
    plat::Notify(plat::NoticeKind::Error, ErrorText(step, std::strerror(error), m_nPort));
}

void CSerialLine::Post(uint32_t message, uintptr_t wParam) {
    // Posted, never sent: an owner that is destroying the line on its own thread would otherwise
    // wait for this thread while it waits for the owner.
    plat::PostToTarget(m_owner, message, wParam, m_nPort);
}

void CSerialLine::Wake() {
    const uint64_t one = 1;
    if (m_wakeFd >= 0)
        (void)!::write(m_wakeFd, &one, sizeof one);
}

void CSerialLine::StopWatch() {
    // The request comes before the wake; the other way round, the thread could wake, see no
    // request and sleep again while Join waits.
    m_thread.RequestExit();
    Wake();
    m_thread.Join();
    m_bThreadAlive = false;
}

bool CSerialLine::Open(uint32_t owner, int port, int baud, char parity, int dataBits, int stopBits,
                       uint32_t eventMask, size_t writeBufferSize) {
    // The thread reads the owner, port and event mask without the lock, so it must have ended
    // before they change.
    StopWatch();
    m_owner = owner;
    m_nPort = port;
    m_dwEventMask = eventMask;
    m_nWriteBufferSize = writeBufferSize;
    m_writeBuffer.assign(writeBufferSize, '\0');

    std::unique_lock guard(m_lock);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    const std::string device = plat::dialup::PortDevice(port);
    // Non-blocking, because ReadChars reads until nothing is left while holding the lock; O_NOCTTY
    // keeps the port from becoming the process's controlling terminal.
    const int fd = device.empty() ? -1 : ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;

    // The steps in order; the first that fails shows its error and the rest are skipped.
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        // Saved at once, since later calls may change errno. The lock is released before the
        // notice because it is not recursive, and a sink that asked for the line settings would
        // block.
        const int error = errno;
        guard.unlock();
        ShowError("GetCommState()", error);
        return true;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CREAD | CLOCAL | CRTSCTS;
    // Cleared first because the character size is a field of several bits: CS5 put over CS8 would
    // still read as CS8.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    // A size other than 5, 6 or 7 means 8 bits; likewise a parity letter other than E or O means
    // none.
    tio.c_cflag |= dataBits == 5 ? CS5 : dataBits == 6 ? CS6 : dataBits == 7 ? CS7 : CS8;
    if (parity == 'E' || parity == 'e')
        tio.c_cflag |= PARENB;
    else if (parity == 'O' || parity == 'o')
        tio.c_cflag |= PARENB | PARODD;
    if (stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // B0 marks a rate not in the table: 14400 matches no entry, stays B0 and ends the set-up with
    // an error.
    speed_t speed = B0;
    for (const Speed& entry : kSpeeds)
        if (entry.baud == baud)
            speed = entry.code;
    if (speed == B0) {
        guard.unlock();
        ShowError("BuildCommDCB()", EINVAL);
        return true;
    }
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        const int error = errno;
        guard.unlock();
        ShowError("SetCommState()", error);
        return true;
    }
    // Kept only once the port took them, so a failed set-up leaves the earlier settings in
    // GetLineSettings.
    m_settings = tio;
    ::tcflush(fd, TCIOFLUSH);
    return true;
}

termios CSerialLine::GetLineSettings() const {
    std::lock_guard guard(m_lock);
    return m_settings;
}

bool CSerialLine::StartWatch() {
    if (m_fd < 0)
        return false;
    m_bPaused = false;
    {
        // The port starts clean before the thread watches it (not after: that would drop what
        // arrives between the start and the thread's first turn).
        std::lock_guard guard(m_lock);
        ::tcflush(m_fd, TCIOFLUSH);
    }
    // Set before the start so that IsWatching is true as soon as this returns, even if the thread
    // has not run yet.
    m_bThreadAlive = true;
    if (!m_thread.Start([this] { WatchThread(); })) {
        m_bThreadAlive = false;
        return false;
    }
    return true;
}

// Starts no thread: the result is false when none is running.
bool CSerialLine::ResumeWatch() {
    m_bPaused = false;
    Wake();
    return m_bThreadAlive;
}

bool CSerialLine::PauseWatch() {
    m_bPaused = true;
    Wake();
    return m_bThreadAlive;
}

// There is one buffer, not a queue: a second text given before the thread's turn replaces the
// first. With the default 512 bytes the longest text is 511.
bool CSerialLine::QueueWrite(std::string_view text) {
    std::lock_guard guard(m_lock);
    // The text and its terminator must fit the buffer.
    if (m_fd < 0 || text.size() >= m_writeBuffer.size())
        return false;
    // The zeros end the text for WriteBuffer, which sends up to the first NUL; without them the
    // tail of a longer earlier text would follow.
    std::fill(m_writeBuffer.begin(), m_writeBuffer.end(), '\0');
    std::memcpy(m_writeBuffer.data(), text.data(), text.size());
    m_bWritePending = true;
    Wake();
    return true;
}

// Events join the waiting ones bit by bit, so the same event injected twice before the thread's
// turn is reported once.
void CSerialLine::InjectLineEvent(uint32_t events) {
    m_injected.fetch_or(events);
    Wake();
}

void CSerialLine::ReadChars() {
    for (;;) {
        char c = 0;
        {
            // Held for one character at a time, so other callers can get in during a long burst
            // and the post happens outside it.
            std::lock_guard guard(m_lock);
            if (m_fd < 0 || ::read(m_fd, &c, 1) != 1)
                return;
        }
        // Through unsigned char, so the byte 0xE9 arrives as 233 and not as a huge sign-extended
        // value.
        Post(kMsgChar, static_cast<unsigned char>(c));
    }
}

int CSerialLine::WriteBuffer() {
    std::string text;
    int result = 1;
    {
        std::lock_guard guard(m_lock);
        // Cleared under the lock before the copy, so a text queued after this write sets it again
        // and gets its own turn.
        m_bWritePending = false;
        text.assign(m_writeBuffer.data(), strnlen(m_writeBuffer.data(), m_writeBuffer.size()));
        if (m_fd < 0)
            return 1;
        // Only what waits to go out is dropped; characters received and not yet read stay.
        ::tcflush(m_fd, TCOFLUSH);
        size_t done = 0;
        // A write may take only part of the text; the next one goes on from done.
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            // A full output buffer gets up to one second to make room, with the lock held; after
            // that the rest of the text is given up.
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd out{m_fd, POLLOUT, 0};
                if (::poll(&out, 1, 1000) > 0)
                    continue;
            }
            break;
        }
        result = done == text.size() ? static_cast<int>(text.size()) : 1;
    }
    if (result == 1 && !text.empty())
        ShowError("WriteFile()", errno ? errno : EIO);
    return result;
}

void CSerialLine::WatchThread() {
    m_bThreadAlive = true;
    while (!m_thread.ExitRequested()) {
        const bool reading = !m_bPaused && (m_dwEventMask & kEvRxChar);
        // poll ignores a descriptor of -1, so while paused, unread input cannot keep waking the
        // thread.
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {reading ? m_fd : -1, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(m_wakeFd, &count, sizeof count);
        }
        if (m_thread.ExitRequested())
            break;
        // Comes before the events and the write, so both wait, like the unread characters, until
        // ResumeWatch wakes the thread.
        if (m_bPaused)
            continue;
        // Taken and cleared in one step, so an event injected meanwhile is kept for the next turn.
        // 0x0108 under the default mask posts clear-to-send, then ring; events outside the mask
        // are dropped.
        const uint32_t events = m_injected.exchange(0) & m_dwEventMask;
        for (const EventMessage& entry : kEventMessages)
            if (events & entry.event)
                Post(entry.message, 0);
        // Input is read first even when a hang-up is reported with it, so the last characters
        // still reach the owner.
        if (fds[1].revents & POLLIN)
            ReadChars();
        else if (fds[1].revents & (POLLHUP | POLLERR))
            ::poll(nullptr, 0, 50); // the far end is gone: do not spin
        if (m_bWritePending)
            WriteBuffer();
    }
    // Also reached when poll fails, so IsWatching turns false without a StopWatch.
    m_bThreadAlive = false;
}
