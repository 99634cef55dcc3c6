/*
 * Holds the ruler records in memory and copies them to and from the file as raw bytes. Loading
 * falls back to resetting and saving when the file cannot be used, so a load may write to the path
 * it was given.
 */
#include "RulerData.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <cstdio>
#include <cstring>
#include <string_view>

CRulerData::CRulerData() {
    ResetAll(false, {});
}

void CRulerData::ResetRecord(int camera) {
    if (camera < 0 || camera >= kCameras)
        return;
    m_records[camera] = {};
    m_records[camera].drawLive = 1;
}

void CRulerData::ResetAll(bool write, const std::filesystem::path& path) {
    for (int c = 0; c < kCameras; ++c)
        ResetRecord(c);
    if (write)
        Save(path);
}

bool CRulerData::Save(const std::filesystem::path& path) {
    // A separate lock from the one in Load, which still holds its own when it gets here through
    // ResetAll; one shared std::mutex would deadlock.
    std::lock_guard lock(m_saveGuard);
    if (path.empty())
        return false;
    return plat::ReplaceFileContents(
        plat::ResolvePath(path), std::string_view(reinterpret_cast<const char*>(m_records), sizeof m_records),
        0644);
}

void CRulerData::Load(const std::filesystem::path& path) {
    std::lock_guard lock(m_loadGuard);
    bool failed = true;
    if (!path.empty()) {
        if (FILE* file = std::fopen(plat::ResolvePath(path).c_str(), "rb")) {
            failed = false;
            for (int c = 0; c < kCameras; ++c) {
                tagRULER_SETUP record;
                const size_t got = std::fread(&record, 1, sizeof record, file);
                if (got == sizeof record) {
                    m_records[c] = record;
                    continue;
                }
                // A short read at the end of the file is no failure: 100 bytes fill two records,
                // and the remaining cameras keep what they had. Only a read error resets
                // everything, including records already taken.
                failed = std::ferror(file) != 0;
                break;
            }
            std::fclose(file);
        }
    }
    if (failed)
        ResetAll(true, path);
}
