// Reading hex-line INI files (a site's user files, log list and day logs) of 2,500 to 40,000
// sections of three keys each. The baseline is the file's own hex decoding, line by line, in the
// same run: the floor that any reader of the format pays. Prints, per size, the time per section
// of both and their ratio, and how the time per section grows from the smallest file to the
// largest (goal: no growth, the reading stays linear; 40,000 sections once took 36 s).
#include "bench/BenchSupport.h"
#include "source/center/common/HexCodec.h"
#include "source/center/common/IniStore.h"

#include <cstdio>
#include <fstream>
#include <iterator>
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

void Read(benchmark::State& state, std::filesystem::path path) {
    for (auto _ : state) {
        CIniStore store(path.string());
        store.ReadFile();
        benchmark::DoNotOptimize(store.GetSectionCount());
    }
}

void Decode(benchmark::State& state, std::filesystem::path path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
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
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::Scratch scratch("ini-store-bench");
    ::setenv("DIZUDE_HOME", (scratch.Path() / "station").c_str(), 1);
    for (const int n : kSizes) {
        const auto path = MakeFile(scratch.Path(), n);
        benchmark::RegisterBenchmark(("Read/" + std::to_string(n)).c_str(), Read, path)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Decode/" + std::to_string(n)).c_str(), Decode, path)
            ->Unit(benchmark::kMillisecond);
    }
    bench::KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nReading a hex-line INI file, three keys a section:\n");
    double first = 0, last = 0;
    for (const int n : kSizes) {
        const double read = reporter.Seconds("Read/" + std::to_string(n)) / n;
        const double decode = reporter.Seconds("Decode/" + std::to_string(n)) / n;
        if (read <= 0 || decode <= 0)
            continue;
        first = first > 0 ? first : read;
        last = read;
        std::printf("%6d sections: read %6.2f us/section, hex decoding alone (baseline) %6.2f us/section; "
                    "ratio %.2f\n",
                    n, read * 1e6, decode * 1e6, read / decode);
    }
    if (first > 0)
        std::printf("time per section, %d sections against %d: x%.2f (goal: about 1, linear)\n", kSizes[2],
                    kSizes[0], last / first);
    benchmark::Shutdown();
    return 0;
}
