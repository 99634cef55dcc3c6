// Shared parts of the benchmarks: the run's length (quick by default, longer with --long), the
// comparison of a path against its baseline taken in turn with where its time goes, a reporter
// that keeps every Google Benchmark run, test pictures, and a scratch folder on the disk.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#include <utility>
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

inline double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The median of the values (0 when there are none).
inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    return values[mid];
}

// The run's length. A benchmark finishes within three minutes by default; --long on its command
// line (or DZ_BENCH_LONG=1 in its environment) asks for the longer run its Long() choices give.
inline bool& LongFlag() {
    static bool flag = false;
    return flag;
}

inline bool Long() {
    return LongFlag();
}

// The quick value by default, the long one in a long run.
template <typename T> T Pick(T quick, T longer) {
    return Long() ? longer : quick;
}

// Takes --long out of the arguments, then hands the rest to Google Benchmark.
inline void Initialize(int* argc, char** argv) {
    const char* env = std::getenv("DZ_BENCH_LONG");
    LongFlag() = env && *env && std::strcmp(env, "0") != 0;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--long") == 0)
            LongFlag() = true;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    benchmark::Initialize(argc, argv);
}

// The machine's load averages over 1, 5 and 15 minutes, as a line of text.
inline std::string LoadText() {
    double load[3] = {};
    if (getloadavg(load, 3) != 3)
        return "load average unknown";
    char text[96];
    std::snprintf(text, sizeof text, "load average %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// The clock a comparison reads: the wall clock, or the CPU time of the thread that runs the passes
// (what a pass on one thread costs, without the time other work on a loaded machine takes from it).
enum class Clock { Wall, ThreadCpu };

inline double Now(Clock clock) {
    return clock == Clock::ThreadCpu ? ThreadCpuSeconds() : WallSeconds();
}

// What a side's pass tells the comparison beside its own length: the time of its stages, and
// its whole time when it measures that itself (the CPU time of several threads, say).
class Pass {
public:
    // Adds seconds to a stage of this pass.
    void Add(const std::string& stage, double seconds) {
        for (auto& s : m_stages)
            if (s.first == stage) {
                s.second += seconds;
                return;
            }
        m_stages.emplace_back(stage, seconds);
    }

    // The comparison's clock, for a pass that times its stages itself.
    double Now() const { return bench::Now(m_clock); }

    // Times a stage by the comparison's clock from here to the end of the scope.
    class Timer {
    public:
        Timer(Pass& pass, std::string stage) : m_pass(pass), m_stage(std::move(stage)), m_begin(pass.Now()) {}
        ~Timer() { m_pass.Add(m_stage, m_pass.Now() - m_begin); }
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

    private:
        Pass& m_pass;
        std::string m_stage;
        double m_begin;
    };
    [[nodiscard]] Timer Time(std::string stage) { return Timer(*this, std::move(stage)); }

    // Replaces the pass's measured time.
    void SetTotal(double seconds) { m_total = seconds; }

private:
    friend class Comparison;
    explicit Pass(Clock clock) : m_clock(clock) {}
    Clock m_clock;
    std::vector<std::pair<std::string, double>> m_stages;
    double m_total = -1;
};

// A path measured against its baseline: every round runs each side's pass once, in turn (the
// order turning each round), so that a change of the machine's load weighs on all sides alike.
// The figures are medians over the rounds; a side's ratio is the median of its rounds' ratios
// to the baseline's pass of the same round.
class Comparison {
public:
    // units: the work of one pass (frames, bytes, ...) named by unit, for the figures per unit.
    Comparison(std::string title, double units, std::string unit, Clock clock = Clock::Wall)
        : m_title(std::move(title)), m_units(units), m_unit(std::move(unit)), m_clock(clock) {}

    // The first side added is the baseline.
    void Side(std::string name, std::function<void(Pass&)> pass) {
        m_sides.push_back({std::move(name), std::move(pass), {}, {}, {}});
    }

    // Runs up to rounds rounds, stopping early once budget seconds have passed and at least three
    // rounds are done.
    void Run(int rounds, double budgetSeconds) {
        const double begin = WallSeconds();
        for (int r = 0; r < rounds; ++r) {
            if (r >= 3 && WallSeconds() - begin > budgetSeconds)
                break;
            for (size_t k = 0; k < m_sides.size(); ++k) {
                SideData& side = m_sides[(k + static_cast<size_t>(r)) % m_sides.size()];
                Pass pass(m_clock);
                const double t0 = pass.Now();
                side.pass(pass);
                const double measured = pass.Now() - t0;
                side.totals.push_back(pass.m_total >= 0 ? pass.m_total : measured);
                for (const auto& [stage, seconds] : pass.m_stages) {
                    if (!side.stages.count(stage))
                        side.order.push_back(stage);
                    auto& values = side.stages[stage];
                    values.resize(side.totals.size(), 0.0);
                    values.back() = seconds;
                }
                for (auto& [stage, values] : side.stages)
                    values.resize(side.totals.size(), 0.0); // a stage this pass did not enter took no time
            }
        }
    }

    int Rounds() const { return m_sides.empty() ? 0 : static_cast<int>(m_sides.front().totals.size()); }

    // The median time of a side's pass, in seconds.
    double Seconds(const std::string& side) const {
        const SideData* s = Find(side);
        return s ? Median(s->totals) : 0;
    }

    // The median of a stage's time in a side's passes, in seconds.
    double StageSeconds(const std::string& side, const std::string& stage) const {
        const SideData* s = Find(side);
        if (!s)
            return 0;
        auto it = s->stages.find(stage);
        return it == s->stages.end() ? 0 : Median(it->second);
    }

    // The median of the side's rounds' ratios to the baseline (its time over the baseline's).
    double Ratio(const std::string& side) const { return Median(Ratios(side)); }

    // Each round's ratio of the side to the baseline.
    std::vector<double> Ratios(const std::string& side) const {
        std::vector<double> ratios;
        const SideData* s = Find(side);
        if (!s || m_sides.empty())
            return ratios;
        const auto& base = m_sides.front().totals;
        for (size_t i = 0; i < s->totals.size() && i < base.size(); ++i)
            if (base[i] > 0)
                ratios.push_back(s->totals[i] / base[i]);
        return ratios;
    }

    // Prints every side's median time, per unit and against the baseline, the range of its
    // rounds' ratios, and each of its stages (and what its stages leave) against the baseline.
    void Print() const {
        std::printf("\n%s\n%d rounds taken in turn (%s), %s; medians:\n", m_title.c_str(), Rounds(),
                    m_clock == Clock::ThreadCpu ? "CPU time of the thread" : "wall time", LoadText().c_str());
        if (m_sides.empty())
            return;
        const double base = Seconds(m_sides.front().name);
        // Figures per unit in the scale that suits the baseline's: ns below a microsecond a unit.
        m_perUnitScale = m_units > 0 && base / m_units < 1e-6 ? 1e9 : 1e6;
        for (size_t k = 0; k < m_sides.size(); ++k) {
            const SideData& s = m_sides[k];
            const double total = Seconds(s.name);
            std::printf("  %-44s %10.3f ms  %10.3f %s/%s", (s.name + (k == 0 ? " (baseline)" : "")).c_str(),
                        total * 1e3, PerUnit(total), PerUnitName(), m_unit.c_str());
            if (k > 0) {
                auto ratios = Ratios(s.name);
                std::sort(ratios.begin(), ratios.end());
                if (!ratios.empty())
                    std::printf("  x%.3f (rounds %.3f-%.3f)", Median(ratios), ratios.front(), ratios.back());
            }
            std::printf("\n");
            double staged = 0;
            for (const auto& stage : s.order) {
                const double t = Median(s.stages.at(stage));
                staged += t;
                PrintStage(stage, t, base);
            }
            if (!s.stages.empty())
                PrintStage("(outside the stages)", std::max(0.0, total - staged), base);
        }
    }

private:
    struct SideData {
        std::string name;
        std::function<void(Pass&)> pass;
        std::vector<double> totals;
        std::map<std::string, std::vector<double>> stages;
        std::vector<std::string> order; // the stages in the order the passes first entered them
    };

    const SideData* Find(const std::string& name) const {
        for (const auto& s : m_sides)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    void PrintStage(const std::string& stage, double seconds, double base) const {
        std::printf("    %-42s %10.3f ms  %10.3f %s/%s  x%.3f of the baseline\n", stage.c_str(),
                    seconds * 1e3, PerUnit(seconds), PerUnitName(), m_unit.c_str(),
                    base > 0 ? seconds / base : 0.0);
    }

    double PerUnit(double seconds) const { return m_units > 0 ? seconds * m_perUnitScale / m_units : 0.0; }
    const char* PerUnitName() const { return m_perUnitScale > 1e6 ? "ns" : "us"; }

    std::string m_title;
    double m_units;
    std::string m_unit;
    Clock m_clock;
    mutable double m_perUnitScale = 1e6;
    std::vector<SideData> m_sides;
};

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
