// Time search: CTotalIndexManager2::Search in stores of 10 thousand, 100 thousand and one
// million frames (16 frames a second of small frames written through the box writer, one time
// record a minute), at random times. Prints the median of single searches in the largest store
// (goal: under 100 microseconds), the growth from the smallest store to the largest against a
// logarithmic one, and a linear scan of the same records as the baseline.
#include "bench/BenchSupport.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TimeIndexFile.h"
#include "platform/videodb/TotalIndexManager2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int kFrameStep = 6;      // hundredths between frames: 16 frames a second
constexpr long kBoxFrames = 32768; // frames a box indexes
constexpr long kIndexSize = 4096 + 80 * kBoxFrames;
constexpr long kDataSize = 4096 + kBoxFrames * 120;
const long kSizes[] = {10000, 100000, 1000000};

struct Store {
    std::unique_ptr<bench::Scratch> folder;
    std::unique_ptr<CTotalIndexManager2> index;
    CVTime first;
    CVTime last;
};
std::map<long, Store> g_stores;

CVTime FrameTime(long i) {
    return CVTime(739000, 0) + static_cast<int64_t>(i) * kFrameStep;
}

Store Build(long frames) {
    Store s;
    s.folder = std::make_unique<bench::Scratch>(("time-search-" + std::to_string(frames)).c_str());
    const std::string root = s.folder->Path().string();
    if (CIndexManager2::Create(root.c_str(), nullptr, 1, 0x200000, 0x100000, -1) != 0)
        std::abort();
    s.index = std::make_unique<CTotalIndexManager2>(nullptr);
    for (long kind = 0; kind < 4; ++kind)
        s.index->AddIndexFile((root + "/" + CIndexManager2::kFileNames[kind]).c_str(), kind);
    CBoxManagerWriter2 writer;
    long box = 0;
    CVTime minute;
    BYTE video[16] = {};
    for (long i = 0; i < frames; ++i) {
        if (i % kBoxFrames == 0) {
            writer.CloseBox();
            char name[32];
            std::snprintf(name, sizeof(name), "/%08ld", ++box);
            CSIhBoxFileIndex ih;
            CSIhBoxFileFrame fh;
            if (CBoxManagerBase2::CreateBox((root + name).c_str(), nullptr, box, kIndexSize, kDataSize, &ih,
                                            &fh) != 0 ||
                writer.LoadBox((root + name).c_str(), kIndexSize, kDataSize, 1, &ih, &fh, nullptr) != 0)
                std::abort();
        }
        const CVTime t = FrameTime(i);
        CSIBoxIndex h;
        h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()),
                      static_cast<uint8_t>(i % 4));
        h.byFrameType = 1;
        h.dwDataLen = 8 + sizeof(video);
        CVFrame2 f;
        f.Create(&h, nullptr, video, sizeof(video), nullptr, 0);
        if (writer.Write(&f) != 0)
            std::abort();
        CVTime m = t;
        CVTime::ClearSecond(m);
        if (m != minute) {
            minute = m;
            CSITimeIndex r;
            r.dwBoxID = static_cast<uint32_t>(box);
            r.FrameID = h.FrameID;
            s.index->AddIndex("", &r, 0);
        }
    }
    writer.CloseBox();
    s.first = FrameTime(0);
    s.last = FrameTime(frames - 1);
    return s;
}

CVTime RandomTime(std::mt19937& rng, const Store& s) {
    const int64_t span = CVTime::GetDiffCSec(s.last, s.first);
    return s.first + static_cast<int64_t>(std::uniform_int_distribution<int64_t>(0, span)(rng));
}

void BM_Search(benchmark::State& state) {
    const Store& s = g_stores.at(state.range(0));
    std::mt19937 rng(7);
    CSITimeIndex r;
    for (auto _ : state) {
        CVTime t = RandomTime(rng, s);
        benchmark::DoNotOptimize(s.index->Search(t, &r, 1, 0));
    }
}

// The median of single searches, each timed on its own.
double MedianSearchMicros(const Store& s, int count) {
    std::mt19937 rng(11);
    std::vector<double> times;
    CSITimeIndex r;
    for (int i = 0; i < count; ++i) {
        CVTime t = RandomTime(rng, s);
        const auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(s.index->Search(t, &r, 1, 0));
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[count / 2];
}

// The baseline: the same records searched one after another.
double MedianLinearMicros(const Store& s, int count) {
    vdb::TimeIndexFile file;
    if (file.Open((s.folder->Path() / "Time.inx").string(), vdb::kVersionGen2) != 0)
        return 0;
    const auto& entries = file.Entries();
    std::mt19937 rng(11);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const CVTime t = RandomTime(rng, s);
        const vdb::TimeKey key =
            static_cast<vdb::TimeKey>(t.GetTotalDay()) * CVTime::kCSecPerDay + t.GetCSecPDay();
        const auto a = std::chrono::steady_clock::now();
        const vdb::TimeIndexFile::Entry* found = nullptr;
        for (const auto& e : entries)
            if (e.key <= key)
                found = &e;
        benchmark::DoNotOptimize(found);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
    }
    std::nth_element(times.begin(), times.begin() + count / 2, times.end());
    return times[count / 2];
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (long n : kSizes) {
        const auto a = std::chrono::steady_clock::now();
        g_stores.emplace(n, Build(n));
        std::printf("store of %ld frames built in %.1f s\n", n,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
    }
    benchmark::RegisterBenchmark("BM_Search", BM_Search)->Arg(10000)->Arg(100000)->Arg(1000000);
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double small = MedianSearchMicros(g_stores.at(kSizes[0]), 20000);
    const double large = MedianSearchMicros(g_stores.at(kSizes[2]), 20000);
    const double linear = MedianLinearMicros(g_stores.at(kSizes[2]), 2000);
    const double minutesSmall = kSizes[0] * kFrameStep / 6000.0;
    const double minutesLarge = kSizes[2] * kFrameStep / 6000.0;
    std::printf("\nmedian Search, 1,000,000 frames (%.0f time records): %.2f us (goal < 100 us)\n",
                minutesLarge, large);
    std::printf("median Search, 10,000 frames (%.0f time records):    %.2f us\n", minutesSmall, small);
    std::printf("growth for 100 x the frames: %.2f x (logarithmic: %.2f x)\n", large / small,
                std::log2(minutesLarge) / std::log2(minutesSmall));
    std::printf("baseline, linear scan of the same records: %.2f us\n", linear);
    g_stores.clear();
    benchmark::Shutdown();
    return 0;
}
