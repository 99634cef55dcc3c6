// ZIP archives for the fake site's text-data packages, written with minizip: each entry under the
// name given, which may be anything an archive can hold (tests name hostile ones on purpose).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fakesite {

struct ZipEntry {
    std::string name;
    std::string bytes;
};

// Writes the entries into a new archive at path (its folder made when missing); false when it
// cannot be written.
bool MakeZipPackage(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);

} // namespace fakesite
