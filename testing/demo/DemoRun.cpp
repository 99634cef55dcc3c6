#include "testing/demo/DemoRun.h"
// The status monitor's side first: its headers use names that other headers take as keywords.
#include "testing/demo/DemoMonitor.h"

#include "libs/statuslink/SiteRecords.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Process.h"
#include "platform/base/StationRoot.h"
#include "source/center/session/ServiceCodes.h"
#include "testing/demo/DemoStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/RecordedStore.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace demo {
namespace {

// How often the demo looks at the client and the site.
constexpr long kLookMs = 100;
// How long a client asked to end may take before it is killed.
constexpr uint32_t kClientEndMs = 5000;
// The fake site's notice that it is alive, as a site sends it.
constexpr uint32_t kAliveMs = 3000;
// The recorded moment the demo asks the client to play: this second of the store's first minute,
// of this camera (1-16), through the activation message's search request.
constexpr int kSearchSecond = 30;
constexpr int32_t kSearchCamera = 1;
constexpr uint32_t kActivateProgram = 0x6BC;
constexpr uintptr_t kSearchRequest = 2;

void Say(std::FILE* out, const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

bool ParseSeconds(const char* text, uint32_t& seconds) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value > 24ul * 3600ul * 365ul)
        return false;
    seconds = static_cast<uint32_t>(value);
    return true;
}

// Waits up to ms for SIGINT or SIGTERM (blocked by the caller); true when one came.
bool StopSignal(long ms) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    const timespec wait{ms / 1000, (ms % 1000) * 1000000};
    return ::sigtimedwait(&stop, nullptr, &wait) > 0;
}

std::string HexMask(uint16_t mask) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", mask);
    return text;
}

// Reports what the client asked of the site since the last look: a login, live video, and the
// first frame of recorded video it asked for.
class SiteWatch {
public:
    explicit SiteWatch(const fakesite::FakeSite& site) : m_site(site) {}
    void Look(std::FILE* out) {
        const std::vector<fakesite::ReceivedFrame> frames = m_site.Received();
        for (; m_seen < frames.size(); ++m_seen) {
            const fakesite::ReceivedFrame& frame = frames[m_seen];
            if (frame.code == SVC_LOGIN && !frame.video) {
                Say(out, "login: the client logs in as site code \"" + m_site.LastSiteCode() + "\"");
            } else if (frame.code == SVC_LIVE_START && frame.binary.size() >= 2) {
                m_bLive = true;
                Say(out, "live: the client starts live video of cameras " +
                             HexMask(static_cast<uint16_t>(frame.binary[0] | frame.binary[1] << 8)));
            } else if ((frame.code == SVC_INDEX_FRAME_REQ || frame.code == SVC_INDEX_FRAME_ID_REQ) &&
                       !m_bPlayed) {
                m_bPlayed = true;
                Say(out, "search: the client plays the site's recorded video");
            }
        }
    }
    bool LiveSeen() const { return m_bLive; }

private:
    const fakesite::FakeSite& m_site;
    size_t m_seen = 0;
    bool m_bLive = false;
    bool m_bPlayed = false;
};

// Once the client shows live video, the demo asks it to play a recorded minute, as the station's
// other programs do: the site to show (CenterDConnect.dat) and the moment and camera (rcam.dat)
// in the client's folder, then the activation message to the title the client keeps in
// data\PID.dat. false while the client has not written its title yet.
bool AskForRecordedMinute(const CVTime& start, std::FILE* out) {
    std::ifstream pidFile(plat::ResolveBelow(plat::StationRoot(), "data/PID.dat"), std::ios::binary);
    std::string title;
    if (!pidFile || !std::getline(pidFile, title, '\0') || title.empty())
        return false;
    // The moment in the station's clock, as the client reads it back: the store's first minute.
    SYSTEMTIME fields{};
    start.GetGMTSystemTime(&fields);
    std::tm local{};
    local.tm_year = fields.wYear - 1900;
    local.tm_mon = fields.wMonth - 1;
    local.tm_mday = fields.wDay;
    local.tm_hour = fields.wHour;
    local.tm_min = fields.wMinute;
    local.tm_sec = kSearchSecond;
    local.tm_isdst = -1;
    const int32_t request[2] = {static_cast<int32_t>(std::mktime(&local)), kSearchCamera};
    CSiteInfo site{};
    std::strncpy(site.szSiteID, kDemoSiteId, sizeof site.szSiteID - 1);
    std::strncpy(site.szAddress, "127.0.0.1", sizeof site.szAddress - 1);
    std::strncpy(site.szSiteName, kDemoSiteName, sizeof site.szSiteName - 1);
    site.wPassword = kDemoSitePassword;
    const std::filesystem::path root = plat::StationRoot();
    if (!plat::ReplaceFileContents(root / "rcam.dat",
                                   std::string_view(reinterpret_cast<const char*>(request), sizeof request),
                                   0600) ||
        !plat::ReplaceFileContents(root / "CenterDConnect.dat",
                                   std::string_view(reinterpret_cast<const char*>(&site), sizeof site),
                                   0600) ||
        !plat::PostLocalMessage(title, kActivateProgram, kSearchRequest, 0))
        return false;
    char when[64];
    std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:%02d:%02d", fields.wYear, fields.wMonth,
                  fields.wDay, fields.wHour, fields.wMinute, kSearchSecond);
    Say(out,
        "search: the demo asks the client to play camera " + std::to_string(kSearchCamera) + " at " + when);
    return true;
}

bool IsExecutable(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Ends a client that is still running: asked first, killed when it does not end in time.
int EndClient(int pid) {
    ::kill(pid, SIGTERM);
    if (auto code = plat::WaitProcess(pid, kClientEndMs))
        return *code;
    ::kill(pid, SIGKILL);
    return plat::WaitProcess(pid, kClientEndMs).value_or(-1);
}

} // namespace

std::string DemoUsage(const char* program) {
    return std::string("usage: ") + program +
           " --station FOLDER --client PROGRAM [--monitor PROGRAM] [--time-limit SECONDS]\n"
           "          [-- CLIENT ARGUMENTS]\n"
           "Runs a fake site on 127.0.0.1 and the client in the demo station FOLDER beside it; with\n"
           "--monitor, also the site's status side and the status monitor watching it.";
}

std::optional<DemoOptions> ParseDemoOptions(int argc, const char* const* argv, std::string& error) {
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--") {
            options.clientArgs.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg == "--station" && hasValue) {
            options.station = argv[++i];
        } else if (arg == "--client" && hasValue) {
            options.client = argv[++i];
        } else if (arg == "--monitor" && hasValue) {
            options.monitor = argv[++i];
        } else if (arg == "--time-limit" && hasValue) {
            if (!ParseSeconds(argv[++i], options.timeLimitSeconds)) {
                error = "the time limit is a number of seconds";
                return std::nullopt;
            }
        } else {
            error = "unknown option or missing value: " + arg;
            return std::nullopt;
        }
    }
    // The demo never runs in the user's own station: it must be named.
    if (options.station.empty() || options.client.empty()) {
        error = "--station and --client are required";
        return std::nullopt;
    }
    return options;
}

int RunDemo(const DemoOptions& options, std::FILE* out) {
    std::string error;
    DemoSiteFolders folders;
    if (!UseStationRoot(options.station, error) || !PrepareSiteFolders(folders, error)) {
        Say(out, "demo: " + error);
        return 1;
    }
    Say(out, "station: " + std::string(std::getenv("DIZUDE_HOME")));

    auto store = std::make_shared<fakesite::RecordedStore>();
    fakesite::RecordedStore::Plan plan;
    plan.folder = folders.record;
    if (!PrepareSiteSetupFiles(folders, plan.cameras, error)) {
        Say(out, "demo: " + error);
        return 1;
    }
    if (!store->Build(plan)) {
        Say(out, "demo: cannot record the fake site's video into " + folders.record.string());
        return 1;
    }
    fakesite::FakeSite site;
    site.UpdateState([&](fakesite::SiteState& s) {
        s.filesFolder = folders.files;
        s.store = store;
    });
    site.SetAliveInterval(kAliveMs);
    // The site's login password is the numeric one the address book gives the client.
    fakesite::LoginScript login;
    login.password = std::to_string(kDemoSitePassword);
    site.SetLogin(login);
    if (!site.Start(0, 0, "127.0.0.1")) {
        Say(out, "demo: the fake site cannot listen on 127.0.0.1");
        return 1;
    }
    Say(out, "site: listening on 127.0.0.1, control port " + std::to_string(site.ControlPort()) +
                 ", video port " + std::to_string(site.VideoPort()));
    Say(out, "site: " + std::to_string(plan.minutes) + " minutes of recorded video of cameras " +
                 HexMask(plan.cameras) + " in " + folders.record.string());
    if (!PrepareClientSettings(site.ControlPort(), site.VideoPort(), error) ||
        !PrepareAddressBook(kDemoSitePassword, error) || !PrepareCameraSelection(plan.cameras, error)) {
        Say(out, "demo: " + error);
        site.Stop();
        return 1;
    }
    DemoMonitor monitor;
    if (!options.monitor.empty() && !monitor.Start(options.monitor, out)) {
        monitor.Stop(out);
        site.Stop();
        return 1;
    }

    const auto limit = options.timeLimitSeconds;
    const auto started = std::chrono::steady_clock::now();
    const auto timeIsUp = [&] {
        return limit != 0 && std::chrono::steady_clock::now() - started >= std::chrono::seconds(limit);
    };

    // The client starts in its own folder, so it is named from here by its whole path.
    std::error_code ec;
    const std::filesystem::path client = std::filesystem::absolute(options.client, ec);
    int pid = -1;
    if (ec || !IsExecutable(client)) {
        Say(out, "client: " + options.client.string() + " is not built yet; the site runs until Ctrl-C" +
                     (limit ? " or " + std::to_string(limit) + " s have passed" : std::string()));
    } else {
        pid = plat::LaunchProcess(client.string(), options.clientArgs, client.parent_path());
        if (pid <= 0)
            Say(out, "client: " + client.string() + " cannot start; the site runs until Ctrl-C");
        else
            Say(out, "client: started " + client.string() + " (pid " + std::to_string(pid) + ")");
    }

    SiteWatch watch(site);
    bool stopped = false;
    bool searchAsked = false;
    for (;;) {
        watch.Look(out);
        monitor.Look(out);
        if (pid > 0 && !searchAsked && watch.LiveSeen())
            searchAsked = AskForRecordedMinute(plan.start, out);
        if (pid > 0) {
            if (auto code = plat::WaitProcess(pid, 0)) {
                Say(out, "client: ended with code " + std::to_string(*code));
                break;
            }
        }
        if (stopped || timeIsUp()) {
            Say(out, stopped ? "demo: interrupted" : "demo: the time limit has passed");
            if (pid > 0)
                Say(out, "client: ended with code " + std::to_string(EndClient(pid)));
            break;
        }
        stopped = StopSignal(kLookMs);
    }
    watch.Look(out);
    monitor.Stop(out);
    site.Stop();
    Say(out, "site: stopped");
    return 0;
}

} // namespace demo
