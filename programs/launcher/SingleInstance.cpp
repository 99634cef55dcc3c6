#include "programs/launcher/SingleInstance.h"

#include "platform/base/StationRoot.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace pexil {

std::filesystem::path SingleInstance::GuardPath() {
    return plat::StationRoot() / "run" / kGuardName;
}

SingleInstance::SingleInstance() {
    const std::filesystem::path path = GuardPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Close-on-exec: the client that we may start must not inherit the guard.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_state = errno == EWOULDBLOCK ? State::AnotherCopyRuns : State::Failed;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_state = State::First;
}

SingleInstance::~SingleInstance() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace pexil
