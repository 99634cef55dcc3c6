// The working part of the box managers of both generations: makes a box's two files, loads a
// box for writing (new, reused or continued) or for reading, appends frames, commits, recovers
// and empties it. Frames go to the data file in one write each; their index records are
// gathered and written in small groups, and the header's committed count moves only after both
// files have been synced, so a reader trusts a record below it and checks every frame above it.
#pragma once

#include "platform/videodb/BackgroundSync.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/VdbFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct iovec;

namespace vdb {

// Open modes of LoadBox, as the box managers' callers pass them.
inline constexpr long kLoadNew = 1;      // a new or reused box, with the headers given
inline constexpr long kLoadRead = 2;     // read only
inline constexpr long kLoadContinue = 5; // continue after the last sound frame

class BoxCore {
public:
    explicit BoxCore(const FrameLayout& layout);
    BoxCore(const BoxCore&) = delete;
    BoxCore& operator=(const BoxCore&) = delete;
    ~BoxCore();

    // Makes path.bix and path.box (replacing any), sized and reserved on the disk, for box
    // number; the headers written are copied out when asked for.
    static long CreateFiles(const FrameLayout& layout, const std::string& path, const GUID* site, long number,
                            long indexSize, long dataSize, IndexHeader* indexOut, DataHeader* dataOut);

    // path is the box path without extension. indexHeader and dataWords (8 words) are the
    // caller's headers for kLoadNew (either may be null).
    long Load(const std::string& path, long indexSize, long dataSize, long mode, const uint8_t* indexHeader,
              const uint32_t* dataWords);
    // Appends one frame made of pieces (the frame's index header first); length is their sum.
    long Write(const iovec* pieces, int count, uint32_t length);
    bool IsDataFull(uint64_t dataLength) const;
    bool IsIndexFull() const;

    // Gathered records to the disk (no sync).
    long FlushRecords();
    // Records to the disk and the header written. With sync the frames written so far are synced
    // on a background thread, and the header's committed count takes them in at the first call
    // after that sync (so a recorder never waits for the disk). Without sync the count stays.
    long Commit(bool sync);
    // Everything to the disk now: frames, records, and the committed count in the header.
    long Flush();
    // Commits, marks the box closed and closes the files.
    long Close();
    // Brings the box's state on the disk up to date (gathered records, a finished commit); the
    // files stay open.
    long Reopen();
    // After a kLoadContinue: repairs the box when it was not closed cleanly or frames lie past
    // the committed count (records rewritten, the slot after the last frame cleared, committed).
    // hi and lo receive the last sound frame's time (0, 0 when none).
    long Recover(uint32_t& hi, uint32_t& lo, bool& repaired);
    // Empties the box under a new number.
    long SetEmpty(int32_t number);
    // Takes the box number and site of caller headers (either may be null) and commits.
    long SetHeaders(const uint8_t* indexHeader, const uint32_t* dataWords, bool sync);

    bool IsOpen() const { return m_index.IsOpen() && m_data.IsOpen(); }
    bool IsWritable() const { return IsOpen() && m_index.IsWritable(); }
    int32_t BoxNumber() const { return m_nNumber; }
    uint32_t Count() const { return m_nCount; }
    const std::string& Path() const { return m_path; }
    // The headers as they stand (committed count and data end).
    IndexHeader CurrentIndexHeader() const;
    DataHeader CurrentDataHeader() const;
    bool LastRecord(tagVDB_INDEX_RECORD& record) const;
    const FrameLayout& Layout() const { return m_layout; }

private:
    long OpenFiles(bool writable, bool create);
    long WriteIndexHeader(bool sync);
    long WriteDataHeader(bool sync);
    long ClearSlot(uint32_t slot);
    // Takes in a commit the background sync finished: raises the committed count, writes the header.
    long TakeSynced();
    // Waits for the background sync and takes in what it finished.
    long SettleSync();
    void NoteTime(const tagVDB_INDEX_RECORD& record);
    void Reset();

    FrameLayout m_layout;
    std::string m_path;
    VdbFile m_index;
    VdbFile m_data;
    IndexHeader m_indexHeader; // the caller-visible words (number, site) between writes
    DataHeader m_dataHeader;
    int m_nIndexCopy = 1; // copy written last; the next write goes to the other
    int m_nDataCopy = 1;
    uint32_t m_nSequence = 0;
    int32_t m_nNumber = -1;
    uint32_t m_nIndexCapacity = 0;
    uint32_t m_nDataCapacity = 0;
    uint32_t m_nCount = 0;
    uint32_t m_nOnDisk = 0; // records written to the index file
    uint32_t m_nCommitted = 0;
    uint32_t m_nDataEnd = kHeaderRegion;
    uint32_t m_nCommittedEnd = kHeaderRegion;
    uint32_t m_nWritebackFrom = kHeaderRegion; // data not yet handed to the disk's writeback
    uint32_t m_nFirst[2] = {0, 0};
    uint32_t m_nLast[2] = {0, 0};
    static constexpr TimeKey kNoFrameYet = INT64_MIN;
    TimeKey m_nLatest = kNoFrameYet; // the latest frame time noted so far
    uint32_t m_nStepBack = 0;        // the most a frame's time stepped behind the latest before it
    bool m_bWritingMarked = false;   // the header on disk says a writer has the box
    bool m_bNeedsRepair = false;
    std::vector<tagVDB_INDEX_RECORD> m_pending; // records of frames m_nOnDisk .. m_nCount - 1
    tagVDB_INDEX_RECORD m_last{};
    BackgroundSync m_sync;
};

} // namespace vdb
