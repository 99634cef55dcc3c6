/*
 * Brings up a status server and a separate monitor program that connects to it, and takes both
 * down again. Start works in a fixed order: the server, then its port and the site record on disk,
 * then the program. The caller polls Look, which uses m_running and m_watching to report the first
 * connection once. Stop may follow a Start that failed halfway, and may be repeated.
 */
#include "testing/demo/DemoMonitor.h"

#include "libs/statuslink/SiteRecords.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/base/PortTable.h"
#include "platform/base/Process.h"
#include "platform/base/StationRoot.h"
#include "testing/demo/DemoStation.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <unistd.h>

namespace demo {
namespace {

// The site the monitor connects to at start ("/d"): the demo site, as the alarm monitor would
// hand it over.
bool WriteDirectConnect() {
    // Zeroed first, so copying at most size - 1 characters leaves each text terminated; the file
    // receives the struct's raw bytes.
    CSiteInfo site{};
    std::strncpy(site.szSiteID, kDemoSiteId, sizeof site.szSiteID - 1);
    std::strncpy(site.szAddress, "127.0.0.1", sizeof site.szAddress - 1);
    std::strncpy(site.szSiteName, kDemoSiteName, sizeof site.szSiteName - 1);
    site.wPassword = kDemoSitePassword;
    return plat::ReplaceFileContents(plat::StationRoot() / "CorvinaDConnect.dat",
                                     std::string_view(reinterpret_cast<const char*>(&site), sizeof site),
                                     0600);
}

} // namespace

DemoMonitor::~DemoMonitor() {
    // Failures found here have no reader and are dropped; after an earlier Stop this call does
    // nothing.
    DemoFailures unreported;
    Stop(nullptr, unreported);
}

bool DemoMonitor::Start(const std::filesystem::path& program, std::FILE* out, DemoFailures& failures) {
    statussite::SitePlan plan;
    plan.database = plat::ResolveBelow(plat::StationRoot(), "demo-site") / "status.db";
    if (!m_status.Start(plan)) {
        Say(out, "demo: the status side cannot listen on 127.0.0.1");
        return false;
    }
    // Set before the steps that can still fail, so that Stop ends the status side after a false
    // return too.
    m_running = true;
    m_status.Run(
        [](statussite::SiteParts& parts) { statussite::SeedWatchableSite(parts, std::time(nullptr)); });
    Say(out, "status: listening on 127.0.0.1, port " + std::to_string(m_status.Port()));
    if (!plat::WritePortText(plat::PortId::Corvina, std::to_string(m_status.Port())) ||
        !WriteDirectConnect()) {
        Say(out, "demo: cannot leave the status port and the site for the monitor in the station");
        return false;
    }
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(program, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec) || ::access(path.c_str(), X_OK) != 0) {
        Say(out, "monitor: " + program.string() + " is not built yet");
        // The status side stays up without a monitor, and nothing is added to failures.
        return true;
    }
    const int pid = plat::LaunchProcess(path.string(), {"/d"}, path.parent_path());
    if (pid <= 0) {
        Say(out, "monitor: " + path.string() + " cannot start");
        failures.push_back(path.filename().string() + " cannot start");
        return true;
    }
    m_program.Started(pid, path.filename().string());
    Say(out, "monitor: started " + path.string() + " (pid " + std::to_string(pid) + ")");
    return true;
}

void DemoMonitor::Look(std::FILE* out, DemoFailures& failures) {
    // Comes before the early return, so an exit is still noticed once m_watching is set.
    m_program.EndedByItself(out, failures);
    if (!m_running || m_watching || m_status.Stations() == 0)
        return;
    m_watching = true;
    Say(out, std::string("monitor: the status monitor watches ") + kDemoSiteId);
}

void DemoMonitor::Stop(std::FILE* out, DemoFailures& failures) {
    // The program goes first, so the status side is still up while it shuts down.
    m_program.End(out, failures);
    if (m_running) {
        m_status.Stop();
        m_running = false;
        Say(out, "status: stopped");
    }
}

} // namespace demo
