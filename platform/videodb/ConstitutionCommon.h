// What the box lists of both generations share (CConstitutionData and CConstitutionData2): the
// boxes of a store folder's Box.lst in box order with their folder and name, the number of the box
// written last, and whether a writer has a box. Positions count from 1 (the first, oldest box); 0
// is no position. Every change is saved at once. Thread-safe.
#pragma once

#include "platform/base/Ascii.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/Identify.h"
#include "platform/videodb/TotalIndexCore.h"
#include "platform/videodb/VdbCodes.h"

#include <string>
#include <vector>

namespace vdb {

class ConstitutionCommon {
public:
    ConstitutionCommon() = default;
    ConstitutionCommon(const ConstitutionCommon&) = delete;
    ConstitutionCommon& operator=(const ConstitutionCommon&) = delete;
    virtual ~ConstitutionCommon() = default;

    // The store folder as given to Open.
    std::string GetPath() const { return m_store.Folder(); }
    long GetSUID(GUID* site) const {
        if (!site)
            return VDB_ERR_BAD_ARGUMENT;
        if (!m_store.IsOpen())
            return VDB_ERR_NOT_OPEN;
        *site = m_store.Site();
        return VDB_OK;
    }
    long GetFirstItemPos(long* position) const { return m_store.FirstPos(position); }
    long GetLastItemPos(long* position) const { return m_store.LastPos(position); }
    // Non-zero when there is no next position.
    long GetNextItemPos(long* position) const { return m_store.NextPos(position); }
    long GetPositionItem(long position, tagBOX_INFORMATION* entry) const {
        return m_store.Item(position, entry);
    }
    long SetItem(long position, const tagBOX_INFORMATION* entry) { return m_store.SetItem(position, entry); }
    long AddBox(const tagBOX_INFORMATION* entry) { return m_store.Add(entry); }
    // The box numbered id. 0, or 2608.
    long Find(long id, tagBOX_INFORMATION* entry, long* position = nullptr) const {
        return m_store.Find(id, entry, position);
    }
    // direction 1: the first box numbered id or above; otherwise the last numbered id or below.
    long FindNeer(long id, tagBOX_INFORMATION* entry, long direction, long* position = nullptr) const {
        return m_store.FindNear(id, entry, direction, position);
    }
    // deleteBox 1 also deletes the box's two files.
    long RemoveItem(long position, int deleteBox) { return m_store.Remove(position, deleteBox == 1); }
    long ChangeBoxID(long id, long newId) { return m_store.ChangeNumber(id, newId); }
    long GetTotalWritedBoxCount(long* count) const { return m_store.TotalWritten(count); }
    long SetTotalWritedBoxCount(long count) { return m_store.SetTotalWritten(count); }
    // 1 while a writer has the box.
    int IsFileWrite(tagIDENTIFY* box) const { return box ? m_store.IsBoxWriting(box->lBoxID) : 0; }
    int IsFileWrite(long id) const { return m_store.IsBoxWriting(id); }
    long Close() {
        m_store.Close();
        return VDB_OK;
    }

    // For readers: the entries as they stand, after reading the list again when it changed.
    std::vector<tagBOX_INFORMATION> GetEntries() {
        m_store.Refresh();
        return m_store.Entries();
    }
    // For readers: a number that moves whenever GetEntries may answer differently (the list is
    // read again first when its file changed), so a reader copies the entries only then.
    uint64_t GetVersion() {
        m_store.Refresh();
        return m_store.Version();
    }

protected:
    // Opens the list of folder. mode 2 (a store that grows box by box) makes the list from the
    // folder's box files when it is missing or damaged, an empty one when there are none; any
    // other mode needs the list. When boxes are deleted their records
    // leave index (either generation's total index manager; may be null).
    template <typename IndexManagerT>
    long OpenList(const GUID* site, const char* folder, IndexManagerT* index, long mode) {
        if (!folder)
            return VDB_ERR_BAD_ARGUMENT;
        BoxListStore::RemovedBox removed;
        if (index) {
            removed = [index](const std::string& drive, int32_t number) {
                tagIDENTIFY box{number};
                const long driveNumber = drive.empty() ? kDriveAll : plat::LowerAscii(drive[0]) - 'a';
                index->RemoveIndex(driveNumber, &box, 1);
            };
        }
        return m_store.Open(site, folder, mode == 2, std::move(removed));
    }

    BoxListStore m_store;
};

} // namespace vdb
