// Whole-file writes for the files that hold what the station must not lose (settings, site
// records, account and link files): a failed or interrupted write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <sys/types.h>

namespace plat {

// Writes every byte to fd, resuming after interruptions and short writes; false on any failure.
bool WriteAll(int fd, const void* data, size_t size);

// Replaces the file at path with bytes: they go to a new temporary file beside it, which is
// flushed and renamed over the old one, and then the folder is flushed. Readers see the old file or
// the new one, never a part. On failure the old file is left untouched, the temporary file removed,
// and false answered. The new file gets mode whatever the umask.
bool ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

} // namespace plat
