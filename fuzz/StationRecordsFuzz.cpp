// The station's small record files that the client reads at start, each as whatever bytes the
// disk holds: the first byte picks the file, the rest is the file (for the automatic connection
// files, a settings record of 8 bytes and then the list file). Whatever the bytes, each reader
// takes the file or refuses it without harm, keeps what it takes within its bounds, and what the
// client writes back reads again to the same content.
#include "platform/base/FileLookup.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/connect/AutoConnectList.h"
#include "source/center/connect/QtxSiteIds.h"
#include "source/center/setup/AudioPlayConfig.h"
#include "source/center/setup/CurrentScreenCap.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

// The local file of a station path ("<program folder>\Data\x.dat"), its folder made.
fs::path StationFile(const std::string& path) {
    const fs::path file = LocalFilePath(path);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return file;
}

// rx6100cA.cfg: taken only as one whole record, its drive always a letter; saved, it reads back
// to the same record.
void FuzzClientConfig(const uint8_t* data, size_t size) {
    if (!WriteInput(StationFile(GetAppDirectory() + CClientConfig::kFileName), data, size))
        return;
    CClientConfig config;
    const bool read = config.Read();
    Require(read == (size == sizeof(tagCLIENT_CONFIG)));
    if (!read)
        return;
    Require(std::isalpha(static_cast<unsigned char>(config.GetSaveDrive())) != 0);
    Require(config.GetDisplayMode() == 0);
    Require(config.Save());
    CClientConfig again;
    Require(again.Read());
    Require(std::memcmp(&again.GetRecord(), &config.GetRecord(), sizeof(tagCLIENT_CONFIG)) == 0);
}

// AudioPlayCfg.Dat: a short file is no record and leaves the defaults; a whole one is taken as
// its first 44 bytes and saves to the same.
void FuzzAudioPlay(const uint8_t* data, size_t size) {
    if (!WriteInput(StationFile(CAudioPlayConfig::Path()), data, size))
        return;
    CAudioPlayConfig config;
    AUDIO_PLAY_CONFIG before = *config.GetConfig();
    const int loaded = config.Load();
    Require(loaded == (size >= sizeof(AUDIO_PLAY_CONFIG) ? 1 : 0));
    if (!loaded) {
        Require(std::memcmp(config.GetConfig(), &before, sizeof before) == 0);
        return;
    }
    Require(std::memcmp(config.GetConfig(), data, sizeof(AUDIO_PLAY_CONFIG)) == 0);
    Require(config.Save() == 1);
    CAudioPlayConfig again;
    Require(again.Load() == 1);
    Require(std::memcmp(again.GetConfig(), config.GetConfig(), sizeof(AUDIO_PLAY_CONFIG)) == 0);
}

// csCap.dat: four bytes or nothing; the page's rules take any quality and camera number.
void FuzzCurrentScreenCap(const uint8_t* data, size_t size) {
    if (!WriteInput(StationFile(CurrentScreenCapPath()), data, size))
        return;
    CURRENT_SCREEN_CAP cap{kCurrentScreenInitialQuality, 0, 0};
    const int read = ReadCurrentScreenCap(&cap);
    Require(read == (size >= sizeof cap ? 1 : 0));
    const int index = CurrentScreenQualityIndex(cap.byQuality);
    Require(index == -1 || (index >= 0 && static_cast<size_t>(index) < CurrentScreenQualities().size() &&
                            CurrentScreenQualities()[static_cast<size_t>(index)] == cap.byQuality));
    for (int camera = -1; camera <= 17; ++camera) {
        const uint16_t mono = WithMonoCamera(cap.wMonoMask, camera, true);
        Require(IsMonoCamera(mono, camera) == (camera >= 1 && camera <= 16));
        Require(!IsMonoCamera(WithMonoCamera(mono, camera, false), camera));
    }
    if (!read)
        return;
    Require(WriteCurrentScreenCap(&cap) == 1);
    CURRENT_SCREEN_CAP again{};
    Require(ReadCurrentScreenCap(&again) == 1 && std::memcmp(&again, &cap, sizeof cap) == 0);
}

// maxconn.dat: the limit index kept is always one a station can have.
void FuzzMaxConnections(const uint8_t* data, size_t size) {
    if (!WriteInput(StationFile(GetAppDirectory() + CQtxSiteIds::kMaxConnFile), data, size))
        return;
    CQtxSiteIds ids;
    const int limit = ids.LoadConnectionLimit();
    Require(limit == ids.GetConnectionLimit());
    Require(limit >= 0 && limit < CQtxSiteIds::kMaxConnections);
}

// qtxid.dat: every entry kept has texts that end within their fields, a site ID that is listed,
// and is found by its text-data id; storing an id for a listed site finds it after a reload.
void FuzzQtxIds(const uint8_t* data, size_t size) {
    if (!WriteInput(StationFile(GetAppDirectory() + CQtxSiteIds::kQtxIdFile), data, size))
        return;
    // Site IDs whose first character is even count as the station's sites.
    const auto listed = [](std::string_view siteId) {
        return !siteId.empty() && (static_cast<unsigned char>(siteId[0]) & 1) == 0;
    };
    CQtxSiteIds ids;
    ids.Load(listed);
    Require(ids.GetCount() <= CQtxSiteIds::kMaxEntries);
    for (size_t n = 0; n < ids.GetCount(); ++n) {
        const tagQTX_SITE_ID& entry = ids.GetEntry(n);
        const size_t siteChars = strnlen(entry.szSiteID, sizeof entry.szSiteID);
        Require(siteChars > 0 && siteChars <= CQtxSiteIds::kMaxSiteIdChars);
        Require(strnlen(entry.szQtxID, sizeof entry.szQtxID) <= CQtxSiteIds::kMaxQtxIdChars);
        Require(listed(std::string_view(entry.szSiteID, siteChars)));
        const std::string_view qtxId(entry.szQtxID, strnlen(entry.szQtxID, sizeof entry.szQtxID));
        if (!qtxId.empty())
            Require(!ids.FindSiteId(qtxId).empty());
    }
    if (ids.Save("BCD-123", "fuzz-id")) {
        CQtxSiteIds again;
        again.Load(listed);
        bool found = again.GetCount() == CQtxSiteIds::kMaxEntries; // the record may lie past the table
        for (size_t n = 0; n < again.GetCount(); ++n)
            found = found || (std::string_view(again.GetEntry(n).szSiteID) == "BCD-123" &&
                              std::string_view(again.GetEntry(n).szQtxID) == "fuzz-id");
        Require(found);
    }
}

// AutomatedConnect.Dat and AutomatedConnectList.Dat: a list the settings let through holds no
// more items than the list can, and every item it holds comes out of it whole, once.
void FuzzAutoConnect(const uint8_t* data, size_t size) {
    constexpr size_t kSettingsBytes = 8;
    const size_t settingsSize = std::min(size, kSettingsBytes);
    const fs::path settings = StationFile(GetAppDirectory() + "\\data\\AutomatedConnect.Dat");
    const fs::path list = settings.parent_path() / "AutomatedConnectList.Dat";
    if (!WriteInput(settings, data, settingsSize) ||
        !WriteInput(list, data + settingsSize, size - settingsSize))
        return;
    CAutoConnectList connect;
    const int opened = connect.Open(settings.string(), list.string());
    const int count = connect.GetListCount();
    Require(count >= 0 && count <= CAutoConnectList::kMaxItems);
    if (opened != 0)
        return;
    // The worker's first step turns the items of an older list into today's.
    if (count > 0)
        connect.ConvertOldList();
    Require(connect.GetListCount() == count);
    for (int taken = 0; taken < count; ++taken) {
        tagAUTO_CONNECT_ITEM item{};
        Require(connect.TakeFirst(item) != -1);
    }
    Require(connect.GetListCount() == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzClientConfig,   FuzzAudioPlay, FuzzCurrentScreenCap,
                                                    FuzzMaxConnections, FuzzQtxIds,    FuzzAutoConnect};
    FuzzFolder(); // the station root, before any of its paths is formed
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
