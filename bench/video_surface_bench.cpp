// Video surface: 16 cells of CIF pictures at 30 per second each, painted through the surface on
// an offscreen 1024 x 768 grid with a caption and a time line per cell, as the live view's windows
// draw them. Sixteen producer threads decode a CIF H.263 stream each (the project's decoder, to packed
// YUV 4:2:2 as the live path asks for it) on a 30-per-second schedule and hand every picture to
// the surface. Prints the pictures painted per second (goal: all 480), the pictures replaced
// unpainted, and the CPU time per picture of handing over, converting, scaling and painting
// against plain decoding of the same stream on one thread, unpaced, through one decoder (the
// baseline, as the decode and live display benchmarks take it; goal: under 0.8 of it), and
// against the producers' own decoding on their paced threads. The plain decoding is taken in
// slices between windows of the surface at work, so that a change of the machine's load weighs
// on both alike.
#include "bench/BenchSupport.h"
#include "bench/SurfaceStats.h"
#include "bench/UiLoop.h"
#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/ui/DC.h"
#include "platform/ui/VideoSurface.h"
#include "platform/ui/Wnd.h"
#include "source/center/liveview/windows/OutlinedTextImage.h"

#include <QApplication>

#include <pthread.h>
#include <sys/resource.h>

#include <array>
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
constexpr auto kWindow = std::chrono::milliseconds(2000); // one window of the surface at work
constexpr int kRounds = 5;                                // windows, each followed by a slice
constexpr int kSlicePasses = 16;                          // passes over the stream in a slice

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

// The window under the surface: it draws each cell's caption and time line as the live view's
// windows do, outlined, from text images redrawn only when their text changes (the time line
// once a second).
class Grid : public CWnd {
protected:
    void OnDrawItem(int, LPDRAWITEMSTRUCT dis) override {
        if (!dis->itemData || dis->itemID >= static_cast<UINT>(kCells))
            return;
        CDC* dc = dis->pDC;
        const CRect r(dis->rcItem);
        char caption[32], timeLine[32];
        std::snprintf(caption, sizeof caption, "C%.2d[Camera %u]", dis->itemID + 1, dis->itemID + 1);
        const long second = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
        std::snprintf(timeLine, sizeof timeLine, " 2024/05/17-12:%.2ld:%.2ld", second / 60 % 60, second % 60);
        auto& texts = m_texts[dis->itemID];
        texts[0].Draw(dc, r.left + 4, r.bottom - 26, caption, 10, 0, 600, RGB(0, 0, 0), RGB(255, 255, 255),
                      "Arial");
        texts[1].Draw(dc, r.left + 4, r.bottom - 15, timeLine, 10, 0, 600, RGB(0, 0, 0), RGB(255, 255, 255),
                      "Arial");
    }

private:
    std::array<std::array<COutlinedTextImage, 2>, kCells> m_texts;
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

// Plain decoding: the same stream through one decoder to packed YUV 4:2:2, picture after picture
// on one thread, unpaced.
class PlainDecoder {
public:
    explicit PlainDecoder(const std::vector<std::vector<uint8_t>>& frames) : m_frames(frames) {
        m_decoder.SetOutputType(plat::codec::kOutputYuy2);
        double seconds = 0;
        long pictures = 0;
        Pass(seconds, pictures); // the first key frame and the decoder's buffers
    }
    // One pass over the stream: CPU seconds and pictures decoded are added.
    void Pass(double& seconds, long& pictures) {
        const double t0 = bench::ThreadCpuSeconds();
        for (const auto& f : m_frames) {
            if (!m_decoder.Decode(f.data(), static_cast<long>(f.size())))
                std::abort();
            benchmark::DoNotOptimize(m_decoder.GetImage());
        }
        seconds += bench::ThreadCpuSeconds() - t0;
        pictures += static_cast<long>(m_frames.size());
    }

private:
    const std::vector<std::vector<uint8_t>>& m_frames;
    CEngineDecoderH263 m_decoder{1};
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const auto frames = EncodeStream();
    PlainDecoder plain(frames);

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

    bench::RunLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kWarmUp));
    // Windows of the surface at work, each followed by a slice of plain decoding, so that a change
    // of the machine's load weighs on both alike.
    ui::VideoSurfaceStats stats;
    double seconds = 0, processCpu = 0, uiCpu = 0, converterCpu = 0;
    double plainCpu = 0;
    long plainDecoded = 0;
    for (int r = 0; r < kRounds; ++r) {
        const ui::VideoSurfaceStats before = surface.GetStats();
        const double process0 = bench::ProcessCpuSeconds(), ui0 = bench::ThreadCpuSeconds(),
                     converter0 = ConverterCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        measuring = true;
        bench::RunLoopFor(std::chrono::duration_cast<std::chrono::milliseconds>(kWindow));
        measuring = false;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        processCpu += bench::ProcessCpuSeconds() - process0;
        uiCpu += bench::ThreadCpuSeconds() - ui0;
        converterCpu += ConverterCpuSeconds() - converter0;
        bench::Add(stats, bench::Minus(surface.GetStats(), before));
        bench::RunOffUiThread([&] {
            for (int p = 0; p < kSlicePasses; ++p)
                plain.Pass(plainCpu, plainDecoded);
        });
    }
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
    const double handed = double(stats.handed);
    // The surface's share: the hand-over on the producers' threads (conversion and scaling), the
    // surface's worker (scaling kept pictures again; idle while the layout holds), and the UI
    // thread (painting, with the captions the window draws).
    const double surfaceCpu = handCpu + converterCpu + uiCpu;
    // What else the process spent: the producers' waking on their schedule, Qt's own threads.
    const double restCpu = processCpu - decodeCpu - surfaceCpu;
    const double surfaceUs = 1e6 * surfaceCpu / handed;
    const double plainUs = plainDecoded ? 1e6 * plainCpu / double(plainDecoded) : 0;
    const double pacedUs = decoded ? 1e6 * decodeCpu / double(decoded) : 0;

    std::printf("\n%d cells of %dx%d H.263 at %d pictures/s each on a 1024x768 grid, %d windows, %.1f s "
                "measured, %s:\n",
                kCells, kWidth, kHeight, kRate, kRounds, seconds, bench::LoadText().c_str());
    std::printf("pictures handed over:      %8.1f /s (%ld refused)\n", handed / seconds, refused);
    std::printf("pictures painted:          %8.1f /s (goal: %d)\n", double(stats.painted) / seconds,
                kCells * kRate);
    std::printf("pictures replaced unpainted: %6llu (%.2f %% of those handed over)\n",
                static_cast<unsigned long long>(stats.replaced),
                handed > 0 ? 100.0 * double(stats.replaced) / handed : 0.0);
    std::printf("CPU per picture handed over:\n");
    std::printf("  surface (hand-over, conversion and scaling, painting): %7.1f us\n", surfaceUs);
    std::printf("    hand-over: conversion and scaling (producer threads): %6.1f us\n",
                1e6 * handCpu / handed);
    std::printf("    scaling again (surface's worker):                    %7.1f us\n",
                1e6 * converterCpu / handed);
    std::printf("    painting (UI thread):                                %7.1f us\n", 1e6 * uiCpu / handed);
    std::printf("    stages (any thread):\n");
    const auto stage = [&](const char* what, uint64_t ns) {
        std::printf("      %-48s %7.1f us\n", what, 1e-3 * double(ns) / handed);
    };
    stage("copies of pictures kept as they came", stats.copyNs);
    stage("scaling to the cell (packed pictures: and colour)", stats.scaleNs);
    stage("conversion to colour", stats.colourNs);
    stage("drawing the pictures (UI thread)", stats.drawNs);
    stage("captions (UI thread)", stats.captionNs);
    std::printf("  plain decoding of the same stream, one thread (baseline): %4.1f us\n", plainUs);
    std::printf("  decoding on the %d paced producer threads:             %7.1f us\n", kCells, pacedUs);
    std::printf("  rest of the process (producers' pacing, Qt threads):   %7.1f us\n",
                1e6 * restCpu / handed);
    std::printf("ratio surface / plain decoding: %.3f (goal < 0.8); surface / paced decoding: %.3f\n",
                plainUs > 0 ? surfaceUs / plainUs : 0.0, pacedUs > 0 ? surfaceUs / pacedUs : 0.0);
    return 0;
}
