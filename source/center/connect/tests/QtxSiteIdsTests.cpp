// The connection limit of maxconn.dat: made with "5" on a new station, read from its first five
// bytes, and kept at the default for anything outside 1 to 256.
#include "source/center/connect/QtxSiteIds.h"

#include "platform/base/FileLookup.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The station is declared before ids, so it is built first and destroyed last, and the folder is
// there for as long as ids is.
class ConnectionLimitTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return station.Root() / "Data" / "maxconn.dat"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(File()); }

    testing_support::TempStation station;
    CQtxSiteIds ids;
};

TEST_F(ConnectionLimitTest, ANewStationGetsTheFileOfFiveSites) {
    // The limit is held as an index, one less than the number of sites, so five sites read as 4.
    // This is also its value before any load.
    EXPECT_EQ(ids.GetConnectionLimit(), 4);
    EXPECT_EQ(ids.LoadConnectionLimit(), 4);
    // The length is given because a plain literal would end at the first NUL. The file is the
    // digit and four NULs, five bytes in all.
    EXPECT_EQ(Bytes(), std::string("5\0\0\0\0", 5));
    const auto stamp = std::filesystem::last_write_time(File());
    // A second object has no state from the first load, so its answer has to come from its own
    // load.
    CQtxSiteIds again;
    EXPECT_EQ(again.LoadConnectionLimit(), 4) << "the file it made reads back as five sites";
    EXPECT_EQ(std::filesystem::last_write_time(File()), stamp) << "an existing file is not rewritten";
}

TEST_F(ConnectionLimitTest, TheNumberInTheFirstFiveBytesGivesTheLimit) {
    struct Case {
        std::string file;
        int index;
    };
    // A number from 1 to 256 gives itself less one, so "16" gives 15, and the rest gives 4.
    // Parsing skips leading blanks and stops at the first character that is no digit. "000123" is
    // cut to "00012", which is 12 and gives 11. In the last case the text ends at the NUL, so the
    // 99 behind it does not count.
    const Case cases[] = {
        {"1", 0},
        {"16", 15},
        {"256", 255},
        {"257", 4},
        {"0", 4},
        {"300", 4},
        {"-3", 4},
        {"", 4},
        {"abc", 4},
        {" 7\r\n", 6},
        {"8 sites", 7},
        {"00012", 11},
        {"000123", 11}, // only five bytes are read
        {"123456", 4},  // 12345
        {std::string("9\0"
                     "99",
                     4),
         8},
    };
    for (const Case& c : cases) {
        station.WriteFile("Data/maxconn.dat", c.file);
        // A fresh object for each case, so that an index left by the case before cannot pass for
        // this one's result.
        ids = CQtxSiteIds{};
        EXPECT_EQ(ids.LoadConnectionLimit(), c.index) << c.file;
        EXPECT_EQ(ids.GetConnectionLimit(), c.index) << c.file;
        EXPECT_EQ(Bytes(), c.file) << "the file is only read";
    }
}

TEST_F(ConnectionLimitTest, AFileThatCannotBeReadKeepsTheDefaultAndStays) {
    station.WriteFile("Data/maxconn.dat", "2");
    // The index 1 differs from the default 4, so the 4 expected below can only come from a reset
    // and not from a value kept over the failed load.
    ASSERT_EQ(ids.LoadConnectionLimit(), 1);
    std::filesystem::remove(File());
    std::filesystem::create_directories(File()); // a folder in the file's place
    EXPECT_EQ(ids.LoadConnectionLimit(), 4) << "each load starts again from the default";
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

} // namespace

// The text-data site ids of qtxid.dat: pruned to the listed sites, stored in place or appended,
// and files that do not fit read as empty and left alone.
namespace {

namespace fs = std::filesystem;

// A record laid out by hand: the site ID in 8 bytes, the id in 21, NUL-padded.
std::string IdRecord(const std::string& site, const std::string& id) {
    // The 29 bytes are 8 for the site and 21 for the id. Both replacements below swap equal
    // lengths, so the record keeps its size as long as the texts fit their fields; a longer site
    // would run into the id.
    std::string r(29, '\0');
    r.replace(0, site.size(), site);
    r.replace(8, id.size(), id);
    return r;
}

class QtxSiteIdsTest : public ::testing::Test {
protected:
    fs::path File() const { return station.Root() / "Data" / "qtxid.dat"; }
    std::string Bytes() const { return testing_support::TempStation::ReadFile(File()); }
    void Write(const std::string& bytes) const { station.WriteFile("Data/qtxid.dat", bytes); }
    // The address book as the main window holds it: these site IDs, any case.
    void LoadListing(std::vector<std::string> listed) {
        // The list is captured by value, so the predicate owns its strings and does not depend on
        // the parameter's lifetime.
        ids.Load([listed](std::string_view site) {
            for (const std::string& s : listed)
                if (plat::EqualsNoCase(s, site))
                    return true;
            return false;
        });
    }
    // Joins each entry as "site=id", so that one comparison checks the count, the order and both
    // texts.
    std::vector<std::string> Table() const {
        std::vector<std::string> rows;
        for (size_t n = 0; n < ids.GetCount(); ++n)
            rows.push_back(std::string(ids.GetEntry(n).szSiteID) + "=" + ids.GetEntry(n).szQtxID);
        return rows;
    }

    testing_support::TempStation station;
    CQtxSiteIds ids;
};

TEST_F(QtxSiteIdsTest, RecordsOfSitesNoLongerListedArePrunedFromTheFile) {
    // Bytes behind a text's NUL are not part of it.
    std::string a = IdRecord("SiteA", "POS-1");
    // The text "SiteA" ends at byte 5, so byte 7, the last of the field, lies behind its NUL. The
    // rewritten file below is expected without this byte, since pruning writes the texts back
    // padded with NULs.
    a[7] = 'x';
    Write(a + IdRecord("SiteB", "POS-2") + IdRecord("SiteC", "POS-3"));
    LoadListing({"sitea", "SITEC"});
    EXPECT_EQ(Table(), (std::vector<std::string>{"SiteA=POS-1", "SiteC=POS-3"}));
    EXPECT_EQ(Bytes(), IdRecord("SiteA", "POS-1") + IdRecord("SiteC", "POS-3")) << "two records of 29 bytes";
    EXPECT_EQ(ids.FindSiteId("POS-3"), "SiteC");
    EXPECT_EQ(ids.FindSiteId("pos-3"), "") << "ids compare with their case";
    EXPECT_EQ(ids.FindSiteId("POS-2"), "");

    // Nothing dropped: the file is only read.
    const std::string kept = Bytes();
    // Equal bytes alone would not show a rewrite with the same content, so the write time is
    // compared too.
    const auto stamp = fs::last_write_time(File());
    LoadListing({"SiteA", "SiteC"});
    EXPECT_EQ(Table().size(), 2u);
    EXPECT_EQ(Bytes(), kept);
    EXPECT_EQ(fs::last_write_time(File()), stamp);

    LoadListing({});
    EXPECT_EQ(ids.GetCount(), 0u);
    EXPECT_EQ(Bytes(), "") << "every record dropped";
}

TEST_F(QtxSiteIdsTest, RecordsPast256AndFilesThatDoNotFitAreIgnored) {
    std::string many;
    std::vector<std::string> listed;
    for (int n = 0; n < 300; ++n) {
        listed.push_back("S" + std::to_string(n));
        many += IdRecord(listed.back(), "Q" + std::to_string(n));
    }
    // The seven extra bytes are less than a record. They and the 44 records past the table have to
    // survive, as only a dropped record leads to a rewrite.
    Write(many + "partial");
    LoadListing(listed);
    ASSERT_EQ(ids.GetCount(), 256u);
    EXPECT_EQ(Table().back(), "S255=Q255");
    EXPECT_EQ(ids.FindSiteId("Q256"), "") << "past the table";
    EXPECT_EQ(Bytes(), many + "partial") << "nothing dropped, nothing written";

    // A file longer than any station's is not read, and stays.
    fs::resize_file(File(), (CQtxSiteIds::kMaxFileRecords + 1) * 29);
    LoadListing(listed);
    EXPECT_EQ(ids.GetCount(), 0u);
    // Saving refuses the oversized file as well. The length tested is a whole number of records,
    // one over the maximum, so only the count is wrong with it.
    EXPECT_FALSE(ids.Save("S1", "new"));
    EXPECT_EQ(fs::file_size(File()), (CQtxSiteIds::kMaxFileRecords + 1) * 29);
}

TEST_F(QtxSiteIdsTest, SavingOverwritesInPlaceOrAppends) {
    Write(IdRecord("SiteA", "POS-1") + IdRecord("SiteB", "POS-2") + "tail");
    const auto stamp = fs::last_write_time(File());
    // False means that nothing was written, which covers an unchanged id as well as a refused one.
    EXPECT_FALSE(ids.Save("SiteA", "POS-1")) << "the same id writes nothing";
    EXPECT_FALSE(ids.Save("SiteA", "")) << "an empty id never overwrites";
    EXPECT_EQ(fs::last_write_time(File()), stamp);

    // SiteB is the second record, so its 29 bytes at offset 29 are replaced and the first record
    // is not touched.
    ASSERT_TRUE(ids.Save(" SiteB\t", " ATM-20 "));
    EXPECT_EQ(Bytes(), IdRecord("SiteA", "POS-1") + IdRecord("SiteB", "ATM-20"))
        << "overwritten in place, trimmed; the partial tail was never a record";
    // An empty id is refused only where it would replace a stored one. A site with no record yet
    // gets one with 21 NULs for its id.
    ASSERT_TRUE(ids.Save("SiteC", ""));
    ASSERT_TRUE(ids.Save("sitea", std::string(20, 'Z'))) << "site IDs match with their case: appended";
    EXPECT_EQ(Bytes(), IdRecord("SiteA", "POS-1") + IdRecord("SiteB", "ATM-20") + IdRecord("SiteC", "") +
                           IdRecord("sitea", std::string(20, 'Z')));
    EXPECT_EQ(Bytes().back(), '\0') << "a 20-character id keeps one NUL";

    const std::string before = Bytes();
    struct Refused {
        std::string site;
        std::string id;
    };
    // Each text must leave room for a NUL: 21 characters fill the id field and the eight of
    // "EIGHTCHR" fill the site field. A site of blanks is empty once trimmed.
    const Refused refused[] = {
        {"SiteA", std::string(21, 'Z')}, {"", "POS"}, {"   ", "POS"}, {"EIGHTCHR", "POS"}};
    for (const Refused& r : refused)
        EXPECT_FALSE(ids.Save(r.site, r.id)) << r.site << " / " << r.id;
    EXPECT_EQ(Bytes(), before);

    fs::remove(File());
    ASSERT_TRUE(ids.Save("SiteD", "IOPC")) << "a missing file is made";
    // The new file holds SiteD alone; the records of the removed file do not come back.
    EXPECT_EQ(Bytes(), IdRecord("SiteD", "IOPC"));
}

TEST(QtxManagerTitles, EachKindHasItsTitleInBothEditions) {
    struct Case {
        int kind;
        const char* plain;
        const char* enterprise;
    };
    // Kinds outside 1 to 4, here 0 and 7, get the title of kind 1.
    const Case cases[] = {
        {1, "QTX Data Manager - [POS]", "QTX Data Manager - [POS :: Enterprise]"},
        {2, "QTX Data Manager - [ATM]", "QTX Data Manager - [ATM :: Enterprise]"},
        {3, "QTX Data Manager - [Card Access]", "QTX Data Manager - [Card Access :: Enterprise]"},
        {4, "QTX Data Manager - [IOPC]", "QTX Data Manager - [IOPC :: Enterprise]"},
        {0, "QTX Data Manager - [POS]", "QTX Data Manager - [POS :: Enterprise]"},
        {7, "QTX Data Manager - [POS]", "QTX Data Manager - [POS :: Enterprise]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQtxSiteIds::GetQtxManagerTitle(c.kind, false), c.plain);
        EXPECT_EQ(CQtxSiteIds::GetQtxManagerTitle(c.kind, true), c.enterprise);
    }
}

} // namespace
