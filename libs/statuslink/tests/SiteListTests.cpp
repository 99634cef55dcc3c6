/*
 * Writes site list files as raw records into a temporary station folder and checks what the two
 * list managers make of them. Item and Check build the records and Bytes joins them, so the files
 * have the layout of the structs in memory. The tests cover which records are kept, what happens
 * to files that are missing, cut short or of an odd size, and which results the loaders return.
 */
#include "libs/statuslink/ConnectInfoManager.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using testing_support::TempStation;

namespace {

// Only a site gets a port and a password; a group has 0 in both. The record is zeroed first
// because its bytes go into a file as they are, including whatever is not set here.
CSiteItem Item(int32_t kind, const char* name, const char* address = "", const char* id = "") {
    CSiteItem item;
    std::memset(&item, 0, sizeof item);
    item.nKind = kind;
    item.SiteInfo.wPort = kind == CSiteItem::kSite ? 8080 : 0;
    item.SiteInfo.wPassword = kind == CSiteItem::kSite ? 1234 : 0;
    osprane::WriteField(item.SiteInfo.szAddress, address);
    osprane::WriteField(item.SiteInfo.szSiteID, id);
    osprane::WriteField(item.SiteInfo.szSiteName, name);
    return item;
}

// Records follow each other with nothing between them, so record n starts at n times the record's
// size.
template <typename Record> std::string Bytes(std::initializer_list<Record> records) {
    std::string bytes;
    for (const Record& record : records)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    return bytes;
}

// The values set here differ from those InitCheckInfo gives, for example camera state 1 against 4
// and connected 1 against 0. A loader that reset the fields after reading them would be noticed.
CSiteAutoCheckInfo Check(int32_t kind, const char* name) {
    CSiteAutoCheckInfo info;
    CSiteAutoCheckInfoManager::InitCheckInfo(&info);
    info.SiteItem = Item(kind, name, "10.0.0.9", "S1");
    info.nCameraState[0] = 1;
    info.nConnected = 1;
    info.nDialUp = 1;
    info.tOccurrence = 77;
    return info;
}

} // namespace

TEST(SiteRecords, ASiteListOfGroupsAndSitesYieldsTheSitesInOrder) {
    TempStation station;
    // Two groups and three sites, then four stray bytes that are too few for a record and must be
    // ignored.
    station.WriteFile(
        "data/LSiteCInfo.dat",
        Bytes({Item(CSiteItem::kGroup, "Head office"), Item(CSiteItem::kSite, "Gate", "10.0.0.1", "G1"),
               Item(CSiteItem::kSite, "Yard", "10.0.0.2", "Y1"), Item(CSiteItem::kGroup, "Branch"),
               Item(CSiteItem::kSite, "Door", "10.0.0.3", "D1")}) +
            "rest");
    CSiteAutoCheckInfoList list;
    // The second argument picks the file: 1 reads LSiteCInfo.dat and 2 reads PSiteCInfo.dat.
    ASSERT_EQ(CSiteAutoCheckInfoManager::LoadToSiteInfo(&list, 1, ""), 1);
    ASSERT_EQ(list.size(), 3u);
    std::vector<std::string> names;
    for (const auto& info : list) {
        names.push_back(osprane::ReadField(info.SiteItem.SiteInfo.szSiteName));
        EXPECT_EQ(info.SiteItem.SiteInfo.wPort, 8080);
        EXPECT_EQ(info.SiteItem.SiteInfo.wPassword, 1234);
        // A site list record holds no camera states, so they come out as InitCheckInfo sets them.
        EXPECT_EQ(info.nCameraState[15], 4);
        EXPECT_EQ(info.nConnected, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Gate", "Yard", "Door"}));
    EXPECT_EQ(osprane::ReadField(list.front().SiteItem.SiteInfo.szAddress), "10.0.0.1");
}

TEST(SiteRecords, TheDialUpListAndGroupOnlyLists) {
    TempStation station;
    station.WriteFile("data/PSiteCInfo.dat", Bytes({Item(CSiteItem::kSite, "Farm", "0123456789")}));
    CSiteAutoCheckInfoList list;
    ASSERT_EQ(CSiteAutoCheckInfoManager::LoadToSiteInfo(&list, 2, ""), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().nDialUp, 0) << "the caller marks dial-up sites";
    EXPECT_EQ(list.front().nCameraState[0], 4);

    station.WriteFile("data/LSiteCInfo.dat",
                      Bytes({Item(CSiteItem::kGroup, "A"), Item(CSiteItem::kGroup, "B")}));
    list.clear();
    // A file holding only groups still loads with 1, so a caller must look at the list itself to
    // learn whether there are sites.
    EXPECT_EQ(CSiteAutoCheckInfoManager::LoadToSiteInfo(&list, 1, ""), 1);
    EXPECT_TRUE(list.empty());
    // An unknown list number, a null list and a missing file all give 0.
    EXPECT_EQ(CSiteAutoCheckInfoManager::LoadToSiteInfo(&list, 3, ""), 0);
    EXPECT_EQ(CSiteAutoCheckInfoManager::LoadToSiteInfo(nullptr, 1, ""), 0);
    std::filesystem::remove(station.Root() / "data" / "LSiteCInfo.dat");
    EXPECT_EQ(CSiteAutoCheckInfoManager::LoadToSiteInfo(&list, 1, ""), 0);
}

TEST(SiteRecords, TheCheckListKeepsWholeRecordsOfSitesOnly) {
    TempStation station;
    std::string bytes = Bytes(
        {Check(CSiteItem::kSite, "One"), Check(CSiteItem::kGroup, "Group"), Check(CSiteItem::kSite, "Two")});
    bytes.append(100, 'x'); // a partial record
    station.WriteFile("data/CList.dat", bytes);
    CSiteAutoCheckInfoList list;
    // Of three whole records the group is dropped, and so are the 100 bytes after them, which
    // leaves two. The incomplete end does not make the load fail.
    ASSERT_EQ(CSiteAutoCheckInfoManager::GetLoadedCheckListFile(&list), 1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(osprane::ReadField(list.back().SiteItem.SiteInfo.szSiteName), "Two");
    EXPECT_EQ(list.front().nCameraState[0], 1) << "check records keep all their fields";
    EXPECT_EQ(list.front().nDialUp, 1);
    EXPECT_EQ(list.front().tOccurrence, 77);
}

TEST(SiteRecords, TheMirenkoEditionKeepsItsFilesUnderSetupd) {
    TempStation station;
    plat::Settings::SetDword(plat::Hive::LocalMachine, "software\\zer4", "COemType", 100);
    // Both files exist only under SETUPD, so finding them shows that the setting changed the
    // folder for the check list and for the conversion flag alike.
    station.WriteFile("SETUPD/CList.dat", Bytes({Check(CSiteItem::kSite, "View")}));
    station.WriteFile("SETUPD/cflist.dat", std::string("\1\0\0\0", 4));
    CSiteAutoCheckInfoList list;
    ASSERT_EQ(CSiteAutoCheckInfoManager::GetLoadedCheckListFile(&list), 1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(CSiteAutoCheckInfoManager::IsConvertedSiteList(), 1);
}

TEST(SiteRecords, TheErrorHistoryKeepsEveryRecord) {
    TempStation station;
    CSiteAutoCheckInfoList list;
    // No file exists yet. The list simply stays empty.
    CSiteAutoCheckInfoManager::LoadToErrHistory(&list);
    EXPECT_TRUE(list.empty());
    station.WriteFile("data/ErrHis.dat",
                      Bytes({Check(CSiteItem::kSite, "A"), Check(CSiteItem::kGroup, "B")}));
    CSiteAutoCheckInfoManager::LoadToErrHistory(&list);
    // The group is kept here, unlike in the check list, which drops it.
    EXPECT_EQ(list.size(), 2u);
    CSiteAutoCheckInfoManager::LoadToErrHistory(nullptr);
}

TEST(SiteRecords, TheConversionFlag) {
    TempStation station;
    EXPECT_EQ(CSiteAutoCheckInfoManager::IsConvertedSiteList(), 0);
    station.WriteFile("data/cflist.dat", "");
    EXPECT_EQ(CSiteAutoCheckInfoManager::IsConvertedSiteList(), 0);
    // The length is given because the bytes include zeros; without it the string would end after
    // the first byte. Three bytes are not enough for the flag and count as not converted, just
    // like an empty or missing file. Only the full four, 1 0 0 0, give 1.
    station.WriteFile("data/cflist.dat", std::string("\1\0\0", 3));
    EXPECT_EQ(CSiteAutoCheckInfoManager::IsConvertedSiteList(), 0);
    station.WriteFile("data/cflist.dat", std::string("\1\0\0\0", 4));
    EXPECT_EQ(CSiteAutoCheckInfoManager::IsConvertedSiteList(), 1);
}

TEST(SiteRecords, InitCheckInfoClearsEverythingButTheCameraStates) {
    CSiteAutoCheckInfo info;
    // Filling the record with 0x55 makes a field that InitCheckInfo skips show up as something
    // other than 0 or 4.
    std::memset(&info, 0x55, sizeof info);
    CSiteAutoCheckInfoManager::InitCheckInfo(&info);
    EXPECT_EQ(info.SiteItem.nKind, 0);
    EXPECT_EQ(info.szPersonPhone[15], 0);
    for (int32_t state : info.nCameraState)
        EXPECT_EQ(state, 4);
    CSiteAutoCheckInfoManager::InitCheckInfo(nullptr);
}

TEST(ConnectInfoManager, TheOldListHoldsConnectRecordsOfTheirOwnSize) {
    TempStation station;
    struct Case {
        size_t bytes;
        int count;
    };
    const CSiteInfo first = Item(CSiteItem::kSite, "Old one", "10.1.1.1", "O1").SiteInfo;
    const CSiteInfo second = Item(CSiteItem::kSite, "Old two", "10.1.1.2", "O2").SiteInfo;
    const std::string two = Bytes({first, second});
    // A record is 92 bytes, so 184 bytes hold two. 93 bytes are one record and one byte over, 188
    // are two records and four over, and both give no records at all: an odd size rejects the
    // whole file instead of just its end. The load returns 0 each time, so only the count tells.
    for (const Case c : {Case{184, 2}, Case{93, 0}, Case{92 * 2 + 4, 0}, Case{0, 0}}) {
        std::string bytes = two;
        bytes.resize(c.bytes, 'x');
        station.WriteFile("Data/SiteInfo.dat", bytes);
        CConnectInfoManager manager;
        ASSERT_EQ(manager.LoadConnectInfoForLan(), 0) << c.bytes;
        EXPECT_EQ(manager.GetCount(), c.count) << c.bytes;
    }
    CConnectInfoManager manager;
    // The last round left the file empty. The same manager then loads the full file, which shows
    // that it can be loaded again.
    ASSERT_EQ(manager.LoadConnectInfoForLan(), 0);
    ASSERT_EQ(manager.GetCount(), 0);
    station.WriteFile("Data/SiteInfo.dat", two);
    ASSERT_EQ(manager.LoadConnectInfoForLan(), 0);
    ASSERT_NE(manager.GetSiteInfo(1), nullptr);
    EXPECT_EQ(osprane::ReadField(manager.GetSiteInfo(1)->szSiteName), "Old two");
    // With two records the valid indexes are 0 and 1. Reading outside them gives null, and setting
    // at 2 is refused, so the list cannot grow this way.
    EXPECT_EQ(manager.GetSiteInfo(-1), nullptr);
    EXPECT_EQ(manager.GetSiteInfo(2), nullptr);
    EXPECT_FALSE(manager.SetSiteInfo(2, &first));
    EXPECT_TRUE(manager.SetSiteInfo(1, &first));
    EXPECT_EQ(osprane::ReadField(manager.GetSiteInfo(1)->szSiteID), "O1");
    EXPECT_EQ(TempStation::ReadFile(station.Root() / "Data" / "SiteInfo.dat"), two)
        << "the file is not written";
}

TEST(ConnectInfoManager, AMissingListIsCreatedEmpty) {
    TempStation station;
    std::filesystem::create_directories(station.Root() / "Data");
    // The folder is there but the file is not. Loading creates the file, so a load can write to
    // the disk, and it fails with -1 only once the folder is gone too.
    CConnectInfoManager manager;
    EXPECT_EQ(manager.LoadConnectInfoForLan(), 0);
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "Data" / "SiteInfo.dat"));
    std::filesystem::remove_all(station.Root() / "Data");
    EXPECT_EQ(manager.LoadConnectInfoForLan(), -1) << "no folder to create it in";
}
