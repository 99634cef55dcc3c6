// The alarm monitor without its window: the settings record and its file, the log-size text, the
// pid file, the autostart entry and its quoting, the port and the hand-over of a site.
#include "libs/statuslink/EmergencyProtocol.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "programs/alarmmonitor/AlarmSetup.h"
#include "programs/alarmmonitor/Autostart.h"
#include "programs/alarmmonitor/SiteHandOver.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace sirenta;
using testing_support::TempStation;

// Records are compared as raw bytes, with the length given so that zero bytes inside do not end
// the string.
std::string RecordBytes(const tagEmergencySetup& setup) {
    return std::string(reinterpret_cast<const char*>(&setup), sizeof setup);
}

// The returned record and the file are checked separately: the defaults must be handed out and
// also be on disk afterwards.
TEST(AlarmSetupFile, AMissingFileIsCreatedWithTheDefaults) {
    TempStation station;
    const auto path = SetupFilePath(station.Root().string(), false);
    const tagEmergencySetup setup = LoadOrCreateSetup(path);
    EXPECT_EQ(RecordBytes(setup), RecordBytes(DefaultSetup()));
    EXPECT_EQ(setup.nLogSize, 1024);
    EXPECT_EQ(TempStation::ReadFile(path), RecordBytes(DefaultSetup()));
    EXPECT_EQ(path.parent_path().filename(), "data");
}

TEST(AlarmSetupFile, AShortFileGivesTheDefaultsAndIsLeftAsItIs) {
    TempStation station;
    // The length 5 is needed because the text holds zero bytes. Five bytes are fewer than a record
    // has, so the load must refuse them; unlike a missing file, a short one is not replaced.
    const auto path = station.WriteFile("data/EmergencySetup.dat", std::string("\x01\x00\x00\x00\x01", 5));
    const tagEmergencySetup setup = LoadOrCreateSetup(path);
    EXPECT_EQ(RecordBytes(setup), RecordBytes(DefaultSetup()));
    EXPECT_EQ(TempStation::ReadFile(path).size(), 5u);
}

TEST(AlarmSetupFile, SavedRecordReadsBackInTheMirenkoFolder) {
    TempStation station;
    const auto path = SetupFilePath(station.Root().string(), true);
    EXPECT_EQ(path.parent_path().filename(), "SETUPD");
    std::filesystem::create_directories(path.parent_path());
    const tagEmergencySetup saved{1, 1, 0, 10};
    ASSERT_TRUE(SaveSetup(path, saved));
    // Starts zeroed, so the match with the saved record shows that the values came from the file.
    tagEmergencySetup read{};
    EXPECT_EQ(LoadSetup(path, read), SetupLoad::Read);
    EXPECT_EQ(RecordBytes(read), RecordBytes(saved));
}

// The limits 1 and 1024 are tried from both sides. Digits are read up to the first other
// character, so "12ab" gives 12, while text that starts with none gives nothing. "10000" is cut to
// "1000" before the range is checked and therefore passes.
TEST(AlarmSetupFile, LogSizeTextIsTakenOnlyInRange) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"1", 1},
        {"1024", 1024},
        {"10", 10},
        {"0", std::nullopt},
        {"1025", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"12ab", 12},
        {"10000", 1000}, // the edit holds four characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLogSizeText(c.text), c.expected) << '"' << c.text << '"';
}

TEST(AlarmSetupFile, PidFileHoldsTheTitleAndAZeroByte) {
    TempStation station;
    const auto path = PidFilePath(station.Root().string());
    ASSERT_TRUE(WritePidFile(path, "Sirenta"));
    // Seven letters and the closing zero make 8 bytes; reading stops at the zero and gives the
    // seven back. A missing file gives no value rather than an empty title.
    EXPECT_EQ(TempStation::ReadFile(path), std::string("Sirenta\0", 8));
    EXPECT_EQ(ReadPidFile(path), std::optional<std::string>("Sirenta"));
    EXPECT_EQ(ReadPidFile(station.Root() / "none.pid"), std::nullopt);
}

// The C++ literals add a layer of escaping of their own. In the file, a quote in the path becomes
// two backslashes and the quote: one backslash from the quoting, doubled by the string-value
// escape. A single backslash becomes two, then four. The apostrophe and the semicolon only force
// the quotes and are not escaped, and '%' is doubled without needing quotes.
TEST(Autostart, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    const struct {
        const char* path;
        std::optional<std::string> exec;
    } cases[] = {
        {"/opt/dizude/sirenta", "/opt/dizude/sirenta"},
        {"/opt/my dizude/sirenta", "\"/opt/my dizude/sirenta\""},
        {"/opt/a\"b/sirenta", "\"/opt/a\\\\\"b/sirenta\""},
        {"/opt/$HOME/sirenta", "\"/opt/\\\\$HOME/sirenta\""},
        {"/opt/a`b/sirenta", "\"/opt/a\\\\`b/sirenta\""},
        {"/opt/a\\b/sirenta", "\"/opt/a\\\\\\\\b/sirenta\""},
        {"/opt/100%/sirenta", "/opt/100%%/sirenta"},
        {"/opt/it's/sirenta", "\"/opt/it's/sirenta\""},
        {"/opt/a;b/sirenta", "\"/opt/a;b/sirenta\""},
        {"/opt/a\nb/sirenta", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuoteExecArgument(c.path), c.exec) << c.path;
}

TEST(Autostart, EntryIsWrittenAndRemovedInTheUsersAutostartFolder) {
    TempStation station;
    // Points the autostart folder into the station, so the test leaves the user's real one alone.
    testing_support::ScopedEnv config("XDG_CONFIG_HOME", (station.Root() / "config").string());
    const auto path = AutostartEntryPath();
    EXPECT_EQ(path, station.Root() / "config" / "autostart" / "EmergencyAutoRun.desktop");

    ASSERT_EQ(SetAutostart(true, "/opt/my dizude/sirenta"), AutostartResult::kDone);
    const std::string text = TempStation::ReadFile(path);
    // rfind with start 0 can match only at the beginning, so this asks whether the text starts
    // with the header. The line breaks round the next two patterns make each match a whole line.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/my dizude/sirenta\"\n"), std::string::npos);

    // A path that cannot be quoted leaves the entry as it was.
    EXPECT_EQ(SetAutostart(true, "/opt/a\nb"), AutostartResult::kFailed);
    EXPECT_EQ(TempStation::ReadFile(path), text);

    // Removing does not need the program's path, so an empty one is accepted here although it
    // could not be quoted for writing.
    ASSERT_EQ(SetAutostart(false, ""), AutostartResult::kDone);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(SetAutostart(false, ""), AutostartResult::kDone); // nothing to remove
}

// Without a home folder (no usable XDG_CONFIG_HOME or HOME) the entry is refused as such: nothing
// is written in a shared folder such as /tmp, where anyone could put a program in its place.
TEST(Autostart, WithoutAHomeFolderTheEntryIsRefused) {
    TempStation station;
    // Unset, empty and relative values must all count as no home folder. A relative one would
    // otherwise put the entry below whatever folder the program happens to run in.
    const struct {
        std::optional<std::string> config; // none: not set
        std::optional<std::string> home;
    } cases[] = {{std::nullopt, std::nullopt}, {"", ""}, {"relative/config", "relative/home"}};
    const auto shared = std::filesystem::temp_directory_path() / "autostart" / "EmergencyAutoRun.desktop";
    // The file may already exist on this machine for other reasons, so the test compares before
    // and after instead of demanding that it is absent.
    const bool sharedBefore = std::filesystem::exists(shared);
    for (const auto& c : cases) {
        testing_support::ScopedEnv config("XDG_CONFIG_HOME", c.config);
        testing_support::ScopedEnv home("HOME", c.home);
        EXPECT_TRUE(AutostartEntryPath().empty());
        EXPECT_EQ(SetAutostart(true, "/opt/dizude/sirenta"), AutostartResult::kNoHomeFolder);
        EXPECT_EQ(SetAutostart(false, ""), AutostartResult::kDone);
    }
    EXPECT_EQ(std::filesystem::exists(shared), sharedBefore);

    // The other half of the rule: with XDG_CONFIG_HOME unset, an absolute HOME is enough and the
    // entry goes below its .config.
    testing_support::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    testing_support::ScopedEnv home("HOME", station.Root().string());
    EXPECT_EQ(AutostartEntryPath(), station.Root() / ".config" / "autostart" / "EmergencyAutoRun.desktop");
    EXPECT_EQ(SetAutostart(true, "/opt/dizude/sirenta"), AutostartResult::kDone);
}

// Each text is stored, read as a port and then looked at again, so the correction must also reach
// the stored setting. 70000 is a telling case: cut to 16 bits it would be 70000 - 65536 = 4464, a
// port that looks valid, and 65536 would become 0. Both must give 8085, so the range has to be
// checked before the value is narrowed.
TEST(MonitorPort, PortsOutsideOneTo65535GiveTheDefaultWrittenBack) {
    TempStation station;
    const struct {
        const char* stored;
        uint16_t port;
        const char* after;
    } cases[] = {
        {"4464", 4464, "4464"}, {"70000", 8085, "8085"}, {"65536", 8085, "8085"},   {"0", 8085, "8085"},
        {"-3", 8085, "8085"},   {"abc", 8085, "8085"},   {"65535", 65535, "65535"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::WritePortText(plat::PortId::Sirenta, c.stored));
        EXPECT_EQ(osprane::ReadEmergencyPort(), c.port) << c.stored;
        EXPECT_EQ(plat::ReadPortText(plat::PortId::Sirenta), c.after) << c.stored;
    }
}

// Replaces the station's program activator with one that notes the title and answers true, so a
// hand-over counts as reaching a running program and the tests can see which one was asked for.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = CUtil::SetProgramActivator([this](const std::string& title) {
            activated.push_back(title);
            return true;
        });
    }
    // The activator holds a pointer to this fixture, so the previous one must be back before the
    // fixture is gone.
    void TearDown() override { CUtil::SetProgramActivator(m_previous); }

    static CSiteInfo Site() {
        CSiteInfo site;
        // Clears the padding and the unused ends of the text fields as well, so that the later
        // comparison of whole records works on known bytes.
        std::memset(&site, 0, sizeof site);
        site.wPort = 8080;
        site.wPassword = 4321;
        osprane::WriteField(site.szAddress, "127.0.0.2");
        osprane::WriteField(site.szSiteID, "S1");
        osprane::WriteField(site.szSiteName, "Depot");
        return site;
    }

    TempStation station;
    std::vector<std::string> activated;

private:
    CUtil::ProgramActivator m_previous;
};

TEST_F(HandOverTest, SiteGoesWholeIntoAnOwnerOnlyFileAndTheRunningClientIsActivated) {
    const std::string install = station.Root().string();
    // The pid file holds a title rather than a number; it is this title, without its zero byte,
    // that the activator must receive.
    station.WriteFile("data/pid.dat", std::string("Dizude\0", 7));
    const CSiteInfo site = Site();
    EXPECT_EQ(HandOverSite(HandOverTarget::Client, &site, install, false), 1);
    const auto path = ConnectFilePath(HandOverTarget::Client, install);
    EXPECT_EQ(path.filename(), "CenterDConnect.dat");
    const std::string bytes = TempStation::ReadFile(path);
    ASSERT_EQ(bytes.size(), sizeof(CSiteInfo));
    EXPECT_EQ(std::memcmp(bytes.data(), &site, sizeof site), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(activated, std::vector<std::string>{"Dizude"});
}

TEST_F(HandOverTest, ExtraTextIsSlashDOnlyWhenTheFileWasWritten) {
    const std::string install = station.Root().string();
    const CSiteInfo site = Site();
    const auto corvina = ConnectFilePath(HandOverTarget::StatusMonitor, install);
    EXPECT_EQ(corvina.filename(), "CorvinaDConnect.dat");
    EXPECT_EQ(PrepareHandOver(&site, corvina), " /D");
    EXPECT_EQ(TempStation::ReadFile(corvina).size(), sizeof(CSiteInfo));

    // Nothing selected: no file, no " /D".
    const auto client = ConnectFilePath(HandOverTarget::Client, install);
    EXPECT_EQ(PrepareHandOver(nullptr, client), "");
    EXPECT_FALSE(std::filesystem::exists(client));

    // A file that cannot be written: the hand-over goes without " /D".
    EXPECT_EQ(PrepareHandOver(&site, station.Root() / "missing" / "CenterDConnect.dat"), "");
}

// The plain text is compared, backslashes included, so no station is needed. The status monitor is
// asked for with the Mirenko flag set, to show that its file stays the same in that edition.
TEST_F(HandOverTest, PidFilesFollowTheTargetAndEdition) {
    EXPECT_EQ(TargetPidFile(HandOverTarget::Client, "/i", false), "/i\\data\\pid.dat");
    EXPECT_EQ(TargetPidFile(HandOverTarget::Client, "/i", true), "/i\\SETUPD\\pid.dat");
    EXPECT_EQ(TargetPidFile(HandOverTarget::StatusMonitor, "/i", true), "/i\\Corvina.pid");
}

} // namespace
