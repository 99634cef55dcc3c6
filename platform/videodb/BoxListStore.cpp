/*
 * Holds a store's box list in memory under one mutex and writes each edit through to the list
 * file. Edits work on a copy that replaces the list in memory once it has been saved, so a failed
 * save leaves the known list as it was. Opening loads the file or, when the caller allows it,
 * rebuilds the list from the headers of the box files in the folder. Positions are 1-based places
 * in the list sorted by number, so an edit can shift them. Refresh follows changes made to the
 * file elsewhere by comparing its stamp with the one noted at the last load or save.
 */
#include "platform/videodb/BoxListStore.h"

#include "platform/videodb/BoxScan.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <set>
#include <system_error>

namespace vdb {

namespace {

// 0 stands for a file whose stamp can't be read, so a list that vanishes shows up as a changed
// stamp.
int64_t StampOf(const std::filesystem::path& local) {
    int64_t stamp = 0;
    return PathStamp(local, stamp) ? stamp : 0;
}

// The same text checks the parser makes, applied before an entry gets into the list; a list saved
// with a bad entry would be refused as a whole at the next load.
bool SoundEntry(const tagBOX_INFORMATION* e) {
    return e && std::memchr(e->szFolder, 0, sizeof(e->szFolder)) &&
           IsSafeBoxName(e->szBoxName, sizeof(e->szBoxName));
}

// The extension of a box file (".bix" or ".box", in any case); empty for any other name.
std::string BoxFileStem(const std::string& name) {
    // Gives the name without its extension: "cam01.BIX" becomes "cam01". A bare ".bix" has length
    // 4 and gives an empty string, as there is no stem before the dot.
    if (name.size() <= 4 || name[name.size() - 4] != '.')
        return {};
    std::string extension = name.substr(name.size() - 3);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "bix" || extension == "box" ? name.substr(0, name.size() - 4) : std::string();
}

// The number a box's own headers give it, from either generation's index header or, when that
// is lost, its data header; nothing when neither file tells it.
std::optional<int32_t> BoxNumberOnDisk(const std::string& box) {
    VdbFile index, data;
    const bool haveData = data.Open(LocalPath(box + ".box"), VdbFile::Mode::Read);
    if (index.Open(LocalPath(box + ".bix"), VdbFile::Mode::Read)) {
        // The index header is asked first, in each layout. With no data file to compare against, a
        // readable index header is taken as it stands.
        for (const FrameLayout& layout : {kLayoutGen2, kLayoutGen1}) {
            IndexHeader header(layout);
            int copy = 0;
            if (ReadIndexHeader(layout, index, header, copy)) {
                // An outdated index copy gives the box's earlier number: the data header tells.
                if (!haveData || ReadCurrentIndexHeader(layout, index, data, header, copy))
                    return static_cast<int32_t>(header.Word(kIxBoxNumber));
                // The layout matched but the index copy isn't current, so trying the other layout
                // would gain nothing; the data header decides below.
                break;
            }
        }
    }
    if (haveData) {
        for (uint32_t version : {kVersionGen2, kVersionGen1}) {
            DataHeader header;
            int copy = 0;
            if (ReadDataHeader(version, data, header, copy))
                return static_cast<int32_t>(header.words[kDwBoxNumber]);
        }
    }
    return std::nullopt;
}

// The list of a folder's boxes rebuilt from the box files found there, each under the number its
// headers give; the box written last is the highest number.
BoxListData ListFromBoxFiles(const std::string& folder) {
    // A set, because a box has two files with one stem and must give one entry. It also hands the
    // stems over in name order, which the stable sort keeps among equal numbers.
    std::set<std::string> stems;
    std::error_code ec;
    // A folder that can't be opened sets ec and gives an empty range, so the result is an empty
    // list.
    for (const auto& item : std::filesystem::directory_iterator(LocalPath(folder), ec)) {
        const std::string stem = BoxFileStem(item.path().filename().string());
        if (!stem.empty() && IsSafeBoxName(stem.c_str(), stem.size() + 1) && item.is_regular_file(ec))
            stems.insert(stem);
    }
    BoxListData list;
    for (const std::string& stem : stems) {
        const auto number = BoxNumberOnDisk(JoinPath(folder, stem));
        if (!number)
            continue;
        tagBOX_INFORMATION entry{};
        // Texts that would fill their field completely are skipped: the zeroed entry needs at
        // least one byte left over as the terminator.
        if (folder.size() >= sizeof(entry.szFolder) || stem.size() >= sizeof(entry.szBoxName))
            continue;
        std::memcpy(entry.szFolder, folder.c_str(), folder.size());
        std::memcpy(entry.szBoxName, stem.c_str(), stem.size());
        entry.lBoxOrder = *number;
        list.entries.push_back(entry);
        // Starts from 0, so the total is the highest number found, or 0 when there is none above
        // it.
        list.totalWritten = std::max(list.totalWritten, *number);
    }
    SortBoxEntries(list.entries);
    // After the sort the lowest numbers stand in front, so a surplus is cut there: three entries
    // too many drop the three lowest numbers and keep the latest boxes.
    if (list.entries.size() > kListMaxEntries)
        list.entries.erase(list.entries.begin(), list.entries.end() - kListMaxEntries);
    return list;
}

} // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    const char separator = (!f.empty() && f.front() == '/') ? '/' : '\\';
    return f + separator + name;
}

// The store counts as closed from the first step until the last, so a return on any error path
// leaves it closed. The version rises both when the old list is dropped and when the new one is
// ready.
long BoxListStore::Open(const GUID* site, const std::string& folder, bool createMissing, RemovedBox removed) {
    std::lock_guard lock(m_mutex);
    m_bOpen = false;
    m_data = BoxListData{};
    ++m_nVersion;
    if (folder.empty())
        return VDB_ERR_BAD_ARGUMENT;
    m_folder = folder;
    m_localList = LocalPath(ListPath());
    m_removed = std::move(removed);
    const long rc = LoadBoxList(ListPath(), m_data);
    if (rc != VDB_OK) {
        if (!createMissing)
            return rc;
        // A store that grows box by box and has lost its list (deleted, or damaged) still has its
        // boxes: the list is made again from the box files found, so new boxes come after them
        // and never over their recordings. A damaged list is never replaced by an empty one; it
        // is kept beside the new list as it was.
        std::error_code ec;
        // Tells a list that is there but didn't load from one that is missing; only the first has
        // something to keep aside.
        const bool damaged = std::filesystem::exists(LocalPath(ListPath()), ec);
        m_data = ListFromBoxFiles(folder);
        // No box was found to rebuild from, so the load error is returned and the damaged file
        // stays where it is.
        if (damaged && m_data.entries.empty())
            return rc;
        if (site)
            m_data.site = *site;
        if (damaged) {
            // Must come before the save, which writes to the same path. If the rename fails,
            // opening stops here and the damaged file is not overwritten.
            std::filesystem::rename(LocalPath(ListPath()), LocalPath(ListPath() + kDamagedSuffix), ec);
            if (ec)
                return VDB_ERR_LIST;
        }
        // With no list and no boxes nothing is written; the file comes into being with the first
        // saved change.
        if (!m_data.entries.empty()) {
            if (const long saved = SaveBoxList(ListPath(), m_data); saved != VDB_OK)
                return saved;
        }
    }
    // The caller's site wins over the one in the file. It is set in memory here and reaches a
    // loaded list's file with the next saved change.
    if (site)
        m_data.site = *site;
    m_stamp = StampOf(m_localList);
    m_bOpen = true;
    ++m_nVersion;
    return VDB_OK;
}

void BoxListStore::Close() {
    std::lock_guard lock(m_mutex);
    m_bOpen = false;
    m_data = BoxListData{};
    ++m_nVersion;
}

bool BoxListStore::IsOpen() const {
    std::lock_guard lock(m_mutex);
    return m_bOpen;
}

std::string BoxListStore::Folder() const {
    std::lock_guard lock(m_mutex);
    return m_folder;
}

GUID BoxListStore::Site() const {
    std::lock_guard lock(m_mutex);
    return m_data.site;
}

// The caller must hold m_mutex. The new stamp is noted after the save, so Refresh doesn't take the
// store's own write for a change from elsewhere.
template <typename F> long BoxListStore::SaveChange(F change) {
    BoxListData next = m_data;
    change(next);
    const long rc = SaveBoxList(ListPath(), next);
    if (rc == VDB_OK) {
        m_data = std::move(next);
        m_stamp = StampOf(m_localList);
        ++m_nVersion;
    }
    return rc;
}

// Reads m_bOpen, so the caller must hold m_mutex. A bad argument is reported ahead of a closed
// store.
long BoxListStore::Ready(bool argumentsSound) const {
    if (!argumentsSound)
        return VDB_ERR_BAD_ARGUMENT;
    return m_bOpen ? VDB_OK : VDB_ERR_NOT_OPEN;
}

long BoxListStore::FirstPos(long* position) const {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(position != nullptr); rc != VDB_OK)
        return rc;
    if (m_data.entries.empty())
        return VDB_ERR_NOT_FOUND;
    *position = 1;
    return VDB_OK;
}

long BoxListStore::LastPos(long* position) const {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(position != nullptr); rc != VDB_OK)
        return rc;
    if (m_data.entries.empty())
        return VDB_ERR_NOT_FOUND;
    *position = static_cast<long>(m_data.entries.size());
    return VDB_OK;
}

long BoxListStore::NextPos(long* position) const {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(position != nullptr); rc != VDB_OK)
        return rc;
    // When either check fails, *position is left as it was, so a loop from FirstPos can end on
    // VDB_ERR_NOT_FOUND.
    if (!Valid(*position) || !Valid(*position + 1))
        return VDB_ERR_NOT_FOUND;
    ++*position;
    return VDB_OK;
}

long BoxListStore::Item(long position, tagBOX_INFORMATION* entry) const {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(entry != nullptr); rc != VDB_OK)
        return rc;
    if (!Valid(position))
        return VDB_ERR_NOT_FOUND;
    *entry = m_data.entries[static_cast<size_t>(position - 1)];
    return VDB_OK;
}

// A changed number can move the entry, so it may no longer be at position afterwards, and neither
// may its neighbours.
long BoxListStore::SetItem(long position, const tagBOX_INFORMATION* entry) {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(SoundEntry(entry)); rc != VDB_OK)
        return rc;
    if (!Valid(position))
        return VDB_ERR_NOT_FOUND;
    return SaveChange([&](BoxListData& list) {
        list.entries[static_cast<size_t>(position - 1)] = *entry;
        SortBoxEntries(list.entries);
    });
}

// An entry whose number is already listed goes behind those with the same number, and Find returns
// the first of them.
long BoxListStore::Add(const tagBOX_INFORMATION* entry) {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(SoundEntry(entry)); rc != VDB_OK)
        return rc;
    if (m_data.entries.size() >= kListMaxEntries)
        return VDB_ERR_LIST;
    return SaveChange([&](BoxListData& list) {
        list.entries.push_back(*entry);
        SortBoxEntries(list.entries);
    });
}

long BoxListStore::Find(long number, tagBOX_INFORMATION* entry, long* position) const {
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return VDB_ERR_NOT_OPEN;
    for (size_t i = 0; i < m_data.entries.size(); ++i) {
        if (m_data.entries[i].lBoxOrder == number) {
            if (entry)
                *entry = m_data.entries[i];
            if (position)
                *position = static_cast<long>(i + 1);
            return VDB_OK;
        }
    }
    return VDB_ERR_NOT_FOUND;
}

// Direction 1 finds the nearest number at or above the one given, any other value the nearest at
// or below. With boxes 3, 7 and 9 and number 5, direction 1 gives position 2 (box 7), otherwise
// position 1 (box 3). Both scans stop at the first hit, which is the nearest because the entries
// are sorted. As positions start at 1, found == 0 means no hit.
long BoxListStore::FindNear(long number, tagBOX_INFORMATION* entry, long direction, long* position) const {
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return VDB_ERR_NOT_OPEN;
    const auto& e = m_data.entries;
    long found = 0;
    if (direction == 1) {
        for (size_t i = 0; i < e.size() && !found; ++i)
            if (e[i].lBoxOrder >= number)
                found = static_cast<long>(i + 1);
    } else {
        for (size_t i = e.size(); i > 0 && !found; --i)
            if (e[i - 1].lBoxOrder <= number)
                found = static_cast<long>(i);
    }
    if (!found)
        return VDB_ERR_NOT_FOUND;
    if (entry)
        *entry = e[static_cast<size_t>(found - 1)];
    if (position)
        *position = found;
    return VDB_OK;
}

// The list is saved first, and the files are deleted after that; if the save fails, the box keeps
// both its entry and its files.
long BoxListStore::Remove(long position, bool deleteBox) {
    tagBOX_INFORMATION gone;
    RemovedBox removed;
    {
        std::lock_guard lock(m_mutex);
        if (!m_bOpen)
            return VDB_ERR_NOT_OPEN;
        if (!Valid(position))
            return VDB_ERR_NOT_FOUND;
        gone = m_data.entries[static_cast<size_t>(position - 1)];
        const long rc =
            SaveChange([&](BoxListData& list) { list.entries.erase(list.entries.begin() + (position - 1)); });
        if (rc != VDB_OK)
            return rc;
        // The entry and the callback are copied under the lock, so the deletion and the callback
        // below run without holding it.
        removed = m_removed;
    }
    if (deleteBox) {
        std::error_code ec;
        const std::string box = BoxPathOf(gone);
        // Errors from deleting are not returned: a file that is already gone still counts as
        // removed, and the callback is made either way.
        std::filesystem::remove(LocalPath(box + ".box"), ec);
        std::filesystem::remove(LocalPath(box + ".bix"), ec);
        if (removed)
            removed(CVUtil::GetPathDrive(box.c_str()), gone.lBoxOrder);
    }
    return VDB_OK;
}

long BoxListStore::ChangeNumber(long from, long to) {
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return VDB_ERR_NOT_OPEN;
    for (size_t i = 0; i < m_data.entries.size(); ++i) {
        if (m_data.entries[i].lBoxOrder == from) {
            // The change works on a copy of m_data, where index i still names the same entry; the
            // sort comes last because it may move it.
            return SaveChange([&](BoxListData& list) {
                list.entries[i].lBoxOrder = static_cast<int32_t>(to);
                SortBoxEntries(list.entries);
            });
        }
    }
    return VDB_ERR_NOT_FOUND;
}

long BoxListStore::TotalWritten(long* count) const {
    std::lock_guard lock(m_mutex);
    if (const long rc = Ready(count != nullptr); rc != VDB_OK)
        return rc;
    *count = m_data.totalWritten;
    return VDB_OK;
}

long BoxListStore::SetTotalWritten(long count) {
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return VDB_ERR_NOT_OPEN;
    return SaveChange([&](BoxListData& list) { list.totalWritten = static_cast<int32_t>(count); });
}

// Takes no lock itself, since Find locks and hands back a copy of the entry; the box file is then
// read without blocking other callers. An unknown box, a closed store or an unreadable index gives
// 0.
int BoxListStore::IsBoxWriting(long number) const {
    tagBOX_INFORMATION entry;
    if (Find(number, &entry, nullptr) != VDB_OK)
        return 0;
    VdbFile index;
    if (!index.Open(LocalPath(BoxPathOf(entry) + ".bix"), VdbFile::Mode::Read))
        return 0;
    // Either generation: the state word sits at the same place.
    for (const FrameLayout& layout : {kLayoutGen2, kLayoutGen1}) {
        IndexHeader header(layout);
        int copy = 0;
        if (ReadIndexHeader(layout, index, header, copy))
            return (header.Word(kIxState) & kStateWriting) ? 1 : 0;
    }
    return 0;
}

// Returns a copy, so the caller can walk it while others change the list.
std::vector<tagBOX_INFORMATION> BoxListStore::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_data.entries;
}

// Rises with each change of the list in memory, so a caller can tell from an equal value that its
// copy of the entries is still current.
uint64_t BoxListStore::Version() const {
    std::lock_guard lock(m_mutex);
    return m_nVersion;
}

long BoxListStore::Refresh() {
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return VDB_ERR_NOT_OPEN;
    // Read before the load: if the file is replaced while it is being loaded, the older stamp is
    // kept and the next call loads again.
    const int64_t stamp = StampOf(m_localList);
    if (stamp == m_stamp)
        return VDB_OK;
    BoxListData data;
    const long rc = LoadBoxList(ListPath(), data);
    if (rc != VDB_OK)
        return rc; // keep what was known; the writer may be between its steps
    // The site held in memory outlasts the reload, because Open may have been given one that
    // differs from the file's.
    const GUID site = m_data.site;
    m_data = std::move(data);
    m_data.site = site;
    m_stamp = stamp;
    ++m_nVersion;
    return VDB_OK;
}

} // namespace vdb
