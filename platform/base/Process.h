// Processes in place of the Windows process snapshot and CreateProcess: the list of running
// programs from /proc, and the launch of a program with an argument vector, never a shell line.
#pragma once

#include "platform/base/Event.h" // kInfinite

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct ProcessInfo {
    int pid = 0;
    // The executable's file name ("dizude"): from /proc/<pid>/exe when readable, else from the
    // command line's argv[0] or the kernel's short name (comm, at most 15 characters).
    std::string fileName;
    // The executable's full path; empty when /proc/<pid>/exe is not readable (another user's).
    std::string path;
};

// Every process this user can see, in /proc's order. Never throws; a process that ends during
// the scan is left out.
std::vector<ProcessInfo> ListProcesses();

// How many running processes have this executable file name, ignoring ASCII case (the caller
// itself included, as the snapshot counted it). A name ending in ".exe", as Windows callers
// spell it, also matches the same name without it.
int CountProcessesNamed(std::string_view fileName);

// Starts the program at path (searched on PATH only when it has no '/') with args as its
// arguments after argv[0] (which is path), each passed exactly as given: nothing is split,
// quoted or expanded. The child starts in workingFolder when given, with our environment, an
// empty signal mask and default signal actions, and no descriptor above standard error (we
// also open our own descriptors close-on-exec). Answers the child's pid, or -1 when it could
// not start (missing program, unreadable folder).
// With stdioFd, the child's standard input and output are that descriptor (a serial line that a
// transfer program speaks over). Each "NAME=value" of addedEnvironment is set in the child's
// environment, over an entry of that name in ours.
int LaunchProcess(const std::string& path, const std::vector<std::string>& args,
                  const std::optional<std::filesystem::path>& workingFolder = std::nullopt, int stdioFd = -1,
                  const std::vector<std::string>& addedEnvironment = {});

// Takes in the exit of a child that LaunchProcess started and that nobody waits for, whenever it
// ends, so that it leaves no defunct entry behind: a thread of its own waits for it.
void ReapWhenEnded(int pid);

// Whether a process with this pid runs (a child of ours that has ended is reaped and counts as
// ended; a zombie of someone else's counts as ended too).
bool IsProcessAlive(int pid);

// Waits up to ms (kInfinite of Event.h: no limit) for a child that LaunchProcess started and
// answers its exit code (128 + the signal number when a signal ended it). Empty on time-out, and
// for a pid that is not our child (use IsProcessAlive for those).
std::optional<int> WaitProcess(int pid, uint32_t ms);

} // namespace plat
