/*
 * Reads setup files up to a caller's bound and replaces them whole, resolving each path first.
 */
#include "platform/setupfiles/SetupFileIo.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <fstream>

namespace plat::setupfiles {

ReadStatus ReadBounded(const std::string& path, size_t maxSize, std::string& bytes) {
    bytes.clear();
    std::ifstream in(plat::ResolvePath(path), std::ios::binary);
    if (!in)
        return ReadStatus::Missing;
    // The extra byte tells a file of exactly maxSize, which passes, from a longer one; a short
    // read still reports its length through gcount.
    std::string buffer(maxSize + 1, '\0');
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > maxSize)
        return ReadStatus::TooBig;
    buffer.resize(got);
    bytes = std::move(buffer);
    return ReadStatus::Ok;
}

bool WriteWhole(const std::string& path, std::string_view bytes, mode_t mode) {
    return plat::ReplaceFileContents(plat::ResolvePath(path), bytes, mode);
}

} // namespace plat::setupfiles
