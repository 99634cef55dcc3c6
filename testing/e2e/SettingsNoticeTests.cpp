// The real-display test of the settings store's refusal as the alarm monitor and the backup server
// show it. Each built program, started in a fresh station of its own as the demo starts a program,
// finds something other than a settings store where its settings file should be; and the backup
// server, started in a whole station, finds it there later, when a site's backup asks for its drives
// and the session's worker thread reads the settings. The settings store refuses the file and says
// why; the program shows it as a message box captioned with its title, read as a person copies it
// (Ctrl+C). Once the box is closed the program goes on with its defaults, the file stays as it was,
// and the program ends on the system's request with 0.
#include "libs/filetransfer/lanmere/FTMessages.h"
#include "platform/base/PortTable.h"
#include "programs/backupserver/tests/RawClient.h"
#include "testing/StationPorts.h"
#include "testing/demo/DemoStation.h"
#include "testing/e2e/DisplayRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Clock;
using e2e::CopiedWords;
using e2e::Focus;
using e2e::Grab;
using e2e::Output;
using e2e::Until;
using e2e::WindowsTitled;

// Far above anything a settings store holds, and sparse: it takes no disk.
constexpr uintmax_t kHugeStoreBytes = uintmax_t{900} << 20;

// What stands in the settings file's place, and the words the refusal gives for it.
struct OddSettingsFile {
    const char* name;
    bool (*make)(const fs::path& path);
    // The refusal's words after the file's path.
    std::string said;
};

const OddSettingsFile kNamedPipe{
    "a named pipe", [](const fs::path& path) { return ::mkfifo(path.c_str(), 0600) == 0; },
    " is not read: it is a named pipe. The programs of this station run without its "
    "settings"};
const OddSettingsFile kHugeFile{"a huge file",
                                [](const fs::path& path) {
                                    std::ofstream(path).put('#');
                                    std::error_code ec;
                                    fs::resize_file(path, kHugeStoreBytes, ec);
                                    return !ec;
                                },
                                " is not read: it holds " + std::to_string(kHugeStoreBytes) +
                                    " bytes, more than a settings store holds"};

struct StartingProgram {
    const char* name;
    const char* path;
    // The caption of the program's boxes (its application title) and its main window's title.
    const char* caption;
    const char* mainTitle;
    const OddSettingsFile* odd;
};

const StartingProgram kPrograms[] = {
    {"alarmmonitor", DZ_ALARM_MONITOR_PROGRAM, "Sirenta", "Sirenta", &kHugeFile},
    {"backupserver", DZ_BACKUP_SERVER_PROGRAM, "Tandrel", "V-Dizude Backup Server", &kNamedPipe},
};

// What a path is: its type and size, to see that nothing was put in its place.
std::pair<fs::file_type, uintmax_t> Standing(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    const uintmax_t size = type == fs::file_type::regular ? fs::file_size(path, ec) : 0;
    return {type, size};
}

// The program started in a fresh station whose settings file is the odd one.
class ProgramInOddStation {
public:
    ProgramInOddStation(const StartingProgram& program, const fs::path& folder) : m_folder(folder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        std::string error;
        if (!demo::UseStationRoot(folder / "station", error)) {
            m_error = error;
            return;
        }
        m_settings = folder / "station" / "settings.reg";
        if (!program.odd->make(m_settings)) {
            m_error = "cannot put " + std::string(program.odd->name) + " at " + m_settings.string();
            return;
        }
        if (!m_program.Start(program.path))
            m_error = "the program cannot start";
    }

    const std::string& Error() const { return m_error; }
    pid_t Pid() const { return m_program.Pid(); }
    const fs::path& Folder() const { return m_folder; }
    const fs::path& Settings() const { return m_settings; }
    // The program's exit code once it has ended within the time (-1 for a signal).
    std::optional<int> Ended(Clock::duration limit) { return m_program.Ended(limit); }

private:
    fs::path m_folder;
    fs::path m_settings;
    e2e::StartedProgram m_program;
    std::string m_error;
};

class StartNotices : public ::testing::TestWithParam<StartingProgram> {};

TEST_P(StartNotices, ASettingsFileRefusedAtTheStartIsABoxAndTheProgramGoesOnWithItsDefaults) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    const StartingProgram& program = GetParam();
    ProgramInOddStation run(program, fs::path(DZ_E2E_OUTPUT) / (std::string("notices-") + program.name));
    ASSERT_EQ(run.Error(), "");
    const auto before = Standing(run.Settings());

    // The box comes beside the main window; where the two carry one title, the box is the one whose
    // words a person can copy.
    const bool oneTitle = std::string(program.caption) == program.mainTitle;
    std::string box;
    std::string words;
    const bool shown = Until(
        [&] {
            const std::set<std::string> captioned = WindowsTitled(run.Pid(), program.caption);
            if (WindowsTitled(run.Pid(), program.mainTitle).empty() ||
                captioned.size() < (oneTitle ? 2u : 1u))
                return false;
            for (const std::string& id : captioned)
                if (!(words = CopiedWords(id, program.caption)).empty()) {
                    box = id;
                    return true;
                }
            return false;
        },
        180s, 1s);
    const fs::path grab = Grab(run.Folder(), "settings-refused-box");
    ASSERT_TRUE(shown) << "no box captioned \"" << program.caption << "\" came beside the main window; grab "
                       << grab.string();
    EXPECT_NE(words.find("The settings file " + run.Settings().string() + program.odd->said),
              std::string::npos)
        << "the box says: " << words << "; grab " << grab.string();
    EXPECT_NE(words.find("OK"), std::string::npos) << words;

    // Closed with Return, the box goes and the program stays with its window.
    Focus(box);
    Output("xdotool key Return 2>/dev/null");
    EXPECT_TRUE(Until([&] { return !WindowsTitled(run.Pid(), program.caption).count(box); }, 30s))
        << "the box stays after Return; grab " << Grab(run.Folder(), "box-after-return").string();
    std::set<std::string> after;
    EXPECT_TRUE(Until([&] { return !(after = WindowsTitled(run.Pid(), program.mainTitle)).empty(); }, 30s));
    after.erase(box);
    EXPECT_FALSE(after.empty()) << "the main window went; grab "
                                << Grab(run.Folder(), "after-return").string();
    EXPECT_EQ(run.Ended(0s), std::nullopt) << "the program ended by itself";
    // Nothing was put in the settings file's place.
    EXPECT_EQ(Standing(run.Settings()), before);

    // The program ends on the system's request as ever.
    ::kill(run.Pid(), SIGTERM);
    EXPECT_EQ(run.Ended(60s), std::optional<int>(0));
    EXPECT_EQ(Standing(run.Settings()), before);
}

// The box that the program's window is joined by, its words copied; empty when none came in time.
std::string NewBoxWords(pid_t pid, const std::string& caption, const std::set<std::string>& before,
                        std::string& box) {
    std::string words;
    Until(
        [&] {
            for (const std::string& id : WindowsTitled(pid, caption))
                if (!before.count(id) && !(words = CopiedWords(id, caption)).empty()) {
                    box = id;
                    return true;
                }
            return false;
        },
        180s, 1s);
    return words;
}

TEST(RealDisplayNotices,
     ASettingsFileRefusedWhenASiteAsksForTheDrivesIsABoxFromTheSessionThread_backupserver) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    const fs::path folder = fs::path(DZ_E2E_OUTPUT) / "notices-session";
    std::error_code ec;
    fs::remove_all(folder, ec);
    std::string error;
    constexpr const char* kPassword = "ntc-bak";
    ASSERT_TRUE(demo::UseStationRoot(folder / "station", error)) << error;
    ASSERT_TRUE(testing_support::GiveFreePorts({plat::PortId::CenterBackupServer}, error)) << error;
    ASSERT_TRUE(demo::PrepareBackupServer(kPassword, error)) << error;
    const uint16_t port = plat::ReadPort(plat::PortId::CenterBackupServer);
    const StartingProgram& server = kPrograms[1];
    e2e::StartedProgram program;
    ASSERT_TRUE(program.Start(server.path));
    std::set<std::string> main;
    ASSERT_TRUE(Until([&] { return !(main = WindowsTitled(program.Pid(), server.mainTitle)).empty(); }, 120s))
        << "the server's window did not come; grab " << Grab(folder, "no-window").string();

    // The settings file is replaced by a named pipe while the server runs; then a site logs in and
    // asks for the drives, as its backup does first.
    const fs::path settings = folder / "station" / "settings.reg";
    ASSERT_TRUE(fs::remove(settings));
    ASSERT_TRUE(kNamedPipe.make(settings));
    std::optional<tandrel_test::RawClient> connected;
    ASSERT_TRUE(Until([&] { return connected.emplace().Connect(port); }, 60s))
        << "the server does not listen on " << port << "; grab " << Grab(folder, "not-listening").string();
    tandrel_test::RawClient& site = *connected;
    ASSERT_TRUE(site.Login(kPassword, "Nightly", "DEMO01"));
    ASSERT_TRUE(site.Send(ft::EncodeHeader(ft::kCmdDriveList)));
    EXPECT_TRUE(site.Receive().has_value()) << "the drives were not listed";

    std::string box;
    const std::string words = NewBoxWords(program.Pid(), server.caption, main, box);
    const fs::path grab = Grab(folder, "settings-refused-box");
    ASSERT_FALSE(words.empty()) << "no box captioned \"" << server.caption << "\" came; grab "
                                << grab.string();
    EXPECT_NE(words.find("The settings file " + settings.string() + kNamedPipe.said), std::string::npos)
        << "the box says: " << words << "; grab " << grab.string();

    // Closed with Return, the box goes; the server keeps its window and the site its connection.
    Focus(box);
    Output("xdotool key Return 2>/dev/null");
    EXPECT_TRUE(Until([&] { return !WindowsTitled(program.Pid(), server.caption).count(box); }, 30s))
        << "the box stays after Return; grab " << Grab(folder, "box-after-return").string();
    EXPECT_EQ(WindowsTitled(program.Pid(), server.mainTitle), main);
    ASSERT_TRUE(site.Send(ft::EncodeHeader(ft::kCmdDriveList)));
    EXPECT_TRUE(site.Receive().has_value()) << "the session went with the box";
    EXPECT_EQ(fs::symlink_status(settings).type(), fs::file_type::fifo);

    ::kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.Ended(60s), std::optional<int>(0));
    EXPECT_EQ(fs::symlink_status(settings).type(), fs::file_type::fifo);
}

INSTANTIATE_TEST_SUITE_P(RealDisplay, StartNotices, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<StartingProgram>& info) {
                             return info.param.name;
                         });

} // namespace

int main(int argc, char** argv) {
    return e2e::RunTests(argc, argv);
}
