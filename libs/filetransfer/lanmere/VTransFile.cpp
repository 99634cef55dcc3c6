/*
 * Wraps one POSIX descriptor and the upload's block buffer. Reading, writing and seeking share the
 * descriptor's single position, so each call continues where the last one stopped. Calls on a
 * closed file fail with -1 or false.
 */
#include "libs/filetransfer/lanmere/VTransFile.h"

#include "platform/base/FileWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CVTransFile::~CVTransFile() {
    Close();
}

bool CVTransFile::Open(const std::filesystem::path& path, UINT flags) {
    // The old file is closed even when the new open then fails; the send packet stays, unlike in
    // Close.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    int oflags = O_CLOEXEC;
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeCreate)
        oflags |= O_CREAT | O_TRUNC;
    int fd;
    while ((fd = ::open(path.c_str(), oflags, 0666)) < 0 && errno == EINTR) {
    }
    if (fd < 0)
        return false;
    struct stat st {};
    // open succeeds on a folder for reading, so the type is checked on the descriptor. m_fd is set
    // only after that, and a refused file leaves the object closed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void CVTransFile::Close() {
    SetSendPacket(nullptr);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void CVTransFile::SetSendPacket(BYTE* packet) {
    // Setting the current packet again must not free the block that stays in use.
    if (packet == m_sendPacket)
        return;
    delete[] m_sendPacket;
    m_sendPacket = packet;
}

int CVTransFile::GetSendBuffer(BYTE* buffer, int count) {
    if (m_fd < 0 || !buffer || count < 0)
        return -1;
    int total = 0;
    while (total < count) {
        const ssize_t n = ::read(m_fd, buffer + total, static_cast<size_t>(count - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Bytes read before an error are still returned; a count below the request can
            // therefore mean end of file or an error.
            return total > 0 ? total : -1;
        }
        if (n == 0)
            break;
        total += static_cast<int>(n);
    }
    return total;
}

bool CVTransFile::Write(const void* data, size_t size) {
    return m_fd >= 0 && plat::WriteAll(m_fd, data, size);
}

int64_t CVTransFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t CVTransFile::GetPosition() const {
    if (m_fd < 0)
        return -1;
    return static_cast<int64_t>(::lseek(m_fd, 0, SEEK_CUR));
}

int64_t CVTransFile::SeekToEnd() {
    if (m_fd < 0)
        return -1;
    return static_cast<int64_t>(::lseek(m_fd, 0, SEEK_END));
}
