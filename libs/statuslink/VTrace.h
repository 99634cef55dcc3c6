// The library's debug trace: each call appends one line, stamped with the local date and time, to
// VTrace.txt in the station root's Logs folder. Callers never pass passwords or other secrets.
#pragma once

#include <filesystem>
#include <string>

class CVTrace {
public:
    CVTrace() = default;
    virtual ~CVTrace() = default;

    // Appends "<date> <time>  " and the formatted text (which carries its own line end). When the
    // file cannot be opened the line is lost.
    static void VTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // The current local date as "%04d%c%02d%c%02d" (year, month, day).
    static std::string VDate(char separator);
    // The current local time as "%02d%c%02d%c%02d" (hour, minute, second).
    static std::string VTime(char separator);
    // <station root>/Logs/VTrace.txt
    static std::filesystem::path TraceFilePath();
};
