// The address of a station's local socket file for a test that binds it or sends to it by hand,
// reached as the station's programs reach a deep one: through an open handle of its folder
// (/proc/self/fd/N/name), so that the address fits whatever the temporary folder's depth.
#pragma once

#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>

namespace testing_support {

class LocalSocketAddress {
public:
    explicit LocalSocketAddress(const std::filesystem::path& path);
    ~LocalSocketAddress();
    LocalSocketAddress(const LocalSocketAddress&) = delete;
    LocalSocketAddress& operator=(const LocalSocketAddress&) = delete;

    // False when the folder cannot be opened or the name alone is too long for an address.
    bool Valid() const { return m_valid; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t Size() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
};

} // namespace testing_support
