// display.dat: the fixed columns, the defaults and the reading rules for short, blank and odd lines.
#include "source/center/setup/TextOverlayConfig.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

using testing_support::TempStation;

// Fifty characters in fixed columns: the camera number starts at column 0 and the last number
// fills columns 47 to 49. The reader goes by these positions, so the zero padding is part of the
// format.
const char kDefaultLine[] = "01,1,1,0,122,0001,1800,54,21,010,010,00,00,000,000";

// The constructor already fills all the records, and the record at index 15 is numbered camera 16.
// The unit decides the default width, 54 characters here and 51 for the other one.
TEST(TextOverlayConfig, DefaultLineForTheWideUnitIsByteExact) {
    CTextOverlayConfig config(kWideTextCaptureUnit);
    EXPECT_EQ(FormatTextOverlayLine(config.m_overlay[0]), kDefaultLine);
    CTextOverlayConfig other(0x2002);
    EXPECT_EQ(other.m_overlay[15].nArea1Chars, 51);
    EXPECT_EQ(FormatTextOverlayLine(other.m_overlay[15]).substr(0, 2), "16");
}

TEST(TextOverlayConfig, LinesReadAsTheColumnsSay) {
    struct Case {
        const char* name;
        std::string line;
        tagTEXT_OVERLAY expected;
    };
    // The record before each read: camera 3 with two complete areas and odd values everywhere.
    const tagTEXT_OVERLAY before{3, 0, 0, 2, 200, 40, 10, 100, 100, 20, 5, 200, 200, 500, 900};
    // The expected records follow the struct's order, not the line's: the two four-digit numbers
    // stand after the brightness in the line but come last in the struct. A line without one
    // complete area falls back to the defaults and keeps just its camera number, so 05 stays 5
    // while the enable flag returns to 1.
    const Case cases[] = {
        {"full line",
         "02,0,1,2,007,0300,3000,30,05,100,120,10,02,200,210",
         {2, 0, 1, 2, 7, 30, 5, 100, 120, 10, 2, 200, 210, 300, 3000}},
        {"area 1 with top 0 and no area 2 gives the defaults",
         "05,0,0,2,050,0010,0020,30,05,100,000,00,00,000,000",
         {5, 1, 1, 0, 122, 51, 21, 10, 10, 0, 0, 0, 0, 1, 1800}},
        {"cut after column 30 gives the defaults",
         "07,0,0,1,050,0010,0020,30,05,10",
         {7, 1, 1, 0, 122, 51, 21, 10, 10, 0, 0, 0, 0, 1, 1800}},
        {"area 2 alone is enough",
         "04,1,0,1,010,0011,0012,00,00,000,000,10,02,200,210",
         {4, 1, 0, 1, 10, 0, 0, 0, 0, 10, 2, 200, 210, 11, 12}},
        {"blanks at both ends are ignored",
         "  \t02,1,1,0,122,0001,1800,30,05,100,120,00,00,000,000   ",
         {2, 1, 1, 0, 122, 30, 5, 100, 120, 0, 0, 0, 0, 1, 1800}},
        {"a blank inside reads its leading digits",
         "02,1,1,0,1 2,0001,1800,30,05,1 0,120,00,00,000,000",
         {2, 1, 1, 0, 1, 30, 5, 1, 120, 0, 0, 0, 0, 1, 1800}},
        {"an empty line changes nothing", "   ", before},
    };
    for (const Case& c : cases) {
        tagTEXT_OVERLAY record = before;
        // The unit passed is 0, which is not the wide one, so the defaulted cases expect 51
        // characters.
        ParseTextOverlayLine(c.line, record, 0);
        // Comparing the formatted lines checks the fields as they would be saved, and a failure
        // shows both lines in full.
        EXPECT_EQ(FormatTextOverlayLine(record), FormatTextOverlayLine(c.expected)) << c.name;
    }
}

// A number too long for its column keeps its leading digits, 45678 in four columns becoming 4567,
// so the columns after it do not shift. A short one gets zeros in front: 7 becomes 007.
TEST(TextOverlayConfig, NumbersAreCutFromTheLeftAndPadded) {
    tagTEXT_OVERLAY record{};
    SetTextOverlayDefault(record, kWideTextCaptureUnit);
    record.nCamera = 1;
    record.nTextDelay = 45678;
    record.nBrightness = 7;
    EXPECT_EQ(FormatTextOverlayLine(record), "01,1,1,0,007,0001,4567,54,21,010,010,00,00,000,000");
}

// Line i fills record i, whatever camera number it carries. Records past the end of the file keep
// what they held before Load, which the value 99 for camera 13 makes visible.
TEST(TextOverlayConfig, TenLinesChangeTenCamerasAndSaveWritesTheirNumbersBack) {
    TempStation station;
    std::string file;
    for (int i = 0; i < 10; ++i) {
        // Every line names camera 05: the file, not the line number, gives the camera number.
        file += "05,0,0,1,050,0010,0020,30,05,100,120,00,00,000,000\r\n";
    }
    // The file is Display.DAT on disk but is asked for as display.dat, so Load and Save both have
    // to find it regardless of case.
    const auto path = station.WriteFile("site/Display.DAT", file);
    CTextOverlayConfig config(kWideTextCaptureUnit);
    config.m_overlay[12].nBrightness = 99; // camera 13 must keep this
    config.m_strFileName = (station.Root() / "site" / "display.dat").string();
    config.Load();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(config.m_overlay[i].nCamera, 5) << i;
        EXPECT_EQ(config.m_overlay[i].nEnable, 0) << i;
        EXPECT_EQ(config.m_overlay[i].nArea1Y, 120) << i;
    }
    EXPECT_EQ(config.m_overlay[10].nCamera, 11);
    EXPECT_EQ(config.m_overlay[10].nEnable, 1);
    EXPECT_EQ(config.m_overlay[12].nBrightness, 99);

    ASSERT_EQ(config.Save(), 1);
    const std::string saved = TempStation::ReadFile(path);
    // Save writes all 16 records although ten were read. Each takes 52 bytes, 50 characters plus
    // CR and LF, so the line of record 15 starts at 15 * 52.
    ASSERT_EQ(saved.size(), 16u * 52u);
    EXPECT_EQ(saved.substr(0, 52), "05,0,0,1,050,0010,0020,30,05,100,120,00,00,000,000\r\n");
    EXPECT_EQ(saved.substr(15 * 52, 4), "16,1");
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "site" / "display.dat"))
        << "the file's own spelling";
}

// A missing file differs from a short one: Load puts the records back to their defaults, so the
// colour set beforehand is lost.
TEST(TextOverlayConfig, MissingFileGivesDefaultsAndFailedSaveKeepsTheOldFile) {
    TempStation station;
    CTextOverlayConfig config(kWideTextCaptureUnit);
    config.m_overlay[2].nColor = 2;
    config.m_strFileName = (station.Root() / "none.dat").string();
    config.Load();
    EXPECT_EQ(config.m_overlay[2].nColor, 0);
    EXPECT_EQ(config.m_overlay[2].nCamera, 3);

    const auto path = station.WriteFile("ro/display.dat", "old");
    config.m_strFileName = path.string();
    ::chmod(path.parent_path().c_str(), 0500);
    // Taking away the directory's write permission stops files from being created or renamed in
    // it, not an existing file from being rewritten. The permission is given back before the
    // checks, so that the directory can be emptied again even if one fails.
    const int saved = config.Save();
    ::chmod(path.parent_path().c_str(), 0700);
    // Root is not bound by permission bits, so for root the save may succeed and nothing is
    // checked.
    if (::geteuid() != 0) {
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(TempStation::ReadFile(path), "old");
    }
}

// The 100000 extra digits must neither run into the last column nor count as further lines. The
// next real line has to land in record 1.
TEST(TextOverlayConfig, AnOverlongLineIsReadByItsHeadOnly) {
    TempStation station;
    std::string file = "02,1,1,0,122,0001,1800,30,05,100,120,00,00,000,000" + std::string(100000, '9') + "\n";
    file += "03,0,1,0,122,0001,1800,30,05,100,120,00,00,000,000\n";
    station.WriteFile("display.dat", file);
    CTextOverlayConfig config;
    config.m_strFileName = (station.Root() / "display.dat").string();
    config.Load();
    EXPECT_EQ(config.m_overlay[0].nArea2Y, 0) << "column 47..49 holds 000";
    EXPECT_EQ(config.m_overlay[1].nCamera, 3);
    EXPECT_EQ(config.m_overlay[1].nEnable, 0);
}

} // namespace
