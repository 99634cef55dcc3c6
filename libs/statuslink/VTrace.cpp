/*
 * Appends printf-style messages to a text file, each stamped with the local date and time. A call
 * formats its text before it takes the lock, so the lock covers the folder check, the stamp and
 * the write, and the file is opened and closed again for each line.
 */
#include "libs/statuslink/VTrace.h"

#include "libs/statuslink/LocalClock.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace {

// Lines from several threads are written whole, one at a time.
std::mutex g_traceLock;

std::tm LocalNow() {
    std::tm tm{};
    osprane::ToLocalTm(osprane::CurrentTime(), tm);
    return tm;
}

} // namespace

std::filesystem::path CVTrace::TraceFilePath() {
    return plat::ResolveBelow(plat::StationRoot(), "Logs/VTrace.txt");
}

std::string CVTrace::VDate(char separator) {
    const std::tm tm = LocalNow();
    char text[80];
    // tm_year counts from 1900 and tm_mon from 0: 124, 0 and 5 with '-' give 2024-01-05.
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", tm.tm_year + 1900, separator, tm.tm_mon + 1,
                  separator, tm.tm_mday);
    return text;
}

std::string CVTrace::VTime(char separator) {
    const std::tm tm = LocalNow();
    char text[80];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%02d", tm.tm_hour, separator, tm.tm_min, separator,
                  tm.tm_sec);
    return text;
}

void CVTrace::VTrace(const char* format, ...) {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (size > 0) {
        // The extra byte takes the terminating zero: "abc" measures 3, needs a buffer of 4 and is
        // cut back to 3.
        text.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<size_t>(size));
    }
    va_end(args);

    const std::filesystem::path file = TraceFilePath();
    std::lock_guard guard(g_traceLock);
    std::error_code ec;
    // With ec a failure does not throw; it shows when fopen fails.
    std::filesystem::create_directories(file.parent_path(), ec);
    FILE* out = std::fopen(file.c_str(), "a");
    if (!out)
        return;
    std::fprintf(out, "%s %s  %s", VDate('-').c_str(), VTime(':').c_str(), text.c_str());
    std::fclose(out);
}
