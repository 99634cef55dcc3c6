// Box write path: 4CIF H.263 frames written through CBoxManagerWriter2 (a reused box, the index
// committed and the box reopened once a minute of video, closed at the end, as a recorder does)
// against plain sequential writes of the same frame bytes into a file of the same size on the
// same disk (the baseline). Both keep the same sync policy, the box writer's: writeback started on
// each megabyte, the data synced on a thread of its own once a minute of video (the writer does
// not wait for it), and synced and waited for at the end. The two passes are taken in turn, many
// rounds, and compared by the median of the rounds' ratios; each prints its stages (loading the
// box, writing the frames, the commits, the closing sync) against the baseline's pass, and the
// cost of the frames' checksums measured apart.
// Prints the box writer's throughput against the plain writes' (goal: at least 0.9).
#include "bench/BenchSupport.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BackgroundSync.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/Crc32c.h"
#include "platform/videodb/VdbFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr int kEncoded = 150;    // distinct pictures encoded
constexpr int kPerPass = 21000;  // frames a pass: about one 64 MB box, 11.7 minutes at 30 frames a second
constexpr int kPerMinute = 1800; // frames between two commits
constexpr long kIndexSize = 4096 + 80 * (kPerPass + 16);
constexpr uint64_t kWritebackStep = 1u << 20; // bytes between two starts of writeback, as the box writer

std::vector<std::unique_ptr<CVFrame2>> g_frames;
uint64_t g_passBytes = 0;
std::unique_ptr<bench::Scratch> g_scratch;

void Prepare() {
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(90);
    if (!encoder.Init(kWidth, kHeight, 80, 1))
        std::abort();
    for (int t = 0; t < kEncoded; ++t) {
        const auto picture = bench::Picture(kWidth, kHeight, t);
        if (!encoder.Encode(picture.data(), t == 0 ? 1 : 2))
            std::abort();
        CSIBoxIndex h;
        h.FrameID.Set(739000, static_cast<uint32_t>(t * 3), 0);
        h.byCodecType = 151;
        h.byFrameType = static_cast<uint8_t>(encoder.GetFrameType());
        h.dwDataLen = 8 + static_cast<uint32_t>(encoder.GetDataLength());
        auto f = std::make_unique<CVFrame2>();
        f->Create(&h, nullptr, encoder.GetData(), encoder.GetDataLength(), nullptr, 0);
        g_frames.push_back(std::move(f));
    }
    for (int i = 0; i < kPerPass; ++i)
        g_passBytes += 60 + g_frames[i % kEncoded]->GetIndex()->dwDataLen;
    g_scratch = std::make_unique<bench::Scratch>("box-write-bench");
}

std::string BoxPath() {
    return (g_scratch->Path() / "00000001").string();
}

long DataSize() {
    return static_cast<long>(4096 + g_passBytes + 16 * kPerPass + 65536);
}

// One pass through the box writer: the box reused under the next number, as a ring does.
void WriterPass(bench::Pass& pass, CSIhBoxFileIndex& index, CSIhBoxFileFrame& frame, uint32_t number) {
    CBoxManagerWriter2 writer;
    index.dwHead[2] = frame.dwWords[2] = number;
    index.dwHead[3] = 0;
    {
        auto t = pass.Time("load box");
        if (writer.LoadBox(BoxPath().c_str(), kIndexSize, DataSize(), 1, &index, &frame, nullptr) != 0)
            std::abort();
    }
    for (int from = 0; from < kPerPass; from += kPerMinute) {
        const int to = std::min(kPerPass, from + kPerMinute);
        {
            auto t = pass.Time("frames written");
            for (int i = from; i < to; ++i)
                if (writer.Write(g_frames[i % kEncoded].get()) != 0)
                    std::abort();
        }
        if (to - from == kPerMinute) {
            auto t = pass.Time("commits (background sync asked)");
            writer.SetFileHeader(nullptr, nullptr, 1);
            writer.ReOpen();
        }
    }
    auto t = pass.Time("close (final sync)");
    writer.CloseBox();
}

// One pass of plain writes, one after another, over a file of the same size made beforehand,
// with the box writer's sync policy.
void PlainPass(bench::Pass& pass, const std::string& path) {
    vdb::VdbFile file;
    if (!file.Open(path, vdb::VdbFile::Mode::ReadWrite))
        std::abort();
    vdb::BackgroundSync sync;
    uint64_t end = 0, writebackFrom = 0;
    for (int from = 0; from < kPerPass; from += kPerMinute) {
        const int to = std::min(kPerPass, from + kPerMinute);
        {
            auto t = pass.Time("frames written");
            for (int i = from; i < to; ++i) {
                BYTE* bytes = nullptr;
                long length = 0;
                g_frames[i % kEncoded]->GetBuffer(&bytes, &length);
                if (!file.WriteAt(end, bytes, static_cast<size_t>(length)))
                    std::abort();
                end += static_cast<uint64_t>(length);
                if (end - writebackFrom >= kWritebackStep) {
                    file.StartWriteback(writebackFrom, end - writebackFrom);
                    writebackFrom = end;
                }
            }
        }
        if (to - from == kPerMinute) {
            auto t = pass.Time("commits (background sync asked)");
            sync.Request(&file, static_cast<uint32_t>(to), static_cast<uint32_t>(end));
        }
    }
    auto t = pass.Time("close (final sync)");
    sync.Stop();
    if (!file.SyncData())
        std::abort();
}

std::string PlainPath() {
    const std::string path = (g_scratch->Path() / "plain.bin").string();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0 || ::posix_fallocate(fd, 0, DataSize()) != 0)
        std::abort();
    ::close(fd);
    return path;
}

// The checksums the box writer takes of every frame, alone: a part of its "frames written".
double ChecksumSeconds() {
    std::vector<double> passes;
    for (int r = 0; r < 5; ++r) {
        const double t0 = bench::WallSeconds();
        uint32_t sum = 0;
        for (int i = 0; i < kPerPass; ++i) {
            BYTE* bytes = nullptr;
            long length = 0;
            g_frames[i % kEncoded]->GetBuffer(&bytes, &length);
            sum ^= vdb::Crc32c(0, bytes, static_cast<size_t>(length));
        }
        benchmark::DoNotOptimize(sum);
        passes.push_back(bench::WallSeconds() - t0);
    }
    return bench::Median(passes);
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    Prepare();
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    if (CBoxManagerBase2::CreateBox(BoxPath().c_str(), nullptr, 1, kIndexSize, DataSize(), &index, &frame) !=
        0)
        std::abort();
    const std::string plainPath = PlainPath();
    // Each file written through once, so that neither side's first pass lays out its room.
    bench::Comparison warm("", kPerPass, "frame");
    warm.Side("plain writes", [&](bench::Pass& pass) { PlainPass(pass, plainPath); });
    warm.Side("box writer", [&](bench::Pass& pass) { WriterPass(pass, index, frame, 1); });
    warm.Run(1, 0);

    uint32_t number = 2;
    bench::Comparison comparison("box writer against plain writes of the same bytes, a pass of " +
                                     std::to_string(kPerPass) + " frames",
                                 kPerPass, "frame");
    comparison.Side("plain writes", [&](bench::Pass& pass) { PlainPass(pass, plainPath); });
    comparison.Side("box writer", [&](bench::Pass& pass) { WriterPass(pass, index, frame, number++); });
    comparison.Run(bench::Pick(61, 301), bench::Pick(60.0, 170.0));
    comparison.Print();

    const double checksums = ChecksumSeconds();
    const double plain = comparison.Seconds("plain writes");
    const double ratio = comparison.Ratio("box writer");
    std::printf("\nframes: %d 4CIF H.263 pictures, %.1f KB each on average, %.1f MB a pass\n", kEncoded,
                g_passBytes / 1024.0 / kPerPass, g_passBytes / 1048576.0);
    std::printf("of the box writer's frames written, the frames' checksums alone: %.3f ms (x%.3f of the "
                "baseline)\n",
                checksums * 1e3, plain > 0 ? checksums / plain : 0.0);
    std::printf("box writer:     %8.1f MB/s\n", g_passBytes / comparison.Seconds("box writer") / 1048576.0);
    std::printf("plain writes:   %8.1f MB/s (baseline)\n", plain > 0 ? g_passBytes / plain / 1048576.0 : 0.0);
    // Throughput against the baseline's: the inverse of the time ratio.
    std::printf("throughput ratio: %6.3f (median of the rounds; goal >= 0.9)\n", ratio > 0 ? 1 / ratio : 0.0);
    g_frames.clear();
    g_scratch.reset();
    benchmark::Shutdown();
    return 0;
}
