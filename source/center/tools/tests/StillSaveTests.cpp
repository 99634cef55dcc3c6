#include "platform/base/Settings.h"
#include "platform/imaging/BmpReader.h"
#include "platform/imaging/ImageExport.h"
#include "platform/imaging/WaterMark.h"
#include "source/center/tools/StillSave.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempStation;

constexpr const char* kMin = "4.030-Patch4";
constexpr const char* kAvi = "4.050";

// The offered types by selected cell, source kind and site version.
TEST(StillSave, OfferedBackupTypes) {
    struct Case {
        bool cell;
        int source;
        const char* version;
        int types;
    };
    const std::vector<Case> cases = {
        {false, still::kSourceRemote, "4.120 Patch6", 6}, {false, still::kSourceRemote, "4.050", 2},
        {false, still::kSourceRemote, "4.030-Patch4", 2}, {false, still::kSourceRemote, "4.030", 0},
        {false, still::kSourceBackupDrive, "", 4},        {false, still::kSourceOwnStore, "", 6},
        {false, still::kSourceLocalCache, "", 6},         {true, still::kSourceRemote, "4.051", 7},
        {true, still::kSourceRemote, "4.050", 3},         {true, still::kSourceRemote, "4.020", 1},
        {true, still::kSourceBackupDrive, "", 5},         {true, still::kSourceOwnStore, "", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(still::OfferedBackupTypes(c.cell, c.source, c.version, kMin, kAvi), c.types)
            << c.cell << " " << c.source << " " << c.version;
}

// The name is cut from the time text; a short or damaged text gives none.
TEST(StillSave, FileNameFromTheTimeText) {
    EXPECT_EQ(still::StillFileName(" 2024/03/09-14:05:07", 0, 3, false), "20240309-01-14050703.bmp");
    EXPECT_EQ(still::StillFileName(" 2024/12/31-23:59:58 extra", 15, 12, true), "20241231-16-23595812.jpg");
    for (const char* bad : {"", " 2024/03/09-14:05:0", " 2024/0x/09-14:05:07", "2024/03/09-14:05:07 "})
        EXPECT_EQ(still::StillFileName(bad, 0, 1, true), "") << bad;
}

class StillFiles : public ::testing::Test {
protected:
    TempStation station;
};

// Byte 1180 of a whole system file chooses JPEG; a short or missing file does not.
TEST_F(StillFiles, SysInfoJpegFlag) {
    std::string bytes(still::kSysInfoSize, '\0');
    const fs::path off = station.WriteFile("off.dat", bytes);
    bytes[still::kSysInfoJpegFlag] = 1;
    const fs::path on = station.WriteFile("on.dat", bytes);
    const fs::path shortFile = station.WriteFile("short.dat", bytes.substr(0, still::kSysInfoSize - 1));
    EXPECT_FALSE(still::SysInfoAsksJpeg(off));
    EXPECT_TRUE(still::SysInfoAsksJpeg(on));
    EXPECT_FALSE(still::SysInfoAsksJpeg(shortFile));
    // Bytes past the record (a newer site's longer file) say nothing.
    EXPECT_TRUE(still::SysInfoAsksJpeg(station.WriteFile("long.dat", bytes + std::string(4096, '\0'))));
    EXPECT_FALSE(still::SysInfoAsksJpeg(station.Root() / "missing.dat"));
}

// A stamped file is its bytes and the 16 mark bytes, which the checker proves; nothing else is
// left in the folder.
TEST_F(StillFiles, StampAppendsAProvableMark) {
    const std::string picture = "picture bytes of a still";
    const fs::path file = station.WriteFile("out/still.jpg", picture);
    ASSERT_EQ(still::StampWatermarkFile(file), still::StampResult::kStamped);
    const std::string stamped = TempStation::ReadFile(file);
    ASSERT_EQ(stamped.size(), picture.size() + 16);
    EXPECT_EQ(stamped.substr(0, picture.size()), picture);
    CWaterMark checker;
    EXPECT_TRUE(checker.ChkWaterMark_Image(reinterpret_cast<const BYTE*>(picture.data()),
                                           static_cast<long>(picture.size()),
                                           reinterpret_cast<const BYTE*>(stamped.data() + picture.size())));
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// A still saved as a BMP and stamped is as long as its header says, reads back as the picture it
// was, and the mark still proves every byte before it.
TEST_F(StillFiles, AStampedBmpIsAsLongAsItsHeaderSays) {
    constexpr int kWidth = 5, kHeight = 3; // rows padded from 15 to 16 bytes
    std::vector<BYTE> picture(3 * kWidth * kHeight);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<BYTE>(i * 7);
    const fs::path file = station.Root() / "out/still.bmp";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(CImageExport().SaveBmp(picture.data(), kWidth, kHeight, file.c_str()));
    ASSERT_EQ(still::StampWatermarkFile(file), still::StampResult::kStamped);

    const std::string stamped = TempStation::ReadFile(file);
    ASSERT_EQ(stamped.size(), 54u + 16u * kHeight + 16u);
    uint32_t headerSize = 0;
    for (int i = 0; i < 4; ++i)
        headerSize |= static_cast<uint32_t>(static_cast<uint8_t>(stamped[2 + i])) << (8 * i);
    EXPECT_EQ(headerSize, stamped.size());
    plat::BmpPicture read;
    ASSERT_EQ(plat::ReadBmpFile(file, read), plat::kBmpOk);
    ASSERT_EQ(read.width, kWidth);
    ASSERT_EQ(read.height, kHeight);
    for (int y = 0; y < kHeight; ++y)
        EXPECT_TRUE(std::equal(picture.begin() + 3 * kWidth * y, picture.begin() + 3 * kWidth * (y + 1),
                               read.bits.begin() + read.stride * y))
            << "row " << y;
    const size_t marked = stamped.size() - CWaterMark::kMarkSize;
    EXPECT_TRUE(CWaterMark().ChkWaterMark_Image(reinterpret_cast<const BYTE*>(stamped.data()),
                                                static_cast<long>(marked),
                                                reinterpret_cast<const BYTE*>(stamped.data() + marked)));
}

// An empty file, a missing one and a refused mark (the station's key is there but empty) leave
// everything as it was and say so.
TEST_F(StillFiles, ARefusedStampLeavesTheFile) {
    const fs::path empty = station.WriteFile("out/empty.bmp", "");
    EXPECT_EQ(still::StampWatermarkFile(empty), still::StampResult::kNotStamped);
    EXPECT_EQ(fs::file_size(empty), 0u);
    EXPECT_EQ(still::StampWatermarkFile(station.Root() / "out/none.bmp"), still::StampResult::kUnreadable);

    ASSERT_EQ(
        plat::Settings::SetString(plat::Hive::LocalMachine, CWaterMark::kKeyPath, CWaterMark::kKeyName, ""),
        plat::kRegOk);
    const fs::path file = station.WriteFile("out/still.bmp", "BM picture");
    EXPECT_EQ(still::StampWatermarkFile(file), still::StampResult::kNotStamped);
    EXPECT_EQ(TempStation::ReadFile(file), "BM picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 2);
}

// The checker is copied once; an existing copy is kept; a missing program says so.
TEST_F(StillFiles, CheckerCopy) {
    const fs::path program = station.Root();
    const fs::path folder = station.Root() / "dest";
    fs::create_directories(folder);
    EXPECT_EQ(still::CopyWatermarkChecker(program, folder), still::CheckerCopy::kNoSource);
    station.WriteFile("Tildor.exe", "checker");
    EXPECT_EQ(still::CopyWatermarkChecker(program, folder), still::CheckerCopy::kCopied);
    EXPECT_EQ(TempStation::ReadFile(folder / "Tildor.exe"), "checker");
    station.WriteFile("dest/Tildor.exe", "their own copy");
    EXPECT_EQ(still::CopyWatermarkChecker(program, folder), still::CheckerCopy::kAlreadyThere);
    EXPECT_EQ(TempStation::ReadFile(folder / "Tildor.exe"), "their own copy");
}

} // namespace
