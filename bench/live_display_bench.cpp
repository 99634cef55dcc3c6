// Live display: a fake site (in a child process, so its work is not counted) sends 16 cameras of
// CIF H.263 at 30 pictures per second over loopback to one session; the session queues the frames,
// the live decode thread hands them to its decode workers, which decode them and hand each picture
// to the popup viewer manager's ShowFrame, which puts it into a 16-cell window painted offscreen:
// the display window of single-window mode (cell buffers, the window's video surface; the overlay
// tiles only where a cell shows more than a cut of its own picture) or the popup viewer frame
// (cell holders, the frame's video surface). The pieces are made directly, without the main
// window: a small owner stands in for it, and the multi-site control starts, pauses and resumes
// the site as the decode thread asks.
//
// Prints, for each mode, the pictures painted per second (goal: all 480), the pictures replaced
// before they were painted, and the CPU time per picture of the display (ShowFrame with its
// conversion and scaling on the decode workers, the surface's worker, painting on the UI thread),
// split into its stages (copies, scaling, conversion to colour, drawing, captions), against
// decoding the same pictures in the same run (baseline; goal: display at most the decode cost).
// The decoding is measured twice: the decode workers' time outside ShowFrame (taking the frame
// and decoding it), and slices of decoding alone: the same stream of pictures through one plain
// decoder, taken between the windows of the live path so that the machine's load weighs on both
// alike.
#include "bench/BenchSupport.h"
#include "bench/ForkedSite.h"
#include "bench/LiveMainWindow.h"
#include "bench/StationHome.h"
#include "bench/SurfaceStats.h"
#include "bench/UiLoop.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/ui/VideoSurface.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/PopupViewerHost.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/VideoDisplayOwner.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/LivePictures.h"
#include "testing/liveview/PopupViewerHostDefaults.h"
#include "testing/liveview/VideoDisplayOwnerDefaults.h"

#include <QApplication>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t kAllCameras = 0xFFFF;
constexpr int kCells = 16;
constexpr uint32_t kRate = 30;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
// The skin's live video area (left, top, right, bottom in the main window's client area).
constexpr RECT kLiveArea{15, 28, 15 + 880, 28 + 660};
constexpr RECT kSearchArea{74, 79, 74 + 640, 79 + 480};
constexpr auto kWarmUp = std::chrono::seconds(3);
constexpr auto kWindow = std::chrono::milliseconds(2000); // one window of the live path
constexpr int kRounds = 5;                                // windows, each followed by a slice
constexpr int kSlicePasses = 2;                           // passes over the cycle in a slice

// CPU time of the threads of that name (the video surfaces' workers "dz-surface", the live decode
// workers "dz-livedecode"), from the kernel's record.
double ThreadsCpuSeconds(const std::string& wanted) {
    double total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != wanted)
            continue;
        double ns = 0;
        std::ifstream(task.path() / "schedstat") >> ns;
        total += ns * 1e-9;
    }
    return total;
}

// Times the pictures on their way through ShowFrame, on the decode workers' threads: it passes
// each to the viewers and keeps the CPU the calling thread spent there.
class TimingSink : public ILivePictureSink {
public:
    explicit TimingSink(ILivePictureSink& viewers) : m_viewers(viewers) {}

    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        const double t0 = bench::ThreadCpuSeconds();
        m_viewers.ShowFrame(slot, picture);
        m_showNs.fetch_add(int64_t((bench::ThreadCpuSeconds() - t0) * 1e9));
        m_shown.fetch_add(1);
    }

    uint64_t Shown() const { return m_shown.load(); }
    double ShowSeconds() const { return double(m_showNs.load()) * 1e-9; }

private:
    ILivePictureSink& m_viewers;
    std::atomic<uint64_t> m_shown{0};
    std::atomic<int64_t> m_showNs{0};
};

// The main window as the live view's classes reach it: the mosaic of all 16 cells of site slot 0,
// the current-screen mosaic on, LAN mode, the chosen viewer mode, the multi-site control taking
// the flow.
using BenchOwner = bench::LiveMainWindow;

// The main window as the display window reaches it: the live area at the client origin (0, 0),
// the mosaic of all cells, LAN mode.
class BenchDisplayOwner : public testing_liveview::VideoDisplayOwnerDefaults {
public:
    RECT GetLiveArea() const override { return kLiveArea; }
    RECT GetSearchArea() const override { return kSearchArea; }
};

// The main window as the popup viewers reach it: no parent, no dome, no PTZ rights.
using BenchHost = testing_liveview::PopupViewerHostDefaults;

// Decoding alone: the pictures of the cycle the fake site sends, in the order a camera sends
// them, through one decoder giving packed YUV 4:2:2 as the live decode thread asks, in one thread.
// Every camera sends the same cycle, so one decoder decodes the streams of all the cells; it keeps
// its reference pictures in the caches, which sixteen decoders taken in turn would not.
class AloneDecoder {
public:
    AloneDecoder() {
        const auto pictures = fakesite::PictureCycle::Get(kWidth, kHeight);
        for (size_t i = 0; i < pictures->Length(); ++i)
            m_frames.push_back(pictures->At(i).bytes);
        m_decoder.Create(151, 202);
    }
    // As many pictures as one pass over the cycle in every cell: CPU seconds and pictures decoded
    // are added.
    void Pass(double& seconds, uint64_t& pictures) {
        const double t0 = bench::ThreadCpuSeconds();
        for (int cell = 0; cell < kCells; ++cell)
            for (auto& f : m_frames) {
                BYTE* picture = nullptr;
                long size = 0;
                m_decoder.SetFrame(f.data(), long(f.size()), &picture, &size);
                benchmark::DoNotOptimize(picture);
            }
        seconds += bench::ThreadCpuSeconds() - t0;
        pictures += m_frames.size() * kCells;
    }

private:
    std::vector<std::vector<uint8_t>> m_frames;
    CDecodeManager m_decoder;
};

struct ModeFigures {
    const char* name = "";
    double seconds = 0;
    uint64_t received = 0, shown = 0, pausedDrops = 0, refused = 0;
    ui::VideoSurfaceStats surface;
    double showCpu = 0, workerCpu = 0, uiCpu = 0, decodeThreadCpu = 0, processCpu = 0;
    double aloneCpu = 0;
    uint64_t aloneDecoded = 0;
};

uint64_t Received(const CLiveReceiver& r) {
    return r.GetQueuedCount() + r.GetPausedDropCount() + r.GetRefusedCount() + r.GetBadFrameCount();
}

// One mode: the viewers made, the site's live video started, the warm-up, then windows of the
// live path measured with slices of decoding alone between them; everything ended again.
ModeFigures RunMode(bool popup, BenchOwner& owner, CServiceManager& session, CFrameQueue& queue,
                    AloneDecoder& alone) {
    ModeFigures f;
    f.name = popup ? "popup viewer frame (CPopupViewerFrame)" : "single window (CVideoDisplayDlg)";
    owner.popup = popup;
    BenchHost host;
    BenchDisplayOwner displayOwner;
    CPopupViewerManager manager(&owner, &host);
    // The main window has told the viewers that site 0 is the current one.
    manager.Notices().SetCurrentSite(0);
    CSingleWindowDisplay* display = nullptr;
    manager.SetDisplayFactory([&]() -> std::unique_ptr<ISingleWindowDisplay> {
        auto made = CSingleWindowDisplay::Make(displayOwner.DisplayOwners());
        display = made.get();
        return made;
    });
    manager.SetVideoRects(kLiveArea.left, kLiveArea.top, kLiveArea.right, kLiveArea.bottom, kSearchArea.left,
                          kSearchArea.top, kSearchArea.right, kSearchArea.bottom);
    manager.CreateViewers();
    manager.SetCameras(kAllCameras);
    manager.SetDivision(kCells);
    manager.ShowViewers(SW_SHOW);
    if (popup ? manager.GetFrame() == nullptr : display == nullptr)
        std::abort();
    ui::VideoSurface& surface = popup ? *manager.GetFrame()->GetSurface() : display->Window().Surface();

    TimingSink sink(manager);
    CMultiSiteControl control(&owner);
    queue.SetFlowControl(&control);
    CLiveDecodeThread decoder(queue, GetLiveFrameEvent());
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetCurrentScreenMask(kAllCameras);
    if (decoder.Start(LiveRoad{&owner.requested, &control, &sink, 0}, 0, "live", kLiveArea) != 0)
        std::abort();
    bench::RunOffUiThread([&] { control.Start(kAllCameras); });
    bench::RunLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp));
    if (sink.Shown() == 0) {
        std::fprintf(stderr, "no picture reached the viewers in the warm-up\n");
        std::abort();
    }

    const CLiveReceiver& receiver = session.GetLiveReceiver();
    for (int r = 0; r < kRounds; ++r) {
        const ui::VideoSurfaceStats stats0 = surface.GetStats();
        const uint64_t received0 = Received(receiver), shown0 = sink.Shown();
        const uint64_t paused0 = receiver.GetPausedDropCount(), refused0 = receiver.GetRefusedCount();
        const double show0 = sink.ShowSeconds(), thread0 = ThreadsCpuSeconds("dz-livedecode");
        const double worker0 = ThreadsCpuSeconds("dz-surface"), ui0 = bench::ThreadCpuSeconds(),
                     process0 = bench::ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        bench::RunLoopFor(kWindow);
        f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        f.uiCpu += bench::ThreadCpuSeconds() - ui0;
        f.processCpu += bench::ProcessCpuSeconds() - process0;
        f.workerCpu += ThreadsCpuSeconds("dz-surface") - worker0;
        f.showCpu += sink.ShowSeconds() - show0;
        f.decodeThreadCpu += ThreadsCpuSeconds("dz-livedecode") - thread0;
        f.shown += sink.Shown() - shown0;
        f.received += Received(receiver) - received0;
        f.pausedDrops += receiver.GetPausedDropCount() - paused0;
        f.refused += receiver.GetRefusedCount() - refused0;
        bench::Add(f.surface, bench::Minus(surface.GetStats(), stats0));
        // Decoding alone on a worker, the loop turning meanwhile (not counted).
        bench::RunOffUiThread([&] {
            for (int p = 0; p < kSlicePasses; ++p)
                alone.Pass(f.aloneCpu, f.aloneDecoded);
        });
    }

    bench::RunOffUiThread([&] {
        control.Stop();
        decoder.Stop();
    });
    queue.SetFlowControl(nullptr);
    manager.DestroyViewers();
    bench::RunLoopFor(std::chrono::milliseconds(200));
    queue.RemoveAll();
    return f;
}

void Print(const ModeFigures& f) {
    const double shown = double(std::max<uint64_t>(f.shown, 1));
    const double displayCpu = f.showCpu + f.workerCpu + f.uiCpu;
    const double decodeCpu = f.decodeThreadCpu - f.showCpu;
    const double aloneUs = f.aloneDecoded ? 1e6 * f.aloneCpu / double(f.aloneDecoded) : 0;
    const double displayUs = 1e6 * displayCpu / shown;
    const double decodeUs = 1e6 * decodeCpu / shown;
    std::printf("\n%s: %d cells of %dx%d H.263 at %u pictures/s in an %dx%d window, %.1f s measured\n",
                f.name, kCells, kWidth, kHeight, kRate, int(kLiveArea.right - kLiveArea.left),
                int(kLiveArea.bottom - kLiveArea.top), f.seconds);
    std::printf("  frames received on the video link:   %8.1f /s\n", double(f.received) / f.seconds);
    std::printf("  pictures decoded and handed to ShowFrame: %4.1f /s\n", double(f.shown) / f.seconds);
    std::printf("  pictures painted:                    %8.1f /s (goal: all %d)\n",
                double(f.surface.painted) / f.seconds, kCells * int(kRate));
    std::printf("  pictures replaced before painting:   %8llu (%.2f %% of the %llu handed to the surface)\n",
                static_cast<unsigned long long>(f.surface.replaced),
                f.surface.handed ? 100.0 * double(f.surface.replaced) / double(f.surface.handed) : 0.0,
                static_cast<unsigned long long>(f.surface.handed));
    std::printf("  pictures the surface copied as they came: %llu\n",
                static_cast<unsigned long long>(f.surface.copied));
    std::printf("  frames dropped while the site was paused: %llu, refused by a full queue: %llu\n",
                static_cast<unsigned long long>(f.pausedDrops), static_cast<unsigned long long>(f.refused));
    std::printf("  CPU per picture handed to ShowFrame:\n");
    std::printf("    display (copies, conversion, scaling, painting):      %7.1f us\n", displayUs);
    const auto stage = [&](const char* what, uint64_t ns) {
        std::printf("        %-50s %7.1f us\n", what, 1e-3 * double(ns) / shown);
    };
    std::printf("      ShowFrame on the decode workers (cell buffer, hand-over): %6.1f us\n",
                1e6 * f.showCpu / shown);
    std::printf("      surface workers (pictures kept, scaled again):      %7.1f us\n",
                1e6 * f.workerCpu / shown);
    std::printf("      UI thread (painting, captions, relayouts):          %7.1f us\n",
                1e6 * f.uiCpu / shown);
    std::printf("      stages (any thread):\n");
    stage("copies of pictures kept as they came", f.surface.copyNs);
    stage("scaling to the cell (packed pictures: and colour)", f.surface.scaleNs);
    stage("conversion to colour", f.surface.colourNs);
    stage("drawing the pictures (UI thread)", f.surface.drawNs);
    stage("captions (UI thread)", f.surface.captionNs);
    std::printf("    decode workers outside ShowFrame (frame, decode):     %7.1f us\n", decodeUs);
    std::printf("    decoding alone, same pictures, one plain decoder:     %7.1f us (baseline)\n", aloneUs);
    std::printf("    rest of the process (session's threads, Qt):          %7.1f us\n",
                1e6 * (f.processCpu - displayCpu - decodeCpu) / shown);
    std::printf("  display / decoding alone: %.3f; display / decode workers: %.3f (goal: at most 1, all %d "
                "painted)\n",
                aloneUs > 0 ? displayUs / aloneUs : 0.0, decodeUs > 0 ? displayUs / decodeUs : 0.0,
                kCells * int(kRate));
}

} // namespace

int main(int argc, char** argv) {
    // The site is forked before this process starts any thread of its own.
    uint16_t controlPort = 0, videoPort = 0;
    const pid_t site = bench::StartForkedSite(kRate, kWidth, kHeight, controlPort, videoPort);

    // A station of its own: the session reads the site's ports from its settings.
    bench::StationHome home("live-display");
    QApplication app(argc, argv);
    bench::StationHome::SetSitePorts(controlPort, videoPort);

    // Site slot 0 with all 16 cameras in the cells of their number.
    BenchOwner owner(kLiveArea);
    if (!OpenSiteContext(&owner))
        std::abort();
    CServiceManager& session = *g_apSiteSession[0];
    g_apSiteStore[0]->m_wCameraMask1 = kAllCameras;
    g_apSiteStore[0]->m_wCameraMask2 = kAllCameras;
    owner.requested.Set(0, kAllCameras);
    CFrameQueue queue;
    bool connected = false;
    bench::RunOffUiThread([&] {
        connected = session.Connect("127.0.0.1", "Site0", &queue) == 0 && session.Login("code", "pw");
    });
    if (!connected) {
        std::fprintf(stderr, "the session did not connect to the fake site\n");
        std::abort();
    }

    AloneDecoder alone;
    {
        double seconds = 0;
        uint64_t pictures = 0;
        alone.Pass(seconds, pictures); // the decoder's first key frame and buffers
    }
    const ModeFigures single = RunMode(false, owner, session, queue, alone);
    const ModeFigures popup = RunMode(true, owner, session, queue, alone);

    bench::RunOffUiThread([&] { session.CloseConnect(); });
    CloseSiteContext();
    FreeSiteGlobals();
    kill(site, SIGKILL);
    waitpid(site, nullptr, 0);

    std::printf(
        "\nLive display: one site, 16 cameras of %dx%d H.263 at %u pictures/s (%d pictures/s), from the "
        "fake site through the session, the live decode thread, ShowFrame and the viewers, painted "
        "offscreen\n",
        kWidth, kHeight, kRate, kCells * int(kRate));
    std::printf(
        "%d windows of %.1f s of the live path per mode, each followed by a slice of decoding alone\n",
        kRounds, std::chrono::duration<double>(kWindow).count());
    Print(single);
    Print(popup);
    return 0;
}
