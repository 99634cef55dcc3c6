#include "programs/launcher/ClientStarter.h"

#include "platform/base/DriveMap.h"
#include "platform/base/Process.h"
#include "platform/base/Settings.h"

#include <string>
#include <system_error>

namespace pexil {

std::filesystem::path ClientStarter::FindClientProgram() {
    const std::string installed =
        plat::Settings::GetString(plat::Hive::LocalMachine, kUninstallKey, kMainModuleValue);
    if (!installed.empty()) {
        // An installer on this machine records a local path; one carried over from a Windows
        // station records "C:\...", which the drive map places.
        if (installed.front() == '/')
            return installed;
        std::error_code ec;
        std::filesystem::path local = std::filesystem::absolute(plat::ToLocalPath(installed), ec);
        return ec ? std::filesystem::path() : local;
    }
    // Without our own path there is nothing safe to start: a bare name would be looked up on
    // PATH.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        return {};
    return self.parent_path() / kClientFileName;
}

std::optional<int> ClientStarter::Start(const std::filesystem::path& program) {
    // A path without a folder would make the launch search PATH.
    if (program.empty() || !program.is_absolute())
        return std::nullopt;
    const int pid = plat::LaunchProcess(program.string(), {}, program.parent_path());
    if (pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace pexil
