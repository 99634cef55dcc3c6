#include "platform/videodb/VdbFile.h"

#include "platform/storerecords/LocalTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vdb {

bool MemorySource::ReadAt(uint64_t offset, void* buffer, size_t length) const {
    if (offset > m_size || length > m_size - offset)
        return false;
    if (length)
        std::memcpy(buffer, m_bytes + offset, length);
    return true;
}

std::filesystem::path LocalPath(const std::string& path) {
    return vstore::ToFilePath(path.c_str());
}

VdbFile::~VdbFile() {
    Close();
}

bool VdbFile::Open(const std::filesystem::path& local, Mode mode) {
    Close();
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::Create:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    do {
        m_fd = ::open(local.c_str(), flags, 0644);
    } while (m_fd < 0 && errno == EINTR);
    m_writable = m_fd >= 0 && mode != Mode::Read;
    return m_fd >= 0;
}

void VdbFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_writable = false;
}

uint64_t VdbFile::Size() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool VdbFile::ReadAt(uint64_t offset, void* buffer, size_t length) const {
    if (m_fd < 0)
        return false;
    auto* p = static_cast<uint8_t*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pread(m_fd, p, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool VdbFile::WriteAt(uint64_t offset, const void* bytes, size_t length) {
    iovec piece{const_cast<void*>(bytes), length};
    return WriteVector(offset, &piece, 1);
}

bool VdbFile::WriteVector(uint64_t offset, const iovec* pieces, int count) {
    if (!IsWritable())
        return false;
    // A short write continues after the bytes that made it; the copy of the list is adjusted.
    iovec local[16];
    if (count < 0 || count > 16)
        return false;
    std::memcpy(local, pieces, sizeof(iovec) * static_cast<size_t>(count));
    iovec* cur = local;
    int left = count;
    while (left > 0) {
        const ssize_t n = ::pwritev(m_fd, cur, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        offset += static_cast<uint64_t>(n);
        size_t done = static_cast<size_t>(n);
        while (left > 0 && done >= cur->iov_len) {
            done -= cur->iov_len;
            ++cur;
            --left;
        }
        if (left > 0) {
            cur->iov_base = static_cast<uint8_t*>(cur->iov_base) + done;
            cur->iov_len -= done;
        }
    }
    return true;
}

bool VdbFile::SyncData() {
    return IsWritable() && ::fdatasync(m_fd) == 0;
}

void VdbFile::StartWriteback(uint64_t offset, uint64_t length) {
    if (IsWritable())
        ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                          SYNC_FILE_RANGE_WRITE);
}

bool VdbFile::Reserve(uint64_t size) {
    if (!IsWritable())
        return false;
    if (Size() >= size)
        return true;
    // posix_fallocate claims the room; on a file system without it the file is only extended.
    // A disk without the room is a failure: a box that cannot be filled is never made.
    int rc;
    do {
        rc = ::posix_fallocate(m_fd, 0, static_cast<off_t>(size));
    } while (rc == EINTR);
    if (rc == 0)
        return true;
    if (rc != EINVAL && rc != EOPNOTSUPP)
        return false;
    return ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

bool VdbFile::ZeroRange(uint64_t offset, uint64_t length) {
    if (!IsWritable())
        return false;
    if (length == 0)
        return true;
    const auto at = static_cast<off_t>(offset);
    const auto count = static_cast<off_t>(length);
    // The file system zeros the range in place where it can (ext4, XFS), however long it is.
    if (::fallocate(m_fd, FALLOC_FL_ZERO_RANGE | FALLOC_FL_KEEP_SIZE, at, count) == 0)
        return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        return false;
    // Else a hole, with the room claimed again (tmpfs, Btrfs). Should the claim fail, the hole still
    // reads as zeros and a later write there takes its room then.
    if (::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, at, count) == 0) {
        (void)::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, at, count);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL)
        return false;
    // Else zeros written over it.
    static const uint8_t kZeros[64 * 1024] = {};
    while (length > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(length, sizeof kZeros));
        if (!WriteAt(offset, kZeros, n))
            return false;
        offset += n;
        length -= n;
    }
    return true;
}

namespace {

int64_t StampOfStat(const struct stat& st) {
    const uint64_t when =
        static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
    return static_cast<int64_t>(when ^ (static_cast<uint64_t>(st.st_size) << 20));
}

} // namespace

bool VdbFile::ChangeStamp(int64_t& stamp) const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return false;
    stamp = StampOfStat(st);
    return true;
}

bool PathStamp(const std::filesystem::path& local, int64_t& stamp) {
    struct stat st;
    if (::stat(local.c_str(), &st) != 0)
        return false;
    // A file put in the path's place (a rename over it) is another file even with the same time
    // and size.
    stamp =
        static_cast<int64_t>(static_cast<uint64_t>(StampOfStat(st)) * 31 + static_cast<uint64_t>(st.st_ino));
    return true;
}

bool VdbFile::Truncate(uint64_t size) {
    return IsWritable() && ::ftruncate(m_fd, static_cast<off_t>(size)) == 0;
}

bool ReadWholeFile(const std::filesystem::path& local, size_t limit, std::vector<uint8_t>& bytes) {
    VdbFile file;
    if (!file.Open(local, VdbFile::Mode::Read))
        return false;
    const uint64_t size = file.Size();
    if (size > limit)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return file.ReadAt(0, bytes.data(), bytes.size());
}

} // namespace vdb
