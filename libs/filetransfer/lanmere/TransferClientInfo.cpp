/*
 * Loads a fixed-size record through one descriptor: it opens the file, checks what was opened,
 * reads it, compares the size and only then fills the caller's record. Checking the descriptor and
 * not the path means that the file tested is the file read. Each outcome leaves through one lambda
 * that pairs the result with its fault.
 */
#include "libs/filetransfer/lanmere/TransferClientInfo.h"

#include "platform/base/FileKind.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lanmere {

std::filesystem::path TransferClientInfoPath() {
    return plat::ResolveBelow(plat::StationRoot(), "ConfigVFT\\CfgClientInfo.cfv");
}

ClientInfoRead ReadTransferClientInfo(tagCFG_CLIENT_INFO& info, ClientInfoProblem* why, bool ownerOnly) {
    std::memset(&info, 0, sizeof info);
    const std::filesystem::path path = TransferClientInfoPath();
    ClientInfoProblem problem;
    // Moves problem out, so it runs once per call, after error, kind or size is set.
    const auto answer = [&](ClientInfoRead read, ClientInfoProblem::Fault fault) {
        if (why) {
            problem.fault = fault;
            if (fault != ClientInfoProblem::Fault::kNone)
                problem.path = path.string();
            *why = std::move(problem);
        }
        return read;
    };
    using Fault = ClientInfoProblem::Fault;
    // With O_NOFOLLOW a link as the last path component fails with ELOOP. O_NONBLOCK lets a pipe
    // without a writer open at once, for the file check to refuse.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return answer(ClientInfoRead::kMissing, Fault::kNone);
        if (error == ELOOP)
            return answer(ClientInfoRead::kLink, Fault::kLink);
        problem.error = error;
        return answer(ClientInfoRead::kDamaged, Fault::kCannotOpen);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem.kind = plat::NotAFileKind(st.st_mode);
        ::close(fd);
        return answer(ClientInfoRead::kDamaged, Fault::kNotAFile);
    }
    // Mask 077 covers the group and other bits: 0644 becomes 0600, and another user's file keeps
    // its mode.
    if (ownerOnly && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
        ::fchmod(fd, 0600);
    // One byte more than the record, to tell a longer file.
    uint8_t bytes[sizeof(tagCFG_CLIENT_INFO) + 1];
    size_t have = 0;
    bool readable = true;
    while (have < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + have, sizeof bytes - have);
        if (n < 0 && errno == EINTR)
            continue;
        readable = n >= 0;
        if (n <= 0)
            break;
        have += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!readable)
        return answer(ClientInfoRead::kDamaged, Fault::kCannotRead);
    if (have != sizeof info) {
        // A 20-byte file reports the 20 bytes read; for a 50-byte file reading stops at 45, so
        // fstat gives the size.
        problem.size = have > sizeof info ? static_cast<uintmax_t>(st.st_size) : have;
        return answer(ClientInfoRead::kDamaged, Fault::kWrongSize);
    }
    std::memcpy(&info, bytes, sizeof info);
    return answer(ClientInfoRead::kRead, Fault::kNone);
}

std::string TransferClientPassword(const tagCFG_CLIENT_INFO& info) {
    // An 8-character password has no NUL, so the field size bounds the search.
    return std::string(info.szPassword, strnlen(info.szPassword, sizeof info.szPassword));
}

} // namespace lanmere
