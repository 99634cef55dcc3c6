// The site status monitor's own files and the client's lists it reads: the dial-up settings
// (ModemA.cfg), its settings (CorvinaSetup.dat), the direct-connect file (CorvinaDConnect.dat), the
// LAN site list (LSiteCInfo.dat) and the check list (CList.dat). The first byte picks the file, the
// rest is the file. Whatever the bytes, each is read or refused without harm, the site tree places
// every record under a group before it, and what the monitor writes back reads again the same.
#include "programs/statusmonitor/CheckList.h"
#include "programs/statusmonitor/FrameFiles.h"
#include "programs/statusmonitor/SiteList.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

// The monitor's data folder, made afresh, with the one file of the input.
std::string DataFolderWith(const char* name, const uint8_t* data, size_t size) {
    // The folder sits at one fixed path, so what an earlier input left there, including files that
    // the load and save calls wrote, has to go before this input's file is put in.
    const fs::path folder = FuzzFolder() / "data";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // Errors from the two folder calls are not looked at. A folder that could not be made shows
    // here as a failed write, and the empty string tells the caller to drop the input.
    if (!WriteInput(folder / name, data, size))
        return {};
    return folder.string();
}

void FuzzModem(const uint8_t* data, size_t size) {
    const std::string folder = DataFolderWith("ModemA.cfg", data, size);
    if (folder.empty())
        return;
    corvina::ModemConfig config;
    const corvina::ModemLoad load = corvina::LoadModemConfig(folder, config);
    // At most kSize bytes count. A file of kSize + 5 bytes is still expected to load as Read with
    // its tail ignored, while one byte too few gives Short.
    const size_t taken = std::min(size, corvina::ModemConfig::kSize);
    Require(load ==
            (taken == corvina::ModemConfig::kSize ? corvina::ModemLoad::Read : corvina::ModemLoad::Short));
    // This holds for a short file too: the bytes it does have must be in the config, even though
    // the load reports Short.
    Require(std::memcmp(config.bytes.data(), data, taken) == 0);
    Require(config.ConnectionType() == 1 || config.ConnectionType() == 2);
}

void FuzzSetup(const uint8_t* data, size_t size) {
    const std::string folder = DataFolderWith("CorvinaSetup.dat", data, size);
    if (folder.empty())
        return;
    bool written = false;
    const tagSetup setup = corvina::LoadMonitorSetup(folder, &written);
    // The exact size is needed here, unlike the dial-up settings: a file that is too long is
    // refused just as one that is too short.
    if (size == sizeof setup) {
        Require(!written && std::memcmp(&setup, data, size) == 0);
    } else {
        Require(written);
        // Starts as true so that the check below proves the loader clears the flag. The second
        // load must find the file the first one wrote and give the same settings without writing
        // again.
        bool again = true;
        const tagSetup reread = corvina::LoadMonitorSetup(folder, &again);
        Require(!again && std::memcmp(&reread, &setup, sizeof setup) == 0);
    }
    // Saving has to work after both branches, and the settings read back must match byte for byte.
    Require(corvina::SaveMonitorSetup(folder, setup));
    const tagSetup reread = corvina::LoadMonitorSetup(folder);
    Require(std::memcmp(&reread, &setup, sizeof setup) == 0);
}

void FuzzDirectConnect(const uint8_t* data, size_t size) {
    const std::string folder = DataFolderWith("CorvinaDConnect.dat", data, size);
    if (folder.empty())
        return;
    CSiteInfo site{};
    const corvina::DirectConnect taken = corvina::TakeDirectConnect(folder, site);
    // Looked up after the take, because taking the record also removes its file. A file too short
    // to hold a record is left where it was.
    const bool exists = fs::exists(corvina::FileIn(folder, "CorvinaDConnect.dat"));
    if (size < sizeof site) {
        Require(taken == corvina::DirectConnect::Short && exists);
        return;
    }
    Require(taken == corvina::DirectConnect::Taken && !exists);
    // A longer file is taken as well, so the comparison covers the first record's length and not
    // the whole input.
    Require(std::memcmp(&site, data, sizeof site) == 0);
}

void FuzzSiteList(const uint8_t* data, size_t size) {
    const std::string folder = DataFolderWith("LSiteCInfo.dat", data, size);
    if (folder.empty())
        return;
    std::vector<CSiteItem> records;
    const corvina::SiteListLoad load = corvina::LoadSiteList(folder, corvina::kLanList, records);
    if (size == 0) {
        Require(load == corvina::SiteListLoad::Empty);
        return;
    }
    Require(load == corvina::SiteListLoad::Loaded);
    // One odd byte spoils the whole list: a file of two and a half records still loads as Loaded,
    // but with no records rather than two.
    Require(size % sizeof(CSiteItem) == 0 ? records.size() == size / sizeof(CSiteItem) : records.empty());
    const auto places = corvina::PlaceInTree(records);
    Require(places.size() == records.size());
    for (size_t i = 0; i < places.size(); ++i) {
        // Either the index of a record or one of the two marks. A parent must come earlier than
        // its child, which rules out loops and lets the tree be built in one pass from the front.
        const int parent = places[i].parent;
        if (parent >= 0)
            Require(static_cast<size_t>(parent) < i && records[parent].nKind == CSiteItem::kGroup);
        else
            Require(parent == corvina::TreePlace::kTopLevel || parent == corvina::TreePlace::kNoItem);
        // The text is thrown away. The call is made to see that a record with arbitrary bytes in
        // its fields can be turned into text.
        corvina::ItemText(records[i]);
    }
}

void FuzzCheckList(const uint8_t* data, size_t size) {
    const std::string folder = DataFolderWith("CList.dat", data, size);
    if (folder.empty())
        return;
    // The site lists the check list is chosen from, both empty.
    const uint8_t none = 0;
    // Both files must exist even though they hold nothing, since a missing site list makes the
    // load fail and the check list would not be reached.
    WriteInput(fs::path(folder) / "LSiteCInfo.dat", &none, 0);
    WriteInput(fs::path(folder) / "PSiteCInfo.dat", &none, 0);
    std::vector<CSiteAutoCheckInfo> sites, list;
    if (corvina::LoadCheckListSources(folder, sites, list) != corvina::SiteListsLoad::Loaded)
        return;
    for (const auto& site : list) {
        corvina::CheckSiteText(site);
        corvina::CheckSiteImage(site);
    }
    // The list in memory is the measure for the round trip, not the input, whose size need not be
    // a whole number of records.
    Require(corvina::SaveCheckList(folder, list));
    std::vector<CSiteAutoCheckInfo> sitesAgain, again;
    Require(corvina::LoadCheckListSources(folder, sitesAgain, again) == corvina::SiteListsLoad::Loaded);
    Require(again.size() == list.size());
    Require(list.empty() || std::memcmp(again.data(), list.data(), list.size() * sizeof list[0]) == 0);
}

} // namespace

// The order of the readers decides which one a first byte leads to, so changing it can send saved
// inputs to a different file's reader.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzModem, FuzzSetup, FuzzDirectConnect, FuzzSiteList,
                                                    FuzzCheckList};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
