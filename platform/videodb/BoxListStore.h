// The box list of one store as both generations' CConstitutionData classes keep it: the entries
// of Box.lst in box order, addressed by position (1 = the first, oldest box; 0 = none), saved
// whole after every change. Thread-safe: the recording thread changes the list while a backup
// thread reads it.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/BoxListFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vdb {

// Joins a name to a folder with the folder's own separator ('/' for local paths, '\' else).
std::string JoinPath(const std::string& folder, const std::string& name);

class BoxListStore {
public:
    // Called with the drive text and the number of a box whose files RemoveItem deleted.
    using RemovedBox = std::function<void(const std::string& drive, int32_t number)>;

    // What a damaged list is renamed to when createMissing makes the list again.
    static constexpr char kDamagedSuffix[] = ".damaged";

    // Opens the list of folder. With createMissing (a store that grows box by box) a folder whose
    // list is missing or damaged gets its list made again from the box files it holds (none: an
    // empty list; a damaged list of a folder without boxes is refused all the same).
    long Open(const GUID* site, const std::string& folder, bool createMissing, RemovedBox removed);
    void Close();
    bool IsOpen() const;
    std::string Folder() const;
    GUID Site() const;

    long FirstPos(long* position) const;
    long LastPos(long* position) const;
    // Steps to the next position; VDB_ERR_NOT_FOUND (non-zero) past the last.
    long NextPos(long* position) const;
    long Item(long position, tagBOX_INFORMATION* entry) const;
    long SetItem(long position, const tagBOX_INFORMATION* entry);
    long Add(const tagBOX_INFORMATION* entry);
    long Find(long number, tagBOX_INFORMATION* entry, long* position) const;
    // The box nearest to number: forward (direction 1) the first at or above it, backward the
    // last at or below it.
    long FindNear(long number, tagBOX_INFORMATION* entry, long direction, long* position) const;
    long Remove(long position, bool deleteBox);
    long ChangeNumber(long from, long to);
    long TotalWritten(long* count) const;
    long SetTotalWritten(long count);
    // 1 while a writer has the box of that number (its index header says so).
    int IsBoxWriting(long number) const;
    // A copy of the entries, for readers.
    std::vector<tagBOX_INFORMATION> Entries() const;
    // A number that moves with every change of the entries in memory (a change saved, the list
    // read again, opened or closed): a reader copies the entries only when it moved.
    uint64_t Version() const;
    // Reads the list again when its file changed (a store another process writes).
    long Refresh();

private:
    // Applies change to a copy of the list and keeps the copy only when it has been saved, so a
    // failed save leaves memory as the disk has it.
    template <typename F> long SaveChange(F change);
    // The checks every call begins with (caller holds m_mutex): VDB_ERR_BAD_ARGUMENT for
    // arguments that are not sound, VDB_ERR_NOT_OPEN without a list, else VDB_OK.
    long Ready(bool argumentsSound) const;
    std::string ListPath() const { return JoinPath(m_folder, "Box.lst"); }
    bool Valid(long position) const {
        return position >= 1 && position <= static_cast<long>(m_data.entries.size());
    }

    mutable std::mutex m_mutex;
    bool m_bOpen = false;
    std::string m_folder;
    BoxListData m_data;
    std::filesystem::path m_localList; // the list's file, found once at Open
    int64_t m_stamp = 0;
    uint64_t m_nVersion = 0;
    RemovedBox m_removed;
};

} // namespace vdb
