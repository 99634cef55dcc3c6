// Whole small files of the connection code read at once, with their length checked before a byte
// is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

enum class FileRead {
    kOk,
    kMissing,  // no file of that name
    kTooLarge, // longer than the caller's limit; nothing read
    kFailed,   // not a plain file, or it could not be read whole
};

// Reads the whole plain file at path into out (emptied on any failure).
FileRead ReadFileBytes(const std::filesystem::path& path, size_t limit, std::string& out);
