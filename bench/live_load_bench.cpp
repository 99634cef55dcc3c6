// Live load: a fake site (in a child process, so its work is not counted) sends 16 cameras of CIF
// H.263 at 30 pictures per second on each of N sessions over loopback into the live frame queue;
// one consumer pops them, pausing and resuming the sites at the queue's thresholds as the live
// decode thread does, and hands their decoding (CDecodeManager, a decoder per stream) to the
// decode workers (--workers=N; by default half the processors, at most four). The sites offered
// are what the workers can take (from the cost of decoding measured first, with room to spare, up
// to the full 16; --sessions=N offers as many as asked), so frames are decoded rather than
// dropped while the sites pause.
//
// The figure is the CPU time of everything but decoding (the path) per frame decoded, against
// decoding the same frames alone in one thread (goal: path below a fifth of decode, no frame
// refused by a full queue, no pause). The two are measured in turn while the video flows: a
// window of the live path, then a slice of decoding alone, and again, so that a change of the
// machine's load weighs on both alike.
#include "bench/BenchSupport.h"
#include "bench/ForkedSite.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/base/Settings.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/liveview/LiveDecodeWorkers.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/LivePictures.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

namespace {

constexpr int kSessions = 16;
constexpr uint16_t kAllCameras = 0xFFFF;
constexpr uint32_t kRate = 30;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr auto kWindow = std::chrono::milliseconds(2000); // one window of the live path
constexpr int kRounds = 5;                                // windows, each followed by a slice

// The main window as the sessions see it, with the multi-site control's pause and resume: the
// first request to pause asks every session to stop its live video; the others find the sites
// paused already. Resuming is the consumer's, as it is the live decode thread's.
class LoadMainWindow : public CSessionMainWindowDouble {
public:
    void PauseAll() {
        if (!active.exchange(false))
            return;
        for (int i = 0; i < count; ++i)
            (*sessions)[size_t(i)]->StopLive(false);
        ++pauses;
    }
    void ResumeAll() {
        if (active.exchange(true))
            return;
        for (int i = 0; i < count; ++i)
            (*sessions)[size_t(i)]->Resume();
    }

    bool GetPtzUserPriority(uint32_t& priority) override {
        priority = 1;
        return true;
    }
    void PauseLiveVideo() override { PauseAll(); }

    std::array<std::unique_ptr<CServiceManager>, kSessions>* sessions = nullptr;
    int count = 0; // sessions in use
    std::atomic<bool> active{true};
    std::atomic<uint64_t> pauses{0};
};

// The consumer pops the frames, checks each and hands its decoding to the decode workers, keyed
// by its stream (slot x 100 + camera): a stream's frames are decoded in order, by one worker at a
// time, with the stream's own decoder. With one worker it is the single decode thread of before,
// the decoding moved beside it.
struct Consumer {
    CFrameQueue* queue = nullptr;
    LoadMainWindow* main = nullptr;
    CLiveDecodeWorkers* workers = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> decoded{0};       // frames popped and decoded
    std::atomic<int64_t> decodeNs{0};       // workers' thread CPU spent inside the decoders
    std::map<int, CDecodeManager> decoders; // by slot x 100 + camera; made on the consumer's thread

    double DecodeSeconds() const { return double(decodeNs.load()) * 1e-9; }

    void Run() {
        std::vector<uint8_t> bytes;
        int32_t tag = 0;
        while (!stop.load()) {
            GetLiveFrameEvent().Wait(50);
            for (;;) {
                const int left = queue->Pop(bytes, tag);
                if (left == 0)
                    break;
                CSIBoxIndex index;
                if (bytes.size() < sizeof index)
                    std::abort();
                std::memcpy(&index, bytes.data(), sizeof index);
                const int key = tag * 100 + index.FrameID.GetCamera();
                CDecodeManager& decoder = decoders[key]; // map nodes stay put as others are added
                workers->Submit(key, [this, &decoder, frameBytes = std::move(bytes)]() mutable {
                    CVFrame2 frame;
                    if (frame.Create(frameBytes.data(), long(frameBytes.size()), 1) != 1)
                        std::abort();
                    BYTE* video = nullptr;
                    long length = 0;
                    frame.GetVideoBuffer(&video, &length);
                    if (!decoder.IsMatchCurrentDecompress(151))
                        decoder.Create(151, 202);
                    BYTE* picture = nullptr;
                    long size = 0;
                    const double t0 = bench::ThreadCpuSeconds();
                    decoder.SetFrame(video, length, &picture, &size);
                    decodeNs.fetch_add(int64_t((bench::ThreadCpuSeconds() - t0) * 1e9));
                    decoded.fetch_add(1);
                });
                bytes = {};
                if (left > CFrameQueue::kDecodePauseAbove)
                    main->PauseAll();
            }
            if (!main->active.load() && queue->GetCount() < CFrameQueue::kDecodeResumeBelow)
                main->ResumeAll();
        }
        workers->Drain();
    }
};

// Decoding alone: the same frames as the live path decodes, cell by cell as they arrive (each
// cell's pictures in order, the cells in turn), through a decoder per cell, in one thread. A
// decoder per cell matters: many cells' reference pictures do not stay in the caches as one
// decoder's do, and decoding costs several times more.
class AloneDecoders {
public:
    explicit AloneDecoders(int cells) : m_decoders(size_t(cells)) {
        const auto pictures = fakesite::PictureCycle::Get(kWidth, kHeight);
        for (size_t i = 0; i < pictures->Length(); ++i)
            m_frames.push_back(pictures->At(i).bytes);
        for (auto& d : m_decoders)
            d.Create(151, 202);
    }
    // CPU seconds per thousand frames of one pass over the cycle in every cell.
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

// Decoding alone through one decoder and through a decoder for each of 256 cells.
void BM_DecodeAlone(benchmark::State& state) {
    AloneDecoders decoders(int(state.range(0)));
    for (auto _ : state)
        decoders.Pass();
    state.SetItemsProcessed(state.iterations() *
                            int64_t(fakesite::PictureCycle::Get(kWidth, kHeight)->Length()) * state.range(0));
}
BENCHMARK(BM_DecodeAlone)->Arg(1)->Arg(kSessions * 16)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the sessions' receivers counted, summed.
struct Received {
    uint64_t queued = 0, paused = 0, refused = 0, bad = 0;
    uint64_t Total() const { return queued + paused + refused + bad; }
};

template <size_t N>
Received Count(const std::array<std::unique_ptr<CServiceManager>, N>& sessions, int active) {
    Received c;
    for (int i = 0; i < active; ++i) {
        const CLiveReceiver& r = sessions[size_t(i)]->GetLiveReceiver();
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

} // namespace

int main(int argc, char** argv) {
    // The site is forked before this process starts any thread of its own.
    uint16_t controlPort = 0, videoPort = 0;
    const pid_t site = bench::StartForkedSite(kRate, kWidth, kHeight, controlPort, videoPort);

    int sessionsAsked = 0;
    // Decode workers: by default half the processors, at most four (the sites' receive threads,
    // the consumer and the machine's other work share the rest).
    int workerCount = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sessions=", 11) == 0)
            sessionsAsked = std::atoi(argv[i] + 11);
        if (std::strncmp(argv[i], "--workers=", 10) == 0)
            workerCount = std::clamp(std::atoi(argv[i] + 10), 1, CLiveDecodeWorkers::kMaxWorkers);
    }
    benchmark::Initialize(&argc, argv);
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // What one decoder takes, decoding the cells of every session: two fifths of its time are left
    // for the rest of the consumer's work and for bursts, so the queue drains and the sites never
    // pause.
    double firstDecode = 0;
    {
        AloneDecoders full(kSessions * 16);
        full.Pass(); // the decoders' first key frames and buffers
        firstDecode = full.Pass();
    }
    const double perSession = 16.0 * kRate;
    const double capacity = 1000.0 / firstDecode;
    const int sessionCount = sessionsAsked > 0
                                 ? std::min(sessionsAsked, kSessions)
                                 : std::clamp(int(0.6 * capacity * workerCount / perSession), 1, kSessions);

    // A station of its own: the sessions read the site's ports from its settings.
    char home[] = "/tmp/live-load-XXXXXX";
    if (!mkdtemp(home))
        std::abort();
    setenv("DIZUDE_HOME", home, 1);
    setenv("XDG_RUNTIME_DIR", home, 1);
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                              std::to_string(controlPort));
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                              std::to_string(videoPort));

    LoadMainWindow main;
    g_pMainDlg = &main;
    CFrameQueue queue;
    std::array<std::unique_ptr<CServiceManager>, kSessions> sessions;
    for (int i = 0; i < sessionCount; ++i) {
        sessions[size_t(i)] = std::make_unique<CServiceManager>();
        sessions[size_t(i)]->SetSessionIndex(i);
        if (sessions[size_t(i)]->Connect("127.0.0.1", ("Site" + std::to_string(i)).c_str(), &queue) != 0 ||
            !sessions[size_t(i)]->Login("code", "pw"))
            std::abort();
    }
    main.sessions = &sessions;
    main.count = sessionCount;
    AloneDecoders alone(sessionCount * 16);
    alone.Pass();
    CLiveDecodeWorkers workers(workerCount);
    Consumer consumer;
    consumer.queue = &queue;
    consumer.main = &main;
    consumer.workers = &workers;
    std::thread decodeThread([&] { consumer.Run(); });
    for (int i = 0; i < sessionCount; ++i)
        sessions[size_t(i)]->StartLive(kAllCameras);
    std::this_thread::sleep_for(kWarmUp);

    // Windows of the live path and slices of decoding alone, in turn.
    std::vector<double> pathPerFrame, alonePerFrame, ratios;
    double pathCpu = 0, decodeCpu = 0, seconds = 0;
    uint64_t decoded = 0;
    const Received before = Count(sessions, sessionCount);
    const uint64_t pauses0 = main.pauses.load();
    for (int r = 0; r < kRounds; ++r) {
        const double cpu0 = bench::ProcessCpuSeconds();
        const double decode0 = consumer.DecodeSeconds();
        const uint64_t decoded0 = consumer.decoded.load();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kWindow);
        const double cpu = bench::ProcessCpuSeconds() - cpu0;
        const double decode = consumer.DecodeSeconds() - decode0;
        const uint64_t frames = consumer.decoded.load() - decoded0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double slice = alone.Pass();
        if (frames == 0)
            std::abort();
        pathCpu += cpu - decode;
        decodeCpu += decode;
        decoded += frames;
        pathPerFrame.push_back((cpu - decode) * 1000.0 / double(frames));
        alonePerFrame.push_back(slice);
        ratios.push_back(pathPerFrame.back() / slice);
    }
    const Received after = Count(sessions, sessionCount);
    const uint64_t pauses = main.pauses.load() - pauses0;

    for (int i = 0; i < sessionCount; ++i)
        sessions[size_t(i)]->StopLive(false);
    consumer.stop.store(true);
    decodeThread.join();
    for (int i = 0; i < sessionCount; ++i)
        sessions[size_t(i)]->CloseConnect();
    g_pMainDlg = nullptr;
    kill(site, SIGKILL);
    waitpid(site, nullptr, 0);
    std::filesystem::remove_all(home);

    const double offered = double(sessionCount) * perSession;
    std::printf(
        "\nLive load: %d sessions x 16 cameras of %dx%d H.263 at %u pictures/s (%.0f frames/s offered)\n",
        sessionCount, kWidth, kHeight, kRate, offered);
    std::printf("one decoder takes about %.0f frames/s (decoding alone); %d decode workers; offered %s; the "
                "full load "
                "of %d sessions, %.0f frames/s, needs about %.1f decoders\n",
                capacity, workerCount,
                sessionsAsked > 0 ? "as asked"
                                  : "what they take with two fifths to spare (at most the full load)",
                kSessions, kSessions * perSession, kSessions * perSession / capacity);
    std::printf("%d windows of %.1f s of the live path, each followed by decoding alone:\n", kRounds,
                std::chrono::duration<double>(kWindow).count());
    for (int r = 0; r < kRounds; ++r)
        std::printf("  window %d: path %.3f s, decoding alone %.3f s per 1000 frames, ratio %.3f\n", r + 1,
                    pathPerFrame[size_t(r)], alonePerFrame[size_t(r)], ratios[size_t(r)]);
    std::printf("frames decoded:                      %10.0f /s\n", double(decoded) / seconds);
    std::printf("frames received on the video links:  %10llu over the run\n",
                static_cast<unsigned long long>(after.Total() - before.Total()));
    std::printf("dropped while the sites were paused: %10llu (%u pauses of all sites; goal 0)\n",
                static_cast<unsigned long long>(after.paused - before.paused), unsigned(pauses));
    std::printf("refused by a full queue:             %10llu (goal 0)\n",
                static_cast<unsigned long long>(after.refused - before.refused));
    std::printf("failed the frame check:              %10llu\n",
                static_cast<unsigned long long>(after.bad - before.bad));
    std::printf("CPU per 1000 frames decoded: decoding in the run %.3f s, path (everything else) %.3f s\n",
                decodeCpu * 1000.0 / double(decoded), pathCpu * 1000.0 / double(decoded));
    std::printf(
        "baseline, decoding alone in one thread, a decoder per cell: %.3f s per 1000 frames (median of the "
        "slices)\n",
        Median(alonePerFrame));
    std::printf(
        "path / decoding alone: %.3f (median of the windows; goal < 0.2); path / decoding in the run: %.3f\n",
        Median(ratios), pathCpu / decodeCpu);
    benchmark::Shutdown();
    return 0;
}
