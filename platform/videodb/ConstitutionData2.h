// The box list of a second-generation store (Box.lst in the store folder): the boxes in box
// order with their folder and name, the number of the box written last, and whether a writer
// has a box. Positions count from 1 (the first, oldest box); 0 is no position. Every change is
// saved at once. Thread-safe.
#pragma once

#include "libs/videostore/StoreRecords.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/Identify.h"

#include <string>
#include <vector>

class CTotalIndexManager2;
class CVIFManager;

class CConstitutionData2 {
public:
    CConstitutionData2() = default;
    CConstitutionData2(const CConstitutionData2&) = delete;
    CConstitutionData2& operator=(const CConstitutionData2&) = delete;

    // Opens the list of folder. mode 2 starts an empty list when the folder has none (a store
    // that grows box by box); any other mode needs the list. The two texts and the last two
    // numbers are reserved. When boxes are deleted their records leave index (may be null).
    virtual long Open(const GUID* site, const char* name, const char* text, const char* folder,
                      CTotalIndexManager2* index, long mode, CVIFManager* siteInfo, long reserved1,
                      long reserved2);
    virtual ~CConstitutionData2();

    // The store folder as given to Open.
    std::string GetPath() const { return m_store.Folder(); }
    long GetSUID(GUID* site) const;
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
    long Close();

    // For readers: the entries as they stand, after reading the list again when it changed.
    std::vector<tagBOX_INFORMATION> GetEntries();
    CVIFManager* GetSiteInformation() const { return m_pSite; }

private:
    vdb::BoxListStore m_store;
    CVIFManager* m_pSite = nullptr;
};
