#include "programs/backupserver/ServerSettings.h"

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"
#include "platform/strings/ResString.h"
#include "programs/backupserver/ServerStrings.h"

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

// What is wrong with the settings file, in the server's words.
std::string ProblemText(const lanmere::ClientInfoProblem& problem) {
    using Fault = lanmere::ClientInfoProblem::Fault;
    switch (problem.fault) {
    case Fault::kNone:
        break;
    case Fault::kLink:
        return LoadResStringWith(tandrel::IDS_SETTINGS_FILE_LINK, {problem.path});
    case Fault::kCannotOpen:
        return LoadResStringWith(tandrel::IDS_SETTINGS_FILE_NOT_OPENED,
                                 {problem.path, std::strerror(problem.error)});
    case Fault::kNotAFile:
        return LoadResStringWith(tandrel::IDS_SETTINGS_FILE_NOT_A_FILE,
                                 {problem.path, LoadResString(problem.kind)});
    case Fault::kCannotRead:
        return LoadResStringWith(tandrel::IDS_SETTINGS_FILE_NOT_READ, {problem.path});
    case Fault::kWrongSize:
        return LoadResStringWith(
            tandrel::IDS_SETTINGS_FILE_WRONG_SIZE,
            {problem.path, std::to_string(problem.size), std::to_string(sizeof(tagCFG_CLIENT_INFO))});
    }
    return {};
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
    // The client program reads the same file through the same reader, so the two never disagree
    // on whether it holds a password. A link in the file's place is not followed, a pipe is not
    // waited on, and a file of any other length than the record's is not taken. The password stays
    // text (the client program puts it into the backup requests it sends to sites); a copy that
    // others can read, as one restored from elsewhere may be, is made its owner's only.
    tagCFG_CLIENT_INFO info{};
    lanmere::ClientInfoProblem problem;
    const lanmere::ClientInfoRead read = lanmere::ReadTransferClientInfo(info, &problem, true);
    m_loadProblem = ProblemText(problem);
    std::memcpy(m_record, &info, kRecordSize);
    // Only a missing file is made anew: one that exists but cannot be taken (its permissions, a
    // folder or pipe in its place, a wrong length) keeps what it holds instead of being replaced.
    if (read == lanmere::ClientInfoRead::kMissing)
        Save();
    return read == lanmere::ClientInfoRead::kRead;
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
