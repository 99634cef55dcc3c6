#include "programs/backupserver/ServerSettings.h"

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBackupRootValue = "BackupRoot";
constexpr std::string_view kBindAddressValue = "BindAddress";
constexpr const char* kDefaultBackupFolder = "drives";

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// What stands in the settings file's place when it is not a file, in the operator's words.
const char* NotAFileKind(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something other";
}

} // namespace

std::filesystem::path CServerSettings::FilePath() {
    return lanmere::TransferClientInfoPath();
}

std::filesystem::path CServerSettings::BackupRoot() {
    const std::string text =
        plat::Settings::GetString(plat::Hive::LocalMachine, kSettingsKey, kBackupRootValue);
    if (text.empty())
        return plat::StationRoot() / kDefaultBackupFolder;
    std::filesystem::path root(text);
    return root.is_absolute() ? root : plat::StationRoot() / root;
}

std::string CServerSettings::BindAddress() {
    return plat::Settings::GetString(plat::Hive::LocalMachine, kSettingsKey, kBindAddressValue);
}

std::string CServerSettings::ListenAddress(bool hasPassword) {
    const std::string configured = BindAddress();
    if (!configured.empty())
        return configured;
    return hasPassword ? kAllAddresses : kThisComputerOnly;
}

bool CServerSettings::Load() {
    const auto path = FilePath();
    m_loadProblem.clear();
    // A link in the file's place is not followed: the password is read only from the file the
    // server itself writes, never from whatever another file a link points at holds. Nor does the
    // open wait: a named pipe in the file's place would hold the server's start until something
    // wrote into it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const bool missing = fd < 0 && errno == ENOENT;
    if (fd < 0 && errno == ELOOP)
        m_loadProblem = "The settings file " + path.string() + " is a link, not a file: it was not read";
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        // A pipe, folder or device is not read either: it holds no record the server wrote.
        m_loadProblem = "The settings file " + path.string() + " is " + NotAFileKind(st.st_mode) +
                        ", not a file: it was not read";
        ::close(fd);
        fd = -1;
    }
    bool read = false;
    if (fd >= 0) {
        // The client program reads the password from this file as it is (it puts it into the
        // backup requests it sends to sites), so it stays text; a copy that others can read, as
        // one restored from elsewhere may be, is made its owner's only before anything else.
        if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
            ::fchmod(fd, 0600);
        uint8_t record[kRecordSize] = {};
        size_t have = 0;
        while (have < kRecordSize) {
            const ssize_t n = ::read(fd, record + have, kRecordSize - have);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            have += static_cast<size_t>(n);
        }
        ::close(fd);
        // A short file is read as far as it goes; the rest stays zero.
        std::memcpy(m_record, record, kRecordSize);
        read = true;
    }
    if (!read) {
        std::memset(m_record, 0, kRecordSize);
        // Only a missing file is made anew: one that exists but cannot be read (its permissions,
        // a folder or pipe in its place) keeps what it holds instead of being replaced.
        if (missing)
            Save();
    }
    return read;
}

bool CServerSettings::Save() const {
    const auto path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    ::chmod(path.parent_path().c_str(), 0700);
    const std::string temp = path.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, m_record, kRecordSize) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

std::string CServerSettings::GetPassword() const {
    const char* text = reinterpret_cast<const char*>(m_record);
    return std::string(text, ::strnlen(text, kPasswordSize));
}

bool CServerSettings::CheckPassword(std::string_view sent) const {
    return HasPassword() && sent == GetPassword();
}

int CServerSettings::ChangePassword(std::string_view oldPassword, std::string_view newPassword,
                                    std::string_view verify) {
    if (oldPassword != GetPassword())
        return kOldPasswordMismatch;
    if (newPassword != verify)
        return kVerifyMismatch;
    std::memset(m_record, 0, kPasswordSize);
    std::memcpy(m_record, newPassword.data(), std::min(newPassword.size(), kPasswordSize));
    return kPasswordChanged;
}
