// Live load: a fake site (in a child process, so its work is not counted) sends 16 cameras of CIF
// H.263 at 30 pictures per second on each of 16 sessions over loopback into the live frame queue;
// one consumer pops and decodes them with CDecodeManager, pausing and resuming the sites at the
// queue's thresholds as the live decode thread does. Prints the frames delivered per second, the
// frames dropped (and why), and the CPU time per thousand frames of everything but decoding (the
// path) against decoding the same frames alone in one thread (goal: path below a fifth of decode,
// and no frame refused by a full queue: the pause threshold keeps the queue from filling).
#include "bench/BenchSupport.h"
#include "libs/videostore/DecodeManager.h"
#include "platform/base/Settings.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/LivePictures.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
constexpr auto kMeasure = std::chrono::seconds(10);

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The fake site in a child process: it writes its two ports to the pipe and serves until killed.
pid_t StartSite(uint16_t& control, uint16_t& video) {
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        fakesite::FakeSite site;
        site.UpdateState([](fakesite::SiteState& s) {
            s.liveFrameRate = kRate;
            s.liveWidth = kWidth;
            s.liveHeight = kHeight;
        });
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
    if (read(fds[0], ports, sizeof ports) != sizeof ports)
        std::abort();
    close(fds[0]);
    control = ports[0];
    video = ports[1];
    return pid;
}

// The main window as the sessions see it, with the multi-site control's pause and resume: the
// first request to pause asks every session to stop its live video; the others find the sites
// paused already. Resuming is the consumer's, as it is the live decode thread's.
class LoadMainWindow : public CSessionMainWindow {
public:
    void PauseAll() {
        if (!active.exchange(false))
            return;
        for (auto& s : *sessions)
            s->StopLive(false);
        ++pauses;
    }
    void ResumeAll() {
        if (active.exchange(true))
            return;
        for (auto& s : *sessions)
            s->Resume();
    }

    void PostSessionMessage(uint32_t, uintptr_t, intptr_t) override {}
    void OnSiteFileNotice(const uint8_t*, int32_t) override {}
    int QueueStreamResume(int32_t) override { return 0; }
    bool IsLanMode() override { return true; }
    void PostOutputState(int32_t) override {}
    void SetAuxOutputState(uint8_t, const char*) override {}
    void FlashPresetButton(int32_t) override {}
    void ShowPtzAuxCommandList(uint32_t, const std::vector<CPtzAuxCommandItem>&) override {}
    bool GetPtzUserPriority(uint32_t& priority) override {
        priority = 1;
        return true;
    }
    void SetPtzCameraLevels(int32_t, int32_t, int32_t) override {}
    void PauseLiveVideo() override { PauseAll(); }
    int32_t GetNowScreenMode() override { return 0; }
    char GetNowScreenDrive() override { return 'C'; }
    void MoveSiteSlot(int, int) override {}
    void ClearSiteSlot(int) override {}

    std::array<std::unique_ptr<CServiceManager>, kSessions>* sessions = nullptr;
    std::atomic<bool> active{true};
    std::atomic<uint64_t> pauses{0};
};

struct Consumer {
    CFrameQueue* queue = nullptr;
    LoadMainWindow* main = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> counting{false};
    std::atomic<uint64_t> delivered{0};
    std::atomic<double> decodeSeconds{0};   // thread CPU spent inside the decoder while counting
    std::map<int, CDecodeManager> decoders; // by slot x 100 + camera

    void Run() {
        std::vector<uint8_t> bytes;
        int32_t tag = 0;
        double decode = 0;
        while (!stop.load()) {
            GetLiveFrameEvent().Wait(50);
            for (;;) {
                const int left = queue->Pop(bytes, tag);
                if (left == 0)
                    break;
                CVFrame2 frame;
                if (frame.Create(bytes.data(), long(bytes.size()), 1) != 1)
                    std::abort();
                BYTE* video = nullptr;
                long length = 0;
                frame.GetVideoBuffer(&video, &length);
                auto& decoder = decoders[tag * 100 + frame.GetIndex()->FrameID.GetCamera()];
                if (!decoder.IsMatchCurrentDecompress(151))
                    decoder.Create(151, 202);
                BYTE* picture = nullptr;
                long size = 0;
                const double t0 = ThreadCpuSeconds();
                decoder.SetFrame(video, length, &picture, &size);
                if (counting.load()) {
                    decode += ThreadCpuSeconds() - t0;
                    ++delivered;
                }
                if (left > CFrameQueue::kDecodePauseAbove)
                    main->PauseAll();
            }
            if (!main->active.load() && queue->GetCount() < CFrameQueue::kDecodeResumeBelow)
                main->ResumeAll();
            decodeSeconds.store(decode);
        }
    }
};

// Decoding alone: the same frames, one decoder, one thread. CPU seconds per thousand frames.
double DecodeAlone() {
    const auto pictures = fakesite::PictureCycle::Get(kWidth, kHeight);
    CDecodeManager decoder;
    decoder.Create(151, 202);
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < pictures->Length(); ++i)
        frames.push_back(pictures->At(i).bytes);
    constexpr int kRounds = 200;
    const double t0 = ThreadCpuSeconds();
    for (int r = 0; r < kRounds; ++r)
        for (auto& f : frames) {
            BYTE* picture = nullptr;
            long size = 0;
            decoder.SetFrame(f.data(), long(f.size()), &picture, &size);
            benchmark::DoNotOptimize(picture);
        }
    return (ThreadCpuSeconds() - t0) * 1000.0 / double(kRounds * frames.size());
}

void BM_DecodeAlone(benchmark::State& state) {
    const auto pictures = fakesite::PictureCycle::Get(kWidth, kHeight);
    CDecodeManager decoder;
    decoder.Create(151, 202);
    std::vector<std::vector<uint8_t>> frames;
    for (size_t i = 0; i < pictures->Length(); ++i)
        frames.push_back(pictures->At(i).bytes);
    for (auto _ : state)
        for (auto& f : frames) {
            BYTE* picture = nullptr;
            long size = 0;
            decoder.SetFrame(f.data(), long(f.size()), &picture, &size);
            benchmark::DoNotOptimize(picture);
        }
    state.SetItemsProcessed(state.iterations() * int64_t(frames.size()));
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // The site is forked before this process starts any thread of its own.
    uint16_t controlPort = 0, videoPort = 0;
    const pid_t site = StartSite(controlPort, videoPort);

    benchmark::Initialize(&argc, argv);
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double decodeAlone = DecodeAlone();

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
    for (int i = 0; i < kSessions; ++i) {
        sessions[size_t(i)] = std::make_unique<CServiceManager>();
        sessions[size_t(i)]->SetSessionIndex(i);
        if (sessions[size_t(i)]->Connect("127.0.0.1", ("Site" + std::to_string(i)).c_str(), &queue) != 0 ||
            !sessions[size_t(i)]->Login("code", "pw"))
            std::abort();
    }
    main.sessions = &sessions;
    Consumer consumer;
    consumer.queue = &queue;
    consumer.main = &main;
    std::thread decodeThread([&] { consumer.Run(); });
    for (auto& s : sessions)
        s->StartLive(kAllCameras);

    std::this_thread::sleep_for(kWarmUp);
    const auto counters = [&](uint64_t& queued, uint64_t& paused, uint64_t& refused, uint64_t& bad) {
        queued = paused = refused = bad = 0;
        for (auto& s : sessions) {
            const CLiveReceiver& r = s->GetLiveReceiver();
            queued += r.GetQueuedCount();
            paused += r.GetPausedDropCount();
            refused += r.GetRefusedCount();
            bad += r.GetBadFrameCount();
        }
    };
    uint64_t queued0, paused0, refused0, bad0;
    counters(queued0, paused0, refused0, bad0);
    const uint64_t pauses0 = main.pauses.load();
    const double cpu0 = ProcessCpuSeconds();
    consumer.counting.store(true);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    consumer.counting.store(false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessCpuSeconds() - cpu0;
    uint64_t queued1, paused1, refused1, bad1;
    counters(queued1, paused1, refused1, bad1);
    const uint64_t pauses = main.pauses.load() - pauses0;

    for (auto& s : sessions)
        s->StopLive(false);
    consumer.stop.store(true);
    decodeThread.join();
    const double decode = consumer.decodeSeconds.load();
    const uint64_t delivered = consumer.delivered.load();
    for (auto& s : sessions)
        s->CloseConnect();
    g_pMainDlg = nullptr;
    kill(site, SIGKILL);
    waitpid(site, nullptr, 0);
    std::filesystem::remove_all(home);

    const double offered = double(kSessions) * 16 * kRate;
    const double received =
        double((queued1 - queued0) + (paused1 - paused0) + (refused1 - refused0) + (bad1 - bad0));
    const double path = cpu - decode;
    std::printf("\nLive load: %d sessions x 16 cameras of %dx%d H.263 at %u pictures/s (%.0f frames/s "
                "offered), %.1f s\n",
                kSessions, kWidth, kHeight, kRate, offered, seconds);
    std::printf("frames received on the video links:  %10.0f /s\n", received / seconds);
    std::printf("frames delivered (popped, decoded):  %10.0f /s\n", double(delivered) / seconds);
    std::printf("dropped while the sites were paused: %10llu (%u pauses of all sites)\n",
                static_cast<unsigned long long>(paused1 - paused0), unsigned(pauses));
    std::printf("refused by a full queue:             %10llu (goal 0)\n",
                static_cast<unsigned long long>(refused1 - refused0));
    std::printf("failed the frame check:              %10llu\n",
                static_cast<unsigned long long>(bad1 - bad0));
    // Every frame received goes the whole path but the decoder, also one dropped while paused.
    const double pathPerThousand = path * 1000.0 / received;
    std::printf(
        "CPU per 1000 frames: decoding %.3f s (per frame delivered), path %.3f s (everything else, per frame "
        "received)\n",
        decode * 1000.0 / double(delivered), pathPerThousand);
    std::printf("baseline, decoding alone in one thread: %.3f s per 1000 frames\n", decodeAlone);
    std::printf("path / decoding alone: %.3f (goal < 0.2); path / decoding in this run: %.3f\n",
                pathPerThousand / decodeAlone, pathPerThousand / (decode * 1000.0 / double(delivered)));
    benchmark::Shutdown();
    return 0;
}
