// Time search: CTotalIndexManager2::Search over stores of 1,000 to 1,000,000 minute records (from
// most of a day to almost two years of recording, one time record a minute), at random times.
// The baseline is a binary search over the same records held as a sorted array in memory, asked
// the same times in the same run: the figure is how far the store's search stays from it as the
// store grows. Prints, per store, the medians of both and their ratio, and the growth from the
// smallest store to the largest against a logarithmic one (goal: search under 100 microseconds in
// the largest store).
//
// Opening: the four index files of each store opened, against a plain read of the same bytes
// (the time-index file read whole, which any open that checks every slot must at least do),
// the two taken in turn; the median of each, their ratio and the memory the open index holds
// (heap in use after the open less before it). The format lets any slot be torn or removed and
// keeps no time order in the ring, so an open must read every slot and check its checksum: the
// floor is the plain read plus the checksums of every slot (both printed). Goal: the
// million-record index opens within 1.5 times that floor and holds under 32 bytes a record (it
// took 0.3-2 s and about 120 MB).
//
// Where the time goes: per search, the file's change stamp (an fstat), the read of the found
// record's slot (a pread) and of the next sequence's slot, against the binary search; per open,
// the plain read and the checksums of every slot, the rest being the entries' building and
// ordering.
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

#include "platform/videodb/Crc32c.h"
#include "platform/videodb/VdbFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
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

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

constexpr int kOpens = 5; // opens (and plain reads) a median is taken over

struct OpenFigures {
    double open = 0;     // median seconds of opening the four files
    double read = 0;     // median seconds of reading Time.inx whole
    double checksum = 0; // seconds of the checksums of every slot of the bytes read
    size_t memory = 0;   // heap bytes the open index holds
};

OpenFigures MeasureOpen(const Store& s, long minutes) {
    const std::string root = s.folder->Path().string();
    OpenFigures out;
    std::vector<double> opens, reads;
    std::vector<uint8_t> bytes;
    for (int k = 0; k < kOpens; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        const size_t before = HeapInUse();
        {
            CTotalIndexManager2 index(nullptr);
            for (long kind = 0; kind < 4; ++kind)
                if (index.AddIndexFile((root + "/" + vdb::kIndexFileNames[kind]).c_str(), kind) != VDB_OK)
                    std::abort();
            opens.push_back(Since(t0));
            out.memory = HeapInUse() - before;
        }
        t0 = std::chrono::steady_clock::now();
        vdb::VdbFile file;
        if (!file.Open(root + "/" + vdb::kIndexFileNames[0], vdb::VdbFile::Mode::Read))
            std::abort();
        bytes.resize(file.Size());
        constexpr size_t kPiece = 1 << 20;
        for (size_t at = 0; at < bytes.size(); at += kPiece)
            if (!file.ReadAt(at, bytes.data() + at, std::min(kPiece, bytes.size() - at)))
                std::abort();
        reads.push_back(Since(t0));
    }
    out.open = Median(opens);
    out.read = Median(reads);
    std::vector<uint32_t> sums(static_cast<size_t>(minutes));
    const auto t0 = std::chrono::steady_clock::now();
    vdb::Crc32cEach(bytes.data() + 4096, kSlotBytes, kSlotBytes - 4, static_cast<size_t>(minutes),
                    sums.data());
    out.checksum = Since(t0);
    benchmark::DoNotOptimize(sums.data());
    return out;
}

// The system calls of one search on the largest store, each alone: the median microseconds of
// the change stamp and of a slot's read.
void MeasureCalls(const Store& s, double& stamp, double& slot) {
    vdb::VdbFile file;
    if (!file.Open(s.folder->Path() / vdb::kIndexFileNames[0], vdb::VdbFile::Mode::Read))
        std::abort();
    std::vector<double> a, b;
    uint8_t bytes[kSlotBytes];
    int64_t value = 0;
    for (int k = 0; k < kBatches; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            file.ChangeStamp(value);
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!file.ReadAt(4096 + static_cast<uint64_t>((k * kBatch + i) % 1000) * kSlotBytes, bytes,
                             sizeof bytes))
                std::abort();
        auto t2 = std::chrono::steady_clock::now();
        a.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kBatch);
        b.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / kBatch);
    }
    benchmark::DoNotOptimize(value);
    stamp = Median(a);
    slot = Median(b);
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
    double stamp = 0, slot = 0;
    MeasureCalls(g_stores.at(large), stamp, slot);
    std::printf(
        "where a search's time goes in the largest store: change stamp (fstat) %.3f us, two slot reads "
        "(pread) 2 x %.3f us, the rest (binary search over the entries, checks) %.3f us; baseline %.3f us\n",
        stamp, slot, medians[large].first - stamp - 2 * slot, medians[large].second);

    std::printf("\nopening the four index files against a plain read of Time.inx, median of %d in turn:\n",
                kOpens);
    std::printf("%16s %10s %16s %8s %12s %14s %14s\n", "minute records", "open (ms)", "plain read (ms)",
                "ratio", "memory (MB)", "bytes/record", "checksums (ms)");
    for (long n : kSizes) {
        const OpenFigures f = MeasureOpen(g_stores.at(n), n);
        std::printf("%16ld %10.2f %16.2f %8.2f %12.1f %14.1f %14.2f\n", n, f.open * 1e3, f.read * 1e3,
                    f.read > 0 ? f.open / f.read : 0.0, static_cast<double>(f.memory) / (1 << 20),
                    static_cast<double>(f.memory) / static_cast<double>(n), f.checksum * 1e3);
        if (n == large)
            std::printf(
                "the largest: open %.2f x the plain read and checksums (goal <= 1.5), %.1f bytes a record "
                "(goal < 32); "
                "of the open, reading %.0f %%, checksums %.0f %%, building and ordering the entries the "
                "rest\n",
                f.open / (f.read + f.checksum), static_cast<double>(f.memory) / static_cast<double>(n),
                100 * f.read / f.open, 100 * f.checksum / f.open);
    }
    g_stores.clear();
    benchmark::Shutdown();
    return 0;
}
