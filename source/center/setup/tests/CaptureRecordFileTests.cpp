// Capture.dat between fetch and Send: old sites' short files, the byte 124 preset, the change test.
#include "source/center/setup/CaptureRecordFile.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::TempStation;

// The file length decides the format. Files of 100 and 124 bytes mark an old site, get 2 in byte
// 124 and are written back as 124 bytes. Files of 128 and 200 bytes keep their own byte 124 and
// are written back as 128.
TEST(CaptureRecordFile, FilesOfEachLengthAndWhatSendWritesBack) {
    struct Case {
        size_t length;
        bool oldSite;
        uint8_t byte124;     // as read
        uint8_t byte100;     // as read: a 100-byte file keeps the record's earlier value
        size_t writtenBytes; // after an edit
    };
    const Case cases[] = {
        {100, true, 2, 0x77, 124},
        {124, true, 2, 0x33, 124},
        {128, false, 5, 0x33, 128},
        {200, false, 5, 0x33, 128},
    };
    for (const Case& c : cases) {
        TempStation station;
        std::string file(c.length, '\x33');
        // The value 5 differs from both the 0x33 filling and the preset 2, so the test can tell
        // where byte 124 came from.
        if (c.length > 124)
            file[124] = 5;
        const auto path = station.WriteFile("site/Capture.dat", file).string();
        CCaptureRecordFile capture;
        // Filling the record first shows which bytes Read leaves alone: after a 100-byte file,
        // byte 100 is still 0x77.
        std::memset(&capture.m_record, 0x77, sizeof capture.m_record);
        ASSERT_TRUE(capture.Read(path)) << c.length;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&capture.m_record);
        EXPECT_EQ(capture.IsOldSite(), c.oldSite) << c.length;
        EXPECT_EQ(bytes[124], c.byte124) << c.length;
        EXPECT_EQ(bytes[100], c.byte100) << c.length;
        // Byte 99 is the last one that even the shortest file supplies.
        EXPECT_EQ(bytes[99], 0x33) << c.length;
        EXPECT_FALSE(capture.IsChanged()) << c.length;

        // The preset in byte 124 must not count as a change, or an old site's file would be
        // rewritten without an edit.
        EXPECT_EQ(capture.WriteIfChanged(path), 0) << "unchanged: nothing written";
        EXPECT_EQ(TempStation::ReadFile(path), file);

        // This edit makes the record differ from its reference, so the next call writes.
        capture.ResetAdjustment(3, true);
        EXPECT_EQ(capture.WriteIfChanged(path), 1) << c.length;
        const std::string written = TempStation::ReadFile(path);
        ASSERT_EQ(written.size(), c.writtenBytes) << c.length;
        EXPECT_EQ(std::memcmp(written.data(), &capture.m_record, written.size()), 0) << c.length;
    }
}

// The reference for the change test moves on Read and Acknowledge, not on a write. A caller must
// therefore call Acknowledge once the upload has succeeded.
TEST(CaptureRecordFile, AFailedFetchKeepsTheRecordAndOnlyAcknowledgedSendsMoveTheReference) {
    TempStation station;
    CCaptureRecordFile capture;
    capture.m_record.acHue[0] = 9;
    EXPECT_FALSE(capture.Read((station.Root() / "none.dat").string()));
    EXPECT_FALSE(capture.IsLoaded());
    // The value set before the failed Read is still there.
    EXPECT_EQ(capture.m_record.acHue[0], 9);

    const auto path = station.WriteFile("Capture.dat", std::string(128, '\0')).string();
    ASSERT_TRUE(capture.Read(path));
    capture.m_record.acBrightness[5] = -20;
    capture.m_record.abMono[5] = 1;
    ASSERT_EQ(capture.WriteIfChanged(path), 1);
    // The upload failed: no Acknowledge, so the next Send writes again.
    EXPECT_EQ(capture.WriteIfChanged(path), 1);
    capture.Acknowledge();
    EXPECT_EQ(capture.WriteIfChanged(path), 0);

    // The second argument decides whether the mono flag is cleared too; brightness returns to 0
    // and the switch to 1 in this call with false.
    capture.ResetAdjustment(5, false);
    EXPECT_EQ(capture.m_record.acBrightness[5], 0);
    EXPECT_EQ(capture.m_record.abSwitch[5], 1);
    EXPECT_EQ(capture.m_record.abMono[5], 1) << "the Motion page keeps the colour flag";
    capture.ResetAdjustment(5, true);
    EXPECT_EQ(capture.m_record.abMono[5], 0);
    capture.ResetAdjustment(16, true); // out of range: nothing
}

} // namespace
