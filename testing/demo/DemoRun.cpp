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
#include "testing/demo/DemoProgram.h"
#include "testing/demo/DemoStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/RecordedStore.h"
#include "testing/fakesite/SiteClock.h"
#include "testing/sitesetup/SiteSetupFixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace demo {
namespace {

// How often the demo looks at the client and the site.
constexpr long kLookMs = 100;
// The station's file that names the demo running there, and how long an earlier run may take to
// end its client, monitor and the programs left in the station before it is killed.
constexpr const char* kDemoPidFile = "demo.pid";
constexpr uint32_t kEarlierRunEndMs = 3 * kProgramEndMs;
// The fake site's notice that it is alive, as a site sends it.
constexpr uint32_t kAliveMs = 3000;
// The recorded moment the demo asks the client to play: this second of the store's first minute,
// of this camera (1-16), through the activation message's search request.
constexpr int kSearchSecond = 30;
constexpr int32_t kSearchCamera = 1;
constexpr uint32_t kActivateProgram = 0x6BC;
constexpr uintptr_t kLiveRequest = 1;
constexpr uintptr_t kSearchRequest = 2;
// The demo site's cameras: the first three are selected at start, the fourth joins the mosaic
// when the demo asks the client back to live.
constexpr uint16_t kSiteCameras = 0x000F;
constexpr uint16_t kStartCameras = 0x0007;
constexpr int32_t kLiveCamera = 4;
// The recording's pictures per second per camera, as a recorder stores them.
constexpr int kRecordedPerSecond = 5;
// Live video counts as shown once this many frames per camera have gone out to the client (about a
// second's worth at the site's live rate).
constexpr int kLiveProofFrames = 25;
// Playback counts as running once the client has asked for this much recorded time of the camera
// (centiseconds) ...
constexpr int64_t kPlayProofCSec = 300;
// ... and has gone on asking for later frames for at least this long.
constexpr auto kPlayProofTime = std::chrono::seconds(3);
// The site's file of its users' validity, which the client fetches as it connects and then once a
// minute to judge whether its user may stay; the demo's lines for the two.
constexpr const char* kValidityList = "UExpired.dat";
constexpr const char* kValidityAtConnectLine =
    "users: the client fetches the site's validity list (UExpired.dat) as it connects";
constexpr const char* kValidityCheckLine =
    "users: the client fetches the site's validity list (UExpired.dat) for its check once a minute";
// How long a step may take before the demo says it did not happen (a failure) and goes on: as long
// as a person waits for the client to do what it was asked, also for the sanitizer build on a
// loaded two-core machine.
constexpr auto kStepTimeout = std::chrono::seconds(60);

bool ParseSeconds(const char* text, uint32_t& seconds) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value > 24ul * 3600ul * 365ul)
        return false;
    seconds = static_cast<uint32_t>(value);
    return true;
}

// What a signal to the demo asks for: SIGINT and SIGTERM end it, SIGUSR1 moves it on to its next
// step without waiting for the step time (a test that has checked a step says so).
enum class Asked { Nothing, Stop, NextStep };

// Waits up to ms for one of the demo's signals (blocked by the caller).
Asked WaitSignal(long ms) {
    sigset_t taken;
    sigemptyset(&taken);
    sigaddset(&taken, SIGINT);
    sigaddset(&taken, SIGTERM);
    sigaddset(&taken, SIGUSR1);
    const timespec wait{ms / 1000, (ms % 1000) * 1000000};
    const int signal = ::sigtimedwait(&taken, nullptr, &wait);
    if (signal == SIGUSR1)
        return Asked::NextStep;
    return signal > 0 ? Asked::Stop : Asked::Nothing;
}

std::string HexMask(uint16_t mask) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", mask);
    return text;
}

// The site's limited user as a person logs in with it: the name and password to give as the
// site's login user in its address book entry (Connect, the site, its User Info), and the days and
// hours the site's clock lets him in.
std::string LimitedUserLine(const sitesetup::SiteUser& user) {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "site: a user limited to %04d/%02d/%02d - %04d/%02d/%02d, %02d:%02d to %02d:%02d each day by "
        "the site's clock (UTC): name %s, password %s (the site's User Info in Connect)",
        user.validFrom[0], user.validFrom[1], user.validFrom[2], user.validTo[0], user.validTo[1],
        user.validTo[2], user.dailyFrom[0], user.dailyFrom[1], user.dailyTo[0], user.dailyTo[1],
        user.name.c_str(), user.password.c_str());
    return text;
}

// The recorded moment of a stored frame as "hh:mm:ss".
std::string ClockOf(const CVTime& t) {
    SYSTEMTIME fields{};
    t.GetGMTSystemTime(&fields);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", fields.wHour, fields.wMinute, fields.wSecond);
    return text;
}

std::string CameraList(uint16_t mask) {
    std::string list;
    for (int camera = 0; camera < 16; ++camera) {
        if (!(mask & (1u << camera)))
            continue;
        if (!list.empty())
            list += ", ";
        list += std::to_string(camera + 1);
    }
    return list;
}

int CameraCount(uint16_t mask) {
    int count = 0;
    for (; mask; mask &= static_cast<uint16_t>(mask - 1))
        ++count;
    return count;
}

// Reports what the client asked of the site and what the site gave it since the last look: a
// login, the live video it asks for and receives, and the recorded frames it plays.
class SiteWatch {
public:
    SiteWatch(const fakesite::FakeSite& site, const fakesite::RecordedStore& store)
        : m_site(site), m_store(store) {}

    void Look(std::FILE* out) {
        const std::vector<fakesite::ReceivedFrame> frames = m_site.Received();
        for (; m_seen < frames.size(); ++m_seen) {
            const fakesite::ReceivedFrame& frame = frames[m_seen];
            if (frame.code == SVC_LOGIN && !frame.video) {
                Say(out, "login: the client logs in as site code \"" + m_site.LastSiteCode() + "\"");
                m_validityFetchedSinceLogin = false;
            } else if (IsValidityListFetch(frame)) {
                // The connection fetches the list once, right after its login; every later fetch is
                // the client's check of its user's validity, once a minute.
                Say(out, m_validityFetchedSinceLogin ? kValidityCheckLine : kValidityAtConnectLine);
                m_validityFetchedSinceLogin = true;
            } else if (frame.code == SVC_LIVE_START && frame.binary.size() >= 2) {
                const auto mask = static_cast<uint16_t>(frame.binary[0] | frame.binary[1] << 8);
                Say(out, "live: the client starts live video of cameras " + HexMask(mask));
                if (mask != 0) {
                    m_liveAsked = mask;
                    m_liveBase = m_site.LiveFramesSent();
                    m_liveShown = false;
                }
            } else if ((frame.code == SVC_INDEX_FRAME_REQ || frame.code == SVC_INDEX_FRAME_ID_REQ) &&
                       !m_bPlayed) {
                m_bPlayed = true;
                Say(out, "search: the client plays the site's recorded video");
            }
            if (frame.code == SVC_INDEX_FRAME_REQ && frame.binary.size() >= 8)
                NoteRecordedFrame(IntAt(frame.binary, 0), IntAt(frame.binary, 4));
        }
        // Live video counts as shown once a second of it has gone out to the client for every
        // camera it asked for.
        if (m_liveAsked && !m_liveShown && m_site.LiveMask() == m_liveAsked &&
            m_site.LiveFramesSent() >= m_liveBase + uint64_t(kLiveProofFrames) * CameraCount(m_liveAsked)) {
            m_liveShown = true;
            m_liveShownMask = m_liveAsked;
            ++m_liveShownCount;
        }
    }

    // How many times live video of the cameras asked for has reached the client, and of which.
    int LiveShownCount() const { return m_liveShownCount; }
    uint16_t LiveShownMask() const { return m_liveShownMask; }
    bool LiveSeen() const { return m_liveShownCount > 0; }

    // The recorded frames of camera (1-16) the client asked for from now on.
    void FollowPlayback(int camera) {
        m_followCamera = camera;
        m_firstPlayed.reset();
        m_lastPlayed.reset();
    }
    const std::optional<CVTime>& FirstPlayed() const { return m_firstPlayed; }
    const std::optional<CVTime>& LastPlayed() const { return m_lastPlayed; }
    std::chrono::steady_clock::time_point FirstPlayedAt() const { return m_firstPlayedAt; }
    // When the client last asked for a later recorded frame than before.
    std::chrono::steady_clock::time_point LastPlayedAt() const { return m_lastPlayedAt; }

private:
    // A request for the site's users' validity list, however the client spells its name.
    static bool IsValidityListFetch(const fakesite::ReceivedFrame& frame) {
        if ((frame.code != SVC_FILE_GET && frame.code != SVC_FILE_GET_EX) || frame.video)
            return false;
        const auto* text = reinterpret_cast<const char*>(frame.binary.data());
        const std::string name(text, strnlen(text, frame.binary.size()));
        return plat::EqualsNoCase(name, kValidityList);
    }

    static int32_t IntAt(const std::vector<uint8_t>& b, size_t at) {
        return static_cast<int32_t>(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24);
    }

    void NoteRecordedFrame(int32_t box, int32_t number) {
        if (m_followCamera == 0 || number < 0)
            return;
        auto found = m_headers.find(box);
        if (found == m_headers.end())
            found = m_headers.emplace(box, m_store.Headers(box)).first;
        if (size_t(number) >= found->second.size())
            return;
        const CSIBoxIndex& header = found->second[size_t(number)];
        if (header.FrameID.GetCamera() + 1 != m_followCamera)
            return;
        const CVTime when = header.GetFrameTime();
        if (!m_firstPlayed) {
            m_firstPlayed = when;
            m_firstPlayedAt = std::chrono::steady_clock::now();
        }
        if (!m_lastPlayed || KeyOf(when) > KeyOf(*m_lastPlayed)) {
            m_lastPlayed = when;
            m_lastPlayedAt = std::chrono::steady_clock::now();
        }
    }
    static int64_t KeyOf(const CVTime& t) {
        return int64_t(t.GetTotalDay()) * CVTime::kCSecPerDay + t.GetCSecPDay();
    }

    const fakesite::FakeSite& m_site;
    const fakesite::RecordedStore& m_store;
    size_t m_seen = 0;
    bool m_validityFetchedSinceLogin = false;
    bool m_bPlayed = false;
    uint16_t m_liveAsked = 0;
    uint64_t m_liveBase = 0;
    bool m_liveShown = false;
    uint16_t m_liveShownMask = 0;
    int m_liveShownCount = 0;
    int m_followCamera = 0;
    std::map<int32_t, std::vector<CSIBoxIndex>> m_headers;
    std::optional<CVTime> m_firstPlayed;
    std::optional<CVTime> m_lastPlayed;
    std::chrono::steady_clock::time_point m_firstPlayedAt;
    std::chrono::steady_clock::time_point m_lastPlayedAt;
};

// Why the last request could not be handed over (empty when it was).
std::string g_postFailure;

// Hands the client a request as the station's other programs do: the site to show
// (CenterDConnect.dat) and the moment and camera (rcam.dat) in the client's folder, then the
// activation message to the title the client keeps in data\PID.dat. false while the client has
// not written its title yet.
bool PostActivation(uintptr_t request, int32_t moment, int32_t camera) {
    std::ifstream pidFile(plat::ResolveBelow(plat::StationRoot(), "data/PID.dat"), std::ios::binary);
    std::string title;
    if (!pidFile || !std::getline(pidFile, title, '\0') || title.empty()) {
        g_postFailure = "the client has left no title in data/PID.dat";
        return false;
    }
    g_postFailure = "the client's window \"" + title + "\" does not take the activation message";
    const int32_t request2[2] = {moment, camera};
    CSiteInfo site{};
    std::strncpy(site.szSiteID, kDemoSiteId, sizeof site.szSiteID - 1);
    std::strncpy(site.szAddress, "127.0.0.1", sizeof site.szAddress - 1);
    std::strncpy(site.szSiteName, kDemoSiteName, sizeof site.szSiteName - 1);
    site.wPassword = kDemoSitePassword;
    const std::filesystem::path root = plat::StationRoot();
    if (!plat::ReplaceFileContents(root / "rcam.dat",
                                   std::string_view(reinterpret_cast<const char*>(request2), sizeof request2),
                                   0600) ||
        !plat::ReplaceFileContents(root / "CenterDConnect.dat",
                                   std::string_view(reinterpret_cast<const char*>(&site), sizeof site),
                                   0600) ||
        !plat::PostLocalMessage(title, kActivateProgram, request, 0))
        return false;
    g_postFailure.clear();
    return true;
}

// The recorded moment the demo asks for: kSearchSecond of the store's first minute.
CVTime SearchMoment(const CVTime& start) {
    return start + int64_t(kSearchSecond) * 100;
}

// Asks the client to play the recorded moment of camera kSearchCamera. The moment goes in the
// station's clock, as the client reads it back.
bool AskForRecordedMinute(const CVTime& start, std::FILE* out) {
    SYSTEMTIME fields{};
    SearchMoment(start).GetGMTSystemTime(&fields);
    std::tm local{};
    local.tm_year = fields.wYear - 1900;
    local.tm_mon = fields.wMonth - 1;
    local.tm_mday = fields.wDay;
    local.tm_hour = fields.wHour;
    local.tm_min = fields.wMinute;
    local.tm_sec = fields.wSecond;
    local.tm_isdst = -1;
    if (!PostActivation(kSearchRequest, static_cast<int32_t>(std::mktime(&local)), kSearchCamera))
        return false;
    char when[64];
    std::snprintf(when, sizeof when, "%04d/%02d/%02d %02d:%02d:%02d", fields.wYear, fields.wMonth,
                  fields.wDay, fields.wHour, fields.wMinute, fields.wSecond);
    Say(out,
        "search: the demo asks the client to play camera " + std::to_string(kSearchCamera) + " at " + when);
    return true;
}

// Asks the client to go back to live video and show camera: its live request leaves the search
// layout and latches the camera into the mosaic.
bool AskForLive(int32_t camera, std::FILE* out) {
    if (!PostActivation(kLiveRequest, 0, camera))
        return false;
    Say(out,
        "live: the demo asks the client to go back to live video and show camera " + std::to_string(camera));
    return true;
}

std::string Seconds(std::chrono::steady_clock::duration d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", std::chrono::duration<double>(d).count());
    return text;
}

// The demo's walk through the client once it has started: live video, after a while the
// recorded minute, after a while live video again. Each step is reported when the site sees the
// client do it, with the time it took.
class DemoSteps {
public:
    DemoSteps(uint32_t stepSeconds, const CVTime& recordStart)
        : m_pause(std::chrono::seconds(stepSeconds)), m_recordStart(recordStart), m_since(Clock::now()),
          m_clientStart(m_since) {}

    // A step the client did not carry out is a failure of the demo, kept in failures.
    void Advance(SiteWatch& watch, std::FILE* out, DemoFailures& failures) {
        const auto now = Clock::now();
        switch (m_step) {
        case Step::WaitLive:
            if (watch.LiveSeen()) {
                Say(out, "live: cameras " + CameraList(watch.LiveShownMask()) +
                             " stream into the client's mosaic, " + Seconds(now - m_clientStart) +
                             " after its start");
                Next(Step::ShowLive, now);
            }
            break;
        case Step::ShowLive:
            if (Due(now) && AskForRecordedMinute(m_recordStart, out)) {
                watch.FollowPlayback(kSearchCamera);
                Next(Step::WaitPlay, now);
            } else {
                ReportStuck("search", now, out);
            }
            break;
        case Step::WaitPlay:
            // Playing, not one read ahead: the client has gone on asking for later frames for a
            // while, over a span of recorded time.
            if (watch.FirstPlayed() && watch.LastPlayed() &&
                Span(*watch.FirstPlayed(), *watch.LastPlayed()) >= kPlayProofCSec &&
                watch.LastPlayedAt() - watch.FirstPlayedAt() >= kPlayProofTime) {
                const auto played = Span(*watch.FirstPlayed(), *watch.LastPlayed());
                char pace[64];
                std::snprintf(pace, sizeof pace, "%.1f s of recording asked for in %s", played / 100.0,
                              Seconds(watch.LastPlayedAt() - watch.FirstPlayedAt()).c_str());
                Say(out, "search: the client plays camera " + std::to_string(kSearchCamera) + " from " +
                             ClockOf(*watch.FirstPlayed()) + ", up to " + ClockOf(*watch.LastPlayed()) +
                             " (" + pace + ")");
                Next(Step::ShowPlay, now);
            } else if (now - m_since >= kStepTimeout) {
                const std::string failure =
                    "the client has not played camera " + std::to_string(kSearchCamera) + " in " +
                    Seconds(now - m_since) +
                    (watch.FirstPlayed() ? " (it asked for " + ClockOf(*watch.FirstPlayed()) + " only)"
                                         : std::string(" (no frame of it asked for)"));
                Say(out, "search: " + failure);
                failures.push_back(failure);
                Next(Step::ShowPlay, now);
            }
            break;
        case Step::ShowPlay:
            if (Due(now) && AskForLive(kLiveCamera, out)) {
                m_liveCount = watch.LiveShownCount();
                Next(Step::WaitLiveAgain, now);
            } else {
                ReportStuck("live", now, out);
            }
            break;
        case Step::WaitLiveAgain:
            if (watch.LiveShownCount() > m_liveCount &&
                (watch.LiveShownMask() & (1u << (kLiveCamera - 1))) != 0) {
                Say(out, "live: back to live video, cameras " + CameraList(watch.LiveShownMask()) +
                             " stream into the client's mosaic");
                Next(Step::Done, now);
            } else if (now - m_since >= kStepTimeout) {
                const std::string failure = "the client has not gone back to live video with camera " +
                                            std::to_string(kLiveCamera) + " in " + Seconds(now - m_since);
                Say(out, "live: " + failure);
                failures.push_back(failure);
                Next(Step::Done, now);
            }
            break;
        case Step::Done:
            break;
        }
    }

    // The next showing step starts now rather than after the step time (kept until one does).
    void GoOn() { m_goOn = true; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Step { WaitLive, ShowLive, WaitPlay, ShowPlay, WaitLiveAgain, Done };
    // A showing step is over once the step time has passed or the demo was told to go on.
    bool Due(Clock::time_point now) {
        if (!m_goOn && now - m_since < m_pause)
            return false;
        m_goOn = false;
        return true;
    }
    void Next(Step step, Clock::time_point now) {
        m_step = step;
        m_since = now;
        m_stuckSaid = false;
    }
    // Says once why a request could not be handed over when the pause is long past.
    void ReportStuck(const char* step, Clock::time_point now, std::FILE* out) {
        if (m_stuckSaid || now - m_since < m_pause + kStepTimeout / 3 || g_postFailure.empty())
            return;
        m_stuckSaid = true;
        Say(out, std::string(step) + ": the demo cannot ask the client yet: " + g_postFailure);
    }
    static int64_t Span(const CVTime& from, const CVTime& to) {
        return (int64_t(to.GetTotalDay()) - from.GetTotalDay()) * CVTime::kCSecPerDay + to.GetCSecPDay() -
               from.GetCSecPDay();
    }

    const Clock::duration m_pause;
    const CVTime m_recordStart;
    Step m_step = Step::WaitLive;
    Clock::time_point m_since;
    const Clock::time_point m_clientStart;
    int m_liveCount = 0;
    bool m_stuckSaid = false;
    bool m_goOn = false;
};

bool IsExecutable(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Whether a process still runs: one that has ended but is not yet reaped by its parent (the
// client's children, once the client is gone) counts as ended.
bool StillRuns(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return false;
    const char state = text[close + 2];
    return state != 'Z' && state != 'X';
}

// The programs that run in the station of DIZUDE_HOME (their environment names it), except this
// process and the one given, with their names.
std::vector<std::pair<int, std::string>> StationPrograms(int sparedPid) {
    std::vector<std::pair<int, std::string>> programs;
    const char* station = std::getenv("DIZUDE_HOME");
    if (!station || !*station)
        return programs;
    const std::string home = std::string("DIZUDE_HOME=") + station;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int pid = std::atoi(name.c_str());
        if (pid == ::getpid() || pid == sparedPid || !StillRuns(pid))
            continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        bool ours = false;
        for (std::string variable; !ours && std::getline(environ, variable, '\0');)
            ours = variable == home;
        if (!ours)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string program;
        std::getline(comm, program);
        programs.emplace_back(pid, program);
    }
    return programs;
}

// Asks the process to end (SIGTERM) and kills it when it has not ended within limitMs; true when
// it ended on the request.
bool EndProcess(int pid, uint32_t limitMs) {
    ::kill(pid, SIGTERM);
    for (uint32_t waited = 0; waited < limitMs && StillRuns(pid); waited += 100)
        ::usleep(100000);
    if (!StillRuns(pid))
        return true;
    ::kill(pid, SIGKILL);
    return false;
}

// The file in the station that names the demo running there.
std::filesystem::path DemoPidFile() {
    return plat::StationRoot() / kDemoPidFile;
}

// The demo that the station's pid file names, when it still runs as a demo of this station: a
// demo that was killed leaves the file, and its number may have gone to another program since.
std::optional<int> EarlierDemo() {
    std::ifstream file(DemoPidFile());
    int pid = 0;
    if (!(file >> pid) || pid <= 0 || pid == ::getpid() || !StillRuns(pid))
        return std::nullopt;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::ifstream cmdline(proc / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');)
        args.push_back(arg);
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::read_symlink(proc / "cwd", ec);
    for (size_t i = 0; !ec && i + 1 < args.size(); ++i)
        if (args[i] == "--station" && std::filesystem::equivalent(cwd / args[i + 1], plat::StationRoot(), ec))
            return pid;
    return std::nullopt;
}

// Names the pid file after this demo while it runs; the file goes with the demo.
class DemoPidMark {
public:
    DemoPidMark() {
        const std::string text = std::to_string(::getpid()) + "\n";
        plat::ReplaceFileContents(DemoPidFile(), text, 0644);
    }
    ~DemoPidMark() {
        std::ifstream file(DemoPidFile());
        int pid = 0;
        if (file >> pid && pid == ::getpid()) {
            file.close();
            std::error_code ec;
            std::filesystem::remove(DemoPidFile(), ec);
        }
    }
    DemoPidMark(const DemoPidMark&) = delete;
    DemoPidMark& operator=(const DemoPidMark&) = delete;
};

std::string Listed(const std::vector<std::pair<int, std::string>>& programs) {
    std::string text;
    for (const auto& [pid, name] : programs)
        text += (text.empty() ? "" : ", ") + name + " (pid " + std::to_string(pid) + ")";
    return text;
}

// One station holds one demo: the client keeps one copy per station and ends a second one at its
// start, and the two demos would share the station's files. An earlier run still in the station is
// ended first, as its Ctrl-C would end it (its client, monitor and backup server with it), and
// programs left running there after it; each is named before it is asked to end.
void EndEarlierRun(std::FILE* out) {
    if (const std::optional<int> earlier = EarlierDemo()) {
        std::vector<std::pair<int, std::string>> programs = StationPrograms(0);
        Say(out, "demo: another run of the demo uses this station (pid " + std::to_string(*earlier) +
                     "): it is ended first" + (programs.empty() ? "" : ", with " + Listed(programs)));
        Say(out, EndProcess(*earlier, kEarlierRunEndMs)
                     ? "demo: the other run has ended"
                     : "demo: the other run was killed, it did not end on its end request");
    }
    const std::vector<std::pair<int, std::string>> left = StationPrograms(0);
    if (!left.empty())
        Say(out, "demo: programs still run in this station and are ended first: " + Listed(left));
    EndStationPrograms(0, out, kProgramEndMs);
}

} // namespace

void EndStationPrograms(int sparedPid, std::FILE* out, uint32_t endMs) {
    for (const auto& [pid, program] : StationPrograms(sparedPid)) {
        const bool ended = EndProcess(pid, endMs);
        Say(out, "demo: ends " + program + " (pid " + std::to_string(pid) +
                     "), left running in the station: " +
                     (ended ? "it ended on its end request" : "killed, it did not end on its end request"));
    }
}

std::string DemoUsage(const char* program) {
    return std::string("usage: ") + program +
           " --station FOLDER --client PROGRAM [--monitor PROGRAM] [--time-limit SECONDS]\n"
           "          [--step-seconds SECONDS] [--backup-password WORD] [--popup-viewers]\n"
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
        } else if (arg == "--step-seconds" && hasValue) {
            if (!ParseSeconds(argv[++i], options.stepSeconds) || options.stepSeconds == 0) {
                error = "the step time is a number of seconds above 0";
                return std::nullopt;
            }
        } else if (arg == "--backup-password" && hasValue) {
            options.backupPassword = argv[++i];
            if (options.backupPassword.empty() || options.backupPassword.size() > 8) {
                error = "the backup server's password is 1 to 8 characters";
                return std::nullopt;
            }
        } else if (arg == "--popup-viewers") {
            options.popupViewers = true;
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
    if (!UseStationRoot(options.station, error)) {
        Say(out, "demo: " + error);
        return 1;
    }
    EndEarlierRun(out);
    const DemoPidMark running;
    if (!PrepareSiteFolders(folders, error)) {
        Say(out, "demo: " + error);
        return 1;
    }
    Say(out, "station: " + std::string(std::getenv("DIZUDE_HOME")));

    auto store = std::make_shared<fakesite::RecordedStore>();
    fakesite::RecordedStore::Plan plan;
    plan.folder = folders.record;
    plan.cameras = kSiteCameras;
    plan.framesPerMinute = 60 * kRecordedPerSecond;
    plan.framesPerBox = 512;
    // The site's clock is this machine's (UTC); its limited user is valid around its today.
    const fakesite::SiteMoment siteNow = fakesite::SiteNow(0);
    const sitesetup::SiteUser limited =
        sitesetup::LimitedUserAround(siteNow.year, siteNow.month, siteNow.day);
    if (!PrepareSiteSetupFiles(folders, plan.cameras, {siteNow.year, siteNow.month, siteNow.day}, error)) {
        Say(out, "demo: " + error);
        return 1;
    }
    if (!store->Build(plan)) {
        Say(out, "demo: cannot record the fake site's video into " + folders.record.string());
        return 1;
    }
    // The site information names the site its login names.
    fakesite::LoginScript login;
    GUID siteId{};
    std::memcpy(&siteId, login.suid.data(), sizeof siteId);
    if (!PrepareSiteInformation(folders, siteId, error)) {
        Say(out, "demo: " + error);
        return 1;
    }
    fakesite::FakeSite site;
    site.UpdateState([&](fakesite::SiteState& s) {
        s.filesFolder = folders.files;
        s.store = store;
    });
    site.SetAliveInterval(kAliveMs);
    // The site's login password is the numeric one the address book gives the client; its login
    // answer carries its clock, by which the client judges the users' validity.
    login.password = std::to_string(kDemoSitePassword);
    login.clockInLogin = true;
    site.SetLogin(login);
    if (!site.Start(0, 0, "127.0.0.1")) {
        Say(out, "demo: the fake site cannot listen on 127.0.0.1");
        return 1;
    }
    Say(out, "site: listening on 127.0.0.1, control port " + std::to_string(site.ControlPort()) +
                 ", video port " + std::to_string(site.VideoPort()));
    Say(out, "site: " + std::to_string(plan.minutes) + " minutes of recorded video of cameras " +
                 HexMask(plan.cameras) + " in " + folders.record.string());
    Say(out, LimitedUserLine(limited));
    if (!PrepareClientSettings(site.ControlPort(), site.VideoPort(), error) ||
        !PrepareAddressBook(kDemoSitePassword, error) || !PrepareCameraSelection(kStartCameras, error) ||
        !PrepareBackupServer(options.backupPassword, error) ||
        (options.popupViewers && !PreparePopupViewers(error))) {
        Say(out, "demo: " + error);
        site.Stop();
        return 1;
    }
    DemoFailures failures;
    DemoMonitor monitor;
    if (!options.monitor.empty() && !monitor.Start(options.monitor, out, failures)) {
        monitor.Stop(out, failures);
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
    DemoProgram clientProgram("client");
    if (ec || !IsExecutable(client)) {
        Say(out, "client: " + options.client.string() + " is not built yet; the site runs until Ctrl-C" +
                     (limit ? " or " + std::to_string(limit) + " s have passed" : std::string()));
    } else {
        const int pid = plat::LaunchProcess(client.string(), options.clientArgs, client.parent_path());
        if (pid <= 0) {
            Say(out, "client: " + client.string() + " cannot start; the site runs until Ctrl-C");
            failures.push_back(client.filename().string() + " cannot start");
        } else {
            clientProgram.Started(pid, client.filename().string());
            Say(out, "client: started " + client.string() + " (pid " + std::to_string(pid) + ")");
        }
    }
    const bool clientStarted = clientProgram.Runs();

    SiteWatch watch(site, *store);
    DemoSteps steps(options.stepSeconds, plan.start);
    bool stopped = false;
    for (;;) {
        watch.Look(out);
        // A program that ended by itself is named on its line at once, not when the demo ends.
        monitor.Look(out, failures);
        if (clientProgram.Runs())
            steps.Advance(watch, out, failures);
        if (clientProgram.EndedByItself(out, failures))
            break;
        if (stopped || timeIsUp()) {
            Say(out, stopped ? "demo: interrupted" : "demo: the time limit has passed");
            clientProgram.End(out, failures);
            break;
        }
        switch (WaitSignal(kLookMs)) {
        case Asked::Stop:
            stopped = true;
            break;
        case Asked::NextStep:
            steps.GoOn();
            break;
        case Asked::Nothing:
            break;
        }
    }
    watch.Look(out);
    if (clientStarted)
        EndStationPrograms(monitor.Pid(), out, kProgramEndMs);
    monitor.Stop(out, failures);
    site.Stop();
    Say(out, "site: stopped");
    if (failures.empty())
        return 0;
    std::string all;
    for (const std::string& failure : failures)
        all += (all.empty() ? "" : "; ") + failure;
    Say(out, "demo: failed: " + all);
    return kDemoFailed;
}

} // namespace demo
