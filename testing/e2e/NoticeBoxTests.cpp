// The real-display test of the libraries' notices: the built client, started in a station of its
// own beside the fake site as a person starts it, is sent the site's port-change notice. Its session
// thread gives the notice; the client shows it as a message box on its own window system, captioned
// with the product title, and the box's words are read as a person copies them (Ctrl+C). The client
// and the site go on once the box is closed with Return.
#include "testing/demo/DemoRun.h"
#include "testing/demo/DemoStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/SiteClock.h"
#include "testing/fakesite/SiteScript.h"

#include "testing/e2e/DisplayRun.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::Clock;

// The site's unprompted notice that it changes its ports.
constexpr int32_t kPortChangeCode = 810;
constexpr const char* kPortChangeText = "Zuzera Change Port Request";
// The default skin's product title (string 65354): the caption of every box of the client.
constexpr const char* kProductTitle = "Pentrix Dizude";
constexpr uint16_t kCameras = 0x0007;

using e2e::CopiedWords;
using e2e::Focus;
using e2e::Grab;
using e2e::Output;
using e2e::Until;
using e2e::WindowsTitled;

// The client started in a fresh station beside the fake site, as the demo starts it: the site in
// its address book, connected at start.
class ClientBesideSite {
public:
    explicit ClientBesideSite(const fs::path& folder) : m_folder(folder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        std::string error;
        demo::DemoSiteFolders folders;
        const fakesite::SiteMoment now = fakesite::SiteNow(0);
        if (!demo::UseStationRoot(folder / "station", error) || !demo::PrepareSiteFolders(folders, error) ||
            !demo::PrepareSiteSetupFiles(folders, kCameras, {now.year, now.month, now.day}, error)) {
            m_error = error;
            return;
        }
        m_site.UpdateState([&](fakesite::SiteState& s) { s.filesFolder = folders.files; });
        fakesite::LoginScript login;
        login.password = std::to_string(demo::kDemoSitePassword);
        login.clockInLogin = true;
        m_site.SetLogin(login);
        m_site.SetAliveInterval(1000);
        if (!m_site.Start(0, 0, "127.0.0.1")) {
            m_error = "the fake site cannot listen on 127.0.0.1";
            return;
        }
        if (!demo::PrepareClientSettings(m_site.ControlPort(), m_site.VideoPort(), error) ||
            !demo::PrepareAddressBook(demo::kDemoSitePassword, error) ||
            !demo::PrepareCameraSelection(kCameras, error) || !demo::PrepareBackupServer("ntc-bak", error)) {
            m_error = error;
            return;
        }
        if (!m_client.Start(DZ_CLIENT_PROGRAM))
            m_error = "the client cannot start";
    }
    ~ClientBesideSite() {
        m_client.Kill();
        m_site.Stop();
        // What the client started in the station (its backup server) goes with it.
        demo::EndStationPrograms(-1, stderr, demo::kProgramEndMs);
    }

    const std::string& Error() const { return m_error; }
    pid_t Client() const { return m_client.Pid(); }
    fakesite::FakeSite& Site() { return m_site; }
    const fs::path& Folder() const { return m_folder; }

    // The client's exit code once it has ended within the time (-1 for a signal).
    std::optional<int> Ended(Clock::duration limit) { return m_client.Ended(limit); }

private:
    fs::path m_folder;
    fakesite::FakeSite m_site;
    e2e::StartedProgram m_client;
    std::string m_error;
};

TEST(RealDisplayNotices, TheSessionThreadsPortChangeIsABoxCaptionedWithTheProductTitle_client) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    ClientBesideSite run(fs::path(DZ_E2E_OUTPUT) / "notices-client");
    ASSERT_EQ(run.Error(), "");
    // Connected at start: the selected cameras stream.
    ASSERT_TRUE(run.Site().WaitForLiveMask(kCameras, 180000))
        << "the client did not connect and ask for live video; grab "
        << Grab(run.Folder(), "not-connected").string();
    const std::set<std::string> before = WindowsTitled(run.Client(), kProductTitle);

    ASSERT_EQ(run.Site().SendToAll(kPortChangeCode), 1);
    std::string box;
    const bool shown = Until(
        [&] {
            for (const std::string& id : WindowsTitled(run.Client(), kProductTitle))
                if (!before.count(id))
                    box = id;
            return !box.empty();
        },
        60s);
    const fs::path grab = Grab(run.Folder(), "port-change-box");
    ASSERT_TRUE(shown) << "no box captioned \"" << kProductTitle << "\" came; grab " << grab.string();
    const std::string words = CopiedWords(box, kProductTitle);
    EXPECT_NE(words.find(std::string("\n") + kPortChangeText + "\n"), std::string::npos)
        << "the box says: " << words << "; grab " << grab.string();
    EXPECT_NE(words.find("OK"), std::string::npos) << words;

    // Closed with Return, the box goes and the client stays connected.
    Focus(box);
    Output("xdotool key Return 2>/dev/null");
    EXPECT_TRUE(Until([&] { return !WindowsTitled(run.Client(), kProductTitle).count(box); }, 30s))
        << "the box stays after Return; grab " << Grab(run.Folder(), "box-after-return").string();
    EXPECT_EQ(run.Site().OpenControlLinks(), 1);

    // The client ends on the system's request as ever.
    ::kill(run.Client(), SIGTERM);
    EXPECT_EQ(run.Ended(60s), std::optional<int>(0));
}

} // namespace

int main(int argc, char** argv) {
    return e2e::RunTests(argc, argv);
}
