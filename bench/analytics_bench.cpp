// Guard analytics: sixteen cameras, each with six areas and three gates over CIF and 4CIF packed
// YUV 4:2:2 pictures with a moving bright block, processed through ProcessAny and the gates,
// against a pass that only sums the same pixels' first bytes into 2 x 2 cells. The two are taken
// in turn; a third pass calls each detector's stages itself (the cells of the picture minus the
// background, then the scores, blocks and objects) so that what the path spends outside them
// (locks, checks, the gates' following) shows. Prints pictures per second per camera,
// nanoseconds per pixel and the ratio (goal: at most 3.5).
#include "bench/BenchSupport.h"
#include "source/center/analytics/CameraAnalytics.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kCameras = 16;
constexpr int kPictures = 8;
constexpr int kBpp = 2;

struct Size {
    const char* name;
    int w, h;
};
constexpr Size kSizes[] = {{"CIF", 352, 288}, {"4CIF", 704, 576}};

struct Setup {
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::unique_ptr<CCameraAnalytics>> cameras;
    std::vector<analytics::Rect> regions; // every detector's rectangle of one camera
    int64_t pixels = 0;                   // per camera and picture
};

Setup Build(const Size& s) {
    Setup setup;
    for (int t = 0; t < kPictures; ++t)
        setup.pictures.push_back(bench::Picture(s.w, s.h, t * 3));
    for (int c = 0; c < kCameras; ++c) {
        auto camera = std::make_unique<CCameraAnalytics>();
        camera->SetClock([] { return 1000u; });
        camera->SetPictureSize(s.w, s.h);
        // Six areas in a 3 x 2 grid and three gates across the picture.
        for (int i = 0; i < 6; ++i) {
            const int cw = s.w / 3, ch = s.h / 2;
            camera->AddArea({(i % 3) * cw, (i / 3) * ch, (i % 3) * cw + cw, (i / 3) * ch + ch});
        }
        for (int g = 0; g < 3; ++g) {
            const int y = s.h * (g + 1) / 4;
            camera->AddGate({s.w / 8, y}, {s.w * 7 / 8, y});
        }
        setup.cameras.push_back(std::move(camera));
    }
    const CCameraAnalytics& first = *setup.cameras.front();
    for (int i = 0; i < first.GetAreaCount(); ++i)
        setup.regions.push_back(first.Area(i).GetRect());
    for (int g = 0; g < first.GetGateCount(); ++g)
        setup.regions.push_back(first.Gate(g).GetRect());
    for (const auto& r : setup.regions)
        setup.pixels += static_cast<int64_t>(r.Width()) * r.Height();
    return setup;
}

// One picture through every camera's areas and gates, as the client processes it.
void DetectionPass(Setup& setup, const Size& s, const uint8_t* picture) {
    for (auto& camera : setup.cameras) {
        benchmark::DoNotOptimize(camera->ProcessAny(picture, s.w, s.h, kBpp));
        for (int g = 0; g < camera->GetGateCount(); ++g)
            benchmark::DoNotOptimize(camera->Gate(g).Process(picture, s.w, s.h, kBpp));
    }
}

// The same work stage by stage on each detector, each stage timed.
void StagedPass(Setup& setup, const Size& s, const uint8_t* picture, bench::Pass& pass) {
    double cells = 0, detect = 0;
    const auto run = [&](CAreaDetector& detector) {
        const double t0 = pass.Now();
        detector.Difference(picture, s.w, kBpp, detector.GetRect());
        const double t1 = pass.Now();
        benchmark::DoNotOptimize(detector.Detect());
        cells += t1 - t0;
        detect += pass.Now() - t1;
    };
    for (auto& camera : setup.cameras) {
        for (int i = 0; i < camera->GetAreaCount(); ++i)
            run(camera->Area(i));
        for (int g = 0; g < camera->GetGateCount(); ++g)
            run(camera->Gate(g));
    }
    pass.Add("cells: picture minus background", cells);
    pass.Add("scores, blocks and objects", detect);
}

void Detection(benchmark::State& state, const Size& s) {
    Setup setup = Build(s);
    size_t t = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        DetectionPass(setup, s, setup.pictures[t++ % kPictures].data());
        ++pictures;
    }
    state.counters["pixels"] = static_cast<double>(setup.pixels * kCameras);
    state.SetItemsProcessed(pictures * kCameras);
}

// The baseline: the first byte of every pixel of the same rectangles summed into 2 x 2 cells.
struct Sums {
    explicit Sums(const Size& s) : size(s), cells(static_cast<size_t>(s.w / 2 + 1) * (s.h / 2 + 1)) {}
    void Pass(const Setup& setup, const uint8_t* picture) {
        for (int c = 0; c < kCameras; ++c)
            for (const auto& r : setup.regions) {
                const int cols = r.Width() / 2;
                for (int cy = 0; cy < r.Height() / 2; ++cy) {
                    const uint8_t* row0 =
                        picture + (static_cast<size_t>(r.top + 2 * cy) * size.w + r.left) * kBpp;
                    const uint8_t* row1 = row0 + static_cast<size_t>(size.w) * kBpp;
                    int32_t* out = cells.data() + static_cast<size_t>(cy) * cols;
                    for (int cx = 0; cx < cols; ++cx)
                        out[cx] = row0[4 * cx] + row0[4 * cx + 2] + row1[4 * cx] + row1[4 * cx + 2];
                }
                benchmark::DoNotOptimize(cells.data());
            }
    }
    Size size;
    std::vector<int32_t> cells;
};

void CellSums(benchmark::State& state, const Size& s) {
    Setup setup = Build(s);
    Sums sums(s);
    size_t t = 0;
    for (auto _ : state)
        sums.Pass(setup, setup.pictures[t++ % kPictures].data());
}

// The three passes in turn, each on the same picture of the round.
void Compare(const Size& s) {
    Setup path = Build(s), staged = Build(s);
    Sums sums(s);
    size_t round = 0;
    const auto picture = [&] { return path.pictures[round % kPictures].data(); };
    char title[160];
    std::snprintf(title, sizeof title,
                  "%s, %d cameras of six areas and three gates, one picture each a pass:", s.name, kCameras);
    bench::Comparison comparison(title, static_cast<double>(path.pixels * kCameras), "pixel");
    comparison.Side("2 x 2 sums of the same pixels", [&](bench::Pass&) { sums.Pass(path, picture()); });
    comparison.Side("ProcessAny and the gates", [&](bench::Pass&) { DetectionPass(path, s, picture()); });
    comparison.Side("their stages one by one", [&](bench::Pass& pass) {
        StagedPass(staged, s, picture(), pass);
        ++round;
    });
    // The detectors learn their backgrounds and noise from the first pictures.
    for (int t = 0; t < 4; ++t) {
        DetectionPass(path, s, path.pictures[static_cast<size_t>(t)].data());
        DetectionPass(staged, s, staged.pictures[static_cast<size_t>(t)].data());
    }
    comparison.Run(bench::Pick(2001, 20001), bench::Pick(20.0, 200.0));
    comparison.Print();
    const double ratio = comparison.Ratio("ProcessAny and the gates");
    std::printf("%s detection: %.1f pictures/s per camera, %.2f ns/pixel; x%.2f the sums (goal <= 3.5)\n",
                s.name, 1.0 / comparison.Seconds("ProcessAny and the gates"),
                comparison.Seconds("ProcessAny and the gates") * 1e9 /
                    static_cast<double>(path.pixels * kCameras),
                ratio);
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    for (const Size& s : kSizes) {
        benchmark::RegisterBenchmark((std::string("Detection/") + s.name).c_str(), Detection, s)
            ->MinTime(bench::Pick(0.5, 2.0));
        benchmark::RegisterBenchmark((std::string("CellSums/") + s.name).c_str(), CellSums, s)
            ->MinTime(bench::Pick(0.5, 2.0));
    }
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Size& s : kSizes)
        Compare(s);
    benchmark::Shutdown();
    return 0;
}
