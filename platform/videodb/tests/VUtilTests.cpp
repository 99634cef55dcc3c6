/*
 * Checks CVUtil's static helpers against literal expected results: frame-id ordering, site-id
 * text, drives and folders, registry values, the delay table, frame copies and the watermark
 * check. Tests that need drives or a watermark declare a station object first and keep it to the
 * end of the test. The order of calls inside a test matters, because later checks build on earlier
 * ones: a registry value is read before it is set, and one output buffer serves several calls.
 */
#include "platform/base/DriveMap.h"
#include "platform/imaging/WaterMark.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using namespace vdb_test;

TEST(VUtil, FrameIdOrder) {
    auto id1 = [](uint32_t s, uint8_t cs, uint8_t seq) {
        tagBOX_FRAMEID id{};
        id.dwTime = s;
        id.byCSec = cs;
        id.bySequence = seq;
        return id;
    };
    struct Case {
        tagBOX_FRAMEID a, b;
        int order;      // FrameIDCompare
        int frameCount; // FrameIDCompareFrameCount
        // Second id minus first, in hundredths of a second: 11.50 s against 10.00 s gives 1000 -
        // 1150 = -150.
        long time;      // FrameIDCompareTime
    };
    // A positive result means the second id is later. The fourth row separates the rules: the
    // hundredths rise from 20 to 30 while the sequence falls from 1 to 0, so FrameIDCompare gives
    // 1, but FrameIDCompareFrameCount lets the sequence decide within a second and gives -1.
    const Case cases[] = {
        {id1(10, 0, 1), id1(10, 0, 1), 0, 0, 0},       {id1(10, 0, 1), id1(11, 0, 1), 1, 1, 100},
        {id1(11, 50, 1), id1(10, 0, 1), -1, -1, -150}, {id1(10, 20, 1), id1(10, 30, 0), 1, -1, 10},
        {id1(10, 20, 1), id1(10, 20, 2), 1, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CVUtil::FrameIDCompare(&c.a, &c.b), c.order);
        EXPECT_EQ(CVUtil::FrameIDCompareFrameCount(&c.a, &c.b), c.frameCount);
        EXPECT_EQ(CVUtil::FrameIDCompareTime(&c.a, &c.b), c.time);
    }
    CSIBoxFrameID a, b;
    // A day has 8640000 hundredths of a second, so a is 10 before midnight and b is 10 after it:
    // 20 apart. The later day outranks b's lower sequence.
    a.Set(739000, 8639990, 3);
    b.Set(739001, 10, 1);
    EXPECT_EQ(CVUtil::FrameIDCompareTime(&a, &b), 20);
    EXPECT_EQ(CVUtil::FrameIDCompare(&a, &b), 1);
    EXPECT_EQ(CVUtil::FrameIDCompare(&b, &a), -1);
    b = a;
    EXPECT_EQ(CVUtil::FrameIDCompare(&a, &b), 0);
}

TEST(VUtil, SiteIdText) {
    const GUID site{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    const std::string text = CVUtil::SUIDToString(&site);
    EXPECT_EQ(text, "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    GUID back{};
    ASSERT_EQ(CVUtil::StringToSUID(text.c_str(), &back), 1);
    EXPECT_EQ(std::memcmp(&back, &site, sizeof(site)), 0);
    ASSERT_EQ(CVUtil::StringToSUID("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", &back), 1);
    EXPECT_EQ(std::memcmp(&back, &site, sizeof(site)), 0);
    for (const char* bad :
         {"", "0A1B2C3D", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FZ", "0A1B2C3D_4E5F-6071-8293-A4B5C6D7E8F9"}) {
        EXPECT_EQ(CVUtil::StringToSUID(bad, &back), 0) << bad;
        // Before the first bad text, back held the site from the last good parse, so the zero
        // shows that a failed parse clears it.
        EXPECT_EQ(back.Data1, 0u);
    }
}

TEST(VUtil, DrivesFoldersAndFiles) {
    Station station; // drive C: exists
    EXPECT_EQ(CVUtil::GetPathDrive("c:\\vdb\\x"), "C:\\");
    EXPECT_EQ(CVUtil::GetPathDrive("/var/x"), "");
    char drives[32];
    EXPECT_EQ(CVUtil::GetLocalDrives(1, 1, 1, 1, 0, drives, sizeof(drives)), 1);
    EXPECT_STREQ(drives, "C");
    // One byte has room only for the closing zero, so no letter is listed.
    char tiny[1];
    EXPECT_EQ(CVUtil::GetLocalDrives(1, 1, 1, 1, 0, tiny, 1), 0);
    // Each kind answers to its own switch.
    for (char letter : {'A', 'D', 'E', 'F'})
        ASSERT_TRUE(std::filesystem::create_directories(plat::DriveFolder(letter)));
    ASSERT_TRUE(plat::SetDriveKind('A', plat::DriveKind::Floppy));
    ASSERT_TRUE(plat::SetDriveKind('D', plat::DriveKind::CdRom));
    ASSERT_TRUE(plat::SetDriveKind('E', plat::DriveKind::Removable));
    ASSERT_TRUE(plat::SetDriveKind('F', plat::DriveKind::Network));
    const struct {
        int fixed, removable, remote, cdrom, floppy;
        const char* letters;
    } switches[] = {
        {1, 1, 1, 1, 0, "CDEF"}, {1, 1, 1, 1, 1, "ACDEF"}, {1, 0, 0, 0, 0, "C"},
        {0, 1, 0, 0, 0, "E"},    {0, 0, 1, 1, 0, "DF"},    {0, 0, 0, 0, 1, "A"},
    };
    // Letters come out alphabetically, not in switch order: remote and cdrom give "DF" and a count
    // of 2. The buffer is not cleared between rows, so "C" after "ACDEF" also needs its own
    // closing zero.
    for (const auto& s : switches) {
        EXPECT_EQ(
            CVUtil::GetLocalDrives(s.fixed, s.removable, s.remote, s.cdrom, s.floppy, drives, sizeof(drives)),
            static_cast<int>(std::strlen(s.letters)));
        EXPECT_STREQ(drives, s.letters);
    }
    long total = 0, free = 0;
    ASSERT_EQ(CVUtil::GetDiskFreeSpaceA("C:\\", &total, &free), 0);
    EXPECT_GT(total, 0);
    EXPECT_LE(free, total);
    EXPECT_EQ(CVUtil::GetDiskFreeSpaceA("C:\\", nullptr, &free), VDB_ERR_BAD_ARGUMENT);

    const std::string folder = Station::Folder() + "\\a\\b";
    EXPECT_EQ(CVUtil::IsDirectory(folder.c_str()), 0);
    ASSERT_EQ(CVUtil::MakeDirectory(folder.c_str()), 0);
    EXPECT_EQ(CVUtil::IsDirectory(folder.c_str()), 1);
    const std::string file = folder + "\\x.box";
    WriteBytes(Station::Local(file), std::vector<uint8_t>(1234, 1));
    EXPECT_EQ(CVUtil::IsFile(file.c_str()), 1);
    EXPECT_EQ(CVUtil::IsFile(folder.c_str()), 0);
    EXPECT_EQ(CVUtil::GetFileLength(file.c_str()), 1234);
    EXPECT_EQ(CVUtil::GetFileLength((folder + "\\none").c_str()), 0);
    EXPECT_EQ(CVUtil::MakeDirectory(file.c_str()), VDB_ERR_FOLDER); // a file stands there

    // Must run before the value is set: a missing value reads as an empty text.
    EXPECT_EQ(
        CVUtil::GetRegValueString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"), "");
    ASSERT_EQ(
        CVUtil::SetRegValue(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port", "8080"),
        0);
    EXPECT_EQ(
        CVUtil::GetRegValueString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"),
        "8080");
}

TEST(VUtil, DelayTableAndFrameCopies) {
    EXPECT_EQ(CVUtil::GetDelay(0), 0);
    EXPECT_EQ(CVUtil::GetDelay(25), 500);
    EXPECT_EQ(CVUtil::GetDelay(50), 1000);
    // Out-of-range input is clamped to the ends: -3 acts as 0 and 99 as 50.
    EXPECT_EQ(CVUtil::GetDelay(-3), 0);
    EXPECT_EQ(CVUtil::GetDelay(99), 1000);
    auto frame = MakeFrame({CVTime(2024, 1, 1, 0, 0, 0, 0), 4, 1, 30});
    // The caller owns the copy, so the unique_ptr deletes it.
    std::unique_ptr<CVFrame2> copy(CVUtil::CopyVFrame(frame.get()));
    ASSERT_TRUE(copy);
    BYTE *a = nullptr, *b = nullptr;
    long la = 0, lb = 0;
    frame->GetBuffer(&a, &la);
    copy->GetBuffer(&b, &lb);
    ASSERT_EQ(la, lb);
    // Different addresses with equal bytes prove a deep copy.
    EXPECT_NE(a, b);
    EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(la)), 0);
    CVFrame2 empty;
    EXPECT_EQ(CVUtil::CopyVFrame(&empty), nullptr);
    EXPECT_EQ(CVUtil::CopyVFrame(nullptr), nullptr);
}

TEST(VUtil, WaterMarkCheckTellsProvenChangedAndUnmarkedFrames) {
    testing_support::TempStation station;
    const std::vector<uint8_t> video = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CWaterMark mark;
    uint8_t trailer[CWaterMark::kMarkSize];
    // The trailer is made once from the undamaged video, so each marked frame below carries the
    // same mark.
    ASSERT_TRUE(mark.MkWaterMark_Image(const_cast<uint8_t*>(video.data()), long(video.size()), trailer));
    // A frame of the video with (or without) its trailer; damage changes one video byte.
    auto frameOf = [&](bool marked, bool damage) {
        // A fresh copy keeps video intact for the next call. Damage turns the 4 into 0x44 under an
        // unchanged trailer, which is what gives kWaterMarkBroken.
        std::vector<uint8_t> part = video;
        if (damage)
            part[3] ^= 0x40;
        if (marked)
            part.insert(part.end(), trailer, trailer + sizeof trailer);
        CSIBoxIndex header;
        header.dwFlags = marked ? VF_FLAG_WATERMARK : 0;
        header.dwDataLen = static_cast<uint32_t>(8 + part.size());
        auto frame = std::make_unique<CVFrame2>();
        // EXPECT, not ASSERT: the lambda returns a value, and a fatal assertion needs a void
        // function.
        EXPECT_EQ(frame->Create(&header, nullptr, part.data(), long(part.size()), nullptr, 0), 1);
        return frame;
    };
    EXPECT_EQ(CVUtil::WaterMarkCheck(frameOf(true, false).get(), nullptr), CVUtil::kWaterMarkProven);
    EXPECT_EQ(CVUtil::WaterMarkCheck(frameOf(true, true).get(), nullptr), CVUtil::kWaterMarkBroken);
    EXPECT_EQ(CVUtil::WaterMarkCheck(frameOf(false, false).get(), nullptr), CVUtil::kWaterMarkNone);
    EXPECT_EQ(CVUtil::WaterMarkCheck(nullptr, nullptr), CVUtil::kWaterMarkNone);
}
