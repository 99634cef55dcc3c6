#include "platform/base/LocalMessage.h"

#include "platform/base/RunFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr size_t kReadablePart = 24; // characters of the title kept readable in the name

// A name any title can have: up to readablePart of its letters and digits for whoever looks at the
// folder, and a hash of the whole title so that different titles never share a socket.
std::string NameOf(std::string_view title, size_t readablePart = kReadablePart) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : title) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    std::string readable;
    for (unsigned char c : title) {
        if (readable.size() >= readablePart)
            break;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        readable += plain ? static_cast<char>(c) : '_';
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return "msg-" + readable + "-" + hex;
}

// A socket's address. A path longer than an address holds (a station deep in the file system,
// where even the hash alone does not fit) is reached through an open handle of its folder: the
// kernel resolves /proc/self/fd/N/name to the same file, so listener and senders still meet.
class SocketAddress {
public:
    explicit SocketAddress(const std::filesystem::path& path) {
        m_address.sun_family = AF_UNIX;
        std::string text = path.string();
        if (text.size() >= sizeof m_address.sun_path) {
            m_folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder < 0)
                return;
            text = "/proc/self/fd/" + std::to_string(m_folder) + "/" + path.filename().string();
            if (text.size() >= sizeof m_address.sun_path)
                return;
        }
        std::memcpy(m_address.sun_path, text.c_str(), text.size() + 1);
        m_valid = true;
    }
    ~SocketAddress() {
        if (m_folder >= 0)
            ::close(m_folder);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool Valid() const { return m_valid; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t Size() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folder = -1;
    bool m_valid = false;
};

} // namespace

std::filesystem::path LocalMessagePath(std::string_view title) {
    // A socket's path has a fixed room (sun_path, with its closing zero): in a station deep in
    // the file system the readable part of the name shrinks, down to none, so that the path still
    // fits. The hash alone keeps titles apart, and every program of the station works the name out
    // the same way from the same root.
    const std::filesystem::path folder = RunFolder();
    constexpr size_t kRoom = sizeof(sockaddr_un::sun_path) - 1;
    const size_t fixed = folder.string().size() + 1 + NameOf(title, 0).size() + std::strlen(".sock");
    const size_t readable = fixed < kRoom ? std::min(kReadablePart, kRoom - fixed) : 0;
    return folder / (NameOf(title, readable) + ".sock");
}

LocalMessageListener::LocalMessageListener(std::string_view title) : m_title(title), m_mutex(NameOf(title)) {}

LocalMessageListener::~LocalMessageListener() {
    Close();
}

bool LocalMessageListener::Open() {
    if (m_fd >= 0)
        return true;
    m_heldElsewhere = false;
    // The lock makes the title one listener's; whoever holds it owns the socket file. Taking it
    // also makes the run folder, or refuses one that is not this user's alone.
    if (!m_mutex.TryAcquire()) {
        m_heldElsewhere = m_mutex.HeldElsewhere();
        return false;
    }
    const auto path = LocalMessagePath(m_title);
    const SocketAddress address(path);
    if (!address.Valid()) {
        m_mutex.Release();
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_mutex.Release();
        return false;
    }
    ::unlink(path.c_str()); // left behind by a listener that ended without closing
    if (::bind(fd, address.Get(), address.Size()) != 0 || ::chmod(path.c_str(), 0600) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        m_mutex.Release();
        return false;
    }
    m_fd = fd;
    return true;
}

void LocalMessageListener::Close() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(LocalMessagePath(m_title).c_str());
    m_mutex.Release();
}

bool LocalMessageListener::Receive(LocalMessage& out, uint32_t ms) {
    if (m_fd < 0)
        return false;
    pollfd waiting{m_fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&waiting, 1, static_cast<int>(ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms))) < 0 &&
           errno == EINTR) {
    }
    if (ready <= 0)
        return false;
    LocalMessageRecord record;
    const ssize_t n = ::recv(m_fd, &record, sizeof record, MSG_DONTWAIT);
    // Anything but a whole record is not a message of ours: it is dropped.
    if (n != static_cast<ssize_t>(sizeof record))
        return false;
    out.message = record.message;
    out.wParam = static_cast<uintptr_t>(record.wParam);
    out.lParam = static_cast<intptr_t>(record.lParam);
    return true;
}

bool PostLocalMessage(std::string_view title, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const SocketAddress address(LocalMessagePath(title));
    if (!address.Valid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const LocalMessageRecord record{message, 0, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)};
    ssize_t n;
    while ((n = ::sendto(fd, &record, sizeof record, MSG_DONTWAIT | MSG_NOSIGNAL, address.Get(),
                         address.Size())) < 0 &&
           errno == EINTR) {
    }
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof record);
}

bool LocalListenerExists(std::string_view title) {
    const SocketAddress address(LocalMessagePath(title));
    if (!address.Valid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool live = ::connect(fd, address.Get(), address.Size()) == 0;
    ::close(fd);
    return live;
}

} // namespace plat
