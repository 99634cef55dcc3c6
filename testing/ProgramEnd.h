// A built program of the station run as a child, offscreen on a screen wide enough for every
// window, until it is ready; then the system's end request (SIGTERM, SIGINT) and its exit code.
#pragma once

#include "platform/base/Process.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace testing_support {

// The outcome of one run; every wait is bounded.
struct ProgramEnd {
    bool started = false;        // the program could be launched
    bool ready = false;          // ready() answered true within the limit
    std::optional<int> exitCode; // empty when it had to be killed
};

// Launches the program in workingFolder with QT_QPA_PLATFORM set to an offscreen screen of
// 1280 x 1024 (a file in workingFolder), waits until ready() answers true, sends the signal and
// waits for the end. A program that does not end is killed.
inline ProgramEnd RunUntilEndRequest(const std::string& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& workingFolder,
                                     const std::function<bool()>& ready, int signal = SIGTERM,
                                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ProgramEnd end;
    const std::filesystem::path screen = workingFolder / "offscreen-screen.json";
    std::ofstream(screen)
        << R"({"screens": [{"name": "Test", "x": 0, "y": 0, "width": 1280, "height": 1024, )"
           R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string previous = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const bool hadPrevious = std::getenv("QT_QPA_PLATFORM") != nullptr;
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen.string()).c_str(), 1);
    const int pid = plat::LaunchProcess(program, args, workingFolder);
    if (hadPrevious)
        ::setenv("QT_QPA_PLATFORM", previous.c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
    if (pid <= 0)
        return end;
    end.started = true;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!(end.ready = ready()) && plat::IsProcessAlive(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (plat::IsProcessAlive(pid))
        ::kill(pid, signal);
    end.exitCode = plat::WaitProcess(pid, static_cast<uint32_t>(limit.count()));
    if (!end.exitCode) {
        ::kill(pid, SIGKILL);
        plat::WaitProcess(pid, static_cast<uint32_t>(limit.count()));
    }
    return end;
}

// Whether the folder holds a socket (a program's message socket under <station root>/run) whose
// name holds the given text.
inline bool FolderHasSocket(const std::filesystem::path& folder, const std::string& nameHolds = {}) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_socket(ec) && it->path().filename().string().find(nameHolds) != std::string::npos)
            return true;
    return false;
}

// Programs that a program under test started in the station (a companion it brought up) outlive
// it: each process whose DIZUDE_HOME is root gets the end request too. Answers how many were
// still running when the limit passed (those are killed).
inline int EndProgramsOfStation(const std::filesystem::path& root,
                                std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const std::string wanted = "DIZUDE_HOME=" + root.string();
    std::vector<int> pids;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::stoi(name);
        if (pid == ::getpid())
            continue;
        std::ifstream environ(it->path() / "environ", std::ios::binary);
        for (std::string entry; std::getline(environ, entry, '\0');)
            if (entry == wanted) {
                pids.push_back(pid);
                break;
            }
    }
    const auto gone = [](int pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, comm, state;
        return !(stat >> pidText >> comm >> state) || state == "Z";
    };
    for (int pid : pids)
        ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int left = 0;
    for (int pid : pids) {
        while (!gone(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!gone(pid)) {
            ++left;
            ::kill(pid, SIGKILL);
        }
    }
    return left;
}

// A windowed program of the station, started in a fresh station (prepare writes what it needs
// there first) and sent each end request once its message socket listens: every run ends with 0
// and its socket closed.
inline void ExpectOrderlyEndOnEachSignal(const std::string& program,
                                         const std::function<void(TempStation&)>& prepare = {}) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        TempStation station;
        if (prepare)
            prepare(station);
        const auto run = station.Root() / "run";
        const ProgramEnd end = RunUntilEndRequest(
            program, {}, station.Root(), [&] { return FolderHasSocket(run); }, signal);
        ASSERT_TRUE(end.started);
        EXPECT_TRUE(end.ready) << "the window listens under its title";
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_FALSE(FolderHasSocket(run)) << "the message socket is closed";
    }
}

} // namespace testing_support
