// The status monitor beside the demo's client: the demo recorder's status side on a free port of
// 127.0.0.1 with a few states, memos and log entries, the port in the port table, and the monitor
// program started in the station, told to connect to the demo site at once.
#pragma once

// The status side comes first: its headers use names that other headers take as keywords.
#include "testing/statussite/StatusSite.h"

#include <cstdio>
#include <filesystem>

namespace demo {

class DemoMonitor {
public:
    DemoMonitor() = default;
    ~DemoMonitor();
    DemoMonitor(const DemoMonitor&) = delete;
    DemoMonitor& operator=(const DemoMonitor&) = delete;

    // Starts the status side and, when the program is built, the monitor. false (with a line) when
    // the status side or the station's files cannot be made; a program that is not built is only
    // reported.
    bool Start(const std::filesystem::path& program, std::FILE* out);
    // Reports, once, that the monitor has connected to the status side.
    void Look(std::FILE* out);
    // The monitor's process (-1: none runs).
    int Pid() const { return m_pid; }
    // Ends the monitor (asked first, killed when it stays) and the status side.
    void Stop(std::FILE* out);

private:
    statussite::StatusSite m_status;
    bool m_running = false;
    int m_pid = -1;
    bool m_watching = false;
};

} // namespace demo
