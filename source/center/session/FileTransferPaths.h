// Paths of the files a site session writes: names that come from the site or from lists the site
// sent are joined onto their folder only when they cannot lead out of it, and downloaded files
// replace their old copy whole (a temporary file renamed over it), readable by this user only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file name without any folder part: not empty, no '\' or '/', no drive, not "." or "..".
bool IsPlainFileName(std::string_view name);
// A relative name whose parts, between '\' or '/', are all plain file names.
bool IsSafeRelativeName(std::string_view name);
// A name as a request body carries it: its characters and one NUL.
std::vector<uint8_t> NameBody(std::string_view name);
// folder and name with one backslash between them.
std::string JoinFolder(std::string_view folder, std::string_view name);
// Creates the folder (and the folders above it); failures are ignored.
void MakeFolder(std::string_view folder);
// Replaces the file at path (a path as the client builds it, looked up ignoring case) with bytes;
// on failure the old file stays as it was.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
