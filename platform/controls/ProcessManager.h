// CProcessManager, the control library's process launcher: it starts a program and remembers the
// process it started last, which KillProcess ends. The main window owns one for its companion
// programs and ends their last one when it goes. A program starts with an argument vector, never
// a shell line; the priority class and owner window of the original call have no counterpart here
// (the window manager places the new program's window). A show command is handed to the new
// program, whose first window without an owner opens that way (minimised, for one).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CProcessManager {
public:
    CProcessManager() = default;
    // The process started last keeps running: ending it is the owner's call.
    ~CProcessManager();
    CProcessManager(const CProcessManager&) = delete;
    CProcessManager& operator=(const CProcessManager&) = delete;

    // Starts the program at its full path in the folder, with args after its own name. false when
    // the path is not absolute or the program could not start; the process remembered before stays
    // remembered then. showCommand (an SW_ value) is how the program's first window opens; -1 as
    // the program chooses.
    bool CreateProcess(const std::filesystem::path& program, const std::filesystem::path& folder,
                       const std::vector<std::string>& args = {}, int showCommand = -1);
    // Asks the process started last to end (SIGTERM) when it still runs, and forgets it. false when
    // there was none running.
    bool KillProcess();
    // The process started last while it runs; 0 when none runs.
    int GetRunningProcess();
    // The id of the process started last, whether it still runs or not; 0 when none was started
    // or it was ended.
    int GetProcessId() const { return m_pid; }

private:
    // Takes in the exit of processes asked to end, so none stays behind as a zombie.
    void ReapEnded();

    int m_pid = 0;
    std::vector<int> m_ending;
};
