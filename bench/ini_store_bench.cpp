// Reading hex-line INI files (a site's user files, log list and day logs) of 2,500 to 40,000
// sections of three keys each. The baseline is the file's own hex decoding, line by line, taken in
// turn with the reader: the floor that any reader of the format pays. A third pass takes the
// floor's stages one by one (the file's bytes read, then their lines decoded), so that what the
// reader spends beyond them (parsing, sections and keys kept) shows. Prints, per size, the time
// per section of both and their ratio, and how the time per section grows from the smallest file
// to the largest (goal: no growth, the reading stays linear; 40,000 sections once took 36 s).
// Last, a hostile file just under the size bound, one key to a section with names as short as
// they can be: the time to read it, and the heap the document holds against the file's size
// (goal: a few times the file at most; such a file once took 17-29 s and 0.5-0.9 GB).
#include "bench/BenchSupport.h"
#include "source/center/common/HexCodec.h"
#include "source/center/common/IniStore.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>

namespace {

const int kSizes[] = {2500, 10000, 40000}; // sections

std::string HexLine(const std::string& text) {
    std::string hex;
    CHexCodec::Encode(text, hex);
    return hex + "\r\r\n";
}

std::filesystem::path MakeFile(const std::filesystem::path& folder, int sections) {
    std::string bytes;
    for (int s = 0; s < sections; ++s)
        bytes += HexLine("[" + std::to_string(s) + "]") + HexLine("name=operator") +
                 HexLine("msg=entry " + std::to_string(s)) + HexLine("memo=");
    const auto path = folder / ("sections" + std::to_string(sections) + ".ini");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Sections "[0]", "[1]", ... each with one key line of a single character (read as an empty
// key), until the file would pass the bound.
std::filesystem::path MakeHostileFile(const std::filesystem::path& folder, int& sections) {
    std::string bytes;
    bytes.reserve(CIniStore::kMaxFileBytes);
    for (sections = 0;; ++sections) {
        std::string hex;
        CHexCodec::Encode("[" + std::to_string(sections) + "]", hex);
        hex += "\n0\n";
        if (bytes.size() + hex.size() > CIniStore::kMaxFileBytes)
            break;
        bytes += hex;
    }
    const auto path = folder / "hostile.ini";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void HostileFile(const std::filesystem::path& folder) {
    int sections = 0;
    const auto path = MakeHostileFile(folder, sections);
    const double fileBytes = double(std::filesystem::file_size(path));
    const size_t before = mallinfo2().uordblks;
    const double start = bench::WallSeconds();
    CIniStore store(path.string());
    const bool read = store.ReadFile();
    const double seconds = bench::WallSeconds() - start;
    const double held = double(mallinfo2().uordblks - before);
    std::printf("\nA hostile file of %.1f MB, %d one-key sections: %s in %.2f s (%.0f ns a section), "
                "holding %.1f MB, x%.2f the file's size (goal: a few times at most)\n",
                fileBytes / 1e6, sections, read ? "read" : "NOT read", seconds, seconds * 1e9 / sections,
                held / 1e6, held / fileBytes);
    benchmark::DoNotOptimize(store.GetSectionCount());
}

void ReadPass(const std::filesystem::path& path) {
    CIniStore store(path.string());
    store.ReadFile();
    benchmark::DoNotOptimize(store.GetSectionCount());
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void DecodePass(const std::string& bytes) {
    size_t total = 0;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end;
        std::string text;
        CHexCodec::Decode(std::string_view(bytes).substr(start, end - start), text);
        total += text.size();
        start = end + 1;
    }
    benchmark::DoNotOptimize(total);
}

void Read(benchmark::State& state, std::filesystem::path path) {
    for (auto _ : state)
        ReadPass(path);
}

void Decode(benchmark::State& state, std::filesystem::path path) {
    const std::string bytes = FileBytes(path);
    for (auto _ : state)
        DecodePass(bytes);
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    bench::Scratch scratch("ini-store-bench");
    ::setenv("DIZUDE_HOME", (scratch.Path() / "station").c_str(), 1);
    std::vector<std::filesystem::path> files;
    for (const int n : kSizes) {
        files.push_back(MakeFile(scratch.Path(), n));
        benchmark::RegisterBenchmark(("Read/" + std::to_string(n)).c_str(), Read, files.back())
            ->Unit(benchmark::kMillisecond)
            ->MinTime(bench::Pick(0.3, 2.0));
        benchmark::RegisterBenchmark(("Decode/" + std::to_string(n)).c_str(), Decode, files.back())
            ->Unit(benchmark::kMillisecond)
            ->MinTime(bench::Pick(0.3, 2.0));
    }
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double first = 0, last = 0;
    for (size_t k = 0; k < files.size(); ++k) {
        const int n = kSizes[k];
        const std::string bytes = FileBytes(files[k]);
        bench::Comparison comparison(
            "A hex-line INI file of " + std::to_string(n) + " sections, three keys each:", n, "section");
        comparison.Side("hex decoding alone", [&](bench::Pass&) { DecodePass(bytes); });
        comparison.Side("CIniStore::ReadFile", [&](bench::Pass&) { ReadPass(files[k]); });
        comparison.Side("the floor's stages one by one", [&](bench::Pass& pass) {
            std::string read;
            {
                auto stage = pass.Time("reading the file's bytes");
                read = FileBytes(files[k]);
            }
            auto stage = pass.Time("decoding its lines");
            DecodePass(read);
        });
        comparison.Run(bench::Pick(41, 201), bench::Pick(15.0, 120.0));
        comparison.Print();
        const double read = comparison.Seconds("CIniStore::ReadFile") / n;
        first = first > 0 ? first : read;
        last = read;
    }
    if (first > 0)
        std::printf("\ntime per section, %d sections against %d: x%.2f (goal: about 1, linear)\n", kSizes[2],
                    kSizes[0], last / first);
    HostileFile(scratch.Path());
    benchmark::Shutdown();
    return 0;
}
