// Box write path: 4CIF H.263 frames written through CBoxManagerWriter2 (a reused box, the index
// committed and the box reopened once a minute of video, closed at the end, as a recorder does)
// against plain sequential writes of the same frame bytes into a file of the same size on the
// same disk. Both keep the same sync policy, the box writer's: writeback started on each
// megabyte, the data synced on a thread of its own once a minute of video (the writer does not
// wait for it), and synced and waited for at the end.
// Prints the ratio of the two throughputs (goal: at least 0.8).
#include "bench/BenchSupport.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BackgroundSync.h"
#include "platform/videodb/BoxManagerWriter2.h"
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
void WriterPass(CSIhBoxFileIndex& index, CSIhBoxFileFrame& frame, uint32_t number) {
    CBoxManagerWriter2 writer;
    index.dwHead[2] = frame.dwWords[2] = number;
    index.dwHead[3] = 0;
    if (writer.LoadBox(BoxPath().c_str(), kIndexSize, DataSize(), 1, &index, &frame, nullptr) != 0)
        std::abort();
    for (int i = 0; i < kPerPass; ++i) {
        if (writer.Write(g_frames[i % kEncoded].get()) != 0)
            std::abort();
        if (i % kPerMinute == kPerMinute - 1) {
            writer.SetFileHeader(nullptr, nullptr, 1);
            writer.ReOpen();
        }
    }
    writer.CloseBox();
}

// One pass of plain writes, one after another, over a file of the same size made beforehand,
// with the box writer's sync policy.
void PlainPass(const std::string& path) {
    vdb::VdbFile file;
    if (!file.Open(path, vdb::VdbFile::Mode::ReadWrite))
        std::abort();
    vdb::BackgroundSync sync;
    uint64_t end = 0, writebackFrom = 0;
    for (int i = 0; i < kPerPass; ++i) {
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
        if (i % kPerMinute == kPerMinute - 1)
            sync.Request(&file, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(end));
    }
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

void BM_BoxWriter(benchmark::State& state) {
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    if (CBoxManagerBase2::CreateBox(BoxPath().c_str(), nullptr, 1, kIndexSize, DataSize(), &index, &frame) !=
        0)
        std::abort();
    uint32_t number = 1;
    for (auto _ : state)
        WriterPass(index, frame, number++);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_passBytes));
}

void BM_PlainWrite(benchmark::State& state) {
    const std::string path = PlainPath();
    for (auto _ : state)
        PlainPass(path);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_passBytes));
}

// The two passes taken in turn, so a busy disk weighs on both alike: the median of each.
void Interleaved(double& engine, double& plain) {
    constexpr int kRounds = 9;
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frame;
    if (CBoxManagerBase2::CreateBox(BoxPath().c_str(), nullptr, 1, kIndexSize, DataSize(), &index, &frame) !=
        0)
        std::abort();
    const std::string path = PlainPath();
    std::vector<double> a, b;
    for (int r = 0; r < kRounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        PlainPass(path);
        auto t1 = std::chrono::steady_clock::now();
        WriterPass(index, frame, static_cast<uint32_t>(r + 1));
        auto t2 = std::chrono::steady_clock::now();
        b.push_back(std::chrono::duration<double>(t1 - t0).count());
        a.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    std::nth_element(a.begin(), a.begin() + kRounds / 2, a.end());
    std::nth_element(b.begin(), b.begin() + kRounds / 2, b.end());
    engine = g_passBytes / a[kRounds / 2];
    plain = g_passBytes / b[kRounds / 2];
}

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_BoxWriter)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Prepare();
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double engine = 0, plain = 0;
    Interleaved(engine, plain);
    std::printf("\nframes: %d 4CIF H.263 pictures, %.1f KB each on average, %.1f MB a pass\n", kEncoded,
                g_passBytes / 1024.0 / kPerPass, g_passBytes / 1048576.0);
    std::printf("medians of passes taken in turn, both with the box writer's sync policy (writeback each MB, "
                "a background sync each minute of video, a sync at the end):\n");
    std::printf("box writer:     %8.1f MB/s\n", engine / 1048576.0);
    std::printf("plain writes:   %8.1f MB/s (baseline)\n", plain / 1048576.0);
    if (plain > 0)
        std::printf("ratio:          %8.3f (goal >= 0.8)\n", engine / plain);
    g_frames.clear();
    g_scratch.reset();
    benchmark::Shutdown();
    return 0;
}
