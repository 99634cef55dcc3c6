#include "libs/filetransfer/lanmere/TransferClientInfo.h"

#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanmere {

std::filesystem::path TransferClientInfoPath() {
    return plat::ResolveBelow(plat::StationRoot(), "ConfigVFT\\CfgClientInfo.cfv");
}

ClientInfoRead ReadTransferClientInfo(tagCFG_CLIENT_INFO& info) {
    std::memset(&info, 0, sizeof info);
    const int fd = ::open(TransferClientInfoPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT  ? ClientInfoRead::kMissing
               : errno == ELOOP ? ClientInfoRead::kLink
                                : ClientInfoRead::kDamaged;
    // One byte more than the record, to tell a longer file.
    uint8_t bytes[sizeof(tagCFG_CLIENT_INFO) + 1];
    size_t have = 0;
    struct stat st {};
    bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    while (plain && have < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + have, sizeof bytes - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            plain = n == 0;
            break;
        }
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!plain || have != sizeof info)
        return ClientInfoRead::kDamaged;
    std::memcpy(&info, bytes, sizeof info);
    return ClientInfoRead::kRead;
}

std::string TransferClientPassword(const tagCFG_CLIENT_INFO& info) {
    return std::string(info.szPassword, strnlen(info.szPassword, sizeof info.szPassword));
}

} // namespace lanmere
