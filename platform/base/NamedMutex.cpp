#include "platform/base/NamedMutex.h"

#include "platform/base/FileLookup.h"
#include "platform/base/RunFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr const char* kLockSuffix = ".lock";

} // namespace

NamedMutex::NamedMutex(std::string_view name) : m_name(name) {}

NamedMutex::~NamedMutex() {
    Release();
}

bool NamedMutex::TryAcquire() {
    if (m_fd >= 0)
        return true;
    m_heldElsewhere = false;
    // The name is checked on its own so a suffix cannot make a refused name ("..") acceptable.
    if (!SafeJoin(".", m_name) || !EnsureRunFolder())
        return false;
    const auto file = SafeJoin(RunFolder(), m_name + kLockSuffix);
    if (!file)
        return false;
    const int fd = ::open(file->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int result;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        m_heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return false;
    }
    // The holder's process id, for whoever looks at the folder; the lock is what counts.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // Nothing to do: the lock is held whether or not the note was written.
    }
    m_fd = fd;
    return true;
}

void NamedMutex::Release() {
    // The file stays: removing it would let a process that opened it just before take a lock
    // on a file nobody else can find any more.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

} // namespace plat
