// Shared parts of the benchmarks: a reporter that keeps every run so a benchmark can print its
// figure against its baseline at the end, test pictures, and a scratch folder on the disk.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace bench {

// CPU time of the calling thread, and of the whole process, in seconds.
inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            m_runs[r.benchmark_name()] = r;
        ConsoleReporter::ReportRuns(runs);
    }
    const Run* Find(const std::string& name) const {
        auto it = m_runs.find(name);
        return it == m_runs.end() ? nullptr : &it->second;
    }
    double Counter(const std::string& name, const std::string& counter) const {
        const Run* r = Find(name);
        if (!r)
            return 0;
        auto it = r->counters.find(counter);
        return it == r->counters.end() ? 0 : static_cast<double>(it->second);
    }
    // Real time of one iteration in seconds.
    double Seconds(const std::string& name) const {
        const Run* r = Find(name);
        return r ? r->GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r->time_unit) : 0;
    }

private:
    std::map<std::string, Run> m_runs;
};

// A w x h packed YUV 4:2:2 picture that moves with t: soft waves, ramps, a bright block and the
// grain of a camera's sensor (up to 8 levels of noise that changes every picture).
inline std::vector<uint8_t> Picture(int w, int h, int t) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h * 2);
    uint32_t seed = 2463534242u + static_cast<uint32_t>(t) * 7919u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            const double grain = static_cast<int>(seed % 17) - 8;
            double luma =
                60 + 90.0 * x / w + 30 * std::sin((x + 4 * t) * 0.04) * std::cos((y - 2 * t) * 0.05) + grain;
            if (x > (t * 5) % w && x < (t * 5) % w + 48 && y > h / 3 && y < h / 3 + 48)
                luma = 225;
            uint8_t* px = &p[(static_cast<size_t>(y) * w + x) * 2];
            px[0] = static_cast<uint8_t>(luma);
            px[1] = static_cast<uint8_t>((x & 1) ? 150 - 40 * y / h : 100 + 50 * x / w);
        }
    return p;
}

// A fresh folder on the disk of the working folder (or under the folder given), removed with the
// object.
class Scratch {
public:
    explicit Scratch(const char* name, const std::filesystem::path& under = std::filesystem::current_path()) {
        m_path = under / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace bench
