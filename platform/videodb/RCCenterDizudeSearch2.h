// The search cache of a connected site: what remote playback fetched (box headers, blocks of
// index records and frames) kept in a folder, so that playing the same time again asks the site
// only for what is missing, and the search-data reader (CRCCenterLocalSearch2) plays it later
// without the site.
//
// The controller walks the site's index records, not only the frames it holds: a move answers a
// frame with its picture when the cache has it, else the frame's index record alone (data
// length 0, its number inside the box in the first word) for the caller to fetch. When a move
// needs a box header or a block of records that the cache lacks, it answers 2805 or 2705 and
// names what is missing; the caller fetches it, adds it and moves again.
//
// Folder: for each site box N, "N.shd" (the site's box header) and "N.sbl" (the blocks of
// records fetched, appended), and the frames in the engine's own box files "N.bix"/"N.box" (box
// number N, frames in time order). Frames reach the box files in groups: a group is merged with
// what the box holds and the box is written anew, since frames arrive in any order (backward
// play, jumps) and a box must hold them in time order.
#pragma once

#include "platform/storerecords/SIBoxFrameID.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/videodb/Identify.h"
#include "platform/videodb/VdbFormat.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CVFrame2;
class CVIFManager;

// Answers of MoveFrame beside the common ones (ReadController2.h).
inline constexpr long RC_ERR_NO_BOX_HEADER = 2805; // the header of *outBox is not cached
inline constexpr long RC_ERR_NO_INDEX = 2705;      // the block *outSubId of *outBox is not cached
inline constexpr long RC_ERR_FRAME_DROPPED = 2806; // a frame whose key frame could not be had
// Extra MoveFrame bits of the remote form: enter the box at its first (0x1) or last (0x2) record.
inline constexpr long RC_ENTER_FIRST = 0x1;
inline constexpr long RC_ENTER_LAST = 0x2;
inline constexpr long RC_NEW_BOX = 0x20;

class CRCCenterDizudeSearch2 {
public:
    // Records per block of a box's index, as the site hands them out.
    static constexpr long kBlockRecords = 1024;
    // The most records a box header may announce; a larger count is refused.
    static constexpr uint32_t kMaxRecords = 1u << 22;
    // Frames held in memory before they are merged into their box files.
    static constexpr size_t kMergeFrames = 256;
    static constexpr size_t kMergeBytes = 32u << 20;

    CRCCenterDizudeSearch2();
    virtual ~CRCCenterDizudeSearch2();
    CRCCenterDizudeSearch2(const CRCCenterDizudeSearch2&) = delete;
    CRCCenterDizudeSearch2& operator=(const CRCCenterDizudeSearch2&) = delete;

    // Opens (or starts) the cache in the folder, which must exist. 0, 1003, 2608.
    virtual long Create(const char* folder, CVIFManager* siteInfo);
    // Writes the frames still held in memory and lets go of the folder.
    virtual long Destroy();

    // Moves to a frame. Positioning (0x10000, 0x100000 or 0x200000): at the record of id in box
    // (subId: the block that holds it, as the site said). 0x1 / 0x2: enter box at its first or
    // last record. Otherwise a step from the frame answered last. itemCount: the box's record
    // count on the site (0: unknown). Answers 0 with *frame (the caller's), 2805, 2705, 2404
    // (no further frame), 2405, 2501, 3101, 1003, 1004. *outBox names the box of the frame or
    // of what is missing.
    virtual long MoveFrame(long flags, long camera, CSIBoxFrameID* id, unsigned long itemCount,
                           tagIDENTIFY* box, long subId, tagIDENTIFY* outBox, long* outSubId,
                           CVFrame2** frame);
    // 0 when the box's header is cached, else 2805.
    virtual long IsBoxExist(const tagIDENTIFY* box);
    // Records the cached header of the box announces.
    virtual long GetItemCount(const tagIDENTIFY* box, unsigned long* count);
    // Caches (or replaces) a box header. 0, 1003 for a header that fails its checks.
    virtual long AddBox(const CSIhBoxFileIndex* header);
    // Non-zero when that block of the box is missing.
    virtual long IsSubIDExist(const tagIDENTIFY* box, long subId);
    // Caches a block of records (count at most kBlockRecords; records whose camera lies outside
    // 0-15 are kept but never answered). The second form is for the box of the last 2705.
    virtual long AddIndex(const tagIDENTIFY* box, long subId, const CSIBoxIndex* records, long count);
    virtual long AddIndex(long subId, const CSIBoxIndex* records, long count);
    // Caches a frame of the box answered last; it must be one of that box's records. 0, 1003.
    virtual long WriteFrame(CVFrame2* frame);
    // Deletes the oldest cached box (headers, records and frames). 0, or 2405 when none.
    virtual long RemoveFirstBox();
    // 1 ends a move in progress (3101) until 0.
    virtual long SearchStop(int stop);
    virtual long SetCameraSelect(long mask);
    // The cameras a move may answer (bit n: camera n).
    uint32_t GetCameraSelect() const { return m_nCameraMask.load() & 0xFFFF; }

    // The record answered last. A caller whose move could not be completed (the picture of the
    // record never arrived) puts the one before back, so the next step goes on from the frame
    // on show instead of from one that was never shown.
    struct Cursor {
        int32_t box = 0;
        uint32_t record = 0;
        bool valid = false;
    };
    Cursor GetCursor();
    void SetCursor(const Cursor& cursor);

    // Writes the frames held in memory into their box files now.
    long Flush();
    const std::string& Folder() const { return m_folder; }

private:
    struct Box {
        CSIhBoxFileIndex header;
        uint32_t count = 0;
        // The records by block of kBlockRecords, each made when the site's block arrives: a header
        // may announce kMaxRecords, but only the blocks sent take room.
        std::vector<std::unique_ptr<CSIBoxIndex[]>> records;
        std::vector<uint8_t> blocks; // 1 per cached block
        // Record i (below count); an empty record where its block never came.
        const CSIBoxIndex& Record(size_t i) const;
        // The block's records, made (empty) when it has none yet; null when no memory is left.
        CSIBoxIndex* Block(size_t block);
        bool framesLoaded = false;
        uint32_t dataCapacity = 0;
        std::map<uint32_t, vdb::tagVDB_INDEX_RECORD> onDisk; // frame number -> record in N.box
        std::map<uint32_t, std::vector<uint8_t>> pending;    // frame number -> bytes to write
    };
    Box* Find(int32_t box);
    void LoadFolder();
    void LoadFrames(int32_t number, Box& box);
    long WriteHeaderFile(int32_t number, const Box& box);
    long AppendBlockFile(int32_t number, long subId, const CSIBoxIndex* records, long count);
    long MergeBox(int32_t number, Box& box);
    bool Matches(const CSIBoxIndex& r, long flags, long camera) const;
    // A frame for the record: the cached picture, else the record alone. 0 or 1003.
    long MakeFrame(int32_t number, Box& box, uint32_t record, CVFrame2** frame);
    // Finds the record of id in the box; false when the block that must hold it is missing.
    long Locate(int32_t number, Box& box, const CSIBoxFrameID& id, long subId, bool forward, uint32_t& at,
                long* outSubId);
    // The matching record from at (inclusive) in the direction: 0, 2705 (missing block), or
    // 2404 when the box has no further one.
    long Scan(int32_t number, Box& box, uint32_t& at, bool forward, long flags, long camera, long* outSubId);
    std::string BasePath(int32_t number) const;

    std::recursive_mutex m_lock;
    std::string m_folder;
    CVIFManager* m_pSite = nullptr;
    bool m_bCreated = false;
    std::map<int32_t, Box> m_boxes;
    Cursor m_cur;
    int32_t m_lastMissingBox = 0; // box of the last 2705
    size_t m_pendingFrames = 0;
    size_t m_pendingBytes = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<uint32_t> m_nCameraMask{0xFFFF};
};
