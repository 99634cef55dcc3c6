/*
 * Drives one serial device in raw, non-blocking mode and cuts its byte stream into lines. Bytes
 * read from the device gather in m_pending, from which lines are taken; ReadAvailable hands out
 * the same buffer raw, so bytes given to one reader are gone for the other. Since reads and writes
 * never block, waiting is done in poll, bounded by the caller's time-out.
 */
#include "platform/dialup/SerialLine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace plat::dialup {
namespace {

// The longest single wait in ReadLine, and so roughly how late a raised stop flag is noticed.
constexpr uint32_t kSliceMs = 50;
constexpr uint32_t kDtrDropMs = 500;

int MsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Never negative, because poll takes a negative time-out as a wait without end.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

SerialLine::~SerialLine() {
    Close();
}

bool SerialLine::Open(const std::string& device) {
    Close();
    // Without O_NONBLOCK the open could hang until the modem reports a carrier, which it lacks
    // before a call. O_NOCTTY keeps the device from becoming the program's controlling terminal.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return false;
    }
    ::cfmakeraw(&tio);
    // HUPCL lowers the control lines at the last close, so the modem hangs up even if the program
    // simply ends.
    tio.c_cflag |= CREAD | HUPCL | CRTSCTS;
    // With CLOCAL clear the driver heeds the carrier signal and reports its loss as a hang-up.
    tio.c_cflag &= ~CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return false;
    }
    // Raise DTR and RTS; a line without modem control lines (a pseudo terminal) has nothing to raise.
    int bits = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &bits);
    // Stored only once the set-up has succeeded, so after any failure the object stays closed.
    m_fd = fd;
    m_pending.clear();
    return true;
}

void SerialLine::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
}

bool SerialLine::Write(std::string_view text, uint32_t timeoutMs) {
    if (m_fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(m_fd, text.data() + done, text.size() - done);
        if (wrote > 0) {
            done += static_cast<size_t>(wrote);
            continue;
        }
        // A full output buffer or an interrupted call is no failure; the loop waits for room and
        // sends the rest from where it stopped.
        if (wrote < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        const int left = MsLeft(deadline);
        if (left == 0)
            return false;
        pollfd fd{m_fd, POLLOUT, 0};
        ::poll(&fd, 1, left);
    }
    return true;
}

// Either CR or LF ends a line, and the empty pieces this leaves are skipped: "\r\nOK\r\n" gives
// just "OK".
bool SerialLine::TakeLine(std::string& line) {
    for (;;) {
        const size_t end = m_pending.find_first_of("\r\n");
        if (end == std::string::npos) {
            // Without a line end the buffer would grow for as long as the modem sends, so a full
            // kMaxLine bytes are handed out as a line.
            if (m_pending.size() >= kMaxLine) {
                line = m_pending.substr(0, kMaxLine);
                m_pending.erase(0, kMaxLine);
                return true;
            }
            return false;
        }
        line = m_pending.substr(0, end);
        m_pending.erase(0, end + 1);
        if (!line.empty())
            return true;
    }
}

bool SerialLine::ReadLine(std::string& line, uint32_t timeoutMs, const std::atomic<bool>* stop) {
    if (m_fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Comes before the flag and the deadline, so a line already received is returned even with
        // a time-out of zero.
        if (TakeLine(line))
            return true;
        if (stop && stop->load())
            return false;
        const int left = MsLeft(deadline);
        if (left == 0)
            return false;
        pollfd fd{m_fd, POLLIN, 0};
        const int ready =
            ::poll(&fd, 1, left < static_cast<int>(kSliceMs) ? left : static_cast<int>(kSliceMs));
        if (ready <= 0 || !(fd.revents & POLLIN)) {
            // A line whose other end is gone reports a hang-up without data; wait out the slice.
            if (ready > 0 && (fd.revents & (POLLHUP | POLLERR)))
                ::poll(nullptr, 0, static_cast<int>(kSliceMs));
            continue;
        }
        char buffer[128];
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        // EIO is tolerated like the hang-up above: the loop goes on until data, the deadline or
        // the flag ends it.
        if (got > 0)
            m_pending.append(buffer, static_cast<size_t>(got));
        else if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
            return false;
    }
}

std::string SerialLine::ReadAvailable(uint32_t timeoutMs) {
    std::string got;
    got.swap(m_pending);
    if (m_fd < 0)
        return got;
    pollfd fd{m_fd, POLLIN, 0};
    // Waits only when nothing was pending; otherwise it just adds what the device holds at this
    // moment.
    if (got.empty() && (::poll(&fd, 1, static_cast<int>(timeoutMs)) <= 0 || !(fd.revents & POLLIN)))
        return got;
    for (;;) {
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // The non-blocking read fails or returns 0 once the device is drained, which ends the
        // loop.
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// Clears the driver's unread input along with the buffer, so an answer to an earlier command is
// not taken for the next one's. Output still being sent is not touched.
void SerialLine::Discard() {
    m_pending.clear();
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
}

void SerialLine::DropDtr() {
    if (m_fd < 0)
        return;
    int bits = TIOCM_DTR;
    // If the device has no such control line the call fails, and the half-second pause is skipped
    // along with raising DTR again.
    if (::ioctl(m_fd, TIOCMBIC, &bits) == 0) {
        ::poll(nullptr, 0, static_cast<int>(kDtrDropMs));
        ::ioctl(m_fd, TIOCMBIS, &bits);
    }
}

} // namespace plat::dialup
