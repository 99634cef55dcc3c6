#include "source/center/connect/QtxSiteIds.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The number is read from this many bytes at most.
constexpr size_t kNumberBytes = 5;

// The file of a new station: the default of five sites as "%d", padded with NULs to 5 bytes.
const std::string kDefaultContents("5\0\0\0\0", kNumberBytes);

} // namespace

int CQtxSiteIds::LoadConnectionLimit() {
    m_nConnectionLimit = kDefaultConnectionLimit;
    const std::filesystem::path path = LocalFilePath(GetAppDirectory() + kMaxConnFile);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a file that is not there is made; one that is there but unreadable is kept.
        if (errno == ENOENT) {
            std::error_code ec;
            std::filesystem::create_directories(path.parent_path(), ec);
            plat::ReplaceFileContents(path, kDefaultContents, 0644);
        }
        return m_nConnectionLimit;
    }
    char text[kNumberBytes + 1] = {};
    size_t got = 0;
    bool ok = true;
    while (got < kNumberBytes) {
        const ssize_t n = ::read(fd, text + got, kNumberBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return m_nConnectionLimit;
    const long value = std::strtol(text, nullptr, 10);
    if (value >= 1 && value <= kMaxConnections)
        m_nConnectionLimit = static_cast<int>(value) - 1;
    return m_nConnectionLimit;
}
