/*
 * Runs the process calls of plat against real processes: listing, counting by name, launching,
 * waiting and the alive check. Most children are the program at DZ_ARGV_HELPER, whose first
 * argument picks its task, "sleep" or "write". LaunchProcess gives a pid or -1, and the tests then
 * hand that pid to WaitProcess, which answers with the exit code, 128 plus the signal number, or
 * nullopt.
 */
#include "platform/base/Process.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef DZ_ARGV_HELPER
#error "DZ_ARGV_HELPER must name the helper program (see platform/base/CMakeLists.txt)"
#endif

namespace {

namespace fs = std::filesystem;
// Bounds the waits for children that should end: a hung child gives nullopt and fails the
// comparison instead of stalling the run.
constexpr uint32_t kBoundMs = 10000;
const std::string kHelper = DZ_ARGV_HELPER;

std::string OwnExecutableName() {
    // The kernel keeps this link to the running binary, so the answer does not depend on how the
    // test was started.
    return fs::read_symlink("/proc/self/exe").filename().string();
}

// The NUL-separated records the helper wrote: its working folder, then each argument.
std::vector<std::string> ReadRecords(const fs::path& file) {
    std::string bytes = testing_support::TempStation::ReadFile(file);
    std::vector<std::string> records;
    size_t start = 0;
    // A record counts only once its NUL is found: "a\0\0" gives "a" and an empty record, while
    // bytes after the last NUL are dropped.
    for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        records.push_back(bytes.substr(start, end - start));
    return records;
}

TEST(Process, TheListHoldsThisProcessByItsExecutableName) {
    const auto list = plat::ListProcesses();
    auto self =
        std::find_if(list.begin(), list.end(), [](const plat::ProcessInfo& p) { return p.pid == getpid(); });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->fileName, OwnExecutableName());
    EXPECT_EQ(self->path, fs::read_symlink("/proc/self/exe").string());
}

TEST(Process, CountProcessesNamedIgnoresCase) {
    // Copies of this test program may run in parallel, so count a program of a name of our own:
    // the helper copied under a mixed-case name that only this test uses.
    testing_support::TempStation station;
    // The prefix has 13 characters, so a pid of three or more digits takes the name past the 15
    // that Linux keeps as a process's short name; a count by that short name would miss it.
    const std::string name = "DzCountProbe_" + std::to_string(getpid());
    const fs::path probe = station.Root() / name;
    fs::copy_file(kHelper, probe);
    fs::permissions(probe, fs::perms::owner_exec, fs::perm_options::add);
    const int pid = plat::LaunchProcess(probe.string(), {"sleep", "60000"});
    ASSERT_GT(pid, 0);

    std::string lower = name;
    std::string upper = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(plat::CountProcessesNamed(name), 1);
    EXPECT_EQ(plat::CountProcessesNamed(lower), 1);
    EXPECT_EQ(plat::CountProcessesNamed(upper), 1);
    // As Windows callers spell it.
    EXPECT_EQ(plat::CountProcessesNamed(upper + ".EXE"), 1);
    // One character more or one less must not match, which rules out comparing by prefix or by
    // substring.
    EXPECT_EQ(plat::CountProcessesNamed(name + "x"), 0);
    EXPECT_EQ(plat::CountProcessesNamed(name.substr(1)), 0);

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_EQ(plat::WaitProcess(pid, kBoundMs), 128 + SIGKILL);
    // This must follow the wait: a killed child stays in the process table as a zombie until it is
    // reaped.
    EXPECT_EQ(plat::CountProcessesNamed(name), 0);
}

TEST(Process, ArgumentsArriveExactlyAsGivenWithoutAShell) {
    testing_support::TempStation station;
    const fs::path out = station.Root() / "argv.bin";
    // Texts a shell line would split, expand or act on; each must arrive as one argument.
    const std::vector<std::string> tricky = {
        "two words",
        "$(touch pwned) `touch pwned` $HOME",
        "semi; colon && amp | pipe > redirect < in",
        "'single' \"double\" \\back",
        "*",
        "",
        "tab\tnew\nline",
    };
    std::vector<std::string> args = {"write", out.string()};
    args.insert(args.end(), tricky.begin(), tricky.end());
    const int pid = plat::LaunchProcess(kHelper, args, station.Root());
    ASSERT_GT(pid, 0);
    // The wait also makes sure the helper has finished its file before it is read.
    EXPECT_EQ(plat::WaitProcess(pid, kBoundMs), 7);

    const auto records = ReadRecords(out);
    // Seven texts plus the working folder make eight records, so text i is record i + 1.
    ASSERT_EQ(records.size(), tricky.size() + 1);
    // Both sides are resolved, since the temporary folder may be reached through a symlink.
    EXPECT_EQ(fs::canonical(records[0]), fs::canonical(station.Root())); // the working folder
    for (size_t i = 0; i < tricky.size(); ++i)
        EXPECT_EQ(records[i + 1], tricky[i]) << "argument " << i;
    // A shell would have run touch in the child's folder or in the test's own, so both are
    // checked.
    EXPECT_FALSE(fs::exists(station.Root() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

TEST(Process, AMissingProgramOrFolderDoesNotStart) {
    EXPECT_EQ(plat::LaunchProcess("/no/such/program", {}), -1);
    EXPECT_EQ(plat::LaunchProcess("", {}), -1);
    // The helper itself exists, so only the folder can cause this failure.
    EXPECT_EQ(plat::LaunchProcess(kHelper, {"sleep", "0"}, fs::path("/no/such/folder")), -1);
}

TEST(Process, AliveWhileRunningAndNotAfter) {
    const int pid = plat::LaunchProcess(kHelper, {"sleep", "60000"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(plat::IsProcessAlive(pid));
    EXPECT_EQ(plat::WaitProcess(pid, 10), std::nullopt); // still running: the wait times out
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(plat::WaitProcess(pid, kBoundMs), 128 + SIGTERM);
    EXPECT_FALSE(plat::IsProcessAlive(pid));
}

// The kernel hands out a child's exit status once, so the code collected by the alive check has to
// be remembered for the later wait.
TEST(Process, AnExitCodeReapedByIsProcessAliveIsStillAnswered) {
    const int pid = plat::LaunchProcess(kHelper, {"sleep", "0"});
    ASSERT_GT(pid, 0);
    // Poll the way a launcher does; the first "not alive" reaps the child.
    for (int i = 0; i < 10000 && plat::IsProcessAlive(pid); ++i)
        usleep(1000);
    // Tells a child that ended from a loop that ran out of its 10000 polls.
    ASSERT_FALSE(plat::IsProcessAlive(pid));
    EXPECT_EQ(plat::WaitProcess(pid, kBoundMs), 0);
}

TEST(Process, OtherPidsAreAnsweredWithoutWaiting) {
    EXPECT_TRUE(plat::IsProcessAlive(getpid()));
    // To kill(), 0 means the caller's process group and -1 every process it may signal, so a bare
    // probe with these would succeed.
    EXPECT_FALSE(plat::IsProcessAlive(0));
    EXPECT_FALSE(plat::IsProcessAlive(-1));
    EXPECT_EQ(plat::WaitProcess(getpid(), kBoundMs), std::nullopt); // not our child
}

TEST(Process, TheProgramIsFoundOnThePathWithoutASlash) {
    const int pid = plat::LaunchProcess("true", {});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(plat::WaitProcess(pid, kBoundMs), 0);
}

} // namespace
