// The status monitor beside the demo's client: the demo recorder's status side on a free port of
// 127.0.0.1 with a few states, memos and log entries, the port in the port table, and the monitor
// program started in the station, told to connect to the demo site at once.
#pragma once

// The status side comes first: its headers use names that other headers take as keywords.
#include "testing/statussite/StatusSite.h"

#include "testing/demo/DemoProgram.h"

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
    // reported, one that cannot start is a failure.
    bool Start(const std::filesystem::path& program, std::FILE* out, DemoFailures& failures);
    // Reports, once, that the monitor has connected to the status side, and at once when the
    // monitor has ended by itself.
    void Look(std::FILE* out, DemoFailures& failures);
    // The monitor's process (-1: none runs).
    int Pid() const { return m_program.Pid(); }
    // Ends the monitor (asked first, killed when it stays) and the status side.
    void Stop(std::FILE* out, DemoFailures& failures);

private:
    statussite::StatusSite m_status;
    bool m_running = false;
    DemoProgram m_program{"monitor"};
    bool m_watching = false;
};

} // namespace demo
