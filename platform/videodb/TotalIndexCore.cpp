/*
 * Spreads records over several time-index files and merges their answers. AddFile opens a file and
 * registers it with its kind and the drive letter of its path; Add then picks one file, removals
 * go through ForDrive to each matching file, and searches ask all files of the kind. One mutex
 * guards the list and the files' own state, so it is held during their disk work too.
 */
#include "platform/videodb/TotalIndexCore.h"

#include "platform/videodb/VdbCodes.h"

#include <cctype>
#include <cstring>

namespace vdb {

namespace {

// Letters are lowered so that "C:\" and "c:\" match. Anything without a leading letter and colon
// gives 0.
char DriveOf(const std::string& path) {
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    return 0;
}

} // namespace

long TotalIndexCore::AddFile(const std::string& path, long kind) {
    if (path.empty() || kind < 0 || kind > 3)
        return VDB_ERR_BAD_ARGUMENT;
    auto index = std::make_unique<TimeIndexFile>();
    // Opening reads the whole ring, so it is done before the lock is taken; no other thread can
    // reach the new file yet.
    const long rc = index->Open(path, m_version);
    if (rc != VDB_OK)
        return rc;
    std::lock_guard lock(m_mutex);
    m_files.push_back(File{kind, DriveOf(path), std::move(index)});
    return VDB_OK;
}

long TotalIndexCore::Add(const std::string& drive, const uint8_t* record, long kind) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    std::lock_guard lock(m_mutex);
    const char letter = DriveOf(drive);
    File* target = nullptr;
    // A file on the same drive wins at once; until one turns up, the first file of the kind is
    // kept as the fallback.
    for (auto& f : m_files) {
        if (f.kind != kind)
            continue;
        if (f.drive == letter) {
            target = &f;
            break;
        }
        if (!target)
            target = &f;
    }
    if (!target)
        return VDB_ERR_NOT_OPEN;
    return target->index->Append(record, true);
}

// Runs the action on each matching file even after one fails, and returns the last error met. When
// no file matches, the result is VDB_OK.
template <typename F> long TotalIndexCore::ForDrive(long drive, F action) {
    std::lock_guard lock(m_mutex);
    long rc = VDB_OK;
    for (auto& f : m_files) {
        // Drive 2 matches files on 'c'. The range check keeps other numbers from being turned into
        // characters that are not letters.
        const bool match =
            drive == kDriveAll || f.drive == 0 || (drive >= 0 && drive < 26 && f.drive == 'a' + drive);
        if (!match)
            continue;
        const long r = action(*f.index);
        if (r != VDB_OK)
            rc = r;
    }
    return rc;
}

long TotalIndexCore::RemoveUpTo(long drive, TimeKey key) {
    return ForDrive(drive, [key](TimeIndexFile& f) { return f.RemoveUpTo(key); });
}

long TotalIndexCore::RemoveAfter(long drive, TimeKey key) {
    return ForDrive(drive, [key](TimeIndexFile& f) { return f.RemoveAfter(key); });
}

long TotalIndexCore::RemoveBox(long drive, int32_t box) {
    return ForDrive(drive, [box](TimeIndexFile& f) { return f.RemoveBox(box); });
}

long TotalIndexCore::Search(TimeKey key, int dir, long kind, uint8_t* out) {
    if (!out)
        return VDB_ERR_BAD_ARGUMENT;
    std::lock_guard lock(m_mutex);
    const size_t size = TimeIndexFile::RecordSize(m_version);
    bool found = false;
    long failed = VDB_OK; // a file that could not be read, when no other answers
    TimeKey best = 0;
    uint8_t candidate[TimeIndexFile::kMaxRecord];
    for (auto& f : m_files) {
        if (f.kind != kind)
            continue;
        // A file that can no longer be read answers nothing from what was read of it before.
        long rc = f.index->Refresh();
        if (rc == VDB_OK)
            rc = f.index->Search(key, dir, candidate);
        if (rc != VDB_OK) {
            if (rc != VDB_ERR_NONE)
                failed = rc;
            continue;
        }
        const TimeKey k = TimeIndexFile::RecordKey(m_version, candidate);
        // Several drives: the nearest record in the direction asked for wins.
        const bool better = !found || (dir == 0 ? k > best : k < best);
        if (better) {
            found = true;
            best = k;
            std::memcpy(out, candidate, size);
        }
    }
    if (found)
        return VDB_OK;
    // A read error is reported only when no file had an answer, so that it is not mistaken for "no
    // such record".
    return failed != VDB_OK ? failed : VDB_ERR_NONE;
}

bool TotalIndexCore::AnyIn(long kind, TimeKey from, TimeKey to) {
    std::lock_guard lock(m_mutex);
    for (auto& f : m_files) {
        if (f.kind != kind)
            continue;
        // A file that cannot be refreshed counts as having no records here, since the result has
        // no way to report an error.
        if (f.index->Refresh() == VDB_OK && f.index->AnyIn(from, to))
            return true;
    }
    return false;
}

size_t TotalIndexCore::FileCount() const {
    std::lock_guard lock(m_mutex);
    return m_files.size();
}

} // namespace vdb
