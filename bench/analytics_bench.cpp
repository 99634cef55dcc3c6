// Guard analytics: sixteen cameras, each with six areas and three gates over CIF and 4CIF packed
// YUV 4:2:2 pictures with a moving bright block, processed through ProcessAny and the gates,
// against a pass that only sums the same pixels' first bytes into 2 x 2 cells. Prints pictures
// per second per camera, nanoseconds per pixel and the ratio (goal: at most 4).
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

void Detection(benchmark::State& state, const Size& s) {
    Setup setup = Build(s);
    size_t t = 0;
    int64_t pictures = 0;
    for (auto _ : state) {
        const auto& picture = setup.pictures[t++ % kPictures];
        for (auto& camera : setup.cameras) {
            benchmark::DoNotOptimize(camera->ProcessAny(picture.data(), s.w, s.h, kBpp));
            for (int g = 0; g < camera->GetGateCount(); ++g)
                benchmark::DoNotOptimize(camera->Gate(g).Process(picture.data(), s.w, s.h, kBpp));
        }
        ++pictures;
    }
    state.counters["pixels"] = static_cast<double>(setup.pixels * kCameras);
    state.SetItemsProcessed(pictures * kCameras);
}

// The baseline: the first byte of every pixel of the same rectangles summed into 2 x 2 cells.
void CellSums(benchmark::State& state, const Size& s) {
    Setup setup = Build(s);
    std::vector<int32_t> cells(static_cast<size_t>(s.w / 2 + 1) * (s.h / 2 + 1));
    size_t t = 0;
    for (auto _ : state) {
        const auto& picture = setup.pictures[t++ % kPictures];
        for (int c = 0; c < kCameras; ++c)
            for (const auto& r : setup.regions) {
                const int cols = r.Width() / 2;
                for (int cy = 0; cy < r.Height() / 2; ++cy) {
                    const uint8_t* row0 =
                        picture.data() + (static_cast<size_t>(r.top + 2 * cy) * s.w + r.left) * kBpp;
                    const uint8_t* row1 = row0 + static_cast<size_t>(s.w) * kBpp;
                    int32_t* out = cells.data() + static_cast<size_t>(cy) * cols;
                    for (int cx = 0; cx < cols; ++cx)
                        out[cx] = row0[4 * cx] + row0[4 * cx + 2] + row1[4 * cx] + row1[4 * cx + 2];
                }
                benchmark::DoNotOptimize(cells.data());
            }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Size& s : kSizes) {
        benchmark::RegisterBenchmark((std::string("Detection/") + s.name).c_str(), Detection, s);
        benchmark::RegisterBenchmark((std::string("CellSums/") + s.name).c_str(), CellSums, s);
    }
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d cameras, six areas and three gates each, packed YUV 4:2:2:\n", kCameras);
    for (const Size& s : kSizes) {
        const std::string name = s.name;
        const double detection = reporter.Seconds("Detection/" + name);
        const double baseline = reporter.Seconds("CellSums/" + name);
        const double pixels = reporter.Counter("Detection/" + name, "pixels");
        if (detection <= 0 || baseline <= 0 || pixels <= 0)
            continue;
        std::printf("%-5s detection: %8.1f pictures/s per camera, %6.2f ns/pixel\n", s.name, 1.0 / detection,
                    detection * 1e9 / pixels);
        std::printf("%-5s 2 x 2 sums (baseline): %6.2f ns/pixel; ratio %.2f (goal <= 4)\n", s.name,
                    baseline * 1e9 / pixels, detection / baseline);
    }
    benchmark::Shutdown();
    return 0;
}
