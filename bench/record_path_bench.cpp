// Recording path: 16 cameras of CIF pictures at 30 frames a second through the site write
// controller (H.263 encoding, watermark, frame groups written into a ring store made by the
// store creator, boxes changed and closed by the writer thread, one time-index record a minute
// of each kind), against the same pictures through the same encoders alone, the two taken in
// turn. The path's time is split into its SetFrame calls and the rest of the pass (the clock and
// the frame descriptions). Prints frames per second and the share of the time spent in the
// encoder (goal: the path outside the encoder below a fifth of the whole).
#include "bench/BenchSupport.h"
#include "libs/engine/ControllerSiteWrite2.h"
#include "libs/engine/FATCreater.h"
#include "libs/engine/WriteControllerFrame.h"
#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr int kCameras = 16;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kRate = 30;
constexpr int kSeconds = 10;
constexpr int kPerPass = kCameras * kRate * kSeconds; // frames a pass
constexpr int kPictures = 30;                         // distinct pictures
constexpr int kQuality = 80;
constexpr long kBoxData = 32 << 20;
constexpr long kBoxIndex = 4096 + 80 * 16384;
constexpr GUID kSite{0xBE4C, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

std::vector<std::vector<uint8_t>> g_pictures;
std::unique_ptr<bench::Scratch> g_scratch;
int64_t g_frameClock = 0; // frames recorded so far: the next frame's time

const uint8_t* PictureOf(int frame, int camera) {
    return g_pictures[static_cast<size_t>((frame + camera * 3) % kPictures)].data();
}

CVTime TimeOf(int64_t frame) {
    // 12:00:50 first, so each pass crosses minutes and the time index gets its records.
    return CVTime(2024, 6, 1, 12, 0, 50, 0) + frame * 100 / kRate;
}

void SetClock(const CVTime& t) {
    const int64_t ms = t.GetGMTTimeT() * 1000 + (t.GetCSecPDay() % 100) * 10;
    plat::manual_clock::SetNow(std::chrono::system_clock::time_point{std::chrono::milliseconds(ms)});
}

// The recorder's objects over the ring store, and the site write controller.
struct Recorder {
    CConstitutionData2 list;
    CTotalIndexManager2 index{nullptr};
    CControllerSiteWrite2 site;

    Recorder() {
        const std::string folder = "C:\\VDB\\" + CVUtil::SUIDToString(&kSite);
        if (list.Open(&kSite, "", "", folder.c_str(), &index, 1, nullptr, 0, 0) != 0 ||
            site.Create(&list, &index, kBoxIndex, kBoxData, nullptr) != 0)
            std::abort();
        for (int c = 0; c < kCameras; ++c)
            if (site.CreateEncodeManager(IMGSIZE{kWidth, kHeight}, c, 151, kQuality, 0, 0) != 0)
                std::abort();
        site.SetWaterMarkStatus(1, -1);
    }
};

std::unique_ptr<Recorder> g_recorder;

void Prepare() {
    g_scratch = std::make_unique<bench::Scratch>("record-path-bench");
    ::setenv("DIZUDE_HOME", g_scratch->Path().c_str(), 1);
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    plat::manual_clock::Enable(0, std::chrono::system_clock::time_point{});
    std::filesystem::create_directories(plat::DriveFolder('C'));
    for (int t = 0; t < kPictures; ++t)
        g_pictures.push_back(bench::Picture(kWidth, kHeight, t));
    // A ring of six boxes: a pass fills about two, so boxes change and are reused.
    const long freeMB = 6 * ((kBoxData + kBoxIndex) >> 20) + 8;
    if (CFATCreater::VFATCreate("C:\\", kSite, freeMB, -100000, 0x200000, 0x100000, kBoxData, kBoxIndex,
                                nullptr, nullptr) != 0)
        std::abort();
    g_recorder = std::make_unique<Recorder>();
}

// One pass through the whole recording path; the time of its SetFrame calls is added to setFrame.
void RecordPass(double* setFrame = nullptr) {
    CControllerSiteWrite2& site = g_recorder->site;
    for (int i = 0; i < kPerPass / kCameras; ++i, ++g_frameClock) {
        const CVTime t = TimeOf(g_frameClock);
        SetClock(t);
        for (int c = 0; c < kCameras; ++c) {
            tagWriteControllerFrame f{};
            f.lCamera = c;
            f.pPicture = const_cast<BYTE*>(PictureOf(i, c));
            f.lRecord = 1;
            f.dwFlags = (i / kRate) % 7 == c % 7 ? 0x2 : 0; // motion now and then
            f.dwMotion = f.dwFlags ? 1u << c : 0;
            f.dwFrameID1 = (static_cast<uint32_t>(t.GetTotalDay()) & 0xFFFFFF) | static_cast<uint32_t>(c)
                                                                                     << 24;
            f.dwFrameID2 = static_cast<uint32_t>(t.GetCSecPDay());
            f.lEncodeMode = 2;
            const double t0 = setFrame ? bench::WallSeconds() : 0;
            if (site.SetFrame(&f) != 0)
                std::abort();
            if (setFrame)
                *setFrame += bench::WallSeconds() - t0;
        }
    }
}

// The same pictures through sixteen encoders set up as the encode stage sets them up.
struct Encoders {
    std::unique_ptr<CEngineEncoderH263> camera[kCameras];
    Encoders() {
        for (auto& e : camera) {
            e = std::make_unique<CEngineEncoderH263>();
            if (!e->Init(kWidth, kHeight, kQuality, 1))
                std::abort();
            e->SetScanMode(1001);
            e->SetKeyFrameInterval(90);
            e->SetFrameRate(60);
        }
    }
};

void EncodePass(Encoders& encoders) {
    for (int i = 0; i < kPerPass / kCameras; ++i)
        for (int c = 0; c < kCameras; ++c)
            if (!encoders.camera[c]->Encode(PictureOf(i, c), 2))
                std::abort();
}

void BM_EncoderAlone(benchmark::State& state) {
    Encoders encoders;
    for (auto _ : state)
        EncodePass(encoders);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPerPass, benchmark::Counter::kIsRate);
}

void BM_RecordPath(benchmark::State& state) {
    for (auto _ : state)
        RecordPass();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPerPass, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EncoderAlone)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RecordPath)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    Prepare();
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Encoders encoders;
    char title[160];
    std::snprintf(title, sizeof title,
                  "%d cameras of %dx%d H.263 at %d frames a second, watermark on, %d frames a pass:",
                  kCameras, kWidth, kHeight, kRate, kPerPass);
    bench::Comparison comparison(title, kPerPass, "frame");
    comparison.Side("the encoders alone", [&](bench::Pass&) { EncodePass(encoders); });
    comparison.Side("the whole recording path", [&](bench::Pass& pass) {
        double setFrame = 0;
        RecordPass(&setFrame);
        pass.Add("SetFrame (encoding, watermark, frame groups)", setFrame);
    });
    comparison.Run(bench::Pick(5, 15), bench::Pick(90.0, 600.0));
    g_recorder.reset(); // the writer closes its box and writes its last records
    comparison.Print();
    const double path = comparison.Seconds("the whole recording path");
    const double encoder = comparison.Seconds("the encoders alone");
    std::printf("whole recording path: %8.0f frames/s (%.1f x real time)\n", kPerPass / path,
                kPerPass / path / (kCameras * kRate));
    std::printf("encoders alone:       %8.0f frames/s (baseline)\n", kPerPass / encoder);
    std::printf("encoder share:        %8.1f %%\n", 100 * encoder / path);
    std::printf("outside the encoder:  %8.1f %% (goal < 20 %%)\n", 100 * (path - encoder) / path);
    plat::manual_clock::Disable();
    g_scratch.reset();
    benchmark::Shutdown();
    return 0;
}
