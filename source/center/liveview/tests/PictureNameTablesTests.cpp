/*
 * Checks a store of picture names kept by site and slot: Add answers the slot it filled, and Get
 * reads the name back. Every test builds its own tables, so numbering starts at slot 0 and the
 * order of the Add calls decides where a name lands.
 */
#include "source/center/liveview/PictureNameTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PictureNameTables, EachSiteReusesItsTwentySlotsRoundRobin) {
    CPictureNameTables tables;
    for (int n = 0; n < CPictureNameTables::kNamesPerSite; ++n)
        EXPECT_EQ(tables.Add(3, "C02_" + std::to_string(n) + ".jpg"), n);
    EXPECT_EQ(tables.Get(3, 19), "C02_19.jpg");
    // The 21st picture takes slot 0 again; the other slots keep their names.
    EXPECT_EQ(tables.Add(3, "C05_20.jpg"), 0);
    EXPECT_EQ(tables.Get(3, 0), "C05_20.jpg");
    EXPECT_EQ(tables.Get(3, 1), "C02_1.jpg");
    // Another site counts its own slots.
    EXPECT_EQ(tables.Add(0, "C01_000.jpg"), 0);
    EXPECT_EQ(tables.Get(0, 0), "C01_000.jpg");
    EXPECT_EQ(tables.Get(0, 1), "");
    EXPECT_EQ(tables.Get(3, 2), "C02_2.jpg");
}

TEST(PictureNameTables, IndexesOutsideTheTablesStoreAndAnswerNothing) {
    CPictureNameTables tables;
    for (int site : {-1, 16, 100})
        EXPECT_EQ(tables.Add(site, "C01_000.jpg"), -1) << site;
    tables.Add(15, "C16_000.jpg");
    EXPECT_EQ(tables.Get(15, 0), "C16_000.jpg");
    struct Case {
        int site, slot;
    };
    // Slots run 0..19, so 20 is the first one past the end. The empty answer is the same as for a
    // slot not yet filled.
    for (const Case& c : {Case{-1, 0}, Case{16, 0}, Case{15, -1}, Case{15, 20}, Case{15, 100}})
        EXPECT_EQ(tables.Get(c.site, c.slot), "") << c.site << "/" << c.slot;
}

TEST(PictureNameTables, ANameIsCutAtItsZeroByteAndAt127Bytes) {
    CPictureNameTables tables;
    // A 32-byte name field of the link, padded with zeros.
    const std::string field = std::string("C07_123.jpg") + std::string(21, '\0');
    // The field is 11 + 21 = 32 bytes long, zeros included, so the comparison below holds only
    // once the padding is gone.
    tables.Add(1, field);
    EXPECT_EQ(tables.Get(1, 0), "C07_123.jpg");
    const std::string longName(300, 'x');
    tables.Add(1, longName);
    EXPECT_EQ(tables.Get(1, 1), std::string(127, 'x'));
}

} // namespace
