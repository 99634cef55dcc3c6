// Live load through the client's own live path: a fake site (in a child process, so its work is
// not counted) sends CIF H.263 at 30 pictures per second on each of N sessions (--sessions=N, 16
// by default) over loopback into the live frame queue; the client's live decode thread
// (CLiveDecodeThread) pops them, pauses and resumes the sites at the queue's thresholds, makes its
// checks and hands each frame to its decode workers, which decode it with the cell's decoder and
// hand the picture to a sink that keeps it as the client's cheapest sink does (the picture's
// buffer swapped into the cell's own under the cell's lock, a repaint noted). The mosaic has 16
// cells: they are shared out among the sessions (with 16 sessions, one camera of each site), each
// site sends the cameras its cells show, and so the full load the client decodes is 16 cells x
// 30 = 480 pictures a second. --all-cameras makes every site send all 16 cameras (16 sessions: 7,680
// frames a second through the receive path, the queue and the checks), of which the client still
// decodes only the mosaic's.
//
// The figure is the CPU time of everything but decoding (the path) per picture decoded, against
// decoding the same pictures alone in one thread with a decoder per cell (goal: path under a fifth
// of decoding, every offered picture decoded, no pause, no frame refused by a full queue). The
// decoding the path leaves out is measured in the same run: the CPU time the decode workers spend
// in their decoders, as the decode thread counts it, so the path is the process's time beyond it.
// The path and decoding alone are measured in turn while the video flows: a window of the live
// path, then a slice of decoding alone, and again, so that a change of the machine's load weighs
// on both alike. Where the path's time goes is read from the threads' own CPU time: the receiving
// sessions (receive, frame check, queue push), the decode thread (queue pop, checks, hand-over),
// the workers beyond decoding (the job, the frame read in place, hand-over to the sink) and the
// sink. 5 windows of 2 s by default (--windows=N for a longer run).
#include "bench/BenchSupport.h"
#include "bench/ForkedSite.h"
#include "bench/LiveMainWindow.h"
#include "bench/StationHome.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/LivePictures.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr int kMaxSessions = 16;
constexpr int kCells = 16;
constexpr uint16_t kAllCameras = 0xFFFF;
constexpr uint32_t kRate = 30;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr auto kWindow = std::chrono::milliseconds(2000); // one window of the live path

// CPU seconds a thread of this process has used (0 once it has ended), from the scheduler's own
// count in nanoseconds: the clock the decode thread's decoding figure and the process's time are
// kept by, so that a part is never measured larger than its whole.
double TaskCpuSeconds(long tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns * 1e-9;
}

// CPU seconds of the threads whose name is name.
double NamedThreadsCpuSeconds(const char* name) {
    double total = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return 0;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string n;
        std::getline(comm, n);
        if (n == name)
            total += TaskCpuSeconds(std::atol(e->d_name));
    }
    closedir(dir);
    return total;
}

// The main window as the sessions and the live decode thread see it (the pause and resume of the
// sites, the requested masks), with the picture sink.
class LoadMainWindow : public bench::LiveMainWindow, public ILivePictureSink {
public:
    LoadMainWindow() : LiveMainWindow(RECT{0, 0, 1280, 960}) { sink = this; }

    // The road the decode thread reads: its flow control notes the thread for the breakdown.
    LiveRoad Road() { return LiveRoad{&requested, &m_decodeFlow, this, 0}; }

    // --- ILivePictureSink (the workers): the picture's buffer swapped into the cell's own ---
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        const double t0 = bench::ThreadCpuSeconds();
        Cell& cell = cells[size_t(slot.cell) % kCells];
        {
            std::lock_guard lock(cell.lock);
            if (picture.buffer)
                cell.kept.swap(*picture.buffer);
            else
                cell.kept.assign(picture.pixels, picture.pixels + picture.size);
            cell.repaint = true;
        }
        shown.fetch_add(1);
        sinkNs.fetch_add(int64_t((bench::ThreadCpuSeconds() - t0) * 1e9));
    }

    struct Cell {
        std::mutex lock;
        std::vector<BYTE> kept;
        bool repaint = false;
    };
    std::array<Cell, kCells> cells;
    std::atomic<uint64_t> shown{0};
    std::atomic<int64_t> sinkNs{0};
    std::atomic<long> decodeThread{0};

private:
    // The flow control as the decode thread asks it for each frame it takes: the thread that asks
    // is noted, then the window answers.
    class DecodeFlow : public ILiveFlowControl {
    public:
        explicit DecodeFlow(LoadMainWindow& main) : m_main(main) {}
        bool IsPaused() const override {
            Note();
            return m_main.IsPaused();
        }
        void Pause(int flag) override {
            Note();
            m_main.Pause(flag);
        }
        bool Resume() override {
            Note();
            return m_main.Resume();
        }
        bool IsPausedForBacklog() const override {
            Note();
            return m_main.IsPausedForBacklog();
        }

    private:
        void Note() const {
            if (m_main.decodeThread.load() == 0)
                m_main.decodeThread.store(long(syscall(SYS_gettid)));
        }
        LoadMainWindow& m_main;
    };
    DecodeFlow m_decodeFlow{*this};
};

// Decoding alone: the same pictures as the live path decodes, a decoder per cell (each cell's
// pictures in order, the cells in turn), in one thread. A decoder per cell matters: many cells'
// reference pictures do not stay in the caches as one decoder's do.
class AloneDecoders {
public:
    explicit AloneDecoders(int cells) : m_decoders(size_t(cells)) {
        const auto pictures = fakesite::PictureCycle::Get(kWidth, kHeight);
        for (size_t i = 0; i < pictures->Length(); ++i)
            m_frames.push_back(pictures->At(i).bytes);
        for (auto& d : m_decoders)
            d.Create(151, 202);
    }
    // CPU seconds per thousand pictures of one pass over the cycle in every cell.
    double Pass() {
        const double t0 = bench::ThreadCpuSeconds();
        for (auto& f : m_frames)
            for (auto& d : m_decoders) {
                BYTE* picture = nullptr;
                long size = 0;
                d.SetFrame(f.data(), long(f.size()), &picture, &size);
                benchmark::DoNotOptimize(picture);
            }
        return (bench::ThreadCpuSeconds() - t0) * 1000.0 / double(m_frames.size() * m_decoders.size());
    }

private:
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<CDecodeManager> m_decoders;
};

void BM_DecodeAlone(benchmark::State& state) {
    AloneDecoders decoders(int(state.range(0)));
    for (auto _ : state)
        decoders.Pass();
    state.SetItemsProcessed(state.iterations() *
                            int64_t(fakesite::PictureCycle::Get(kWidth, kHeight)->Length()) * state.range(0));
}
BENCHMARK(BM_DecodeAlone)->Arg(1)->Arg(kCells)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the sessions' receivers counted, summed.
struct Received {
    uint64_t queued = 0, paused = 0, refused = 0, bad = 0;
    uint64_t Total() const { return queued + paused + refused + bad; }
};

Received Count(int sessions) {
    Received c;
    for (int i = 0; i < sessions; ++i) {
        const CLiveReceiver& r = g_apSiteSession[i]->GetLiveReceiver();
        c.queued += r.GetQueuedCount();
        c.paused += r.GetPausedDropCount();
        c.refused += r.GetRefusedCount();
        c.bad += r.GetBadFrameCount();
    }
    return c;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

// CPU seconds of the stages at one moment: the process, the decode thread, its workers, the time
// the workers spent in their decoders and in the sink.
struct Stages {
    double process = 0, decodeThread = 0, workers = 0, decoding = 0, sink = 0;
};

Stages Sample(const LoadMainWindow& main, const CLiveDecodeThread& thread) {
    Stages s;
    s.process = bench::ProcessCpuSeconds();
    s.decodeThread = main.decodeThread.load() ? TaskCpuSeconds(main.decodeThread.load()) : 0;
    s.workers = NamedThreadsCpuSeconds("dz-livedecode");
    s.decoding = double(thread.GetDecodeTimes().cpuNs) * 1e-9;
    s.sink = double(main.sinkNs.load()) * 1e-9;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // The site is forked before this process starts any thread of its own.
    uint16_t controlPort = 0, videoPort = 0;
    const pid_t site = bench::StartForkedSite(kRate, kWidth, kHeight, controlPort, videoPort);

    int sessionCount = kMaxSessions;
    int rounds = 5;
    bool allCameras = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sessions=", 11) == 0)
            sessionCount = std::clamp(std::atoi(argv[i] + 11), 1, kMaxSessions);
        if (std::strncmp(argv[i], "--windows=", 10) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 10));
        if (std::strcmp(argv[i], "--all-cameras") == 0)
            allCameras = true;
    }
    benchmark::Initialize(&argc, argv);
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // A station of its own: the sessions read the site's ports from its settings.
    bench::StationHome home("live-load");
    bench::StationHome::SetSitePorts(controlPort, videoPort);

    // The sites as the client holds them: a context per site, its cells the mosaic's cells c with
    // c % sessions == its slot, its first cameras shown in them in order.
    LoadMainWindow main;
    CFrameQueue queue;
    queue.SetFlowControl(&main);
    for (int i = 0; i < sessionCount; ++i) {
        if (!OpenSiteContext(&main))
            std::abort();
        uint16_t cells = 0;
        int shownCameras = 0;
        for (int c = 0; c < kCells; ++c)
            if (c % sessionCount == i) {
                cells = uint16_t(cells | (1u << c));
                ++shownCameras;
            }
        g_apSiteStore[i]->m_wCameraMask1 = uint16_t((1u << shownCameras) - 1);
        g_apSiteStore[i]->m_wCameraMask2 = cells;
        main.requested.Set(i, g_apSiteStore[i]->m_wCameraMask1);
        if (g_apSiteSession[i]->Connect("127.0.0.1", ("Site" + std::to_string(i)).c_str(), &queue) != 0 ||
            !g_apSiteSession[i]->Login("code", "pw"))
            std::abort();
    }
    main.sessions = sessionCount;
    AloneDecoders alone(kCells);
    alone.Pass();
    CLiveDecodeThread decodeThread(queue, GetLiveFrameEvent());
    g_MosaicState.SetCurrentScreen(true);
    g_MosaicState.SetCurrentScreenMask(0xFFFF);
    if (decodeThread.Start(main.Road(), 0, "", RECT{0, 0, 1280, 960}) != 0)
        std::abort();
    for (int i = 0; i < sessionCount; ++i)
        g_apSiteSession[i]->StartLive(allCameras ? kAllCameras : g_apSiteStore[i]->m_wCameraMask1);
    std::this_thread::sleep_for(kWarmUp);

    // Windows of the live path and slices of decoding alone, in turn.
    std::vector<double> pathPerPicture, decodingPerPicture, alonePerPicture, ratios;
    Stages spent;
    double seconds = 0;
    uint64_t decoded = 0;
    const Received before = Count(sessionCount);
    const uint64_t pauses0 = main.pauses.load();
    for (int r = 0; r < rounds; ++r) {
        const Stages s0 = Sample(main, decodeThread);
        const uint64_t shown0 = main.shown.load();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        const Stages s1 = Sample(main, decodeThread);
        const uint64_t pictures = main.shown.load() - shown0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double slice = alone.Pass();
        if (pictures == 0)
            std::abort();
        const double decoding = s1.decoding - s0.decoding;
        spent.process += s1.process - s0.process;
        spent.decodeThread += s1.decodeThread - s0.decodeThread;
        spent.workers += s1.workers - s0.workers;
        spent.decoding += decoding;
        spent.sink += s1.sink - s0.sink;
        decoded += pictures;
        pathPerPicture.push_back((s1.process - s0.process - decoding) * 1000.0 / double(pictures));
        decodingPerPicture.push_back(decoding * 1000.0 / double(pictures));
        alonePerPicture.push_back(slice);
        ratios.push_back(pathPerPicture.back() / slice);
    }
    const Received after = Count(sessionCount);
    const uint64_t pauses = main.pauses.load() - pauses0;

    main.StopSessions();
    decodeThread.Stop();
    main.CloseSessions();
    kill(site, SIGKILL);
    waitpid(site, nullptr, 0);

    const double offered = double(kCells) * kRate;
    const double perK = 1000.0 / double(decoded);
    std::printf("\nLive load through the client's live path: %d sessions, the 16 mosaic cells shared among "
                "them, %dx%d H.263 at %u pictures/s; the sites send %s\n",
                sessionCount, kWidth, kHeight, kRate,
                allCameras ? "all 16 cameras each" : "the cameras their cells show");
    std::printf("%d decode workers (the processors, at most one per cell); %d windows of %.1f s, each "
                "followed by decoding alone:\n",
                CLiveDecodeThread::WorkerCount(), rounds, std::chrono::duration<double>(kWindow).count());
    for (int r = 0; r < rounds; ++r)
        std::printf("  window %d: path %.3f s, its decoding %.3f s, decoding alone %.3f s per 1000 pictures, "
                    "ratio %.3f\n",
                    r + 1, pathPerPicture[size_t(r)], decodingPerPicture[size_t(r)],
                    alonePerPicture[size_t(r)], ratios[size_t(r)]);
    std::printf("pictures decoded and shown:          %10.0f /s (offered to the mosaic %.0f /s)\n",
                double(decoded) / seconds, offered);
    std::printf("frames received on the video links:  %10.0f /s\n",
                double(after.Total() - before.Total()) / seconds);
    std::printf("dropped while the sites were paused: %10llu (%u pauses of all sites; goal 0)\n",
                static_cast<unsigned long long>(after.paused - before.paused), unsigned(pauses));
    std::printf("refused by a full queue:             %10llu (goal 0)\n",
                static_cast<unsigned long long>(after.refused - before.refused));
    std::printf("failed the frame check:              %10llu\n",
                static_cast<unsigned long long>(after.bad - before.bad));
    const double workersBeyond = spent.workers - spent.decoding - spent.sink;
    const double others = spent.process - spent.workers - spent.decodeThread;
    const double decoding = spent.decoding;
    std::printf("where the time goes, CPU s per 1000 pictures decoded (and against the decoding):\n");
    std::printf("  decoding in the workers' decoders          %.3f (decoding alone: %.3f)\n", decoding * perK,
                Median(alonePerPicture));
    std::printf("  sessions: receive, frame check, queue push %.3f (%.3f)\n", others * perK,
                others / decoding);
    std::printf("  decode thread: queue pop, checks, hand-over %.3f (%.3f)\n", spent.decodeThread * perK,
                spent.decodeThread / decoding);
    std::printf("  workers beyond decoding: job, frame, handing on %.3f (%.3f)\n", workersBeyond * perK,
                workersBeyond / decoding);
    std::printf("  sink: picture kept, repaint noted          %.3f (%.3f)\n", spent.sink * perK,
                spent.sink / decoding);
    std::printf("path / decoding alone: %.3f (median of the windows; goal < 0.2)\n", Median(ratios));
    benchmark::Shutdown();
    return 0;
}
