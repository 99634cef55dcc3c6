// The process launcher: it starts a program by its full path with an argument vector, remembers
// the process it started last and ends that one only, and leaves no zombie behind.
#include "platform/controls/ProcessManager.h"
#include "platform/base/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

constexpr uint32_t kWaitMs = 10000;
// The exec turns the shell into tail, so the remembered pid is the long-running program itself and
// a signal to it leaves no child behind.
const std::vector<std::string> kStays = {"-c", "exec tail -f /dev/null"};

TEST(ProcessManager, EndsTheProcessItStartedLastAndOnlyThatOne) {
    CProcessManager launcher;
    ASSERT_TRUE(launcher.CreateProcess("/bin/sh", "/", kStays));
    const int first = launcher.GetRunningProcess();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(launcher.CreateProcess("/bin/sh", "/", kStays));
    const int second = launcher.GetRunningProcess();
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);

    EXPECT_TRUE(launcher.KillProcess());
    // A process ended by a signal is expected to report 128 plus the signal number, so SIGTERM,
    // 15, gives 143. A program that left by itself would give its own exit code.
    EXPECT_EQ(plat::WaitProcess(second, kWaitMs), 128 + SIGTERM);
    EXPECT_EQ(launcher.GetRunningProcess(), 0);
    EXPECT_EQ(launcher.GetProcessId(), 0);
    EXPECT_FALSE(launcher.KillProcess()) << "nothing is remembered any more";
    EXPECT_TRUE(plat::IsProcessAlive(first)) << "the process started before is not this launcher's to end";
    ::kill(first, SIGTERM);
    // The launcher has forgotten this process, so the test ends it directly and waits for it,
    // leaving nothing running.
    EXPECT_EQ(plat::WaitProcess(first, kWaitMs), 128 + SIGTERM);
}

TEST(ProcessManager, AProcessThatEndedIsNotRunningAndNotEnded) {
    CProcessManager launcher;
    ASSERT_TRUE(launcher.CreateProcess("/bin/sh", "/", {"-c", "exit 3"}));
    // GetProcessId is used here because the shell may have exited already, and GetRunningProcess
    // would then give 0.
    const int pid = launcher.GetProcessId();
    EXPECT_EQ(plat::WaitProcess(pid, kWaitMs), 3);
    EXPECT_EQ(launcher.GetRunningProcess(), 0);
    EXPECT_FALSE(launcher.KillProcess());
}

TEST(ProcessManager, OnlyAProgramNamedByItsPlaceStarts) {
    CProcessManager launcher;
    ASSERT_TRUE(launcher.CreateProcess("/bin/sh", "/", kStays));
    const int running = launcher.GetProcessId();
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "no-such-program-here";
    // A bare name must fail even though sh exists in /bin, and so must a full path with no program
    // behind it.
    for (const std::filesystem::path& program : {std::filesystem::path("sh"), missing}) {
        SCOPED_TRACE(program.string());
        EXPECT_FALSE(launcher.CreateProcess(program, "/", kStays));
        EXPECT_EQ(launcher.GetProcessId(), running) << "a failed start keeps the process remembered";
    }
    EXPECT_TRUE(launcher.KillProcess());
    EXPECT_EQ(plat::WaitProcess(running, kWaitMs), 128 + SIGTERM);
}

} // namespace
