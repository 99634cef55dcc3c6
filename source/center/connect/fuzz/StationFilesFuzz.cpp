// The station's connection files as the client reads them at start and on the address book
// pages: the first byte picks the file, the rest is the file (for Connected.dat, the two values the
// client writes). Whatever the bytes, each reader takes the file or refuses it without harm, and
// what the client writes back reads again to the same content.
#include "platform/base/FileLookup.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/IniStore.h"
#include "source/center/common/ModemSettings.h"
#include "source/center/connect/AutoLinkList.h"
#include "source/center/connect/ConnectedFile.h"
#include "source/center/connect/FavoritesFile.h"
#include "source/center/connect/SiteListFile.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

// The station's own file of the program-folder path, its data folder made afresh.
fs::path StationFile(const char* name) {
    FuzzFolder(); // sets the station root
    std::error_code ec;
    const fs::path data = fs::path(std::getenv("DIZUDE_HOME")) / "data";
    fs::remove_all(data, ec);
    fs::create_directories(data, ec);
    return LocalFilePath(GetAppDirectory() + name);
}

bool SameSites(const CSiteItemList& a, const CSiteItemList& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(CSiteItem)) == 0);
}

// Connected.dat: the address and the user name written are the ones read back.
void FuzzConnected(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = std::min(bytes.find('\0'), bytes.size());
    const std::string address(bytes.substr(0, cut));
    std::string user(bytes.substr(std::min(cut + 1, bytes.size())));
    std::erase(user, '\0');
    const fs::path folder = FuzzFolder() / "site";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!CConnectedFile::Write(folder.string(), address, user))
        return;
    CIniStore store((folder / CConnectedFile::kFileName).string());
    Require(store.ReadFile());
    // Values read from the file come back in lower case.
    Require(
        plat::EqualsNoCase(store.GetValue(CConnectedFile::kSection, CConnectedFile::kAddressKey), address));
    Require(plat::EqualsNoCase(store.GetValue(CConnectedFile::kSection, CConnectedFile::kUserKey), user));
}

// autolink.dat: each site the file names loads to an entry whose name fits its field; a site
// whose user the site's user file does not hold is refused.
void FuzzAutoLink(const uint8_t* data, size_t size) {
    const fs::path file = StationFile(CAutoLinkList::kFileName);
    if (!WriteInput(file, data, size))
        return;
    CIniStore store(file.string());
    if (!store.ReadFile())
        return;
    CAutoLinkList list;
    for (int s = 0; s < store.GetSectionCount() && s < 8; ++s) {
        const std::string site = store.GetSectionName(s);
        const bool accepted = list.Load(site);
        tagAUTO_LINK_INFO info{};
        Require(list.Lookup(site, info));
        Require(strnlen(info.szUserName, sizeof info.szUserName) < sizeof info.szUserName);
        Require(strnlen(info.szPassword, sizeof info.szPassword) < sizeof info.szPassword);
        if (!store.GetValue(site, "name").empty())
            Require(!accepted); // no site user file stands beside the list here
    }
}

// Favorites.dat: a file that loads saves to the same bytes and loads again to the same list.
void FuzzFavorites(const uint8_t* data, size_t size) {
    const fs::path file = FuzzFolder() / "Favorites.dat";
    if (!WriteInput(file, data, size))
        return;
    CFavoritesFile favorites;
    if (favorites.Load(file) != CFavoritesFile::kOk) {
        Require(favorites.Count() == 0);
        return;
    }
    for (const auto& record : favorites.Entries()) {
        // A name that fills its field has no closing zero; it is still read within the field.
        Require(CFavoritesFile::NameOf(record).size() <= sizeof record.szName);
        for (const int entry : CFavoritesFile::FilledEntries(record))
            Require(entry >= 0 && entry < kFavoriteSites);
    }
    const fs::path back = FuzzFolder() / "Favorites.back";
    Require(favorites.Save(back) == CFavoritesFile::kOk);
    CFavoritesFile again;
    Require(again.Load(back) == CFavoritesFile::kOk);
    Require(again.Serialize() == favorites.Serialize());
    Require(again.GetShowAfterConnect() == favorites.GetShowAfterConnect());
}

// ModemA.cfg: the record read holds the file's first bytes over the defaults, and the saved record
// reads back whole.
void FuzzModem(const uint8_t* data, size_t size) {
    const fs::path file = StationFile(CModemSettings::kFileName);
    if (!WriteInput(file, data, size))
        return;
    CModemSettings settings;
    tagMODEM_SETTINGS expected = settings.GetRecord();
    std::memcpy(&expected, data, std::min(size, sizeof expected));
    Require(settings.Load());
    Require(std::memcmp(&settings.GetRecord(), &expected, sizeof expected) == 0);
    Require(IsSavedConnectionLan() ==
            (size >= sizeof(int32_t) && expected.nConnectType == MODEM_CONNECT_LAN));
    Require(settings.Save());
    CModemSettings again;
    Require(again.Load());
    Require(std::memcmp(&again.GetRecord(), &expected, sizeof expected) == 0);
}

// LSiteCInfo.dat: a list that reads writes back and reads again to the same entries, and the older
// SiteInfo.dat written from it holds its sites.
void FuzzSiteList(const uint8_t* data, size_t size) {
    const fs::path file = StationFile(CSiteListFile::kLanListFile);
    if (!WriteInput(file, data, size))
        return;
    CSiteItemList entries;
    if (CSiteListFile::ReadList(CSiteListFile::kLanList, entries) != 0) {
        Require(entries.empty());
        return;
    }
    Require(entries.size() * sizeof(CSiteItem) == size);
    Require(CSiteListFile::WriteList(entries, CSiteListFile::kLanList) == 0);
    CSiteItemList again;
    Require(CSiteListFile::ReadList(CSiteListFile::kLanList, again) == 0);
    Require(SameSites(entries, again));
    Require(CSiteListFile::WriteSiteInfoFile(entries) == 0);
}

// SiteInfo.dat and cflist.dat: the one-time conversion takes every whole record of the older list
// under the first group, and the flag reads as the file's first word.
void FuzzConversion(const uint8_t* data, size_t size) {
    const fs::path file = StationFile(CSiteListFile::kSiteInfoFile);
    if (!WriteInput(file, data, size))
        return;
    const int32_t flag = size >= sizeof(int32_t) ? [&] {
        int32_t value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }()
                                                 : 0;
    WriteInput(LocalFilePath(GetAppDirectory() + CSiteListFile::kConvertedFile), data, size);
    Require(CSiteListFile::IsConverted() == flag);
    if (CSiteListFile::ConvertSiteLists() != 0)
        return;
    CSiteItemList entries;
    Require(CSiteListFile::ReadList(CSiteListFile::kLanList, entries) == 0);
    Require(!entries.empty() && entries.front().nKind == CSiteItem::kGroup);
    Require(CSiteListFile::Text(entries.front().SiteInfo.szSiteName) == CSiteListFile::kDefaultGroup);
    // An older list that is not a whole number of records counts as missing.
    Require(entries.size() == 1 + (size % sizeof(CSiteInfo) == 0 ? size / sizeof(CSiteInfo) : 0));
    Require(CSiteListFile::IsConverted() == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzConnected, FuzzAutoLink, FuzzFavorites,
                                                    FuzzModem,     FuzzSiteList, FuzzConversion};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
