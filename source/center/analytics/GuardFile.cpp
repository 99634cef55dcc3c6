/*
 * Loads and saves the analytics of all cameras as one run of fixed-size records. Reading can also
 * keep two snapshots, the raw records and what the freshly filled cameras write back. Writing
 * compares each camera's present record with the second snapshot and, where they match, puts out
 * the first.
 */
#include "GuardFile.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace analytics {

bool ReadGuardFile(const std::filesystem::path& path, std::span<CCameraAnalytics, kGuardCameras> cameras,
                   GuardFileRead* read) {
    const std::filesystem::path local = plat::ResolvePath(path);
    std::ifstream in(local, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The length decides whether the file is taken; of a longer file only the records of the
    // sixteen cameras are read, however large the site made it.
    const std::streamoff length = in.tellg();
    // tellg gives -1 on failure, so the sign is tested before the cast. A length of 0 passes and
    // leaves all cameras empty.
    if (length < 0 || static_cast<uint64_t>(length) % sizeof(tagGUARD_CAMERA) != 0)
        return false;
    const size_t records =
        std::min<uint64_t>(static_cast<uint64_t>(length) / sizeof(tagGUARD_CAMERA), cameras.size());
    std::string bytes(records * sizeof(tagGUARD_CAMERA), '\0');
    in.seekg(0);
    // No camera has been touched up to here, so a failed read leaves them as they were.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return false;
    if (read) {
        read->records.assign(records, tagGUARD_CAMERA{});
        read->written.assign(records, tagGUARD_CAMERA{});
        if (records)
            std::memcpy(read->records.data(), bytes.data(), bytes.size());
    }
    for (size_t c = 0; c < cameras.size(); ++c) {
        CCameraAnalytics& camera = cameras[c];
        camera.Reset();
        // A camera beyond the file's records stays empty rather than taking another camera's.
        if (c >= records)
            continue;
        tagGUARD_CAMERA record;
        // Works on a copy, so a name filled in below does not reach the raw records kept in read.
        std::memcpy(&record, bytes.data() + c * sizeof record, sizeof record);
        for (int i = 0; i < CCameraAnalytics::kMaxAreas; ++i) {
            char(&name)[30] = record.areas[i].name;
            if (name[0] == '\0')
                std::snprintf(name, sizeof name, "area%d", i);
        }
        camera.FromRecord(record);
        camera.StartLearningAll();
        if (read)
            camera.ToRecord(read->written[c]);
    }
    return true;
}

bool WriteGuardFile(const std::filesystem::path& path,
                    std::span<const CCameraAnalytics, kGuardCameras> cameras, const GuardFileRead* read) {
    std::string bytes;
    bytes.reserve(cameras.size() * sizeof(tagGUARD_CAMERA));
    for (size_t c = 0; c < cameras.size(); ++c) {
        tagGUARD_CAMERA record;
        cameras[c].ToRecord(record);
        // Compared with written, not records, because a camera's output may differ from the file's
        // bytes: an unnamed first area comes out as "area0" both times, matches, and goes back
        // with its empty name.
        if (read && c < read->records.size() && c < read->written.size() &&
            std::memcmp(&record, &read->written[c], sizeof record) == 0)
            record = read->records[c];
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return plat::ReplaceFileContents(plat::ResolvePath(path), bytes, 0644);
}

} // namespace analytics
