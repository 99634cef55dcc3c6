/*
 * Keeps one descriptor in m_nFd, where -1 means closed, and each call tests it before going to the
 * system. Open replaces whatever was open and records path, flags and mode only once the new file
 * is open.
 */
#include "libs/videostore/VFile.h"

#include "platform/storerecords/LocalTime.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CVFile::~CVFile() {
    Close();
}

int CVFile::Open(const char* path, int flags, int mode) {
    Close();
    if (!path)
        return -1;
    const auto file = vstore::ToFilePath(path);
    if (file.empty())
        return -1;
    // O_CLOEXEC keeps the descriptor out of programs started by exec; m_nFlags keeps the caller's
    // flags without it.
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    m_nFd = fd;
    m_nFlags = flags;
    m_nMode = mode;
    ::lseek(m_nFd, 0, SEEK_SET);
    std::memset(m_szPath, 0, sizeof(m_szPath));
    // At most 255 bytes are copied, so the zeroed last byte still ends the string.
    std::memcpy(m_szPath, path, strnlen(path, kPathLen - 1));
    return m_nFd;
}

long CVFile::Read(void* buffer, unsigned count) {
    if (m_nFd < 0)
        return -1;
    return static_cast<long>(::read(m_nFd, buffer, count));
}

long CVFile::Write(const void* bytes, unsigned count) {
    if (m_nFd < 0)
        return -1;
    return static_cast<long>(::write(m_nFd, bytes, count));
}

long CVFile::Seek(long offset, int origin) {
    if (m_nFd < 0)
        return -1;
    return static_cast<long>(::lseek(m_nFd, static_cast<off_t>(offset), origin));
}

long CVFile::Tell() {
    return Seek(0, SEEK_CUR);
}

int CVFile::Flush() {
    if (m_nFd < 0)
        return -1;
    return ::fsync(m_nFd);
}

int CVFile::Close() {
    if (m_nFd < 0)
        return -1;
    const int result = ::close(m_nFd);
    // Cleared even when close fails, so the same descriptor is not closed twice.
    m_nFd = -1;
    return result;
}

long CVFile::GetLength() {
    if (m_nFd < 0)
        return -1;
    // The position is saved and put back, so asking for the length does not move the next read or
    // write.
    const off_t here = ::lseek(m_nFd, 0, SEEK_CUR);
    const off_t end = ::lseek(m_nFd, 0, SEEK_END);
    ::lseek(m_nFd, here, SEEK_SET);
    return static_cast<long>(end);
}
