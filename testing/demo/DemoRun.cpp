#include "testing/demo/DemoRun.h"

#include "platform/base/Process.h"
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

// Reports what the client asked of the site since the last look: a login and live video.
class SiteWatch {
public:
    explicit SiteWatch(const fakesite::FakeSite& site) : m_site(site) {}
    void Look(std::FILE* out) {
        const std::vector<fakesite::ReceivedFrame> frames = m_site.Received();
        for (; m_seen < frames.size(); ++m_seen) {
            const fakesite::ReceivedFrame& frame = frames[m_seen];
            if (frame.code == SVC_LOGIN && !frame.video)
                Say(out, "login: the client logs in as site code \"" + m_site.LastSiteCode() + "\"");
            else if (frame.code == SVC_LIVE_START && frame.binary.size() >= 2)
                Say(out, "live: the client starts live video of cameras " +
                             HexMask(static_cast<uint16_t>(frame.binary[0] | frame.binary[1] << 8)));
        }
    }

private:
    const fakesite::FakeSite& m_site;
    size_t m_seen = 0;
};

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
           " --station FOLDER --client PROGRAM [--time-limit SECONDS] [-- CLIENT ARGUMENTS]\n"
           "Runs a fake site on 127.0.0.1 and the client in the demo station FOLDER beside it.";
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
    for (;;) {
        watch.Look(out);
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
    site.Stop();
    Say(out, "site: stopped");
    return 0;
}

} // namespace demo
