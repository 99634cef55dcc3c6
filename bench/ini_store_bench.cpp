// Reading hex-line INI files (a site's user files, log list and day logs) of 2,500 to 40,000
// sections of three keys each. The baseline is the file's own hex decoding, line by line, taken in
// turn with the reader: the floor that any reader of the format pays. A third pass takes the
// floor's stages one by one (the file's bytes read, then their lines decoded), so that what the
// reader spends beyond them (parsing, sections and keys kept) shows. Prints, per size, the time
// per section of both and their ratio, and how the time per section grows from the smallest file
// to the largest (goal: no growth, the reading stays linear; 40,000 sections once took 36 s).
// Last, a hostile file just under the size bound, one key to a section with names as short as
// they can be, read in a child process: the time to read it, and the peak of resident memory the
// read takes against the file's size (goal: a few times the file at most; such a file once took
// 17-29 s and 0.5-0.9 GB).
#include "bench/BenchSupport.h"
#include "source/center/common/HexCodec.h"
#include "source/center/common/IniStore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// A field of /proc/self/status in bytes (VmRSS: resident now, VmHWM: the peak of resident memory).
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string wanted = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(wanted, 0) == 0)
            return std::atof(line.c_str() + wanted.size()) * 1024.0; // in kB
    return -1;
}

// What a read of the hostile file cost, measured in a child process.
struct HostileRead {
    int read = 0;
    double seconds = 0;
    double peakBytes = -1; // resident memory at the peak of the read beyond what was resident before
    double heldBytes = -1; // beyond it once the read has returned, the document still held
};

// Reads the file in a child process, so that its resident memory is the read's alone: the peak of
// the child's resident memory is set back to what is resident before the read, and the figures
// are the growth of the peak and of the resident memory from there. Whatever the allocator takes
// (its heap or whole mapped blocks) is counted, as the machine counts it.
HostileRead ReadInChild(const std::filesystem::path& path) {
    HostileRead result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
        HostileRead child;
        const double before = StatusBytes("VmRSS");
        const double start = bench::WallSeconds();
        CIniStore store(path.string());
        child.read = store.ReadFile() ? 1 : 0;
        child.seconds = bench::WallSeconds() - start;
        benchmark::DoNotOptimize(store.GetSectionCount());
        const double peak = StatusBytes("VmHWM"), now = StatusBytes("VmRSS");
        if (before >= 0 && peak >= 0 && now >= 0) {
            child.peakBytes = peak - before;
            child.heldBytes = now - before;
        }
        const bool sent = write(fds[1], &child, sizeof child) == sizeof child;
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0 || ::read(fds[0], &result, sizeof result) != sizeof result)
        result = HostileRead{};
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return result;
}

void HostileFile(const std::filesystem::path& folder) {
    int sections = 0;
    const auto path = MakeHostileFile(folder, sections);
    const double fileBytes = double(std::filesystem::file_size(path));
    const HostileRead r = ReadInChild(path);
    if (r.peakBytes < 0) {
        std::printf("\nThe hostile file's read could not be measured in a child process\n");
        return;
    }
    std::printf("\nA hostile file of %.1f MB, %d one-key sections: %s in %.2f s (%.0f ns a section); "
                "resident memory at the read's peak %.1f MB, x%.2f the file's size (goal: a few times at "
                "most), held by the document afterwards %.1f MB\n",
                fileBytes / 1e6, sections, r.read ? "read" : "NOT read", r.seconds,
                r.seconds * 1e9 / sections, r.peakBytes / 1e6, r.peakBytes / fileBytes, r.heldBytes / 1e6);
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
