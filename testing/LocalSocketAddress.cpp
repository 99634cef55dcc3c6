/*
 * Builds the address around an open folder descriptor, held until destruction because the /proc
 * path resolves only while it stays open.
 */
#include "testing/LocalSocketAddress.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace testing_support {

LocalSocketAddress::LocalSocketAddress(const std::filesystem::path& path) {
    m_address.sun_family = AF_UNIX;
    m_folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return;
    const std::string text = "/proc/self/fd/" + std::to_string(m_folder) + "/" + path.filename().string();
    // Equal length is refused too, since the terminating zero copied below needs one byte more.
    if (text.size() >= sizeof m_address.sun_path)
        return;
    std::memcpy(m_address.sun_path, text.c_str(), text.size() + 1);
    m_valid = true;
}

LocalSocketAddress::~LocalSocketAddress() {
    // Also closes a folder whose socket name proved too long.
    if (m_folder >= 0)
        ::close(m_folder);
}

} // namespace testing_support
