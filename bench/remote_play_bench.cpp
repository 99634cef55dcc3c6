// Remote playback: one minute of 16 CIF cameras (30 pictures a second each, 480 a second in all)
// played through the remote playback thread from the fake site's recorded store with an empty
// search cache, again with the cache warm, and the same frames through the box-unit reader from
// the local store. Each pass decodes and hands on every picture as playback does, and none is held
// to the recorded pace (both threads pace their frames in real playback): every figure is what its
// source can fetch, decode and hand on. Prints the frames per second of each (goal: warm cache
// within 1.5 times the local reader's time; a cold cache at least real time, 480 frames a second).
// The first cold pass fills the cache; then the local reader and the warm cache are taken in turn
// (with --long the cold cache too, emptied first each round), and the cold figure is the median of
// its passes.
//
// The site is the fake site over loopback, in a child process so that its work is not counted
// with the client's: the thread asks it through a real site session, its index client and the
// adapter, one request at a time, as it asks a real site.
#include "bench/BenchSupport.h"
#include "libs/playengine/DizudeDlgPlayback.h"
#include "platform/base/Settings.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/common/CellPicture.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/session/DizudeIndexAdapter.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/RecordedStore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kPerSecond = 30;
const CVTime kStart{2024, 5, 6, 10, 0, 0, 0};

// A main window, the cells and the playback part in one, that only counts what it is shown.
class CountingOwner : public CDizudeDlgPlayback, public ILivePictureSink, public CPlayTiming {
public:
    PlayOutlets Outlets() { return {this, this, this}; }
    int ReportFrameTime(const CVTime&, int) override { return 1; }
    uint32_t DelayMs() const override { return 0; }
    void SetPlayButtonState(int, int) override {}
    bool PostMessage(uint32_t, uintptr_t, intptr_t) override { return true; }
    void ShowFrame(LiveCellSlot, const CLivePicture&) override { ++shown; }
    int GetFrameSkipSelection() override { return 0; }
    void ClearFrameSkipSelection() override {}
    int GetAudioPlaySwitch() override { return 0; }
    int IsSearchRecording() override { return 1; }
    void EnableSearchCameraButtons(int) override {}
    bool HasSearchPanel() override { return false; }
    void CheckPlayButton(int, int) override {}
    void IndexSearchProgress(int, int) override {}
    long shown = 0;
};

// The main window as the session sees it: nothing to tell anyone.
class QuietMainWindow : public CSessionMainWindowDouble {
public:
    bool GetPtzUserPriority(uint32_t& priority) override {
        priority = 1;
        return true;
    }
};

// The recorded minute.
fakesite::RecordedStore::Plan MinutePlan(const std::filesystem::path& folder) {
    fakesite::RecordedStore::Plan plan;
    plan.folder = folder;
    plan.minutes = 1;
    plan.cameras = 0xFFFF;
    plan.framesPerMinute = 60 * kPerSecond;
    plan.framesPerBox = 4096;
    plan.width = 352;
    plan.height = 288;
    return plan;
}

// Forks the site: the child records the minute into folder, serves it on two ports it writes to
// a pipe, and runs until killed. The child's id, or -1 when it failed.
pid_t StartSite(const std::filesystem::path& folder, uint16_t& control, uint16_t& video) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto store = std::make_shared<fakesite::RecordedStore>();
        if (!store->Build(MinutePlan(folder)))
            _exit(1);
        fakesite::FakeSite site;
        site.UpdateState([&](fakesite::SiteState& s) { s.store = store; });
        if (!site.Start())
            _exit(1);
        const uint16_t ports[2] = {site.ControlPort(), site.VideoPort()};
        if (write(fds[1], ports, sizeof ports) != sizeof ports)
            _exit(1);
        for (;;)
            pause();
    }
    close(fds[1]);
    uint16_t ports[2] = {};
    const bool read = pid > 0 && ::read(fds[0], ports, sizeof ports) == sizeof ports;
    close(fds[0]);
    if (!read) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    control = ports[0];
    video = ports[1];
    return pid;
}

// Plays from the start to the end of the data on the calling thread; frames a second. The thread's
// pace clock passes its holds at once, the local reader's as the remote thread's: the figure is
// what the source can fetch and show, not the recorded pace.
double Play(CThreadPlayPictures& thread, CountingOwner& owner, long& frames) {
    auto ticks = std::make_shared<std::atomic<uint32_t>>(0);
    thread.SetPaceClock({[ticks] { return ticks->load(); }, [ticks](uint32_t ms) { *ticks += ms; }});
    owner.shown = 0;
    thread.SetCameraSelect(0xFFFF);
    thread.SetPlayStartTime(kStart);
    thread.SetPlayFirst();
    thread.SetPlayStatus(PLAY_FORWARD);
    const auto begin = std::chrono::steady_clock::now();
    while (thread.GetNextPlayStatus() == PLAY_FORWARD)
        thread.PlayForward();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    frames = owner.shown;
    return seconds > 0 ? frames / seconds : 0;
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    bench::Scratch scratch("remote_play_bench");
    const std::filesystem::path storeFolder = scratch.Path() / "site";
    uint16_t control = 0, video = 0;
    // The child is made before this process starts any thread of its own.
    const pid_t site = StartSite(storeFolder, control, video);
    if (site < 0) {
        std::printf("the fake site could not be started\n");
        return 1;
    }
    // A station of its own: the session reads the site's ports from its settings.
    const std::filesystem::path home = scratch.Path() / "station";
    std::filesystem::create_directories(home);
    setenv("DIZUDE_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                              std::to_string(control));
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                              std::to_string(video));
    QuietMainWindow main;
    session_test::ScopedSiteContexts contexts;
    contexts.SetMainWindow(&main);
    int status = 0;
    {
        CServiceManager session;
        if (session.Connect("127.0.0.1", "Site") != 0 || !session.Login("code", "pw")) {
            std::printf("the session to the fake site could not be opened\n");
            status = 1;
        } else {
            CDizudeIndexAdapter adapter(session.GetIndexClient());
            CountingOwner owner;
            CVIFManager info;
            const std::string cache = (scratch.Path() / "cache").string();
            long cold = 0, warm = 0, local = 0;
            bench::Comparison comparison("one minute of 16 CIF cameras at " + std::to_string(kPerSecond) +
                                             " pictures a second, the site over loopback:",
                                         60.0 * 16 * kPerSecond, "frame");
            comparison.Side("box-unit reader, local store, unpaced", [&](bench::Pass&) {
                CThreadPlayBoxUnit thread(owner.Outlets(), storeFolder.string(), GUID{}, &info);
                Play(thread, owner, local);
            });
            comparison.Side("remote thread, warm cache", [&](bench::Pass&) {
                CThreadPlayCenterDizude thread(owner.Outlets(), &adapter, session.GetVIFManager(), cache);
                Play(thread, owner, warm);
            });
            const auto coldPass = [&] {
                std::filesystem::remove_all(cache);
                CThreadPlayCenterDizude thread(owner.Outlets(), &adapter, session.GetVIFManager(), cache);
                return Play(thread, owner, cold);
            };
            const double firstCold = coldPass();
            if (bench::Long())
                comparison.Side("remote thread, cold cache", [&](bench::Pass&) { coldPass(); });
            comparison.Run(bench::Pick(3, 9), bench::Pick(120.0, 900.0));
            comparison.Print();
            const auto rate = [&](const char* side) {
                const double seconds = comparison.Seconds(side);
                return seconds > 0 ? 60.0 * 16 * kPerSecond / seconds : 0.0;
            };
            const double localRate = rate("box-unit reader, local store, unpaced");
            const double warmRate = rate("remote thread, warm cache");
            const double coldRate = bench::Long() ? rate("remote thread, cold cache") : firstCold;
            std::printf("box-unit reader, unpaced (baseline): %8.0f frames/s  (%ld frames)\n", localRate,
                        local);
            std::printf("remote thread, cold cache:          %8.0f frames/s  (%ld frames; goal >= %d)\n",
                        coldRate, cold, 16 * kPerSecond);
            std::printf("remote thread, warm cache:          %8.0f frames/s  (%ld frames; %.2f x the "
                        "baseline's time, goal <= 1.5)\n",
                        warmRate, warm, comparison.Ratio("remote thread, warm cache"));
            if (cold != local || warm != local || local != 60L * 16 * kPerSecond) {
                std::printf("the passes showed different numbers of frames\n");
                status = 1;
            }
        }
        session.CloseConnect();
    }
    contexts.Restore();
    kill(site, SIGKILL);
    waitpid(site, nullptr, 0);
    return status;
}
