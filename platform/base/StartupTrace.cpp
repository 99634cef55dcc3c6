#include "platform/base/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace plat {
namespace {

// The marks written once so far; the stream passes few distinct texts.
constexpr size_t kMaxOnceMarks = 64;

double MonotonicMs(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The process's start on the boot clock, from /proc (in clock ticks, 10 ms on most kernels);
// when it cannot be read the trace counts from the first mark.
double ProcessStartBootMs() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold blanks: fields are counted after its closing bracket.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    size_t pos = close + 2;
    for (int field = 3; field < 22 && pos < text.size(); ++field) {
        pos = text.find(' ', pos);
        if (pos == std::string::npos)
            return -1;
        ++pos;
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (pos >= text.size() || ticksPerSecond <= 0)
        return -1;
    return std::strtod(text.c_str() + pos, nullptr) * 1000.0 / double(ticksPerSecond);
}

struct Trace {
    bool on = std::getenv("DIZUDE_STARTUP_TRACE") != nullptr;
    std::mutex lock;
    double startBootMs = -1;
    double lastMs = 0;
    std::set<std::string> once;

    Trace() {
        if (on)
            startBootMs = ProcessStartBootMs();
    }

    void Write(std::string_view what) {
        const double boot = MonotonicMs(CLOCK_BOOTTIME);
        if (startBootMs < 0)
            startBootMs = boot;
        const double since = boot - startBootMs;
        std::fprintf(stderr, "startup: %8.1f ms (+%6.1f) %.*s\n", since, since - lastMs, int(what.size()),
                     what.data());
        std::fflush(stderr);
        lastMs = since;
    }
};

Trace& TheTrace() {
    static Trace trace;
    return trace;
}

} // namespace

bool StartupTraceOn() {
    return TheTrace().on;
}

void StartupMark(std::string_view what) {
    Trace& trace = TheTrace();
    if (!trace.on)
        return;
    std::lock_guard guard(trace.lock);
    trace.Write(what);
}

void StartupMarkOnce(std::string_view what) {
    Trace& trace = TheTrace();
    if (!trace.on)
        return;
    std::lock_guard guard(trace.lock);
    if (trace.once.size() >= kMaxOnceMarks || !trace.once.emplace(what).second)
        return;
    trace.Write(what);
}

} // namespace plat
