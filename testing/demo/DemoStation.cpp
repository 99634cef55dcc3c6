#include "testing/demo/DemoStation.h"

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "libs/videostore/VUtilConfig.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"
#include "platform/storerecords/StoreRecords.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/ModemSettings.h"
#include "source/center/connect/SiteListFile.h"
#include "testing/StationPorts.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace demo {
namespace {

constexpr const char* kSiteFolder = "demo-site";
// The software version the demo site's information file names.
constexpr const char* kDemoSiteVersion = "4.100";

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

bool PrepareSiteSetupFiles(const DemoSiteFolders& folders, uint16_t cameras,
                           const std::array<int, 3>& siteToday, std::string& error) {
    // A whole site's setup files, so that every page of the remote setup opens on real values; the
    // site information names the demo site as the address book does.
    sitesetup::SiteSetupFixture site(cameras);
    SiteInfoFields info = ReadSysInfo(site.sysInfo);
    info.id = kDemoSiteId;
    info.serverName = kDemoSiteName;
    info.location = "Demo station";
    site.SetSiteInfo(info);
    site.users.push_back(sitesetup::LimitedUserAround(siteToday[0], siteToday[1], siteToday[2]));
    return site.Write(folders.files, error);
}

bool PrepareSiteInformation(const DemoSiteFolders& folders, const GUID& site, std::string& error) {
    tagVDBSITEINFORMATION_2_1 record{};
    CVUtilConfig::MakeVDBSiteInfo(&site, kDemoSiteId, kDemoSiteVersion, kDemoSiteVersion, kDemoSiteName,
                                  nullptr, 0, &record);
    // The fake site writes its frame times in GMT, whatever this machine's zone.
    std::memset(&record.TimeZone, 0, sizeof record.TimeZone);
    if (CVUtilConfig::WriteVDBSiteInfo(folders.record.string().c_str(), &record) != 0) {
        error = "cannot write the site information file in " + folders.record.string();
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
    // The ports the client and the backup server it starts listen on are free ones too, not the
    // fixed defaults another station on this machine may hold: the client's command port among
    // them, so a launcher run elsewhere never reaches the demo's client.
    if (std::string failed; !testing_support::GiveStationFreePorts(failed)) {
        error = "cannot give the station a free port for " + failed;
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
    return true;
}

bool PrepareAddressBook(uint16_t sitePassword, std::string& error) {
    // Connections go over the LAN (a new station would dial up).
    CModemSettings modem;
    modem.Load();
    modem.SetConnectType(MODEM_CONNECT_LAN);
    if (!modem.Save()) {
        error = "cannot write the connection type below " + plat::StationRoot().string();
        return false;
    }
    CSiteItemList entries;
    entries.push_back(CSiteListFile::MakeGroup("Demo"));
    // The port of a LAN entry is only shown: the client reaches every site on the port table's ports.
    entries.push_back(CSiteListFile::MakeSite(kDemoSiteId, kDemoSiteName, "127.0.0.1", 0, sitePassword));
    const std::filesystem::path converted =
        plat::ResolveBelow(plat::StationRoot(), CSiteListFile::kConvertedFile);
    const uint32_t one = 1;
    if (CSiteListFile::WriteList(entries, CSiteListFile::kLanList) != 0 ||
        CSiteListFile::WriteSiteInfoFile(entries) != 0 ||
        !plat::ReplaceFileContents(converted, std::string(reinterpret_cast<const char*>(&one), sizeof one),
                                   0600)) {
        error = "cannot write the client's address book below " + plat::StationRoot().string();
        return false;
    }
    // No auto-login user: the site's own login is all the demo needs.
    CIniStore autolink(plat::ResolveBelow(plat::StationRoot(), "data\\autolink.dat").string());
    autolink.ReadFile();
    if (!autolink.SetValue(kDemoSiteId, "autolink", "1", true) || !autolink.WriteFile()) {
        error = "cannot write " + autolink.GetPath();
        return false;
    }
    return true;
}

bool PrepareBackupServer(const std::string& password, std::string& error) {
    using plat::Hive;
    using plat::Settings;
    // The backup server's own settings key and value (its README): where it listens.
    constexpr const char* kServerKey = "SOFTWARE\\ZER4\\BackupServer";
    constexpr const char* kBindValue = "BindAddress";
    if (Settings::GetString(Hive::LocalMachine, kServerKey, kBindValue).empty()) {
        if (Settings::SetString(Hive::LocalMachine, kServerKey, kBindValue, "127.0.0.1") != plat::kRegOk) {
            error = "cannot write the settings store " + Settings::StorePath().string();
            return false;
        }
    }
    tagCFG_CLIENT_INFO info{};
    if (lanmere::ReadTransferClientInfo(info) == lanmere::ClientInfoRead::kRead &&
        !lanmere::TransferClientPassword(info).empty())
        return true;
    if (password.empty() || password.size() > sizeof info.szPassword) {
        error = "the backup server's password is 1 to 8 characters";
        return false;
    }
    std::memcpy(info.szPassword, password.data(), password.size());
    const std::filesystem::path path = lanmere::TransferClientInfoPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Owner-only, as the backup server keeps it: the password is text.
    if (ec || !plat::ReplaceFileContents(
                  path, std::string_view(reinterpret_cast<const char*>(&info), sizeof info), 0600)) {
        error = "cannot write the backup server's settings " + path.string();
        return false;
    }
    return true;
}

bool PrepareCameraSelection(uint16_t cameras, std::string& error) {
    // The client keeps each site's files in dizude\<site ID>\ below its folder, and empties them
    // when it ends: the selection is written afresh for every run.
    const std::filesystem::path folder = plat::ResolveBelow(plat::StationRoot(), "dizude") / kDemoSiteId;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const char bytes[2] = {static_cast<char>(cameras & 0xFF), static_cast<char>(cameras >> 8)};
    if (ec || !plat::ReplaceFileContents(folder / "CameraList.dat", std::string_view(bytes, 2), 0600)) {
        error = "cannot write the camera selection in " + folder.string();
        return false;
    }
    return true;
}

bool PreparePopupViewers(std::string& error) {
    // The options live in the data folder, as it is spelt there already.
    std::error_code ec;
    std::filesystem::create_directories(plat::ResolveBelow(plat::StationRoot(), kAgreementFile).parent_path(),
                                        ec);
    // Load keeps what the station holds and makes the defaults of a new one.
    CClientConfig config;
    config.Load();
    config.SetRenderMode(1);
    if (!config.Save()) {
        error = "cannot write the client's display options below " + plat::StationRoot().string();
        return false;
    }
    return true;
}

} // namespace demo
