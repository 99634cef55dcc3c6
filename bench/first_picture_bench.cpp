// First live picture: how long the client takes from its process's start to its first live picture
// on the screen. Each run is the run command's demo (dz_demo) in a station of the benchmark's own:
// the fake site on loopback with free ports, marked to be connected at start with cameras 1 to 3
// selected, and the release client started beside it with DIZUDE_STARTUP_TRACE set. The client's
// start-up trace gives each stage's moment since the process started, the last one the first
// live picture painted; the run is then ended. The start-up's stages are printed as medians over
// the runs (the moment, and the time since the stage before), then the first picture's minimum,
// median and maximum (goal: median at most 500 ms on two quiet cores, e.g. under taskset -c 0,1).
// The client draws on the X server of DISPLAY; without one it paints offscreen, which is said.
// --runs=N starts the client N times (8 by default, 20 with --long); --client=PATH and --demo=PATH
// name other programs than this build's; --baseline=BUILD (another release build folder, e.g. of
// an older commit) starts that build's client and demo in turn with this build's and prints both
// and their ratio pair by pair.
#include "bench/BenchSupport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kFirstPictureStage = "first live or played picture painted";
constexpr double kGoalMs = 500;
// A run that shows no picture within this long is counted as failed.
constexpr int kRunLimitSeconds = 20;

// One line of the trace: "startup: <ms> ms (+<ms>) <stage>".
struct Mark {
    std::string stage;
    double ms = 0;
    double step = 0;
};

std::optional<Mark> ParseMark(const std::string& line) {
    const size_t at = line.find("startup:");
    if (at == std::string::npos)
        return std::nullopt;
    Mark mark;
    int used = 0;
    if (std::sscanf(line.c_str() + at, "startup: %lf ms (+ %lf)%n", &mark.ms, &mark.step, &used) != 2 ||
        used <= 0)
        return std::nullopt;
    mark.stage = line.substr(at + static_cast<size_t>(used));
    const size_t first = mark.stage.find_first_not_of(' ');
    mark.stage = first == std::string::npos ? std::string() : mark.stage.substr(first);
    return mark;
}

// Runs the demo once in the station and gives the client's marks up to its first live picture
// (none when the demo ended or the limit passed before it).
std::vector<Mark> RunOnce(const std::string& demo, const std::string& client, const std::string& station,
                          std::string& failure) {
    int fds[2];
    if (pipe(fds) != 0) {
        failure = "no pipe";
        return {};
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        failure = "no process";
        return {};
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("DIZUDE_STARTUP_TRACE", "1", 1);
        const std::string limit = std::to_string(kRunLimitSeconds);
        execl(demo.c_str(), demo.c_str(), "--station", station.c_str(), "--client", client.c_str(),
              "--time-limit", limit.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::vector<Mark> marks;
    std::string pending;
    bool shown = false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (const std::optional<Mark> mark = ParseMark(line); mark && !shown) {
                marks.push_back(*mark);
                shown = mark->stage == kFirstPictureStage;
                if (shown)
                    kill(pid, SIGTERM); // the demo ends the client and its site
            } else if (line.find("failed") != std::string::npos && failure.empty()) {
                failure = line;
            }
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!shown) {
        if (failure.empty())
            failure = "the client showed no live picture";
        return {};
    }
    return marks;
}

std::string Arg(int argc, char** argv, const char* name, const std::string& fallback) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            return argv[i] + prefix.size();
    return fallback;
}

// One build's programs and what its runs gave: the stages in the order they were first met, each
// run's moment and step per stage, the first picture of each run.
struct Side {
    Side(std::string name, std::string demo, std::string client, std::string station)
        : name(std::move(name)), demo(std::move(demo)), client(std::move(client)),
          station(std::move(station)) {}

    std::string name;
    std::string demo;
    std::string client;
    std::string station;
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> moments, steps;
    std::vector<double> firstPicture;
    int failed = 0;

    // One start; false when it showed no picture.
    bool Run(int run, bool counted) {
        std::string failure;
        const std::vector<Mark> marks = RunOnce(demo, client, station, failure);
        if (marks.empty()) {
            ++failed;
            std::printf("  %s run %d: %s\n", name.c_str(), run, failure.c_str());
            return false;
        }
        if (!counted)
            return true;
        for (const Mark& mark : marks) {
            if (!moments.count(mark.stage))
                order.push_back(mark.stage);
            moments[mark.stage].push_back(mark.ms);
            steps[mark.stage].push_back(mark.step);
        }
        firstPicture.push_back(marks.back().ms);
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    bench::Initialize(&argc, argv);
    const int runs =
        std::max(1, std::atoi(Arg(argc, argv, "runs", std::to_string(bench::Pick(8, 20))).c_str()));
    const char* display = std::getenv("DISPLAY");
    const bool onDisplay = display && *display && !std::getenv("QT_QPA_PLATFORM");
    if (!onDisplay)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bench::Scratch scratch("first-picture-bench", std::filesystem::temp_directory_path());
    std::vector<Side> sides;
    sides.emplace_back("this build", Arg(argc, argv, "demo", DZ_BENCH_DEMO),
                       Arg(argc, argv, "client", DZ_BENCH_CLIENT), (scratch.Path() / "station").string());
    if (const std::string baseline = Arg(argc, argv, "baseline", ""); !baseline.empty()) {
        const std::filesystem::path build(baseline);
        sides.emplace_back("baseline", (build / "testing/demo/dz_demo").string(),
                           (build / "bin/dizude").string(), (scratch.Path() / "baseline-station").string());
    }
    std::printf("first live picture: %d starts of each client against the fake site on loopback, %s\n", runs,
                onDisplay ? (std::string("on display ") + display).c_str() : "painted offscreen");
    for (const Side& side : sides)
        std::printf("  %s: %s\n", side.name.c_str(), side.client.c_str());

    // The builds take turns, so that a change in the machine's load meets both; the first turn
    // warms the page cache and the stations' first-run files and is not counted. A pair's ratio
    // counts when both of its runs showed a picture.
    std::vector<double> ratios;
    for (int run = 0; run <= runs; ++run) {
        bool all = true;
        for (Side& side : sides)
            all = side.Run(run, run > 0) && all;
        if (run > 0 && all && sides.size() == 2)
            ratios.push_back(sides[0].firstPicture.back() / sides[1].firstPicture.back());
    }
    if (sides[0].firstPicture.empty()) {
        std::printf("no run showed a live picture\n");
        return 1;
    }
    std::printf("  stage (medians, ms since the process started / since the stage before)\n");
    std::printf("  %-48s", "");
    for (const Side& side : sides)
        std::printf(" %21s", side.name.c_str());
    std::printf("\n");
    for (const std::string& stage : sides[0].order) {
        std::printf("  %-48s", stage.c_str());
        for (Side& side : sides) {
            if (side.moments.count(stage))
                std::printf("  %9.1f / %8.1f", bench::Median(side.moments[stage]),
                            bench::Median(side.steps[stage]));
            else
                std::printf(" %21s", "-");
        }
        std::printf("\n");
    }
    int failed = 0;
    for (const Side& side : sides) {
        failed += side.failed;
        if (side.firstPicture.empty())
            continue;
        const auto [low, high] = std::minmax_element(side.firstPicture.begin(), side.firstPicture.end());
        std::printf(
            "%s: first live picture, ms after the client's start: min %.0f  median %.0f  max %.0f over "
            "%zu runs\n",
            side.name.c_str(), *low, bench::Median(side.firstPicture), *high, side.firstPicture.size());
    }
    if (!ratios.empty())
        std::printf("this build / baseline, pair by pair: median %.3f (min %.3f, max %.3f)\n",
                    bench::Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    const double median = bench::Median(sides[0].firstPicture);
    std::printf("goal: median at most %.0f ms on two quiet cores: %s (%.0f ms)\n", kGoalMs,
                median <= kGoalMs ? "met" : "missed", median);
    if (failed > 0)
        std::printf("%d run(s) showed no live picture\n", failed);
    return failed > 0 ? 1 : 0;
}
