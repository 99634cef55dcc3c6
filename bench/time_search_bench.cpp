// Time search: CTotalIndexManager2::Search over stores of 1,000 to 1,000,000 minute records (from
// most of a day to almost two years of recording, one time record a minute), at random times.
// The baseline is a binary search over the same records held as a sorted array in memory, asked
// the same times in the same run: the figure is how far the store's search stays from it as the
// store grows. Prints, per store, the medians of both and their ratio, and the growth from the
// smallest store to the largest against a logarithmic one (goal: search under 100 microseconds in
// the largest store).
//
// The time-index file of each store is written straight through the file's own append without a
// sync per record (the recorder syncs each record, which would take hours for a million), into a
// temporary folder that is removed at the end.
#include "bench/BenchSupport.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/IndexFiles.h"
#include "platform/videodb/LocalDays.h"
#include "platform/videodb/TimeIndexFile.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

const long kSizes[] = {1000, 10000, 100000, 1000000}; // minute records
constexpr int kMinutesPerBox = 60;                    // a box holds about an hour
constexpr int kBatch = 32;                            // searches timed together
constexpr int kBatches = 2000;                        // batches a median is taken over
constexpr long kSlotBytes = 96 + 16;                  // a record and its slot tail
const CVTime g_base(2022, 1, 1, 0, 0, 0, 0);

// The same records as a plain sorted array: the baseline.
struct SortedArray {
    std::vector<vdb::TimeKey> keys;
    std::vector<CSITimeIndex> records;

    // The record of the minute that holds key, else the first after it (the search's dir 1).
    bool Search(vdb::TimeKey key, CSITimeIndex* out) const {
        const auto after = std::upper_bound(keys.begin(), keys.end(), key);
        size_t found = keys.size();
        if (after != keys.begin()) {
            const vdb::TimeKey last = *(after - 1);
            if (key < last - last % 6000 + 6000)
                found = static_cast<size_t>(after - keys.begin()) - 1;
        }
        if (found == keys.size() && after != keys.end())
            found = static_cast<size_t>(after - keys.begin());
        if (found == keys.size())
            return false;
        std::memcpy(out, &records[found], sizeof(*out));
        return true;
    }
};

struct Store {
    std::unique_ptr<bench::Scratch> folder;
    std::unique_ptr<CTotalIndexManager2> index;
    SortedArray array;
    CVTime first;
    CVTime last;
    double buildSeconds = 0;
    double openSeconds = 0;
};
std::map<long, Store> g_stores;

// Minute i's record: its first frame a little after the minute began, in the box of its hour.
CSITimeIndex RecordOf(long i) {
    const CVTime t = g_base + static_cast<int64_t>(i) * 6000 + (i * 37) % 90;
    CSITimeIndex r;
    r.dwBoxID = static_cast<uint32_t>(1 + i / kMinutesPerBox);
    r.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()),
                  static_cast<uint8_t>(i % 16));
    r.dwLead = 1;
    for (uint32_t c = 0; c < 16; ++c)
        r.dwCamera[c] = (i + c) % 5 == 0 ? 0 : 1u << c;
    return r;
}

double Since(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

Store Build(long minutes) {
    Store s;
    s.folder = std::make_unique<bench::Scratch>(("time-search-" + std::to_string(minutes)).c_str(),
                                                std::filesystem::temp_directory_path());
    const std::string root = s.folder->Path().string();
    auto start = std::chrono::steady_clock::now();
    if (vdb::CreateIndexFiles(vdb::kVersionGen2, root.c_str(), nullptr, 1, 4096 + kSlotBytes * minutes,
                              4096 + kSlotBytes * 16) != VDB_OK)
        std::abort();
    {
        vdb::TimeIndexFile file;
        if (file.Open(root + "/" + vdb::kIndexFileNames[0], vdb::kVersionGen2) != VDB_OK)
            std::abort();
        for (long i = 0; i < minutes; ++i) {
            const CSITimeIndex r = RecordOf(i);
            if (file.Append(reinterpret_cast<const uint8_t*>(&r), false) != VDB_OK)
                std::abort();
        }
    }
    s.buildSeconds = Since(start);

    start = std::chrono::steady_clock::now();
    s.index = std::make_unique<CTotalIndexManager2>(nullptr);
    for (long kind = 0; kind < 4; ++kind)
        if (s.index->AddIndexFile((root + "/" + vdb::kIndexFileNames[kind]).c_str(), kind) != VDB_OK)
            std::abort();
    s.openSeconds = Since(start);

    s.array.keys.reserve(static_cast<size_t>(minutes));
    s.array.records.reserve(static_cast<size_t>(minutes));
    for (long i = 0; i < minutes; ++i) {
        const CSITimeIndex r = RecordOf(i);
        s.array.keys.push_back(vdb::KeyOfTime(r.GetFrameTime()));
        s.array.records.push_back(r);
    }
    s.first = g_base;
    s.last = g_base + static_cast<int64_t>(minutes) * 6000 - 1;
    return s;
}

std::vector<CVTime> RandomTimes(const Store& s, size_t count, unsigned seed) {
    std::mt19937 rng(seed);
    const int64_t span = CVTime::GetDiffCSec(s.last, s.first);
    std::vector<CVTime> times;
    times.reserve(count);
    for (size_t i = 0; i < count; ++i)
        times.push_back(s.first + std::uniform_int_distribution<int64_t>(0, span)(rng));
    return times;
}

void BM_Search(benchmark::State& state) {
    Store& s = g_stores.at(state.range(0));
    const auto times = RandomTimes(s, 4096, 7);
    CSITimeIndex r;
    size_t n = 0;
    for (auto _ : state) {
        CVTime t = times[n++ % times.size()];
        benchmark::DoNotOptimize(s.index->Search(t, &r, 1, 0));
    }
}

void BM_BinarySearch(benchmark::State& state) {
    const Store& s = g_stores.at(state.range(0));
    const auto times = RandomTimes(s, 4096, 7);
    CSITimeIndex r;
    size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.array.Search(vdb::KeyOfTime(times[n++ % times.size()]), &r));
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Batches of searches at the same random times, the store's and the baseline's taken in turn so
// that both see the same machine: the median time of one search of each, in microseconds.
void Interleaved(Store& s, double& search, double& binary) {
    const auto times = RandomTimes(s, static_cast<size_t>(kBatch) * kBatches, 11);
    std::vector<double> a, b;
    CSITimeIndex r;
    for (int k = 0; k < kBatches; ++k) {
        const CVTime* batch = &times[static_cast<size_t>(k) * kBatch];
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            CVTime t = batch[i];
            if (s.index->Search(t, &r, 1, 0) != 0)
                std::abort();
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!s.array.Search(vdb::KeyOfTime(batch[i]), &r))
                std::abort();
        auto t2 = std::chrono::steady_clock::now();
        a.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBatch);
        b.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kBatch);
    }
    search = Median(a);
    binary = Median(b);
}

// The store's answer and the baseline's agree (a bench that measures a wrong search is no use).
void CheckAgree(Store& s) {
    for (const CVTime& at : RandomTimes(s, 1000, 3)) {
        CVTime t = at;
        CSITimeIndex a, b;
        if (s.index->Search(t, &a, 1, 0) != 0 || !s.array.Search(vdb::KeyOfTime(at), &b) ||
            std::memcmp(&a, &b, sizeof(a)) != 0)
            std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (long n : kSizes) {
        g_stores.emplace(n, Build(n));
        CheckAgree(g_stores.at(n));
        std::printf("store of %ld minute records: index written in %.2f s, opened in %.3f s\n", n,
                    g_stores.at(n).buildSeconds, g_stores.at(n).openSeconds);
    }
    auto* search = benchmark::RegisterBenchmark("BM_Search", BM_Search);
    auto* binary = benchmark::RegisterBenchmark("BM_BinarySearch", BM_BinarySearch);
    for (long n : kSizes) {
        search->Arg(n);
        binary->Arg(n);
    }
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nmedian of one search, %d batches of %d at random times, store and baseline in turn:\n",
                kBatches, kBatch);
    std::printf("%16s %14s %22s %8s\n", "minute records", "Search (us)", "binary search (us)", "ratio");
    std::map<long, std::pair<double, double>> medians;
    for (long n : kSizes) {
        double a = 0, b = 0;
        Interleaved(g_stores.at(n), a, b);
        medians[n] = {a, b};
        std::printf("%16ld %14.3f %22.3f %8.2f\n", n, a, b, b > 0 ? a / b : 0.0);
    }
    const long small = kSizes[0];
    const long large = kSizes[std::size(kSizes) - 1];
    std::printf("growth from %ld to %ld records: Search %.2f x, binary search %.2f x (logarithmic: %.2f x)\n",
                small, large, medians[large].first / medians[small].first,
                medians[large].second / medians[small].second,
                std::log2(static_cast<double>(large)) / std::log2(static_cast<double>(small)));
    std::printf("Search in the largest store: %.3f us (goal < 100 us)\n", medians[large].first);
    g_stores.clear();
    benchmark::Shutdown();
    return 0;
}
