// dz_demo: the run command's demo. It prepares the demo station, runs the fake site in this
// process on 127.0.0.1 with free ports, its recorded video and files, starts the client in the
// station and stops the site when the client ends, printing one line per event (the site's
// ports, the client's start and end, a login, live video asked for). Without a built client the
// site keeps running until Ctrl-C or the time limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct DemoOptions {
    std::filesystem::path station;           // --station: the demo station root (required)
    std::filesystem::path client;            // --client: the client program (required)
    uint32_t timeLimitSeconds = 0;           // --time-limit: 0 for none
    uint32_t stepSeconds = 15;               // --step-seconds: how long live video and the recorded
                                             // minute each show before the demo goes on
    std::vector<std::string> clientArgs;     // after "--": the client's arguments
    std::filesystem::path monitor;           // --monitor: the status monitor program, started beside
                                             // the client on the demo recorder's status side (none: not)
    std::string backupPassword = "demo-bak"; // --backup-password: the station's backup server's
                                             // password while the station has none (at most 8)
    bool popupViewers = false;               // --popup-viewers: the client's live view in the popup
                                             // viewers (its RGB render mode), not the overlay
};

// Reads the options; empty (and a message in error) when they are wrong.
std::optional<DemoOptions> ParseDemoOptions(int argc, const char* const* argv, std::string& error);
std::string DemoUsage(const char* program);

// The demo's exit code when a program it started failed (ended by itself with a code other than
// 0, or by a signal; or did not end in order when asked) or a step it asked the client for did
// not happen: each is said on its line as it happens, and all of them on the last line.
inline constexpr int kDemoFailed = 3;

// One station holds one demo: a run that finds an earlier one still running in its station says
// so, naming it and the programs it runs, and ends it (and programs left in the station) first.
// Runs the demo and answers the program's exit code: 0 when it ran to its end and everything
// worked, 1 when the station or the site could not be made, kDemoFailed when something failed. Lines go to
// out. SIGINT, SIGTERM and SIGUSR1 must be blocked in every thread of the process (the caller does it first):
// the first two end the demo, SIGUSR1 starts its next step at once instead of after the step time.
int RunDemo(const DemoOptions& options, std::FILE* out);

// Ends what still runs in the station of DIZUDE_HOME once the client has ended (the programs it
// left running, such as the backup server it starts at start-up), except this process and the
// one given: each is asked to end (SIGTERM) and killed when it has not ended within endMs (the
// demo gives each kProgramEndMs). A line per program names it and says whether it ended on the
// request or was killed.
void EndStationPrograms(int sparedPid, std::FILE* out, uint32_t endMs);

} // namespace demo
