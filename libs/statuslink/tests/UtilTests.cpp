/*
 * Pins down the texts, file sizes, return codes and program starts of the static CUtil helpers,
 * and the reading of link settings. Tests that need files or settings run on a temporary station:
 * they write a value or a file, call a helper, and check its answer or what it left on disk. The
 * program activator and the program folder are static state that outlives a test, so they have to
 * be reset. Started programs run on their own, so those tests use shell scripts that write a
 * report file and poll for it.
 */
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/Util.h"
#include "libs/statuslink/tests/TestSupport.h"
#include "platform/base/Settings.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using plat::Hive;
using plat::Settings;
using testing_support::TempStation;

namespace {

constexpr std::string_view kZer4 = "software\\zer4";
constexpr std::string_view kCenterKey =
    "software\\Microsoft\\Windows\\currentVersion\\Uninstall\\RODAZIRAZEVE";

struct UtilFixture : ::testing::Test {
    TempStation station;
    statuslink_test::ScopedTimeZone zone{"UTC"};
    // An activator set by a test may capture that test's local variables by reference. Dropping it
    // here keeps a later test from calling into variables that no longer exist.
    void TearDown() override { CUtil::SetProgramActivator(nullptr); }
};

} // namespace

TEST(Util, TimeTextsFollowTheirKind) {
    statuslink_test::ScopedTimeZone zone("UTC");
    const time_t t = 1700000000; // 2023-11-14 22:13:20 UTC
    struct Case {
        int kind;
        const char* text;
    };
    // Kind 7 has no format of its own and gets the text of kind 0.
    for (const Case c : {Case{0, "2023/11/14 - 22:13:20"}, Case{1, "11/14/2023 - 22:13:20"},
                         Case{2, "14/11/2023 - 22:13:20"}, Case{3, "11.14 22:13"}, Case{4, "22:13"},
                         Case{7, "2023/11/14 - 22:13:20"}}) {
        EXPECT_EQ(CUtil::TimeStringGenerate(t, c.kind), c.text) << c.kind;
        // Time 0 means no time, so it gives a dash for every kind instead of a date in 1970.
        EXPECT_EQ(CUtil::TimeStringGenerate(0, c.kind), "-");
    }
}

TEST(Util, EmergencyCommentsByType) {
    EXPECT_EQ(CUtil::GenerateEmergencyComment(1, 4), "Sensor On #4.");
    EXPECT_EQ(CUtil::GenerateEmergencyComment(2, 3), "Video loss #3.");
    EXPECT_EQ(CUtil::GenerateEmergencyComment(5, 16), "Motion detection #16.");
    // Types without a comment text give an empty string, with no number in it.
    EXPECT_EQ(CUtil::GenerateEmergencyComment(3, 1), "");
    EXPECT_EQ(CUtil::GenerateEmergencyComment(16, 1), "");
}

TEST_F(UtilFixture, EditionFlagsComeFromTheSettingsStore) {
    EXPECT_EQ(CUtil::IsMirenko(), 0);
    EXPECT_EQ(CUtil::IsQuilla(), 0);
    EXPECT_EQ(CUtil::IsConverted(), 0);
    // Merely asking for the flags creates the key, so reading them has a lasting effect on the
    // settings store.
    EXPECT_TRUE(Settings::KeyExists(Hive::LocalMachine, kZer4)) << "made when missing";
    // The flag depends on the exact value: 201 leaves it at 0 and 100 sets it. A test for any
    // nonzero number would fail here.
    Settings::SetDword(Hive::LocalMachine, kZer4, "COemType", 201);
    EXPECT_EQ(CUtil::IsMirenko(), 0);
    Settings::SetDword(Hive::LocalMachine, kZer4, "COemType", 100);
    EXPECT_EQ(CUtil::IsMirenko(), 1);
    Settings::SetDword(Hive::LocalMachine, kZer4, "ISQUILLA", 1);
    Settings::SetDword(Hive::LocalMachine, kZer4, "LISTCONVERT", 1);
    EXPECT_EQ(CUtil::IsQuilla(), 1);
    EXPECT_EQ(CUtil::IsConverted(), 1);
}

TEST_F(UtilFixture, TheInstallFolderIsTheStationRootUnlessTheInstallerRecordedOne) {
    EXPECT_EQ(std::filesystem::path(CUtil::GetCenterInstalledPath()), station.Root());
    // The two paths differ when nothing is recorded: the install folder falls back to the station
    // root, the program path stays empty.
    EXPECT_EQ(CUtil::GetCenterExeModulePath(), "");
    Settings::SetString(Hive::LocalMachine, kCenterKey, "InstalledPath", "/opt/dizude");
    EXPECT_EQ(CUtil::GetCenterInstalledPath(), "/opt/dizude");
    // A recorded path of 300 characters is cut to 255, not rejected.
    Settings::SetString(Hive::LocalMachine, kCenterKey, "InstalledPath", std::string(300, 'a'));
    EXPECT_EQ(CUtil::GetCenterInstalledPath().size(), 255u);
}

TEST_F(UtilFixture, SettingsFilesNeedTheirWholeRecord) {
    const std::string comm = (station.Root() / "data" / "CommSetupQuilla.dat").string();
    // The record takes 228 bytes. One byte less must give no record at all, not a partly filled
    // one.
    station.WriteFile("data/CommSetupQuilla.dat", std::string(227, 'x'));
    EXPECT_EQ(CUtil::LoadToCommConfigData(comm), nullptr);
    std::string bytes(300, '\0');
    // The marks show where the bytes land: byte 0 in nModemMailing and byte 227, the last of the
    // record, in szAdminMail[39]. Byte 228 lies past the end, so a longer file still loads and its
    // surplus is ignored.
    bytes[0] = 1;
    bytes[227] = 'z';
    bytes[228] = 'y';
    station.WriteFile("data/CommSetupQuilla.dat", bytes);
    const auto record = CUtil::LoadToCommConfigData(comm);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nModemMailing, 1);
    EXPECT_EQ(record->szAdminMail[39], 'z');
    EXPECT_EQ(CUtil::LoadToConfigData((station.Root() / "missing.dat").string()), nullptr);
}

TEST_F(UtilFixture, DefaultsRoundTripThroughTheirFiles) {
    tagSetupForQuilla check;
    ASSERT_EQ(CUtil::GenerateDefaultConfig(&check), 1);
    // The cast picks the overload; a bare nullptr would fit the other setup types as well.
    EXPECT_EQ(CUtil::GenerateDefaultConfig(static_cast<tagSetupForQuilla*>(nullptr)), 0);
    const std::string checkFile = (station.Root() / "SetupQuilla.dat").string();
    ASSERT_EQ(CUtil::CreateToConfigDataForQuilla(&check, checkFile), 1);
    // The file is the bare record of 20 bytes, so a change to the structure's layout shows up
    // here.
    EXPECT_EQ(std::filesystem::file_size(checkFile), 20u);
    const auto loaded = CUtil::LoadToConfigData(checkFile);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->nCheckPeriod, 30);
    EXPECT_EQ(loaded->nCheckPeriodUnit, 0);
    EXPECT_EQ(loaded->nKeepValue, 1);
    EXPECT_EQ(loaded->nKeepUnit, 1);
    EXPECT_EQ(loaded->nStandardHour, 12);
    EXPECT_EQ(CUtil::CreateToConfigDataForQuilla(&check, ""), 0);
    EXPECT_EQ(CUtil::CreateToConfigDataForQuilla(nullptr, checkFile), 0);

    tagSetup setup;
    // The structure is filled with nonzero bytes first, so the zeros checked below can only come
    // from the call.
    std::memset(&setup, 0x7F, sizeof setup);
    EXPECT_EQ(CUtil::GenerateDefaultConfig(&setup), 1);
    EXPECT_EQ(setup.nClockFormat, 0);
    EXPECT_EQ(setup.nTopMost, 0);
}

TEST_F(UtilFixture, MailSettingsStartFromTheConfiguredAccountAndStayPrivate) {
    tagSetupForQuillaComm comm;
    // The fill with 'q' makes leftovers visible. An empty password needs just one zero byte, but
    // byte 11 must be cleared as well, or old contents would be written to the file with the
    // record.
    std::memset(&comm, 'q', sizeof comm);
    CUtil::GenerateDefaultCommConfig(&comm);
    EXPECT_STREQ(comm.szMailUser, "Guest");
    EXPECT_STREQ(comm.szMailPassword, "9157");
    EXPECT_STREQ(comm.szProviderPassword, "");
    EXPECT_EQ(comm.szProviderPassword[11], 0) << "no old password bytes stay behind";
    EXPECT_EQ(comm.nSmtpAuth, 0);
    EXPECT_NE(comm.szMailServer[0], 0);

    // A password in the link settings takes the place of the built-in one at the next call.
    Settings::SetString(Hive::LocalMachine, osprane::kLinkSettingsKey, osprane::kDefaultMailPasswordValue,
                        "s3cret");
    CUtil::GenerateDefaultCommConfig(&comm);
    EXPECT_STREQ(comm.szMailPassword, "s3cret");

    const std::string file = (station.Root() / "CommSetupQuilla.dat").string();
    // The file exists beforehand and is readable by others. Giving a mode at creation does not
    // change an existing file, so this checks that the rewrite narrows the rights to the owner and
    // replaces the old contents with the 228 bytes.
    station.WriteFile("CommSetupQuilla.dat", "old");
    chmod(file.c_str(), 0644);
    ASSERT_EQ(CUtil::CreateToCommConfigDataForQuilla(&comm, file), 1);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 228);
}

TEST_F(UtilFixture, ARunningProgramNamedInItsPidFileIsActivatedAndNothingStarted) {
    // The explicit length keeps the zero inside the text: 13 characters of title, the zero, 7 more
    // characters and the literal's own end make 22. The title must stop at the first zero.
    station.WriteFile("data/pid.dat", std::string("Dizude Client\0garbage", 22));
    std::vector<std::string> asked;
    // The activator stands in for the search for a window with that title. When it returns true,
    // ExcuteCenter gives 1 and has nothing to start.
    CUtil::SetProgramActivator([&](const std::string& title) {
        asked.push_back(title);
        return title == "Dizude Client";
    });
    const std::string pid = (station.Root() / "data" / "pid.dat").string();
    EXPECT_EQ(CUtil::ExcuteCenter(pid, " /D"), 1);
    EXPECT_EQ(asked, std::vector<std::string>{"Dizude Client"});
    // No program recorded and no window with the title: nothing to start.
    station.WriteFile("data/pid.dat", "Someone Else");
    EXPECT_EQ(CUtil::ExcuteCenter(pid, ""), 0);
}

TEST_F(UtilFixture, AMissingProgramIsStartedFromTheInstallFolder) {
    const std::string pid = (station.Root() / "Corvina.pid").string();
    EXPECT_EQ(CUtil::ExcuteCorvina(pid, " /D"), 0) << "no program to start";
    // No install folder is recorded in this test, so the station root is the one searched and the
    // script is placed there.
    const auto program = station.WriteFile("corvina", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    EXPECT_EQ(CUtil::ExcuteCorvina(pid, " /D"), 1) << "found without its .exe";
    // Only the other program's file exists, so this start still fails: each helper looks for its
    // own program.
    EXPECT_EQ(CUtil::ExcuteEmergency(pid, ""), 0);
}

TEST_F(UtilFixture, TheMonitorsStartFromTheFolderOfTheStationsProgramsInTheInstallFolder) {
    namespace fs = std::filesystem;
    // The programs folder lies beside the station root, not in it, so finding a program here
    // cannot be mistaken for finding it in the install folder.
    const fs::path programs = station.Root().parent_path() / "programs";
    const fs::path report = station.Root().parent_path() / "started";
    fs::create_directories(programs);
    CUtil::SetProgramFolder(programs);
    const std::string pid = (station.Root() / "none.pid").string();
    const struct {
        const char* file;
        std::function<int()> start;
    } cases[] = {
        {"corvina", [&] { return CUtil::ExcuteCorvina(pid, " /D"); }},
        {"sirenta", [&] { return CUtil::ExcuteEmergency(pid, " /D"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(c.start(), 0) << "neither beside nor in the install folder";
        // A stand-in beside the running program reports where and how it started.
        const fs::path program = programs / c.file;
        // The script writes to a ".part" file and renames it when done. The rename puts the
        // finished file in place in one step, so the polling loop cannot read a half-written
        // report.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s|%s' \"$(pwd)\" \"$*\" > '" << report.string()
                               << ".part' && mv '" << report.string() << ".part' '" << report.string()
                               << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        ASSERT_EQ(c.start(), 1);
        // The start returns before the program has finished, so the report is awaited for up to
        // 1000 times 10 ms, about ten seconds.
        for (int wait = 0; wait < 1000 && !fs::exists(report); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The report joins the working folder and the arguments. The program is found in the
        // programs folder but runs in the station root, and " /D" arrives as "/D" without its
        // leading blank.
        EXPECT_EQ(TempStation::ReadFile(report), station.Root().string() + "|/D");
        // Without this the next case would find the report of the first one and stop waiting at
        // once.
        fs::remove(report);
    }
    // The folder is static, so leaving it set would change where later tests look for programs.
    CUtil::SetProgramFolder({});
}

// A monitor that starts another program does not wait for it: once the program has ended it must
// leave no defunct entry in the process table behind.
TEST_F(UtilFixture, AStartedProgramThatEndsLeavesNoDefunctChild) {
    namespace fs = std::filesystem;
    const fs::path programs = station.Root().parent_path() / "programs";
    const fs::path report = station.Root().parent_path() / "started-pid";
    fs::create_directories(programs);
    CUtil::SetProgramFolder(programs);
    const fs::path program = programs / "corvina";
    // The shell writes its own process id, which is the id of the started child the test has to
    // watch.
    std::ofstream(program) << "#!/bin/sh\necho $$ > '" << report.string() << ".part' && mv '"
                           << report.string() << ".part' '" << report.string() << "'\n";
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_EQ(CUtil::ExcuteCorvina((station.Root() / "none.pid").string(), " /D"), 1);
    for (int wait = 0; wait < 3000 && !fs::exists(report); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string pid = TempStation::ReadFile(report);
    ASSERT_FALSE(pid.empty());
    // Converting to a number and back drops the newline that echo adds. On Linux an ended child
    // keeps its entry under /proc until its status is collected, so the entry's disappearance
    // proves that this was done.
    const fs::path entry = "/proc/" + std::to_string(std::stoi(pid));
    for (int wait = 0; wait < 3000 && fs::exists(entry); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(entry)) << "the ended program stays in the process table as " << entry;
    CUtil::SetProgramFolder({});
}

TEST(Util, DelayDispatchesMessagesWhileItWaits) {
    statuslink_test::RecorderWindow window;
    osprane::PostMessage(window.GetSafeHwnd(), 0x600, 0, 0);
    // Even a wait of 0 has to dispatch what is already queued; the posted message reaches the
    // window only through this call.
    CUtil::Delay(0);
    EXPECT_EQ(window.messages.size(), 1u);
}

TEST_F(UtilFixture, LinkSettingsListsAreSplitAndAnEmptyListAdmitsEveryone) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Commas, semicolons, blanks and tabs all separate words, and a run of them counts as one
    // separator. The third text therefore gives three words with no empty ones between, and a text
    // of separators alone gives none.
    const Case cases[] = {
        {"", {}},
        {"10.0.0.1", {"10.0.0.1"}},
        {" 10.0.0.1,10.0.0.2;;\t10.0.0.3  ", {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {",; \t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Settings::SetString(Hive::LocalMachine, osprane::kLinkSettingsKey, "SomeList", c.text);
        EXPECT_EQ(osprane::ReadLinkList("SomeList"), c.words);
    }
    // A list that was never set reads as empty, and an empty list admits every address, so leaving
    // a list out of the settings means no restriction.
    EXPECT_TRUE(osprane::ReadLinkList("MissingList").empty());
    EXPECT_TRUE(osprane::ListAdmits({}, "10.9.9.9"));
    EXPECT_TRUE(osprane::ListAdmits({"10.0.0.1", "10.9.9.9"}, "10.9.9.9"));
    EXPECT_FALSE(osprane::ListAdmits({"10.0.0.1"}, "10.0.0.10")) << "whole addresses only";

    EXPECT_EQ(osprane::ReadLinkString("Missing", "fallback"), "fallback");
    Settings::SetString(Hive::LocalMachine, osprane::kLinkSettingsKey, "Empty", "");
    EXPECT_EQ(osprane::ReadLinkString("Empty", "fallback"), "fallback") << "an empty value counts as missing";
    Settings::SetString(Hive::LocalMachine, osprane::kLinkSettingsKey, "Set", "value");
    EXPECT_EQ(osprane::ReadLinkString("Set", "fallback"), "value");
}
