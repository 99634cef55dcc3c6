// The settings store with many values in one key (10,000 and 100,000): reading the store's text,
// which looks every value's name up once to refuse a second line of the same name, and looking
// names up afterwards, each asked in another case than it was written. The baseline is the search
// the store made before its keys kept an index: every name compared with the one asked for,
// ignoring case, in list order; it is timed on the same key over a sample of names spread over
// the list, and the read it would have made is estimated from it (one search per line over the
// names before it: half a whole search on average). Last, the same store through the store's own
// calls on a station's file: the first read, then a look-up of every value. Goal: the time per
// look-up does not grow with the key's size (100,000 values in one key once took 28 s to read).
// Then a damaged store of 143 MiB: the first access and the next ones (Damaged).
#include "bench/BenchSupport.h"
#include "platform/base/Ascii.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Settings.h"
#include "platform/base/SettingsFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace plat::settings_detail;

constexpr int kSizes[] = {10000, 100000};
constexpr int kBaselineSample = 2000;
constexpr const char* kKeyPath = "SOFTWARE\\Bench\\Many";

std::string ValueName(int i) {
    return "Camera" + std::to_string(i) + "_Position";
}

std::string StoreText(int values) {
    std::string text = std::string(kHeaderLine) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n" +
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bench]\n[HKEY_LOCAL_MACHINE\\" + kKeyPath + "]\n";
    char line[32];
    for (int i = 0; i < values; ++i) {
        std::snprintf(line, sizeof line, "=dword:%08x\n", unsigned(i));
        text += ValueName(i) + line;
    }
    return text + std::string(kEndLine) + "\n";
}

// The search as the store made it before: a walk over the key's values in order.
const RegNamedValue* LinearFind(const RegNode& key, std::string_view name) {
    for (const RegNamedValue& value : key.Values())
        if (plat::EqualsNoCase(value.name, name))
            return &value;
    return nullptr;
}

void InMemory(int values) {
    const std::string text = StoreText(values);
    RegTree tree;
    double start = bench::WallSeconds();
    const bool parsed = ParseStore(text, StoreFile::Main, tree);
    const double parse = bench::WallSeconds() - start;
    const RegNode* key = tree.roots[2].FindSubKey("software");
    key = key ? key->FindSubKey("BENCH") : nullptr;
    key = key ? key->FindSubKey("many") : nullptr;
    if (!parsed || !key || key->Values().size() != size_t(values)) {
        std::printf("the store's text of %d values was not read\n", values);
        return;
    }
    std::vector<std::string> asked;
    for (int i = 0; i < values; ++i)
        asked.push_back(plat::ToLowerAscii(ValueName(i)));
    size_t found = 0;
    start = bench::WallSeconds();
    for (const std::string& name : asked)
        found += key->FindValue(name) != nullptr;
    const double indexed = (bench::WallSeconds() - start) / values;
    size_t foundLinear = 0;
    const int step = std::max(1, values / kBaselineSample);
    int searched = 0;
    start = bench::WallSeconds();
    for (int i = step / 2; i < values; i += step, ++searched)
        foundLinear += LinearFind(*key, asked[size_t(i)]) != nullptr;
    const double linear = (bench::WallSeconds() - start) / searched;
    benchmark::DoNotOptimize(found + foundLinear);
    std::printf("\nOne key of %d values, in memory:\n", values);
    std::printf("  reading the store's text:      %10.1f ms   (baseline, estimated: %.1f s)\n", parse * 1e3,
                linear / 2 * values + parse);
    std::printf("  a look-up by name:             %10.3f us   (baseline: %.1f us, x%.0f)%s\n", indexed * 1e6,
                linear * 1e6, linear / indexed, found == size_t(values) ? "" : "  NOT ALL FOUND");
}

void ThroughTheStore(const std::filesystem::path& station, int values) {
    const std::filesystem::path path = plat::Settings::StorePath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << StoreText(values);
    const std::string keyPath = kKeyPath;
    double start = bench::WallSeconds();
    const uint32_t first =
        plat::Settings::GetDword(plat::Hive::LocalMachine, keyPath, "CAMERA0_POSITION", ~0u);
    const double firstRead = bench::WallSeconds() - start;
    uint64_t sum = 0;
    start = bench::WallSeconds();
    for (int i = 0; i < values; ++i)
        sum += plat::Settings::GetDword(plat::Hive::LocalMachine, keyPath, ValueName(i), 0);
    const double each = (bench::WallSeconds() - start) / values;
    const bool right = first == 0 && sum == uint64_t(values) * uint64_t(values - 1) / 2;
    std::printf("  through the store's file (%s): first read %.1f ms, then %.2f us a value%s\n",
                station.filename().c_str(), firstRead * 1e3, each * 1e6, right ? "" : "  WRONG VALUES");
}

// A damaged store under the size bound, 143 MiB: all zeros, and one that begins as a store does and
// is damaged at its end. The first access, and each of the next 1,000 against the same access to
// an intact store (goals: the zeros' first access within 100 ms, as only a store's first line is
// read of a file that does not begin as one; the other's as long as one read of its size; the next
// ones of both as fast as the intact store's: a damaged store used to be read and parsed again at
// every access, 33 s before a program was up).
void Damaged(const char* what, const std::string& head) {
    constexpr size_t kBytes = size_t{143} << 20;
    constexpr int kAccesses = 1000;
    const std::filesystem::path path = plat::Settings::StorePath();
    const auto accesses = [] {
        const double start = bench::WallSeconds();
        for (int i = 0; i < kAccesses; ++i)
            plat::Settings::GetDword(plat::Hive::LocalMachine, kKeyPath, "missing", 0);
        return (bench::WallSeconds() - start) / kAccesses;
    };
    std::ofstream(path, std::ios::binary | std::ios::trunc) << StoreText(10);
    plat::Settings::GetDword(plat::Hive::LocalMachine, kKeyPath, "missing", 0);
    const double intact = accesses();
    {
        // Flushed before the clock starts, so the accesses do not wait behind the write-back.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::string bytes = head;
        bytes.resize(kBytes, '\0');
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fdatasync(fd) != 0)
            std::printf("  the damaged store could not be written\n");
        if (fd >= 0)
            ::close(fd);
    }
    const double start = bench::WallSeconds();
    plat::Settings::GetDword(plat::Hive::LocalMachine, kKeyPath, "missing", 0);
    const double first = bench::WallSeconds() - start;
    const double each = accesses();
    std::printf("  damaged, %s: first access %.1f ms, then %.2f us an access (intact store: %.2f us)\n", what,
                first * 1e3, each * 1e6, intact * 1e6);
}

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    bench::Scratch scratch("settings-store-bench");
    const std::filesystem::path station = scratch.Path() / "station";
    ::setenv("DIZUDE_HOME", station.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", scratch.Path().c_str(), 1);
    std::printf("The settings store, one key of many values; %s\n", bench::LoadText().c_str());
    for (const int n : kSizes) {
        InMemory(n);
        ThroughTheStore(station, n);
    }
    std::printf("\nGoal: the time of a look-up the same at both sizes, and a read linear in the size\n");
    std::printf("\nA damaged store of 143 MiB:\n");
    Damaged("all zeros", "");
    Damaged("a store's first line, then zeros", std::string(kHeaderLine) + "\n[HKEY_LOCAL_MACHINE\\A]\n");
    std::printf("Goal: the zeros' first access within 100 ms; the next accesses of both as fast as the "
                "intact store's\n");
    benchmark::Shutdown();
    return 0;
}
