/*
 * Checks the client's option record against its 68-byte file in a temporary station. Tests either
 * set options through CClientConfig and look at the saved bytes, or write raw bytes first and look
 * at what Load or Read makes of them. Load repairs and may write: a file of the wrong length is
 * replaced by saved defaults. Read takes a whole record or nothing and leaves the disk alone. The
 * expected offsets are spelled out as numbers, so a change of the record's layout fails here
 * before it makes stored files unreadable.
 */
#include "source/center/common/ClientConfig.h"

#include "platform/base/DriveMap.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class ClientConfigTest : public ::testing::Test {
protected:
    // Save does not create the Data folder, as the test that removes it shows, so the fixture has
    // to make it first.
    void SetUp() override { std::filesystem::create_directories(station.Root() / "Data"); }

    std::filesystem::path File() const { return station.Root() / "Data" / "rx6100cA.cfg"; }
    std::string FileBytes() const { return testing_support::TempStation::ReadFile(File()); }
    void WriteRecord(const tagCLIENT_CONFIG& rec) const {
        station.WriteFile("Data/rx6100cA.cfg", std::string(reinterpret_cast<const char*>(&rec), sizeof rec));
    }
    // Copies the four bytes out, because a cast pointer into the string could be misaligned. The
    // value is read in the byte order of the machine, the same one in which the record is written.
    static int32_t WordAt(const std::string& bytes, size_t offset) {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }

    testing_support::TempStation station;
};

// Gives the fields values that differ from the defaults (95 against 60 seconds, for example), so a
// field lost in loading shows. The last reserved byte, at offset 67, is set too: it proves that
// bytes without a meaning here survive.
tagCLIENT_CONFIG FilledRecord() {
    tagCLIENT_CONFIG rec{};
    rec.nMark = 7;
    rec.nReconnectSec = 95;
    rec.dwFlags = 3;
    rec.nDisplayMode = 1;
    rec.bSaveNowScreen = 1;
    rec.bSaveSearchData = 1;
    rec.szSaveDrive[0] = 'E';
    rec.bWatermarkProof = 1;
    rec.bRenderMode = 1;
    rec.abReserved[34] = 0x5A;
    return rec;
}

} // namespace

TEST_F(ClientConfigTest, RoundTripKeepsEveryByteButTheMarkAndTheDisplayMode) {
    CClientConfig config;
    config.SetReconnectSec(120);
    config.ShowControlStatusBar(1);
    config.ShowSensorStatusBar(1);
    config.SetDisplayMode(1);
    config.SetSaveNowScreen(1);
    config.SetSaveSearchData(1);
    ASSERT_TRUE(config.SetSaveDrive('F'));
    config.SetWatermarkProof(1);
    config.SetRenderMode(1);
    ASSERT_TRUE(config.Save());

    const std::string bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(WordAt(bytes, 0), 1) << "the mark is written as 1";
    EXPECT_EQ(WordAt(bytes, 4), 120);
    // Both bars share this word: the control bar is bit 1 and the sensor bar bit 2, so 1 | 2 = 3.
    EXPECT_EQ(WordAt(bytes, 8), 3);
    EXPECT_EQ(WordAt(bytes, 12), 1) << "the display mode is saved as it stands";
    EXPECT_EQ(WordAt(bytes, 16), 1);
    EXPECT_EQ(WordAt(bytes, 20), 1);
    EXPECT_EQ(bytes.substr(24, 4), std::string("F\0\0\0", 4));
    EXPECT_EQ(WordAt(bytes, 28), 1);
    EXPECT_EQ(bytes[32], 1);
    EXPECT_EQ(bytes.substr(33), std::string(35, '\0'));

    CClientConfig again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetReconnectSec(), 120);
    EXPECT_EQ(again.GetControlStatusBar(), 1);
    // The getter returns the masked bit, not 0 or 1, so a sensor bar that is on reads as 2. A
    // caller that compares with 1 would miss it.
    EXPECT_EQ(again.GetSensorStatusBar(), 2);
    EXPECT_EQ(again.GetDisplayMode(), 0) << "every load starts with display mode 0";
    EXPECT_EQ(again.GetSaveNowScreen(), 1);
    EXPECT_EQ(again.GetSaveSearchData(), 1);
    EXPECT_EQ(again.GetSaveDrive(), 'F');
    EXPECT_EQ(again.GetWatermarkProof(), 1);
    EXPECT_EQ(again.GetRenderMode(), 1);
}

TEST_F(ClientConfigTest, ARecordFromAnotherClientLoadsAsStored) {
    const tagCLIENT_CONFIG stored = FilledRecord();
    WriteRecord(stored);
    CClientConfig config;
    ASSERT_TRUE(config.Load());
    tagCLIENT_CONFIG expected = stored;
    expected.nDisplayMode = 0;
    EXPECT_EQ(std::memcmp(&config.GetRecord(), &expected, sizeof expected), 0);
    EXPECT_EQ(FileBytes(), std::string(reinterpret_cast<const char*>(&stored), sizeof stored))
        << "loading leaves the file alone";

    CClientConfig copy;
    copy = config;
    EXPECT_EQ(std::memcmp(&copy.GetRecord(), &config.GetRecord(), sizeof(tagCLIENT_CONFIG)), 0);
}

TEST_F(ClientConfigTest, AFileOfAnyOtherLengthIsReplacedByTheDefaults) {
    const tagCLIENT_CONFIG stored = FilledRecord();
    const std::string whole(reinterpret_cast<const char*>(&stored), sizeof stored);
    // Drive D is mapped to the parent of the root, not to the root itself. The default drive must
    // therefore be found by containment.
    ASSERT_TRUE(plat::SetDriveFolder('D', station.Root().parent_path()));
    const struct {
        const char* name;
        std::string bytes;
        bool present;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"67 bytes", whole.substr(0, 67), true},
        {"69 bytes", whole + '\x01', true},
        {"two records", whole + whole, true},
    };
    for (const auto& c : cases) {
        // The Load of the case before has left a valid 68-byte file here; without the removal the
        // "missing" case could never be set up after another one.
        std::filesystem::remove(File());
        if (c.present)
            station.WriteFile("Data/rx6100cA.cfg", c.bytes);
        CClientConfig config;
        // A value other than the default of 60 shows that Load puts the defaults over what the
        // object held, rather than leaving the constructor's values in place.
        config.SetReconnectSec(5);
        EXPECT_TRUE(config.Load()) << c.name << ": the defaults were saved";
        EXPECT_EQ(config.GetRecord().nMark, 1) << c.name;
        EXPECT_EQ(config.GetReconnectSec(), 60) << c.name;
        EXPECT_EQ(config.GetControlStatusBar() | config.GetSensorStatusBar(), 0) << c.name;
        EXPECT_EQ(config.GetSaveNowScreen() | config.GetSaveSearchData() | config.GetWatermarkProof(), 0)
            << c.name;
        EXPECT_EQ(config.GetRenderMode(), 0) << c.name;
        EXPECT_EQ(config.GetSaveDrive(), 'D') << c.name << ": the drive that holds the station root";
        const std::string saved = FileBytes();
        ASSERT_EQ(saved.size(), 68u) << c.name;
        EXPECT_EQ(std::memcmp(saved.data(), &config.GetRecord(), 68), 0) << c.name;
    }
}

TEST_F(ClientConfigTest, WithoutADriveHoldingTheRootTheDefaultDriveIsC) {
    CClientConfig config;
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.GetSaveDrive(), 'C');
}

TEST_F(ClientConfigTest, AStoredDriveThatIsNotALetterFallsBackToTheDefaultDrive) {
    ASSERT_TRUE(plat::SetDriveFolder('G', station.Root()));
    // None of these is an ASCII letter. The last one, a byte above 0x7F, guards against a letter
    // test that depends on the locale or on the sign of char.
    for (char bad : {'\0', '/', '.', '\\', '1', '\xC4'}) {
        tagCLIENT_CONFIG stored = FilledRecord();
        stored.szSaveDrive[0] = bad;
        // A second character behind the bad letter checks that the fallback cleans the whole drive
        // text: left in place, it would turn "G" into "G.".
        stored.szSaveDrive[1] = '.';
        WriteRecord(stored);
        CClientConfig config;
        ASSERT_TRUE(config.Load());
        EXPECT_EQ(config.GetSaveDrive(), 'G') << int(bad);
        EXPECT_EQ(config.GetRecord().szSaveDrive[1], '\0');
        EXPECT_EQ(config.GetReconnectSec(), 95) << "the other options are kept";
        EXPECT_EQ(config.GetSaveNowScreen(), 1);
    }
    CClientConfig config;
    EXPECT_TRUE(config.SetSaveDrive('e'));
    EXPECT_FALSE(config.SetSaveDrive(':'));
    EXPECT_EQ(config.GetSaveDrive(), 'e');
}

TEST_F(ClientConfigTest, ADataFolderThatCannotTakeTheFileFailsTheSaveAndKeepsTheDefaults) {
    std::filesystem::remove_all(station.Root() / "Data");
    CClientConfig config;
    // Load fails because its save of the defaults fails, yet the object holds those defaults and
    // can be used for the session.
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(config.GetReconnectSec(), 60);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_FALSE(config.Save());
}

// Each switch keeps the other bar's bit and drops the rest of the word: 0xFFFFFFFF with the
// control bar off leaves 0x2, and 0xFFFFFFFC with the sensor bar on gives 0x2. An argument of 5
// counts as on, like 1.
TEST_F(ClientConfigTest, StatusBarSwitchesKeepOnlyTheOtherBar) {
    const struct {
        uint32_t before;
        bool control; // which switch
        int on;
        uint32_t after;
    } cases[] = {
        {0x0, true, 1, 0x1},  {0x2, true, 1, 0x3},  {0x3, true, 0, 0x2},         {0xFFFFFFFF, true, 0, 0x2},
        {0x0, false, 5, 0x2}, {0x1, false, 1, 0x3}, {0xFFFFFFFF, false, 0, 0x1}, {0xFFFFFFFC, false, 1, 0x2},
    };
    for (const auto& c : cases) {
        tagCLIENT_CONFIG stored{};
        stored.dwFlags = c.before;
        // A valid letter keeps the drive fallback out of this test, so the flags are the one thing
        // that changes.
        stored.szSaveDrive[0] = 'C';
        WriteRecord(stored);
        CClientConfig config;
        ASSERT_TRUE(config.Load());
        if (c.control)
            config.ShowControlStatusBar(c.on);
        else
            config.ShowSensorStatusBar(c.on);
        EXPECT_EQ(config.GetRecord().dwFlags, c.after)
            << std::hex << c.before << (c.control ? " control " : " sensor ") << c.on;
        EXPECT_EQ(config.GetControlStatusBar(), static_cast<int>(c.after & 1));
        EXPECT_EQ(config.GetSensorStatusBar(), static_cast<int>(c.after & 2));
    }
}

TEST_F(ClientConfigTest, ReadTakesOnlyAWholeRecordAndWritesNothing) {
    CClientConfig config;
    config.SetReconnectSec(5);
    EXPECT_FALSE(config.Read()) << "no file";
    EXPECT_EQ(config.GetReconnectSec(), 5) << "the record is unchanged";
    EXPECT_FALSE(std::filesystem::exists(File())) << "no defaults were saved";
    // One byte short of a record: Read must refuse it and, unlike Load, leave the damaged file as
    // it is.
    station.WriteFile("Data/rx6100cA.cfg", std::string(67, '\x01'));
    EXPECT_FALSE(config.Read());
    EXPECT_EQ(FileBytes(), std::string(67, '\x01'));
    WriteRecord(FilledRecord());
    EXPECT_TRUE(config.Read());
    EXPECT_EQ(config.GetReconnectSec(), 95);
    EXPECT_EQ(config.GetDisplayMode(), 0) << "taken as Load takes it";
}
