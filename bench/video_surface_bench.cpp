// Video surface: 16 cells of CIF pictures at 30 per second each, painted through the surface on
// an offscreen 1024 x 768 grid with a caption and a time line per cell, as the live view shows
// them. Sixteen producer threads decode a CIF H.263 stream each (the project's decoder, to packed
// YUV 4:2:2 as the live path asks for it) on a 30-per-second schedule and hand every picture to
// the surface. Prints the pictures painted per second (goal: all 480), the pictures replaced
// unpainted, and the CPU time per picture of handing over, converting, scaling and painting
// against decoding the same pictures in the same run (goal: under 0.8 of the decode cost).
#include "bench/BenchSupport.h"
#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/ui/DC.h"
#include "platform/ui/VideoSurface.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <pthread.h>
#include <sys/resource.h>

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

constexpr int kCells = 16;
constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kRate = 30;
constexpr int kFrames = 90; // one key frame, then dependent ones; the stream loops
constexpr auto kWarmUp = std::chrono::seconds(2);
constexpr auto kMeasure = std::chrono::seconds(10);

// CPU time of the surface's worker thread (named "dz-surface"), from the kernel's record.
double ConverterCpuSeconds() {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != "dz-surface")
            continue;
        double ns = 0;
        std::ifstream(task.path() / "schedstat") >> ns;
        return ns * 1e-9;
    }
    return 0;
}

std::vector<std::vector<uint8_t>> EncodeStream() {
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(kFrames);
    if (!encoder.Init(kWidth, kHeight, 80, 1))
        std::abort();
    std::vector<std::vector<uint8_t>> frames;
    for (int t = 0; t < kFrames; ++t) {
        const auto picture = bench::Picture(kWidth, kHeight, t);
        if (!encoder.Encode(picture.data(), t == 0 ? 1 : 2))
            std::abort();
        frames.emplace_back(encoder.GetData(), encoder.GetData() + encoder.GetDataLength());
    }
    return frames;
}

// The window under the surface: it draws each cell's caption and time line as the live view does.
class Grid : public CWnd {
public:
    double captionCpu = 0; // UI thread time spent in the captions

protected:
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
        if (!dis->itemData)
            return;
        const double t0 = bench::ThreadCpuSeconds();
        CDC* dc = dis->pDC;
        const CRect r(dis->rcItem);
        char caption[32];
        std::snprintf(caption, sizeof caption, "C%.2d[Camera %u]", dis->itemID + 1, dis->itemID + 1);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->TextOut(r.left + 4, r.bottom - 26, caption);
        dc->TextOut(r.left + 4, r.bottom - 15, " 2024/05/17-12:34:56");
        captionCpu += bench::ThreadCpuSeconds() - t0;
    }
};

// One camera's decode thread: decodes on the 30-per-second schedule and hands each picture over.
struct Producer {
    int cell = 0;
    std::thread thread;
    double decodeCpu = 0; // in the measured window
    double handCpu = 0;
    long decoded = 0;
    long refused = 0;

    void Run(ui::VideoSurface& surface, const std::vector<std::vector<uint8_t>>& frames,
             std::chrono::steady_clock::time_point start, const std::atomic<bool>& measuring,
             const std::atomic<bool>& stop) {
        pthread_setname_np(pthread_self(), "producer");
        CEngineDecoderH263 decoder(1);
        decoder.SetOutputType(plat::codec::kOutputYuy2);
        const auto period = std::chrono::nanoseconds(1000000000 / kRate);
        // The cameras' pictures come spread over the period, not all at once.
        auto next = start + period * cell / kCells;
        for (long n = 0; !stop.load(); ++n, next += period) {
            std::this_thread::sleep_until(next);
            const bool counted = measuring.load();
            const auto& f = frames[n % kFrames];
            const double t0 = bench::ThreadCpuSeconds();
            if (!decoder.Decode(f.data(), static_cast<long>(f.size())))
                std::abort();
            const double t1 = bench::ThreadCpuSeconds();
            if (!surface.SetPicture(cell, ui::PictureFormat::Yuy2, decoder.GetImage(),
                                    static_cast<size_t>(decoder.GetImageSize()), decoder.GetWidth(),
                                    decoder.GetHeight()))
                ++refused;
            const double t2 = bench::ThreadCpuSeconds();
            if (counted) {
                decodeCpu += t1 - t0;
                handCpu += t2 - t1;
                ++decoded;
            }
        }
    }
};

void RunLoopFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(span.count()), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto frames = EncodeStream();

    Grid grid;
    if (!grid.Create(nullptr, "live", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0))
        return 1;
    ui::VideoSurface surface;
    if (!surface.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1024, 768), &grid, 100) ||
        !surface.SetDivision(16))
        return 1;

    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::unique_ptr<Producer>> producers;
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    for (int i = 0; i < kCells; ++i) {
        auto p = std::make_unique<Producer>();
        p->cell = i;
        Producer* raw = p.get();
        p->thread = std::thread([raw, &surface, &frames, start, &measuring, &stop] {
            raw->Run(surface, frames, start, measuring, stop);
        });
        producers.push_back(std::move(p));
    }

    RunLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp));
    const ui::VideoSurfaceStats before = surface.GetStats();
    const double process0 = bench::ProcessCpuSeconds(), ui0 = bench::ThreadCpuSeconds(),
                 converter0 = ConverterCpuSeconds();
    const double caption0 = grid.captionCpu;
    const auto wall0 = std::chrono::steady_clock::now();
    measuring = true;
    RunLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kMeasure));
    measuring = false;
    const auto wall1 = std::chrono::steady_clock::now();
    const double process1 = bench::ProcessCpuSeconds(), ui1 = bench::ThreadCpuSeconds(),
                 converter1 = ConverterCpuSeconds();
    const double captionCpu = grid.captionCpu - caption0;
    const ui::VideoSurfaceStats after = surface.GetStats();
    stop = true;
    for (auto& p : producers)
        p->thread.join();

    double decodeCpu = 0, handCpu = 0;
    long decoded = 0, refused = 0;
    for (const auto& p : producers) {
        decodeCpu += p->decodeCpu;
        handCpu += p->handCpu;
        decoded += p->decoded;
        refused += p->refused;
    }
    const double seconds = std::chrono::duration<double>(wall1 - wall0).count();
    const double handed = double(after.handed - before.handed);
    const double painted = double(after.painted - before.painted);
    const double replaced = double(after.replaced - before.replaced);
    const double uiCpu = ui1 - ui0;
    const double converterCpu = converter1 - converter0;
    // The surface's share: the hand-over on the producers' threads (conversion and scaling), the
    // surface's worker (scaling kept pictures again; idle while the layout holds), and the UI
    // thread (painting, with the captions the window draws).
    const double surfaceCpu = handCpu + converterCpu + uiCpu;
    // What else the process spent: the producers' waking on their schedule, Qt's own threads.
    const double restCpu = (process1 - process0) - decodeCpu - surfaceCpu;

    std::printf("\n%d cells of %dx%d H.263 at %d pictures/s each on a 1024x768 grid, %.1f s measured:\n",
                kCells, kWidth, kHeight, kRate, seconds);
    std::printf("pictures handed over:      %8.1f /s (%ld refused)\n", handed / seconds, refused);
    std::printf("pictures painted:          %8.1f /s (goal: %d)\n", painted / seconds, kCells * kRate);
    std::printf("pictures replaced unpainted: %6.0f (%.2f %% of those handed over)\n", replaced,
                handed > 0 ? 100.0 * replaced / handed : 0.0);
    std::printf("CPU per picture handed over:\n");
    std::printf("  surface (hand-over, conversion and scaling, painting): %7.1f us\n",
                1e6 * surfaceCpu / handed);
    std::printf("    hand-over: conversion and scaling (producer threads): %6.1f us\n",
                1e6 * handCpu / handed);
    std::printf("    scaling again (surface's worker):                    %7.1f us\n",
                1e6 * converterCpu / handed);
    std::printf("    painting (UI thread):                                %7.1f us\n", 1e6 * uiCpu / handed);
    std::printf("      of which the window's captions:                    %7.1f us\n",
                1e6 * captionCpu / handed);
    std::printf("    stages (any thread):\n");
    const auto stage = [&](const char* what, uint64_t a, uint64_t b) {
        std::printf("      %-48s %7.1f us\n", what, 1e-3 * double(a - b) / handed);
    };
    stage("copies of pictures kept as they came", after.copyNs, before.copyNs);
    stage("scaling to the cell (packed pictures: and colour)", after.scaleNs, before.scaleNs);
    stage("conversion to colour", after.colourNs, before.colourNs);
    stage("drawing the pictures (UI thread)", after.drawNs, before.drawNs);
    stage("captions (UI thread)", after.captionNs, before.captionNs);
    std::printf("  decoding the same pictures (baseline):                 %7.1f us\n",
                1e6 * decodeCpu / decoded);
    std::printf("  rest of the process (producers' pacing, Qt threads):   %7.1f us\n",
                1e6 * restCpu / handed);
    std::printf("ratio surface / decode: %.3f (goal < 0.8)\n", (surfaceCpu / handed) / (decodeCpu / decoded));
    return 0;
}
