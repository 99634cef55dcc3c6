// The check list's editor without its window: where the sites come from, which picked sites are
// kept out as already listed and what the operator is told, removing rows, and CList.dat's bytes.
#include "programs/statusmonitor/CheckList.h"

#include "libs/statuslink/FixedText.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using corvina::CheckAddNotice;
using testing_support::TempStation;

// Port and password are the same for each record, so two records built from the same arguments can
// be compared whole. Fields not set here stay 0.
CSiteItem Item(int32_t kind, const char* id, const char* name, const char* address) {
    CSiteItem item{};
    item.nKind = kind;
    item.SiteInfo.wPort = 8080;
    item.SiteInfo.wPassword = 4321;
    osprane::WriteField(item.SiteInfo.szSiteID, id);
    osprane::WriteField(item.SiteInfo.szSiteName, name);
    osprane::WriteField(item.SiteInfo.szAddress, address);
    return item;
}

// The name is "Gate" for each one, which leaves code, address and the dial-up mark to tell sites
// apart. For a dial-up site the address holds a phone number.
CSiteAutoCheckInfo Site(const char* id, const char* address, bool dialUp = false) {
    CSiteAutoCheckInfo info{};
    info.SiteItem = Item(CSiteItem::kSite, id, "Gate", address);
    info.nDialUp = dialUp;
    return info;
}

// The object's memory as a string, used both to compare records whole and to build the files'
// contents by joining. It suits plain records that hold no pointers.
template <class T> std::string Bytes(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Order and repeats are kept, so one comparison shows what is in the list, where it stands and how
// often.
std::vector<std::string> Ids(const std::vector<CSiteAutoCheckInfo>& list) {
    std::vector<std::string> ids;
    for (const CSiteAutoCheckInfo& info : list)
        ids.push_back(osprane::ReadField(info.SiteItem.SiteInfo.szSiteID));
    return ids;
}

TEST(CheckListAdd, KeepsOutSitesWithTheSameCodeAndAddressAndSaysWhy) {
    struct Case {
        const char* what;
        std::vector<CSiteAutoCheckInfo> picked;
        std::vector<std::string> after;
        // How many of the picked sites are left out. In the last case the first B goes in and the
        // second is then found as listed, so one is skipped although the list held no B before the
        // call.
        size_t skipped;
        CheckAddNotice notice;
    };
    // The list holds A at 10.0.0.1 before each case.
    const Case cases[] = {
        {"a new site", {Site("B", "10.0.0.2")}, {"A", "B"}, 0, CheckAddNotice::None},
        {"the listed site alone", {Site("A", "10.0.0.1")}, {"A"}, 1, CheckAddNotice::AlreadyAdded},
        {"same code, other address", {Site("A", "10.0.0.9")}, {"A", "A"}, 0, CheckAddNotice::None},
        {"same address, other code", {Site("Z", "10.0.0.1")}, {"A", "Z"}, 0, CheckAddNotice::None},
        {"a listed one among others",
         {Site("B", "10.0.0.2"), Site("A", "10.0.0.1"), Site("C", "10.0.0.3")},
         {"A", "B", "C"},
         1,
         CheckAddNotice::DuplicatesSkipped},
        {"one site picked twice in one add",
         {Site("B", "10.0.0.2"), Site("B", "10.0.0.2")},
         {"A", "B"},
         1,
         CheckAddNotice::DuplicatesSkipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built again for each case, since the add changes the list in place.
        std::vector<CSiteAutoCheckInfo> list{Site("A", "10.0.0.1")};
        const corvina::CheckAddResult result = corvina::AddToCheckList(list, c.picked);
        EXPECT_EQ(c.after, Ids(list));
        EXPECT_EQ(c.skipped, result.skipped);
        // Added and skipped together must account for each pick: three picked with one skipped
        // means two added.
        EXPECT_EQ(c.picked.size() - c.skipped, result.added);
        EXPECT_EQ(c.notice, result.notice);
    }
}

TEST(CheckListAdd, CopiesTheWholeRecord) {
    std::vector<CSiteAutoCheckInfo> list;
    CSiteAutoCheckInfo site = Site("D", "0212345678", true);
    // Sets fields that play no part in finding duplicates, so that a copy of just the code and
    // address would fail the byte comparison.
    site.nCameraState[3] = 4;
    osprane::WriteField(site.szPerson, "Kim");
    corvina::AddToCheckList(list, {site});
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(Bytes(site), Bytes(list[0]));
}

// Rows are positions in the list as it was before the call. With {3, 0}, D and A go; if row 0 went
// first and the rest moved up, row 3 would no longer exist and D would stay. A row given twice
// takes out one record, and a row past the end is ignored.
TEST(CheckListRemove, TakesOutTheRecordsOfTheGivenRows) {
    struct Case {
        std::vector<size_t> rows;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{1}, {"A", "C", "D"}},      {{3, 0}, {"B", "C"}},       {{1, 2, 1}, {"A", "D"}},
        {{7}, {"A", "B", "C", "D"}}, {{}, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        // Four fresh sites for each case. Their addresses differ as well, though the check looks
        // at the codes.
        std::vector<CSiteAutoCheckInfo> list{Site("A", "1"), Site("B", "2"), Site("C", "3"), Site("D", "4")};
        corvina::RemoveFromCheckList(list, c.rows);
        EXPECT_EQ(c.after, Ids(list));
    }
}

// The text is the code with the name in brackets, and the image follows the dial-up mark rather
// than the look of the address.
TEST(CheckListRows, ShowCodeAndNameAndTheWayTheSiteIsReached) {
    EXPECT_EQ("A1(Gate)", corvina::CheckSiteText(Site("A1", "10.0.0.1")));
    EXPECT_EQ(corvina::kLanSiteImage, corvina::CheckSiteImage(Site("A1", "10.0.0.1")));
    EXPECT_EQ(corvina::kDialUpSiteImage, corvina::CheckSiteImage(Site("A1", "0212345678", true)));
    // A code that fills its field is read with its bound.
    CSiteAutoCheckInfo full = Site("", "1");
    // Ten letters are offered and the expected text shows the first eight, followed at once by the
    // name. Nothing from the neighbouring field may slip in between.
    osprane::WriteField(full.SiteItem.SiteInfo.szSiteID, "ABCDEFGHIJ", false);
    EXPECT_EQ("ABCDEFGH(Gate)", corvina::CheckSiteText(full));
}

// Each test gets its own station folder, made with the fixture object, so no test sees a list
// written by another.
class CheckListFiles : public ::testing::Test {
protected:
    std::string Folder() const { return (station.Root() / "data").string(); }
    // The LAN list holds a group, two sites and 50 stray bytes that do not make a record. The
    // dial-up list has its group after its site, so a loader cannot count on a group coming first.
    // Passing false leaves the dial-up file unwritten, which is how a missing list is set up.
    void WriteSiteLists(bool withDialUp = true) {
        station.WriteFile("data/LSiteCInfo.dat", Bytes(Item(CSiteItem::kGroup, "", "North", "")) +
                                                     Bytes(Item(CSiteItem::kSite, "L1", "Gate", "10.0.0.1")) +
                                                     Bytes(Item(CSiteItem::kSite, "L2", "Yard", "10.0.0.2")) +
                                                     std::string(50, 'x'));
        if (withDialUp)
            station.WriteFile("data/PSiteCInfo.dat",
                              Bytes(Item(CSiteItem::kSite, "P1", "Farm", "0311112222")) +
                                  Bytes(Item(CSiteItem::kGroup, "", "South", "")));
    }
    TempStation station;
};

TEST_F(CheckListFiles, LoadsTheSitesOfBothListsThenTheCheckList) {
    WriteSiteLists();
    CSiteAutoCheckInfo listed = Site("P1", "0311112222", true);
    // A time that the site lists do not carry. It shows that the listed record comes from
    // CList.dat itself and is not rebuilt from the site P1.
    listed.tOccurrence = 1234;
    station.WriteFile("data/CList.dat", Bytes(listed) + std::string(100, 'y'));
    std::vector<CSiteAutoCheckInfo> sites, checkList;
    ASSERT_EQ(corvina::SiteListsLoad::Loaded, corvina::LoadCheckListSources(Folder(), sites, checkList));
    // Groups are left out, the LAN sites come before the dial-up ones, and the stray bytes at the
    // end of the LAN file add nothing.
    EXPECT_EQ((std::vector<std::string>{"L1", "L2", "P1"}), Ids(sites));
    // The site records do not say how a site is reached; the mark comes from which of the two
    // files a site was read from.
    EXPECT_EQ(0, sites[0].nDialUp);
    EXPECT_EQ(1, sites[2].nDialUp);
    // A site of a list starts as the loader of check records makes one: cameras unknown.
    EXPECT_EQ(4, sites[0].nCameraState[15]);
    EXPECT_EQ(Bytes(Item(CSiteItem::kSite, "L1", "Gate", "10.0.0.1")), Bytes(sites[0].SiteItem));
    ASSERT_EQ(1u, checkList.size());
    EXPECT_EQ(Bytes(listed), Bytes(checkList[0]));
}

TEST_F(CheckListFiles, AMissingSiteListStopsTheLoadAndAMissingCheckListIsEmpty) {
    WriteSiteLists(false);
    station.WriteFile("data/CList.dat", Bytes(Site("L1", "10.0.0.1")));
    std::vector<CSiteAutoCheckInfo> sites, checkList;
    // The LAN list has been read by the time the dial-up list is found missing, so its two sites
    // are already in the vector. After Failed a caller may hold part of the sites, and the check
    // list is not read even though its file is there.
    EXPECT_EQ(corvina::SiteListsLoad::Failed, corvina::LoadCheckListSources(Folder(), sites, checkList));
    EXPECT_EQ((std::vector<std::string>{"L1", "L2"}), Ids(sites));
    EXPECT_TRUE(checkList.empty());

    WriteSiteLists();
    std::filesystem::remove(station.Root() / "data/CList.dat");
    // The vector still holds L1 and L2 from the failed load, and the count of three below is meant
    // for a fresh one.
    sites.clear();
    EXPECT_EQ(corvina::SiteListsLoad::Loaded, corvina::LoadCheckListSources(Folder(), sites, checkList));
    EXPECT_EQ(3u, sites.size());
    EXPECT_TRUE(checkList.empty());
}

TEST_F(CheckListFiles, SaveWritesEveryRecordWholeInListOrderForTheOwnerOnly) {
    WriteSiteLists();
    const std::vector<CSiteAutoCheckInfo> list{Site("B", "2"), Site("A", "1", true)};
    ASSERT_TRUE(corvina::SaveCheckList(Folder(), list));
    const std::filesystem::path file = station.Root() / "data/CList.dat";
    // The file is the records end to end, with no header or count, so the number of records
    // follows from the file's size.
    EXPECT_EQ(Bytes(list[0]) + Bytes(list[1]), TempStation::ReadFile(file));
    struct stat st {};
    ASSERT_EQ(0, ::stat(file.c_str(), &st));
    // The mask drops the file type bits from the mode and leaves the permissions: read and write
    // for the owner, nothing for group and others.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    // An empty list leaves an empty file, and what is saved is what the next load reads.
    ASSERT_TRUE(corvina::SaveCheckList(Folder(), {}));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(0u, std::filesystem::file_size(file));
    // Writes two records over the file just emptied. The site lists written at the start are
    // needed for the load that follows, which fails without them.
    ASSERT_TRUE(corvina::SaveCheckList(Folder(), list));
    std::vector<CSiteAutoCheckInfo> sites, checkList;
    corvina::LoadCheckListSources(Folder(), sites, checkList);
    ASSERT_EQ(2u, checkList.size());
    EXPECT_EQ(Bytes(list[1]), Bytes(checkList[1]));
}

TEST_F(CheckListFiles, ASaveThatCannotReplaceTheFileSaysSo) {
    // A folder in the file's place cannot be replaced, whoever runs the test.
    station.WriteFile("data/CList.dat/keep", "x");
    // The save must report the failure and leave what was there alone. The file inside keeps the
    // folder from being empty, so it cannot simply be swapped for a file.
    EXPECT_FALSE(corvina::SaveCheckList(Folder(), {Site("NEW", "2")}));
    EXPECT_EQ("x", TempStation::ReadFile(station.Root() / "data/CList.dat/keep"));
}

} // namespace
