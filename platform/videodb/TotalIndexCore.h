// The time-index files of a store (or of several drives' stores), as both generations' total
// index managers keep them: records go to the file of their kind on their drive, searches look
// at every file of the kind. Thread-safe: the writer's thread adds while others search.
#pragma once

#include "platform/videodb/TimeIndexFile.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vdb {

inline constexpr long kDriveAll = 255; // a drive number that names every drive

class TotalIndexCore {
public:
    explicit TotalIndexCore(uint32_t version) : m_version(version) {}

    long AddFile(const std::string& path, long kind);
    long Add(const std::string& drive, const uint8_t* record, long kind);
    // drive: 0 for a:, 1 for b:, ... or kDriveAll. Files whose paths carry no drive letter
    // belong to every drive.
    long RemoveUpTo(long drive, TimeKey key);
    long RemoveAfter(long drive, TimeKey key);
    long RemoveBox(long drive, int32_t box);
    long Search(TimeKey key, int dir, long kind, uint8_t* out);
    bool AnyIn(long kind, TimeKey from, TimeKey to);
    size_t FileCount() const;

private:
    struct File {
        long kind;
        char drive; // lower-case letter, 0 for a local path
        std::unique_ptr<TimeIndexFile> index;
    };
    template <typename F> long ForDrive(long drive, F action);

    uint32_t m_version;
    mutable std::mutex m_mutex;
    std::vector<File> m_files;
};

} // namespace vdb
