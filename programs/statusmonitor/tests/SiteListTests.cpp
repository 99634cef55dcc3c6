// The site list as the tree shows it: file outcomes, placement of groups and sites, item texts.
#include "programs/statusmonitor/SiteList.h"

#include "libs/statuslink/FixedText.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::TempStation;

// The braces zero the whole record first, so fields a test does not name hold zeros rather than
// stack garbage.
CSiteItem Item(int32_t kind, const char* id, const char* name) {
    CSiteItem item{};
    item.nKind = kind;
    osprane::WriteField(item.SiteInfo.szSiteID, id);
    osprane::WriteField(item.SiteInfo.szSiteName, name);
    return item;
}

// The list file is taken to be plain records laid end to end with no header, so two items make
// exactly 2 * sizeof(CSiteItem) bytes.
std::string FileOf(const std::vector<CSiteItem>& items) {
    return std::string(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(CSiteItem));
}

TEST(SiteListFile, OutcomesByFileLength) {
    TempStation station;
    const std::string folder = station.Root().string();
    // Starting with one record lets the next two checks show that a missing file also empties the
    // caller's vector.
    std::vector<CSiteItem> records{Item(1, "x", "y")};
    EXPECT_EQ(corvina::SiteListLoad::NotFound, corvina::LoadSiteList(folder, corvina::kLanList, records));
    EXPECT_TRUE(records.empty());

    station.WriteFile("LSiteCInfo.dat", "");
    EXPECT_EQ(corvina::SiteListLoad::Empty, corvina::LoadSiteList(folder, corvina::kLanList, records));

    // Not a whole number of records: an empty tree, no error.
    station.WriteFile("LSiteCInfo.dat", std::string(100, 'a'));
    EXPECT_EQ(corvina::SiteListLoad::Loaded, corvina::LoadSiteList(folder, corvina::kLanList, records));
    EXPECT_TRUE(records.empty());
}

TEST(SiteListFile, EachListTypeReadsItsOwnFile) {
    TempStation station;
    const std::string folder = station.Root().string();
    station.WriteFile("LSiteCInfo.dat", FileOf({Item(0, "", "LAN"), Item(1, "L1", "one")}));
    // The letter case of this name differs from the LAN file's on purpose of the check below: the
    // dial-up load must still find it.
    station.WriteFile("psitecinfo.DAT", FileOf({Item(1, "P1", "dial")}));
    std::vector<CSiteItem> records;
    ASSERT_EQ(corvina::SiteListLoad::Loaded, corvina::LoadSiteList(folder, corvina::kLanList, records));
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ("L1 (one)", corvina::ItemText(records[1]));
    ASSERT_EQ(corvina::SiteListLoad::Loaded, corvina::LoadSiteList(folder, corvina::kDialUpList, records));
    // The vector still held the two LAN records, so a count of one shows that a load replaces the
    // contents instead of appending.
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("P1 (dial)", corvina::ItemText(records[0]));
}

TEST(SiteTreePlaces, SitesGoUnderTheGroupBeforeThem) {
    const std::vector<CSiteItem> records{
        Item(1, "A", "before any group"), Item(0, "", "North"), Item(1, "N1", "n1"), Item(1, "N2", "n2"),
        Item(7, "Q", "odd kind"),         Item(0, "", "South"), Item(1, "S1", "s1"),
    };
    // A parent is an index into the records, with -1 for the top level. Record 0 has no group
    // before it and stays at the top, records 2 and 3 hang under group 1, and record 6 under group
    // 5. The unknown kind 7 at record 4 gets no tree item.
    const std::vector<int> expected{-1, -1, 1, 1, corvina::TreePlace::kNoItem, -1, 5};
    std::vector<corvina::TreePlace> places = corvina::PlaceInTree(records);
    ASSERT_EQ(expected.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i)
        EXPECT_EQ(expected[i], places[i].parent) << "record " << i;
    // A group shows its name alone; a site shows its code with the name in brackets.
    EXPECT_EQ("North", corvina::ItemText(records[1]));
    EXPECT_EQ("N1 (n1)", corvina::ItemText(records[2]));
}

TEST(SiteTreePlaces, FullFieldsAreReadWithTheirBound) {
    CSiteItem item{};
    item.nKind = 1;
    // Both fields are filled to the last byte, leaving no terminator. A read that looked for one
    // would run from the code into whatever follows it.
    std::memset(item.SiteInfo.szSiteID, 'I', sizeof item.SiteInfo.szSiteID);
    std::memset(item.SiteInfo.szSiteName, 'N', sizeof item.SiteInfo.szSiteName);
    EXPECT_EQ(std::string(8, 'I') + " (" + std::string(50, 'N') + ")", corvina::ItemText(item));
}

} // namespace
