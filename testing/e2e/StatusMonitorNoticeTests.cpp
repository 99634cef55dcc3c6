// The real-display test of the status monitor's notices: the built monitor, started in an
// unattended station of its own beside the fake recorder's status side, finds the recorder's video
// loss on its scheduled check. The operator ticks the fault to mail the person in charge; the mail
// server does not answer, and the mail's worker thread gives the notice. The monitor shows it as a
// message box captioned with its title, read as a person copies it (Ctrl+C), and goes on once the
// box is closed.
//
// The status side comes first: its headers use names that other headers take as keywords.
#include "testing/statussite/StatusSite.h"

#include "libs/statuslink/EmailReport.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/SetupRecords.h"
#include "libs/statuslink/SiteAutoCheckInfoManager.h"
#include "libs/statuslink/Util.h"
#include "platform/base/FileLookup.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"
#include "testing/FreePort.h"
#include "testing/StationPorts.h"
#include "testing/demo/DemoStation.h"
#include "testing/e2e/DisplayRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>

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

// The monitor's title (its string table's application title and version): the caption of its
// boxes.
constexpr const char* kMonitorTitle = "Corvina v1.0a";
// What the mail gives when its server cannot be reached.
constexpr const char* kConnectFailedText = "연결실패";

// Places in the monitor's frame, from its upper left corner: the error state tab, and the box of
// the first row of its list.
constexpr std::pair<int, int> kErrorStateTab{113, 97};
constexpr std::pair<int, int> kFirstRowBox{21, 147};

void ClickInside(const std::string& window, std::pair<int, int> place) {
    const auto [x, y] = e2e::Corner(window);
    Output("xdotool mousemove " + std::to_string(x + place.first) + " " + std::to_string(y + place.second) +
           " click 1 2>/dev/null");
}

// The monitor started in a fresh unattended station: the demo recorder in its LAN list, the
// recorder's status side on the loopback with a camera that lost its video, a check every minute,
// and the mail pointed at a port of 127.0.0.1 on which nothing listens.
class MonitorBesideStatusSite {
public:
    explicit MonitorBesideStatusSite(const fs::path& folder) : m_folder(folder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        std::string error;
        if (!demo::UseStationRoot(folder / "station", error) ||
            !demo::PrepareAddressBook(demo::kDemoSitePassword, error) ||
            !testing_support::GiveStationFreePorts(error)) {
            m_error = error.empty() ? "the station cannot be prepared" : error;
            return;
        }
        statussite::SitePlan plan;
        plan.database = plat::ResolveBelow(plat::StationRoot(), "demo-site") / "status.db";
        fs::create_directories(plan.database.parent_path(), ec);
        if (!m_status.Start(plan)) {
            m_error = "the status side cannot listen on 127.0.0.1";
            return;
        }
        m_status.Run(
            [](statussite::SiteParts& parts) { statussite::SeedWatchableSite(parts, std::time(nullptr)); });
        const std::string data = CSiteAutoCheckInfoManager::DataFolder();
        const tagSetupForQuilla setup{1, 0, 1, 1, 12}; // a check every minute
        tagSetupForQuillaComm comm{};
        CUtil::GenerateDefaultCommConfig(&comm);
        comm.nModemMailing = 0;
        comm.nSmtpAuth = 0;
        osprane::WriteField(comm.szMailServer, "127.0.0.1");
        osprane::WriteField(comm.szReportMail, "keeper@station.test");
        osprane::WriteField(comm.szAdminMail, "corvina@station.test");
        const uint16_t closed = testing_support::HoldPortForThisProcess(); // bound, never listening: refused
        using plat::Hive;
        using plat::Settings;
        if (!plat::WritePortText(plat::PortId::Corvina, std::to_string(m_status.Port())) ||
            Settings::SetDword(Hive::LocalMachine, "software\\zer4", "ISQUILLA", 1) != plat::kRegOk ||
            closed == 0 ||
            Settings::SetDword(Hive::LocalMachine, osprane::kLinkSettingsKey,
                               CEmailReport::kMailServerPortValue, closed) != plat::kRegOk ||
            !CUtil::CreateToConfigDataForQuilla(&setup, data + "SetupQuilla.dat") ||
            !CUtil::CreateToCommConfigDataForQuilla(&comm, data + "CommSetupQuilla.dat")) {
            m_error = "the unattended setup cannot be written below " + plat::StationRoot().string();
            return;
        }
        if (!m_monitor.Start(DZ_MONITOR_PROGRAM))
            m_error = "the monitor cannot start";
    }
    ~MonitorBesideStatusSite() {
        m_monitor.Kill();
        m_status.Stop();
    }

    const std::string& Error() const { return m_error; }
    pid_t Monitor() const { return m_monitor.Pid(); }
    const fs::path& Folder() const { return m_folder; }

    // The monitor's exit code once it has ended within the time (-1 for a signal).
    std::optional<int> Ended(Clock::duration limit) { return m_monitor.Ended(limit); }

private:
    fs::path m_folder;
    statussite::StatusSite m_status;
    e2e::StartedProgram m_monitor;
    std::string m_error;
};

TEST(RealDisplayNotices, AFailedFaultMailIsABoxCaptionedWithTheTitle_statusmonitor) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    MonitorBesideStatusSite run(fs::path(DZ_E2E_OUTPUT) / "notices-statusmonitor");
    ASSERT_EQ(run.Error(), "");
    std::set<std::string> frames;
    ASSERT_TRUE(Until([&] { return !(frames = WindowsTitled(run.Monitor(), kMonitorTitle)).empty(); }, 120s))
        << "the monitor's window did not come; grab " << Grab(run.Folder(), "no-window").string();
    const std::string frame = *frames.begin();
    // The scheduled check finds the fault and keeps it in the error history.
    const fs::path history = plat::ResolveBelow(plat::StationRoot(), "data\\ErrHis.dat");
    ASSERT_TRUE(Until(
        [&] {
            std::error_code ec;
            const auto size = fs::file_size(history, ec);
            return !ec && size > 0;
        },
        240s))
        << "no fault was found; grab " << Grab(run.Folder(), "no-fault").string();

    // The error state tab lists the fault; a click on its row's box mails it. Both are clicked as
    // a person clicks them, at their places in the frame's fixed layout.
    ClickInside(frame, kErrorStateTab);
    Grab(run.Folder(), "error-state");
    const std::set<std::string> before = WindowsTitled(run.Monitor(), kMonitorTitle);
    ClickInside(frame, kFirstRowBox);
    std::string box;
    const bool shown = Until(
        [&] {
            for (const std::string& id : WindowsTitled(run.Monitor(), kMonitorTitle))
                if (!before.count(id))
                    box = id;
            return !box.empty();
        },
        120s);
    const fs::path grab = Grab(run.Folder(), "mail-failed-box");
    ASSERT_TRUE(shown) << "no box captioned \"" << kMonitorTitle << "\" came; grab " << grab.string();
    const std::string words = CopiedWords(box, kMonitorTitle);
    EXPECT_NE(words.find(std::string("\n") + kConnectFailedText + "\n"), std::string::npos)
        << "the box says: " << words << "; grab " << grab.string();
    EXPECT_NE(words.find("OK"), std::string::npos) << words;

    // Closed with Return, the box goes and the monitor stays with its site.
    Focus(box);
    Output("xdotool key Return 2>/dev/null");
    EXPECT_TRUE(Until([&] { return !WindowsTitled(run.Monitor(), kMonitorTitle).count(box); }, 30s))
        << "the box stays after Return; grab " << Grab(run.Folder(), "box-after-return").string();
    EXPECT_TRUE(WindowsTitled(run.Monitor(), kMonitorTitle).count(frame)) << "the monitor's window went";

    // The monitor ends on the system's request as ever.
    ::kill(run.Monitor(), SIGTERM);
    EXPECT_EQ(run.Ended(60s), std::optional<int>(0));
}

} // namespace

int main(int argc, char** argv) {
    return e2e::RunTests(argc, argv);
}
