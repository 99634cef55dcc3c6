// The saved connection type record: its defaults, a load of whatever length the file has, a
// whole replacement on save, and the LAN test that follows the file at every call.
#include "source/center/common/ModemSettings.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Gives each test its own station, so the settings file is absent until the test writes it or
// calls Save.
class ModemSettingsTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return station.Root() / "Data" / "ModemA.cfg"; }
    // A record as a file holds it: the five words, then reserved bytes of one value.
    static std::string RecordBytes(int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t flags,
                                   uint8_t reserved) {
        tagMODEM_SETTINGS rec{};
        rec.nConnectType = type;
        rec.nDialParam1 = p1;
        rec.nDialParam2 = p2;
        rec.nDialParam3 = p3;
        rec.nFlags = flags;
        std::memset(rec.abReserved, reserved, sizeof rec.abReserved);
        // The file image is the structure's memory as it stands, so a change to the layout of
        // tagMODEM_SETTINGS changes the bytes these tests write and expect.
        return std::string(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    void WriteRecord(const std::string& bytes) const { station.WriteFile("Data/ModemA.cfg", bytes); }

    testing_support::TempStation station;
};

TEST_F(ModemSettingsTest, ANewRecordIsUnsetAndAMissingFileLeavesItSo) {
    CModemSettings settings;
    const tagMODEM_SETTINGS& rec = settings.GetRecord();
    EXPECT_EQ(rec.nConnectType, -1);
    EXPECT_EQ(rec.nDialParam1, -1);
    EXPECT_EQ(rec.nDialParam2, -1);
    EXPECT_EQ(rec.nDialParam3, -1);
    EXPECT_EQ(rec.nFlags, 0);
    // A value other than the default -1 is set first, so that a failed load which reset the record
    // would be noticed.
    settings.SetConnectType(MODEM_CONNECT_LAN);
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.GetConnectType(), MODEM_CONNECT_LAN) << "unchanged";
    // A folder where the file belongs cannot be read either.
    std::filesystem::create_directories(File());
    EXPECT_FALSE(settings.Load());
    EXPECT_EQ(settings.GetConnectType(), MODEM_CONNECT_LAN);
}

TEST_F(ModemSettingsTest, ALoadTakesAsManyBytesAsTheFileHoldsUpToOneRecord) {
    // Five words of 4 bytes and 80 reserved bytes make a record of 100 bytes. The reserved value
    // 0xA5 differs from the default 0, which shows how far a load reached.
    const std::string stored = RecordBytes(3, 10, 20, 30, 7, 0xA5);
    struct Case {
        size_t size;
        int32_t type, p1, p3, flags;
        uint8_t lastReserved;
    };
    // 8 bytes cover the type and the first parameter, so the third stays -1 and the flags 0. 60
    // bytes end after 40 reserved bytes, so the last of them stays 0. An empty file still counts
    // as loaded and leaves all the defaults.
    const Case cases[] = {
        {100, 3, 10, 30, 7, 0xA5}, {60, 3, 10, 30, 7, 0x00}, // the rest stays as it was
        {8, 3, 10, -1, 0, 0x00},   {0, -1, -1, -1, 0, 0x00},
        {130, 3, 10, 30, 7, 0xA5}, // a longer file gives its first record
    };
    for (const Case& c : cases) {
        // The 30 extra bytes are 0x11, so at size 130 a load that went past the first record's end
        // could not pass for the right one.
        WriteRecord((stored + std::string(30, '\x11')).substr(0, c.size));
        CModemSettings settings;
        EXPECT_TRUE(settings.Load()) << c.size;
        EXPECT_EQ(settings.GetConnectType(), c.type) << c.size;
        EXPECT_EQ(settings.GetDialParam1(), c.p1) << c.size;
        EXPECT_EQ(settings.GetDialParam3(), c.p3) << c.size;
        EXPECT_EQ(settings.GetFlags(), c.flags) << c.size;
        EXPECT_EQ(settings.GetRecord().abReserved[79], c.lastReserved) << c.size;
    }
}

TEST_F(ModemSettingsTest, SaveWritesTheWholeRecordOnANewStationAndReplacesAnOldFile) {
    CModemSettings settings;
    settings.SetConnectType(MODEM_CONNECT_PSTN);
    settings.SetDialParam2(4);
    ASSERT_TRUE(settings.Save()) << "the Data folder is made";
    // PSTN is stored as 0. The parameters that were not set go to the file as -1, and the reserved
    // bytes as zeros.
    EXPECT_EQ(testing_support::TempStation::ReadFile(File()), RecordBytes(0, -1, 4, -1, 0, 0));

    // The old file is 4 bytes longer than a record; a save that wrote over its start without
    // cutting it would leave "tail" behind.
    WriteRecord(RecordBytes(3, 1, 2, 3, 9, 0x3C) + "tail");
    CModemSettings loaded;
    ASSERT_TRUE(loaded.Load());
    loaded.SetConnectType(MODEM_CONNECT_PSTN);
    ASSERT_TRUE(loaded.Save());
    EXPECT_EQ(testing_support::TempStation::ReadFile(File()), RecordBytes(0, 1, 2, 3, 9, 0x3C))
        << "the reserved bytes are kept as read, and the file is exactly one record";
}

TEST_F(ModemSettingsTest, TheLanTestFollowsTheFileAtEveryCall) {
    EXPECT_FALSE(IsSavedConnectionLan()) << "no file";
    // The type 3 comes a second time after other values, so an answer remembered from an earlier
    // call would fail. 259 is 0x103: its low byte is 3, but the whole word is compared and it is
    // no LAN.
    const struct {
        int32_t type;
        bool lan;
    } cases[] = {{3, true}, {0, false}, {1, false}, {2, false}, {-1, false}, {3, true}, {259, false}};
    for (const auto& c : cases) {
        WriteRecord(RecordBytes(c.type, -1, -1, -1, 0, 0));
        EXPECT_EQ(IsSavedConnectionLan(), c.lan) << c.type;
    }
    std::filesystem::remove(File());
    EXPECT_FALSE(IsSavedConnectionLan()) << "the file is gone";
}

} // namespace
