// Data\Unknown_soundfile.dat of the program folder: the sound played for an emergency alarm of a
// site the station does not know. The main window reads it at start, the display page of the local
// options reads it again and writes it whole on OK.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace unknownsound {

// 261 bytes: the WAV file's path, NUL-terminated in 260 bytes, then the playing time in seconds.
inline constexpr size_t kPathBytes = 260;
inline constexpr size_t kFileBytes = kPathBytes + 1;
inline constexpr const char* kFileName = "\\Data\\Unknown_soundfile.dat";

struct Setting {
    std::string path; // empty: no sound
    int seconds = 0;  // 0 to 255 as stored
};

// The file's bytes for a setting: the path cut to 259 bytes, the seconds to 0..255.
std::string FileBytes(const Setting& setting);

// Reads the file over setting, as its fields are read one after the other: a file shorter than
// its 261 bytes gives the bytes it holds and leaves the rest of setting as it was (the path's
// later bytes, the seconds), so a cut file is not taken for "no sound". False, with setting
// untouched, when the file cannot be opened. The path is at most 259 bytes: a field without its
// NUL is cut where the NUL belongs.
bool Read(const std::filesystem::path& file, Setting& setting);

} // namespace unknownsound
