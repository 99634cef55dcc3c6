// The alarm monitor's settings record and the files beside the client: the 16-byte record kept
// whole in EmergencySetup.dat (in data\, or SETUPD\ in the Mirenko edition), the monitor's pid file
// (its window title and a closing zero byte) and the text of the log-size edit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sirenta {

struct tagEmergencySetup {
    int32_t nAutoRun;     // 1: the program starts with the desktop session
    int32_t nExitHides;   // 1: the Exit button only hides the window
    int32_t nAlwaysOnTop; // 1: the window stays above the others
    int32_t nLogSize;     // alarms kept, 1..1024
};
static_assert(sizeof(tagEmergencySetup) == 16, "the settings file holds exactly one 16-byte record");
static_assert(offsetof(tagEmergencySetup, nLogSize) == 12);

inline constexpr int kMinLogSize = 1;
inline constexpr int kMaxLogSize = 1024;
// The log-size edit takes at most this many characters.
inline constexpr size_t kLogSizeTextLimit = 4;

// 0, 0, 0, 1024.
tagEmergencySetup DefaultSetup();

// "<install>\SETUPD\EmergencySetup.dat" when mirenko, else "<install>\data\EmergencySetup.dat",
// resolved against what exists.
std::filesystem::path SetupFilePath(const std::string& installFolder, bool mirenko);
// "<install>\Emergency.pid".
std::filesystem::path PidFilePath(const std::string& installFolder);

enum class SetupLoad {
    Read,    // the file held a whole record
    Short,   // the file was shorter: the defaults, the file left as it is
    Missing, // no file: the defaults
};

// Reads the record; the defaults for a missing or short file.
SetupLoad LoadSetup(const std::filesystem::path& path, tagEmergencySetup& setup);
// Reads the record and, when there is no file, creates it with the defaults.
tagEmergencySetup LoadOrCreateSetup(const std::filesystem::path& path);
// Replaces the file with the record, whole; false when it could not be written (the old file stays).
bool SaveSetup(const std::filesystem::path& path, const tagEmergencySetup& setup);

// The log size in the edit's text: leading decimal digits of at most the first four characters,
// accepted only in 1..1024 (an empty, "0", "1025" or "abc" text gives none).
std::optional<int> ParseLogSizeText(std::string_view text);

// Writes the title and its closing zero byte as the whole pid file; false when it cannot be written.
bool WritePidFile(const std::filesystem::path& path, std::string_view title);
// The title in a pid file (read up to 1024 bytes, up to the first zero byte); none when it cannot
// be opened.
std::optional<std::string> ReadPidFile(const std::filesystem::path& path);

} // namespace sirenta
