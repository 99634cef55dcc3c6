/*
 * Writes named byte strings into a new ZIP file, one deflated entry after another, stopping at the
 * first failure.
 */
#include "testing/fakesite/ZipPackage.h"

#include <zip.h>

#include <system_error>

namespace fakesite {

bool MakeZipPackage(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        // Seconds come first and months count from 0, so 5 is June.
        info.tmz_date = {0, 30, 12, 15, 5, 2024}; // 2024-06-15 12:30:00
        ok = zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) ==
                 ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok)
            break;
    }
    // zipClose stands first so that it runs even after a failed entry; it finishes the archive and
    // frees the handle.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace fakesite
