// Favorites.dat: the 44-byte header kept, the block's count written from the records, records of
// 1928 bytes; damaged and hostile files give an empty list and lose nothing on disk.
#include "source/center/connect/FavoritesFile.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

// Gives each entry its own port, address, ID and masks, so a value written to the wrong slot
// shows. The record starts zeroed, which lets the tests compare unused entries with zero bytes. At
// most 16 sites fit, and the shifted masks are cut to 16 bits: entry 1 has camera mask 0x0202,
// entry 2 mosaic mask 0x003C.
tagFAVORITE_RECORD FavoriteRecord(const char* name, int sites, int current) {
    tagFAVORITE_RECORD record{};
    CFavoritesFile::SetName(record, name);
    for (int i = 0; i < sites; ++i) {
        CSiteInfo& site = record.aSite[i];
        site.wPort = static_cast<uint16_t>(8080 + i);
        site.wPassword = 1234;
        std::snprintf(site.szAddress, sizeof site.szAddress, "10.0.0.%d", i + 1);
        std::snprintf(site.szSiteID, sizeof site.szSiteID, "S%d", i);
        std::snprintf(site.szSiteName, sizeof site.szSiteName, "Site %d", i);
        record.awCameraMask[i] = static_cast<uint16_t>(0x0101u << i);
        record.awMosaicMask[i] = static_cast<uint16_t>(0x000Fu << i);
    }
    record.nCurSite = current;
    // The highest slot in use, so 2 for three sites and -1 for none.
    record.nSiteTop = sites - 1;
    return record;
}

// Copies the four bytes, since an offset in a string need not be aligned for an int32_t. The
// caller sees to it that four bytes are there.
int32_t Int32At(const std::string& bytes, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

class FavoritesFileTest : public ::testing::Test {
protected:
    std::filesystem::path Path() const { return station.Root() / "data" / "Favorites.dat"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(Path()); }

    testing_support::TempStation station;
};

// Pins the layout: 44 bytes of header, a block of 72 with the count at 44 and the flag at 48, then
// the records from byte 116. Files already on disk depend on these offsets.
TEST_F(FavoritesFileTest, TwoFavoritesWriteTheFileByteForByte) {
    CFavoritesFile file;
    file.Add(FavoriteRecord("Office", 3, 1));
    file.Add(FavoriteRecord("Yard", 1, 0));
    file.SetShowAfterConnect(true);
    EXPECT_EQ(CFavoritesFile::DefaultPath(), Path());
    ASSERT_EQ(file.Save(CFavoritesFile::DefaultPath()), CFavoritesFile::kOk);

    const std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 3972u) << "44 + 72 + 2 x 1928";
    EXPECT_EQ(bytes.substr(0, 44), std::string(44, '\0')) << "a new file's header is zero";
    EXPECT_EQ(Int32At(bytes, 44), 2) << "the count";
    EXPECT_EQ(bytes[48], 1) << "the show-after-connect flag";
    EXPECT_EQ(bytes.substr(49, 67), std::string(67, '\0'));
    // The first record: name, its three sites, masks and slots at their offsets.
    const size_t r0 = 116;
    EXPECT_EQ(std::string(bytes.data() + r0), "Office");
    EXPECT_EQ(bytes.substr(r0 + 6, 122), std::string(122, '\0')) << "the rest of the name field";
    // The entries start at 128 and take 92 bytes each, so the third begins at 312 within the
    // record, with its address 4 bytes in, after port and password, and its ID 34 bytes in.
    EXPECT_EQ(std::string(bytes.data() + r0 + 128 + 92 * 2 + 4), "10.0.0.3");
    EXPECT_EQ(std::string(bytes.data() + r0 + 128 + 92 * 2 + 34), "S2");
    // Thirteen unused entries follow the three filled ones. Sixteen times 92 after the 128 bytes
    // of name ends at 1600, where the camera masks begin.
    EXPECT_EQ(bytes.substr(r0 + 128 + 92 * 3, 92 * 13), std::string(92 * 13, '\0')) << "unsaved entries";
    // Entry 1 of the camera masks is 0x0202, so both its bytes are 2. The mosaic masks start 32
    // bytes later, at 1632, and their entry 2, 0x003C, has its low byte first.
    EXPECT_EQ(static_cast<uint8_t>(bytes[r0 + 1600 + 2]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(bytes[r0 + 1600 + 3]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(bytes[r0 + 1632 + 4]), 0x3C);
    // The current slot and the top slot follow the masks at 1664 and 1668; the 256 zero bytes from
    // 1672 complete the 1928.
    EXPECT_EQ(Int32At(bytes, r0 + 1664), 1);
    EXPECT_EQ(Int32At(bytes, r0 + 1668), 2);
    EXPECT_EQ(bytes.substr(r0 + 1672, 256), std::string(256, '\0'));
    EXPECT_EQ(std::string(bytes.data() + r0 + 1928), "Yard");

    // The records hold site passwords: the owner alone reads the file.
    struct stat info {};
    ASSERT_EQ(::stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Read back, a foreign header survives a rewrite unchanged.
    std::string withHeader = bytes;
    // The header is filled with 0xA0 to 0xCB, values that a new file does not have, so a save that
    // wrote its own header would fail the last comparison.
    for (size_t i = 0; i < 44; ++i)
        withHeader[i] = static_cast<char>(0xA0 + i);
    station.WriteFile("data/Favorites.dat", withHeader);
    CFavoritesFile again;
    ASSERT_EQ(again.Load(Path()), CFavoritesFile::kOk);
    ASSERT_EQ(again.Count(), 2u);
    EXPECT_TRUE(again.GetShowAfterConnect());
    EXPECT_EQ(CFavoritesFile::NameOf(again.Entries()[1]), "Yard");
    EXPECT_EQ(again.Find("Yard"), 1);
    EXPECT_EQ(again.Find("yard"), -1) << "names compare exactly";
    ASSERT_EQ(again.Save(Path()), CFavoritesFile::kOk);
    EXPECT_EQ(Bytes(), withHeader);
}

TEST_F(FavoritesFileTest, DamagedAndHostileFilesLoadAsEmptyAndStayOnDisk) {
    CFavoritesFile good;
    good.Add(FavoriteRecord("Office", 2, 0));
    good.Add(FavoriteRecord("Yard", 1, 0));
    // Two records make 3972 bytes, and withCount changes nothing but the four bytes of the count,
    // so its cases differ from a good file in that one value.
    const std::string valid = good.Serialize();
    auto withCount = [&](int32_t count) {
        std::string bytes = valid;
        std::memcpy(bytes.data() + 44, &count, sizeof count);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        int result;
    };
    // 116 bytes is the least a file may have: 115 is short, while 116 with a count of 0 is a good
    // empty list. The cut file still claims two records but holds one and 1927 bytes of the next,
    // and then not even the whole one is taken.
    const Case cases[] = {
        {"115 bytes", std::string(115, '\x01'), CFavoritesFile::kShort},
        {"header and block only, count 0", withCount(0).substr(0, 116), CFavoritesFile::kOk},
        {"count above the records present", withCount(3), CFavoritesFile::kBadCount},
        {"a huge count", withCount(0x7FFFFFFF), CFavoritesFile::kBadCount},
        {"a negative count", withCount(-1), CFavoritesFile::kBadCount},
        {"the last record cut short", valid.substr(0, valid.size() - 1), CFavoritesFile::kBadCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        station.WriteFile("data/Favorites.dat", c.bytes);
        CFavoritesFile file;
        // The list and the flag are filled before the load, so the checks show that a refused file
        // clears the old state instead of leaving it in place.
        file.Add(FavoriteRecord("stale", 1, 0));
        file.SetShowAfterConnect(true);
        EXPECT_EQ(file.Load(Path()), c.result);
        EXPECT_EQ(file.Count(), 0u);
        EXPECT_FALSE(file.GetShowAfterConnect());
        EXPECT_EQ(Bytes(), c.bytes) << "loading never changes the file";
    }
    // A missing file has its own result, apart from a damaged one.
    std::filesystem::remove(Path());
    CFavoritesFile none;
    EXPECT_EQ(none.Load(Path()), CFavoritesFile::kNoFile);
}

TEST_F(FavoritesFileTest, AFailedSaveIsReportedAndReplacesNothing) {
    CFavoritesFile file;
    file.Add(FavoriteRecord("Office", 2, 0));
    ASSERT_EQ(file.Save(Path()), CFavoritesFile::kOk);
    const std::string before = Bytes();
    // A folder standing where the new file would be renamed to makes the write fail.
    const std::filesystem::path blocked = station.Root() / "data" / "Blocked.dat";
    // A plain file cannot be renamed over a folder, so the save gets as far as its last step and
    // fails there.
    std::filesystem::create_directories(blocked / "inside");
    file.Add(FavoriteRecord("Yard", 1, 0));
    EXPECT_EQ(file.Save(blocked), CFavoritesFile::kWriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside")) << "what stood there stays";
    EXPECT_EQ(Bytes(), before);
    // The two entries are Favorites.dat and Blocked.dat; a third would be the new file left under
    // its temporary name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(station.Root() / "data"),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left behind";
}

TEST_F(FavoritesFileTest, NamesAreCutToTheFieldAndFilledEntriesStayWithinSixteenSlots) {
    tagFAVORITE_RECORD record = FavoriteRecord("x", 3, 0);
    // The field has 128 bytes, so 127 characters stay and the last byte ends the text.
    CFavoritesFile::SetName(record, std::string(200, 'n'));
    EXPECT_EQ(CFavoritesFile::NameOf(record), std::string(127, 'n'));
    EXPECT_EQ(record.szName[127], '\0');

    // Three sites saved with slot 4 the highest (two slots open but not connected at saving).
    record.nSiteTop = 4;
    // Slots 3 and 4 lie within the top slot but are blank, so they are passed over.
    EXPECT_EQ(CFavoritesFile::FilledEntries(record), (std::vector<int>{0, 1, 2}));
    // With the top slot at 1 the third entry is left out although it is filled: an entry counts
    // when it is both filled and no higher than the top slot.
    record.nSiteTop = 1;
    EXPECT_EQ(CFavoritesFile::FilledEntries(record), (std::vector<int>{0, 1}));
    // A negative top slot gives no entries at all.
    record.nSiteTop = -7;
    EXPECT_TRUE(CFavoritesFile::FilledEntries(record).empty());
    // A hostile top slot reads no further than the sixteenth entry.
    tagFAVORITE_RECORD full = FavoriteRecord("all", 16, 0);
    full.nSiteTop = 0x40000000;
    EXPECT_EQ(CFavoritesFile::FilledEntries(full).size(), 16u);
}

} // namespace
