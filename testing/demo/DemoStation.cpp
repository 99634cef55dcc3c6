#include "testing/demo/DemoStation.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"

#include <cstdlib>
#include <system_error>

namespace demo {
namespace {

constexpr const char* kSiteFolder = "demo-site";

} // namespace

bool UseStationRoot(const std::filesystem::path& root, std::string& error) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    if (!ec)
        std::filesystem::create_directories(absolute, ec);
    if (ec || absolute.empty()) {
        error = "cannot make the demo station " + root.string() + ": " + ec.message();
        return false;
    }
    ::setenv("DIZUDE_HOME", absolute.c_str(), 1);
    return true;
}

bool PrepareSiteFolders(DemoSiteFolders& folders, std::string& error) {
    const std::filesystem::path site = plat::StationRoot() / kSiteFolder;
    folders.record = site / "record";
    folders.files = site / "files";
    std::error_code ec;
    // The recorded store is made afresh: one left by an earlier run would be recorded over.
    std::filesystem::remove_all(folders.record, ec);
    if (!ec)
        std::filesystem::create_directories(folders.record, ec);
    if (!ec)
        std::filesystem::create_directories(folders.files, ec);
    if (ec) {
        error = "cannot make the fake site's folders in " + site.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool PrepareClientSettings(uint16_t controlPort, uint16_t videoPort, std::string& error) {
    using plat::Hive;
    using plat::Settings;
    // The client reaches its sites on the ports of the port table: here, the fake site's.
    if (Settings::SetString(Hive::LocalMachine, kPortKey, kControlPortValue, std::to_string(controlPort)) !=
            plat::kRegOk ||
        Settings::SetString(Hive::LocalMachine, kPortKey, kVideoPortValue, std::to_string(videoPort)) !=
            plat::kRegOk ||
        // The default variant, as the installer writes it.
        Settings::SetDword(Hive::LocalMachine, kFlagsKey, kOemTypeValue, 0) != plat::kRegOk) {
        error = "cannot write the settings store " + Settings::StorePath().string();
        return false;
    }
    // The terms are accepted for good: no terms dialog at start.
    const std::filesystem::path agreement = plat::ResolveBelow(plat::StationRoot(), kAgreementFile);
    std::error_code ec;
    std::filesystem::create_directories(agreement.parent_path(), ec);
    if (ec || !plat::ReplaceFileContents(agreement, "0\r\n", 0600)) {
        error = "cannot write " + agreement.string();
        return false;
    }
    // No start password: the account options the local login leaves behind (its own line, no
    // start password, sites in name order), in the same data folder. Once the local login keeps
    // its accounts in the station, the demo makes sure none asks here.
    const std::filesystem::path account = agreement.parent_path() / "A.dat";
    if (!plat::ReplaceFileContents(account, "demo\r\nFALSE\r\n0\r\n", 0600)) {
        error = "cannot write " + account.string();
        return false;
    }
    //
    // The auto-linked site entry: once the connection procedure keeps its site list and auto-link
    // files, the demo writes the fake site (127.0.0.1, its password) here, so the client connects
    // to it at start.
    return true;
}

} // namespace demo
