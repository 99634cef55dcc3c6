// The writer of one store of second-generation frames. Frames go into numbered boxes listed in
// the store's box list, and per-minute time-index records into the store's index files. The
// store is a ring of boxes made beforehand (reused oldest first) or, with option 0x10, a growing
// store that makes a new box whenever one is full and deletes the oldest while the disk is short
// of space. The slow work runs on the writer's own worker thread: closing a full box, appending
// finished time-index records and removing index entries of overwritten boxes; the recording
// thread posts it there through a bounded queue (and does it itself when the queue is full).
//
// Every box handed over for closing is closed: boxes wait in a list until the thread has closed
// them, a box about to be reused is closed first, and Destroy joins the thread before it closes
// what is left. Calling order: Create, PutFrame for every frame, Destroy (or the destructor).
#pragma once

#include "libs/engine/ThreadMessageQueue.h"
#include "libs/engine/TimeIndexQueue.h"
#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/base/Thread.h"
#include "platform/tools/VTime.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBoxManagerWriter2;
class CConstitutionData2;
class CSIBoxIndex;
class CSIhBoxFileFrame;
class CSIhBoxFileIndex;
class CTotalIndexManager2;
class CVFrame2;
class CVIFManager;
struct tagBOX_INFORMATION;
struct tagFRAMEGROUP2;

// Messages of the worker thread.
inline constexpr uint32_t WM_VDB_WRITE_INDEX = 2227;  // wParam 3: write the records of kind lParam;
                                                      // wParam 4: close the boxes handed over
inline constexpr uint32_t WM_VDB_REMOVE_INDEX = 2228; // wParam: drive number << 24 | day; lParam:
                                                      // hundredths. Removes records up to then
inline constexpr uint32_t VDB_WRITE_INDEX_KIND = 3;
inline constexpr uint32_t VDB_WRITE_CLOSE_BOX = 4;
inline constexpr uint32_t VDB_DRIVE_ALL = 255;

inline constexpr long VDB_OPTION_GROWING = 0x10; // option bit: a growing store

class CVThreadWriteManager2 {
public:
    // Boxes that may wait for the worker thread; beyond them the recording thread closes the
    // oldest itself.
    static constexpr size_t kMaxClosing = 4;

    CVThreadWriteManager2();
    CVThreadWriteManager2(const CVThreadWriteManager2&) = delete;
    CVThreadWriteManager2& operator=(const CVThreadWriteManager2&) = delete;
    // Ends the worker thread: sets the exit event and joins it (the thread first finishes what
    // was posted to it).
    virtual void Exit();
    virtual ~CVThreadWriteManager2();

    // Opens the store for writing. The writer registers the store folder's four index files with
    // index (making them when the folder has none). The box list and index stay the caller's.
    // 0, or the error of the box opening (then nothing is open and PutFrame answers 1004).
    long Create(CConstitutionData2* boxList, CTotalIndexManager2* index, long boxIndexSize, long boxDataSize,
                long options, unsigned long reserveBytes, CVIFManager* site);
    // Stops the thread, closes every box and writes every time-index record. 0.
    long Destroy();

    // Writes one frame, changing box first when it does not fit the current one. 0; 1003 for a
    // frame without a header; 1004 without a box; 2603 for a frame larger than any box; a box
    // change's or the write's error (the frame is then not written, nor indexed).
    long PutFrame(CVFrame2* frame);
    long PutFrame(tagFRAMEGROUP2* group);

    // The current box's index path, or 1004.
    long GetCurrentBoxPath(std::string* out);
    long Lock();
    long Unlock();
    // Index records older than minutes are removed after every minute (0 or less: never).
    void SetRemoveTime(long minutes);

protected:
    long _OpenBox();
    long _OpenBoxByCreate();
    long _OpenBoxByOpen();
    // The last written box of a ring lost every header: its files go aside and a fresh box of the
    // next number takes its list entry.
    long _ReplaceDamagedBox(const tagBOX_INFORMATION& listed, long position);
    long _CreateBox();
    long _ChangeBox();
    long _ProcessBoxFull(const CSIBoxIndex* header);
    void _RemoveFirstBox();
    void _ClearBoxTime(const char* path, CSIhBoxFileIndex* index, CSIhBoxFileFrame* frame);
    void _TimerProcess(const CSIBoxIndex* header);
    long _WriteIndex(long kind);
    void _CloseBox();
    long _CreateIndexFiles(const char* folder);
    void _Recovery();
    void RemoveLastTime();
    unsigned ThreadProc();
    static unsigned cbThreadProc(void* self);

private:
    template <typename Write> long Put(const CSIBoxIndex* header, Write write);
    // Posts to the thread, or does the work here when no thread runs or its queue is full.
    void Post(uint32_t message, uint32_t wParam, int32_t lParam);
    void Dispatch(const tagTHREAD_MESSAGE& message);
    void HandOver(std::unique_ptr<CBoxManagerWriter2> box);
    // Closes the boxes handed over whose path is path (every one when path is null).
    void CloseHandedOver(const std::string* path);
    bool FitsABox(const CSIBoxIndex* header) const;
    long FreeBoxName(const std::string& folder, long& number);

    plat::Thread m_Thread;
    plat::Event m_ExitEvent{false};
    CThreadMessageQueue m_Messages;
    CConstitutionData2* m_pBoxList = nullptr;
    plat::CriticalSection m_Lock;
    long m_nRemoveTime = 0;
    CVTime m_LastReopen;
    long m_nBoxPosition = -1;
    long m_nOptions = 0;
    std::unique_ptr<CBoxManagerWriter2> m_pCurrent;
    std::mutex m_ClosingLock; // held while a handed-over box is closed
    std::vector<std::unique_ptr<CBoxManagerWriter2>> m_Closing;
    CTotalIndexManager2* m_pIndex = nullptr;
    long m_nBoxIndexSize = 0;
    long m_nBoxDataSize = 0;
    unsigned long m_nReserve = 0;
    CVIFManager* m_pSite = nullptr;
    std::string m_strDrive;
    std::unique_ptr<CTimeIndexQueue> m_pQueues;
    // The index manager and folder whose files were registered, so a second Create over the
    // same ones does not register them twice.
    CTotalIndexManager2* m_pRegisteredIndex = nullptr;
    std::string m_strRegisteredFolder;
};
