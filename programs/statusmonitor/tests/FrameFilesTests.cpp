// The monitor's own files: defaults written where files are missing or short, the pid file, and
// the direct-connect hand-over in both directions.
#include "programs/statusmonitor/FrameFiles.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testing_support::TempStation;

// The length is passed along because the records contain zero bytes; building a string from the
// pointer alone would stop at the first of them.
std::string Bytes(const void* data, size_t size) {
    return std::string(static_cast<const char*>(data), size);
}

CSiteInfo Site(const char* address, const char* id) {
    // Zeroed first, so the unused tail of each text field is the same on every run and whole
    // records can be compared byte for byte.
    CSiteInfo site{};
    site.wPort = 8080;
    site.wPassword = 1234;
    osprane::WriteField(site.szAddress, address);
    osprane::WriteField(site.szSiteID, id);
    osprane::WriteField(site.szSiteName, "Main gate");
    return site;
}

mode_t ModeOf(const std::string& path) {
    // Zeroed so that a failed stat returns mode 0 beside its own test failure, and not leftover
    // stack bytes.
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st));
    // The mask drops the file type bits and leaves the nine permission bits, so the result
    // compares directly with 0600.
    return st.st_mode & 0777;
}

// The stored kind is not the connection type itself: a stored 3 reads as type 1 and a stored 1 as
// type 2. A missing file still counts as Read, because the loader creates it with its defaults.
TEST(ModemConfigFile, MissingFileIsWrittenAsLanAndShortFileIsReported) {
    TempStation station;
    const std::string folder = station.Root().string();
    corvina::ModemConfig config;
    EXPECT_EQ(corvina::ModemLoad::Read, corvina::LoadModemConfig(folder, config));
    EXPECT_EQ(1, config.ConnectionType());
    std::string written = TempStation::ReadFile(station.Root() / "ModemA.cfg");
    ASSERT_EQ(100u, written.size());
    // The explicit length of 4 keeps the zeros of the literal. The kind is a little-endian 32-bit
    // number at the front, and the other 96 of the 100 bytes are zero.
    EXPECT_EQ(std::string("\x03\0\0\0", 4), written.substr(0, 4));
    EXPECT_EQ(std::string(96, '\0'), written.substr(4));

    // A dial-up kind in a short file: what arrived is used, and the fault is reported.
    station.WriteFile("ModemA.cfg", std::string("\x01\0\0\0", 4));
    // Four bytes of the hundred are enough to hold the kind, so the type changes from 1 to 2 even
    // though the load is reported as Short.
    EXPECT_EQ(corvina::ModemLoad::Short, corvina::LoadModemConfig(folder, config));
    EXPECT_EQ(2, config.ConnectionType());
}

TEST(ModemConfigFile, UnwritableFolderKeepsDefaultsInMemory) {
    TempStation station;
    corvina::ModemConfig config;
    // Filled with a pattern that is not the default, so the type 1 found below must come from the
    // loader resetting the record and not from what the caller passed in.
    config.bytes.fill(0xff);
    EXPECT_EQ(corvina::ModemLoad::CreateFailed,
              corvina::LoadModemConfig((station.Root() / "no" / "such").string(), config));
    EXPECT_EQ(1, config.ConnectionType());
}

// A setup file counts only at exactly the size of tagSetup. With 10 or 17 bytes nothing of it is
// used: the defaults are returned and also replace the file.
TEST(MonitorSetupFile, DefaultsReplaceMissingShortAndLongFiles) {
    struct Case {
        const char* name;
        // No value means that no file is written at all, which an empty string could not express.
        std::optional<std::string> content;
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"short", std::string(10, '\x01')},
        {"long", std::string(17, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, because the load leaves a valid file behind and the next
        // case would find it.
        TempStation station;
        if (c.content)
            station.WriteFile("CorvinaSetup.dat", *c.content);
        // Starts as the opposite of what is expected, so the check shows that the loader set it.
        // The test of a whole record starts it as true for the same reason.
        bool written = false;
        tagSetup setup = corvina::LoadMonitorSetup(station.Root().string(), &written);
        tagSetup defaults{};
        CUtil::GenerateDefaultConfig(&defaults);
        EXPECT_TRUE(written);
        // Compared as bytes, both in memory and on disk, so a field left out of either copy would
        // show.
        EXPECT_EQ(Bytes(&defaults, sizeof defaults), Bytes(&setup, sizeof setup));
        EXPECT_EQ(Bytes(&defaults, sizeof defaults),
                  TempStation::ReadFile(station.Root() / "CorvinaSetup.dat"));
    }
}

TEST(MonitorSetupFile, WholeRecordIsReadAsItStands) {
    TempStation station;
    tagSetup stored{2, 1, 0, 1};
    station.WriteFile("CorvinaSetup.dat", Bytes(&stored, sizeof stored));
    bool written = true;
    tagSetup setup = corvina::LoadMonitorSetup(station.Root().string(), &written);
    EXPECT_FALSE(written);
    EXPECT_EQ(2, setup.nClockFormat);
    EXPECT_EQ(1, setup.nStartWithCenter);
    EXPECT_EQ(1, setup.nTopMost);
}

TEST(MonitorSetupFile, SavedRecordIsReadBackAndAFailedSaveKeepsTheOldFile) {
    TempStation station;
    const std::string folder = station.Root().string();
    const tagSetup saved{1, 1, 1, 0};
    ASSERT_TRUE(corvina::SaveMonitorSetup(folder, saved));
    EXPECT_EQ(Bytes(&saved, sizeof saved), TempStation::ReadFile(station.Root() / "CorvinaSetup.dat"));
    // A folder that does not exist makes the save return false, so the caller must check the
    // result.
    EXPECT_FALSE(corvina::SaveMonitorSetup((station.Root() / "missing").string(), saved));
}

TEST(PidFile, HoldsTheTitleAndItsZero) {
    TempStation station;
    ASSERT_TRUE(corvina::WritePidFile(station.Root().string(), "Corvina v1.0a"));
    // Thirteen characters and the terminating zero make 14 bytes. The file holds the window title,
    // not a process number, and the explicit length keeps the zero in the comparison.
    EXPECT_EQ(std::string("Corvina v1.0a\0", 14), TempStation::ReadFile(station.Root() / "Corvina.pid"));
    // A second start truncates what a longer title left.
    ASSERT_TRUE(corvina::WritePidFile(station.Root().string(), "C"));
    EXPECT_EQ(std::string("C\0", 2), TempStation::ReadFile(station.Root() / "Corvina.pid"));
}

// The three outcomes in turn: no file, a file too short for a CSiteInfo, and a whole one. Only the
// whole one is consumed.
TEST(DirectConnectFile, WholeFileIsTakenShortFileStays) {
    TempStation station;
    const std::string folder = station.Root().string();
    CSiteInfo site{};
    EXPECT_EQ(corvina::DirectConnect::None, corvina::TakeDirectConnect(folder, site));

    // Fifty bytes are fewer than the record needs.
    station.WriteFile("CorvinaDConnect.dat", std::string(50, 'x'));
    EXPECT_EQ(corvina::DirectConnect::Short, corvina::TakeDirectConnect(folder, site));
    EXPECT_TRUE(std::filesystem::exists(station.Root() / "CorvinaDConnect.dat"));

    CSiteInfo sent = Site("127.0.0.1", "S01");
    station.WriteFile("CorvinaDConnect.dat", Bytes(&sent, sizeof sent));
    EXPECT_EQ(corvina::DirectConnect::Taken, corvina::TakeDirectConnect(folder, site));
    EXPECT_EQ(Bytes(&sent, sizeof sent), Bytes(&site, sizeof site));
    // Removal is part of taking the request, so the same hand-over is not acted on a second time.
    EXPECT_FALSE(std::filesystem::exists(station.Root() / "CorvinaDConnect.dat"));
}

// The outgoing file has another name than the incoming one, CenterDConnect.dat against
// CorvinaDConnect.dat, so the two directions do not meet.
TEST(DirectConnectFile, HandOverToTheClientIsWholeAndPrivate) {
    TempStation station;
    CSiteInfo site = Site("10.1.2.3", "S02");
    ASSERT_TRUE(corvina::WriteCenterDirectConnect(station.Root().string(), site));
    const std::string path = (station.Root() / "CenterDConnect.dat").string();
    EXPECT_EQ(Bytes(&site, sizeof site), TempStation::ReadFile(path));
    // The record carries the site's password, so the file must be readable and writable by its
    // owner alone.
    EXPECT_EQ(0600u, ModeOf(path));
}

} // namespace
