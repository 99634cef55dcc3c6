/*
 * Reads a whole file through one descriptor: open, check type and length, then read until the
 * expected length is reached.
 */
#include "source/center/connect/FileBytes.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileRead ReadFileBytes(const std::filesystem::path& path, size_t limit, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
    // Examining the open descriptor, not the path, ties the checks to the very file that is read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileRead::kFailed;
    }
    if (static_cast<uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return FileRead::kTooLarge;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        // A signal may interrupt the read before any data arrives; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // The file ended early or a read failed, so the partial content is dropped.
    if (got != out.size()) {
        out.clear();
        return FileRead::kFailed;
    }
    return FileRead::kOk;
}
