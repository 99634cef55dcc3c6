// Whole-file reads and writes of the setup library's binary files (record schedule, holidays,
// backup schedule, backup media). A read never takes more than the form allows: a longer file is
// refused after reading one byte past the bound. A write replaces the file at once, so a failed
// write keeps the old file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace plat::setupfiles {

enum class ReadStatus {
    Ok,
    Missing, // the file cannot be opened
    TooBig,  // the file is longer than the bound
};

// Reads the file (station path, through the case-insensitive lookup) into bytes, at most maxSize.
ReadStatus ReadBounded(const std::string& path, size_t maxSize, std::string& bytes);
// Replaces the file with bytes (mode whatever the umask); false, old file kept, on failure.
bool WriteWhole(const std::string& path, std::string_view bytes, mode_t mode);

// A fixed-width record at a byte position: false when the bytes end before it does.
template <typename T> bool TakeRecord(std::string_view bytes, size_t& pos, T& out) {
    if (pos > bytes.size() || bytes.size() - pos < sizeof(T))
        return false;
    std::memcpy(&out, bytes.data() + pos, sizeof(T));
    pos += sizeof(T);
    return true;
}

template <typename T> void PutRecord(std::string& bytes, const T& in) {
    bytes.append(reinterpret_cast<const char*>(&in), sizeof(T));
}

} // namespace plat::setupfiles
