/*
 * Keeps a folder cache of a site's boxes and walks their frames in either direction. A box has a
 * header (.shd), blocks of index records (.sbl) and pictures (.box with .bix). When a header or
 * block is missing, MoveFrame answers with a code that says so and names the box or block; the
 * caller supplies it through AddBox or AddIndex and repeats the request. A frame whose picture is
 * not held comes back as its record alone, and WriteFrame takes the picture in. Pictures wait in
 * memory until Flush merges them into their box files.
 */
#include "platform/videodb/RCCenterDizudeSearch2.h"

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/BoxManagerBase2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/Crc32c.h"
#include "platform/videodb/ReadController2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

namespace {

// Written low byte first, so the file itself begins with the letters D, Z, S, H.
constexpr uint32_t kHeaderMagic = 0x48535A44; // "DZSH"
constexpr uint32_t kBlockMagic = 0x42535A44;  // "DZSB"
constexpr uint32_t kFileVersion = 1;
// Positions in the header's dwHead of the box number and the record count, the two words AddBox
// relies on.
constexpr int kWordBoxNumber = 2;
constexpr int kWordCount = 3;
// Magic and version (4 bytes each), the box header, then a 4-byte checksum over all that comes
// before it.
constexpr size_t kHeaderFileSize = 8 + sizeof(CSIhBoxFileIndex) + 4;
constexpr size_t kBlockHead = 12; // magic, sub id, count
// A walk looks at the stop request this often.
constexpr uint32_t kStopEvery = 256;
// Room a merged box keeps beyond its frames, for the next merge to fit without a new size.
constexpr uint32_t kSpareRecords = 64;

using TimeOrder = std::pair<uint64_t, uint32_t>; // time key with camera, frame number

// One number that orders by time first and camera second. Day 0, hundredth 100, camera 3 gives 100
// * 16 + 3 = 1603. The camera takes the low four bits, so two cameras at the same instant still
// have different keys.
uint64_t KeyOf(const CSIBoxFrameID& id) {
    return (uint64_t(id.GetTotalDay()) * uint64_t(CVTime::kCSecPerDay) + id.GetCSecPDay()) * 16 +
           (id.GetCamera() & 15);
}

// Pads to eight digits: 42 with ".shd" becomes "00000042.shd", the twelve characters LoadFolder
// looks for.
std::string NumberName(int32_t number, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d%s", static_cast<int>(number), extension);
    return name;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        vdb::VdbFile file;
        std::error_code ec;
        // A leftover of an interrupted write goes first, so that none of its bytes can end up in
        // the new file.
        std::filesystem::remove(temp, ec);
        if (!file.Open(temp, vdb::VdbFile::Mode::Create) || !file.WriteAt(0, bytes.data(), bytes.size()) ||
            !file.SyncData())
            return false;
    }
    std::error_code ec;
    // The data is synced and the file object gone before the rename, so the final name never
    // stands for a half-written file.
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

} // namespace

CRCCenterDizudeSearch2::CRCCenterDizudeSearch2() = default;

CRCCenterDizudeSearch2::~CRCCenterDizudeSearch2() {
    // Destroy also merges the pictures still waiting in memory.
    Destroy();
}

std::string CRCCenterDizudeSearch2::BasePath(int32_t number) const {
    return vdb::JoinPath(m_folder, NumberName(number, ""));
}

long CRCCenterDizudeSearch2::Create(const char* folder, CVIFManager* siteInfo) {
    // Destroy takes the lock itself and comes before the argument checks, so a call that fails on
    // its folder leaves the object closed.
    Destroy();
    std::lock_guard lock(m_lock);
    if (!folder || !*folder)
        return VDB_ERR_BAD_ARGUMENT;
    if (!CVUtil::IsDirectory(folder))
        return VDB_ERR_NOT_FOUND;
    m_folder = folder;
    m_pSite = siteInfo;
    LoadFolder();
    // Set only after LoadFolder: while it is false AddBox writes no header file, and the headers
    // just read are not written back.
    m_bCreated = true;
    return VDB_OK;
}

long CRCCenterDizudeSearch2::Destroy() {
    std::lock_guard lock(m_lock);
    if (!m_bCreated)
        return VDB_OK;
    // Must come before the boxes are cleared, since the waiting pictures live in them. Flush takes
    // m_lock again under this lock, as AddBox does under Create's, so the mutex has to be a
    // recursive one.
    Flush();
    m_boxes.clear();
    m_cur = Cursor{};
    m_bCreated = false;
    return VDB_OK;
}

void CRCCenterDizudeSearch2::LoadFolder() {
    m_boxes.clear();
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields no items and the cache starts empty.
    for (const auto& item : std::filesystem::directory_iterator(vdb::LocalPath(m_folder), ec)) {
        const std::string name = item.path().filename().string();
        if (name.size() != 12 || name.compare(8, 4, ".shd") != 0)
            continue;
        std::vector<uint8_t> bytes;
        if (!vdb::ReadWholeFile(item.path(), kHeaderFileSize, bytes) || bytes.size() != kHeaderFileSize ||
            plat::ReadLe32(bytes.data()) != kHeaderMagic ||
            plat::ReadLe32(bytes.data() + kHeaderFileSize - 4) !=
                vdb::Crc32c(0, bytes.data(), kHeaderFileSize - 4))
            continue;
        CSIhBoxFileIndex header;
        std::memcpy(static_cast<void*>(&header), bytes.data() + 8, sizeof header);
        if (AddBox(&header) != VDB_OK)
            continue;
        // The number comes from the checked header, not from the file name, and it decides which
        // .sbl file is read.
        const auto number = static_cast<int32_t>(header.dwHead[kWordBoxNumber]);
        Box* box = Find(number);
        // The blocks, each taken whole when its checksum holds; a torn tail ends the file.
        vdb::VdbFile blocks;
        if (!box || !blocks.Open(vdb::LocalPath(BasePath(number) + ".sbl"), vdb::VdbFile::Mode::Read))
            continue;
        const uint64_t size = blocks.Size();
        uint64_t at = 0;
        std::vector<uint8_t> block;
        while (at + kBlockHead + 4 <= size) {
            uint8_t head[kBlockHead];
            if (!blocks.ReadAt(at, head, sizeof head) || plat::ReadLe32(head) != kBlockMagic)
                break;
            const auto subId = static_cast<int32_t>(plat::ReadLe32(head + 4));
            const uint32_t count = plat::ReadLe32(head + 8);
            // Tested before the length is worked out, so a damaged count cannot ask for a huge
            // buffer.
            if (count > uint32_t(kBlockRecords))
                break;
            const size_t length = kBlockHead + size_t(count) * sizeof(CSIBoxIndex) + 4;
            if (at + length > size)
                break;
            block.resize(length);
            if (!blocks.ReadAt(at, block.data(), length) ||
                plat::ReadLe32(block.data() + length - 4) != vdb::Crc32c(0, block.data(), length - 4))
                break;
            std::vector<CSIBoxIndex> records(count);
            if (count)
                std::memcpy(static_cast<void*>(records.data()), block.data() + kBlockHead,
                            size_t(count) * sizeof(CSIBoxIndex));
            // Taken into memory only: the file holds it already.
            const size_t b = size_t(subId) / size_t(kBlockRecords);
            // The sub id is the number of a block's first record, so 2 * kBlockRecords names block
            // 2. A block that does not fit the box is passed over, and reading goes on behind it.
            // When a sub id occurs twice, the later block overwrites the earlier one.
            if (subId >= 0 && subId % kBlockRecords == 0 && b < box->blocks.size()) {
                CSIBoxIndex* kept = box->Block(b);
                if (!kept)
                    break;
                for (uint32_t i = 0; i < count && size_t(subId) + i < box->count; ++i)
                    kept[i] = records[i];
                box->blocks[b] = 1;
            }
            at += length;
        }
    }
}

// Gives a shared blank record for an index whose block is not in memory, so callers may ask for
// any index without a check.
const CSIBoxIndex& CRCCenterDizudeSearch2::Box::Record(size_t i) const {
    static const CSIBoxIndex kNone{};
    const size_t block = i / size_t(kBlockRecords);
    return block < records.size() && records[block] ? records[block][i % size_t(kBlockRecords)] : kNone;
}

// Makes the block's storage on first use. Null means the block lies past the box or there was no
// memory; the storage alone does not mark the block as held, which is what the blocks flag is for.
CSIBoxIndex* CRCCenterDizudeSearch2::Box::Block(size_t block) {
    if (block >= records.size())
        return nullptr;
    if (!records[block])
        records[block].reset(new (std::nothrow) CSIBoxIndex[kBlockRecords]);
    return records[block].get();
}

CRCCenterDizudeSearch2::Box* CRCCenterDizudeSearch2::Find(int32_t box) {
    auto it = m_boxes.find(box);
    return it == m_boxes.end() ? nullptr : &it->second;
}

// A null box gets the same answer as an unknown one.
long CRCCenterDizudeSearch2::IsBoxExist(const tagIDENTIFY* box) {
    std::lock_guard lock(m_lock);
    return box && Find(box->lBoxID) ? VDB_OK : RC_ERR_NO_BOX_HEADER;
}

long CRCCenterDizudeSearch2::GetItemCount(const tagIDENTIFY* box, unsigned long* count) {
    std::lock_guard lock(m_lock);
    if (!box || !count)
        return VDB_ERR_BAD_ARGUMENT;
    const Box* b = Find(box->lBoxID);
    if (!b)
        return RC_ERR_NO_BOX_HEADER;
    *count = b->count;
    return VDB_OK;
}

// Adds a box or renews a known one. Blocks already held stay held when the count grows, except a
// last block that was only partly filled; a smaller count drops the blocks past the new end.
long CRCCenterDizudeSearch2::AddBox(const CSIhBoxFileIndex* header) {
    std::lock_guard lock(m_lock);
    if (!header)
        return VDB_ERR_BAD_ARGUMENT;
    const auto number = static_cast<int32_t>(header->dwHead[kWordBoxNumber]);
    const uint32_t count = header->dwHead[kWordCount];
    // A box number at or below 0 holds nothing; a count past the bound is not a box's.
    if (number <= 0 || count > kMaxRecords)
        return VDB_ERR_BAD_ARGUMENT;
    const bool known = Find(number) != nullptr;
    Box& box = m_boxes[number];
    // Read before the header is replaced, as the growth test below needs the old count.
    const uint32_t had = known ? box.count : 0;
    box.header = *header;
    box.count = count;
    try {
        // Rounded up: kBlockRecords + 1 records take two blocks, and a count of 0 takes none.
        const size_t blocks = (size_t(count) + kBlockRecords - 1) / kBlockRecords;
        box.records.resize(blocks);
        box.blocks.resize(blocks, 0);
    } catch (const std::bad_alloc&) {
        m_boxes.erase(number);
        return VDB_ERR_BAD_ARGUMENT;
    }
    // A grown box's last block got records it did not have: it is fetched again.
    if (known && count > had && had % kBlockRecords != 0)
        box.blocks[size_t(had) / kBlockRecords] = 0;
    if (m_bCreated)
        WriteHeaderFile(number, box);
    return VDB_OK;
}

// Writes the layout LoadFolder checks: magic, version, header, checksum. A file whose checksum
// fails is ignored there, box and all.
long CRCCenterDizudeSearch2::WriteHeaderFile(int32_t number, const Box& box) {
    std::vector<uint8_t> bytes(kHeaderFileSize);
    plat::WriteLe32(bytes.data(), kHeaderMagic);
    plat::WriteLe32(bytes.data() + 4, kFileVersion);
    std::memcpy(bytes.data() + 8, &box.header, sizeof box.header);
    plat::WriteLe32(bytes.data() + kHeaderFileSize - 4, vdb::Crc32c(0, bytes.data(), kHeaderFileSize - 4));
    return WriteFileAtomically(vdb::LocalPath(BasePath(number) + ".shd"), bytes) ? VDB_OK : VDB_ERR_IO;
}

// Answers 0 when the block is held and 1 otherwise, also for an unknown box or a sub id that is
// not a multiple of kBlockRecords.
long CRCCenterDizudeSearch2::IsSubIDExist(const tagIDENTIFY* box, long subId) {
    std::lock_guard lock(m_lock);
    const Box* b = box ? Find(box->lBoxID) : nullptr;
    if (!b || subId < 0 || subId % kBlockRecords != 0)
        return 1;
    const size_t i = size_t(subId) / size_t(kBlockRecords);
    return i < b->blocks.size() && b->blocks[i] ? 0 : 1;
}

// Meant for right after MoveFrame answered RC_ERR_NO_INDEX: the block goes to the box that Scan or
// Locate found incomplete.
long CRCCenterDizudeSearch2::AddIndex(long subId, const CSIBoxIndex* records, long count) {
    tagIDENTIFY box{m_lastMissingBox};
    return AddIndex(&box, subId, records, count);
}

long CRCCenterDizudeSearch2::AddIndex(const tagIDENTIFY* box, long subId, const CSIBoxIndex* records,
                                      long count) {
    std::lock_guard lock(m_lock);
    Box* b = box ? Find(box->lBoxID) : nullptr;
    if (!b || (!records && count > 0) || count < 0 || count > kBlockRecords || subId < 0 ||
        subId % kBlockRecords != 0 || size_t(subId) >= b->count)
        return VDB_ERR_BAD_ARGUMENT;
    CSIBoxIndex* kept = b->Block(size_t(subId) / size_t(kBlockRecords));
    if (!kept)
        return VDB_ERR_BAD_ARGUMENT;
    // Records past the box's count (the site gave more than its header said) are not kept.
    const size_t room = std::min(size_t(count), size_t(b->count) - size_t(subId));
    // For a box of 2 records and sub id 0, room is 2 even when 3 records are given; the file below
    // gets the same shortened run.
    std::copy(records, records + room, kept);
    b->blocks[size_t(subId) / size_t(kBlockRecords)] = 1;
    AppendBlockFile(box->lBoxID, subId, records, static_cast<long>(room));
    return VDB_OK;
}

// Adds a block at the end of the box's .sbl file and changes nothing before it. A block sent again
// is simply added again, and LoadFolder lets the later one win.
long CRCCenterDizudeSearch2::AppendBlockFile(int32_t number, long subId, const CSIBoxIndex* records,
                                             long count) {
    if (!m_bCreated)
        return VDB_OK;
    std::vector<uint8_t> bytes(kBlockHead + size_t(count) * sizeof(CSIBoxIndex) + 4);
    plat::WriteLe32(bytes.data(), kBlockMagic);
    plat::WriteLe32(bytes.data() + 4, static_cast<uint32_t>(subId));
    plat::WriteLe32(bytes.data() + 8, static_cast<uint32_t>(count));
    if (count)
        std::memcpy(bytes.data() + kBlockHead, records, size_t(count) * sizeof(CSIBoxIndex));
    plat::WriteLe32(bytes.data() + bytes.size() - 4, vdb::Crc32c(0, bytes.data(), bytes.size() - 4));
    vdb::VdbFile file;
    if (!file.Open(vdb::LocalPath(BasePath(number) + ".sbl"), vdb::VdbFile::Mode::Create))
        return VDB_ERR_IO;
    return file.WriteAt(file.Size(), bytes.data(), bytes.size()) ? VDB_OK : VDB_ERR_IO;
}

void CRCCenterDizudeSearch2::LoadFrames(int32_t number, Box& box) {
    if (box.framesLoaded)
        return;
    // Set before the files are tried, so a box that has none yet is not looked up again at every
    // frame. MergeBox clears it to force a new scan.
    box.framesLoaded = true;
    vdb::VdbFile index, data;
    const std::string base = BasePath(number);
    if (!index.Open(vdb::LocalPath(base + ".bix"), vdb::VdbFile::Mode::Read) ||
        !data.Open(vdb::LocalPath(base + ".box"), vdb::VdbFile::Mode::Read))
        return;
    vdb::BoxScan scan;
    // Files that hold another box's number are left alone, and the box counts as having no
    // pictures.
    if (vdb::ScanBox(vdb::kLayoutGen2, index, data, scan) != VDB_OK || scan.boxNumber != number)
        return;
    box.dataCapacity = scan.dataCapacity;
    // A record whose dwDayCamera is 0 has no id to compare with, for instance because its block is
    // not held yet; the frame number alone then decides.
    for (const vdb::tagVDB_INDEX_RECORD& r : scan.records) {
        CSIBoxIndex h;
        std::memcpy(static_cast<void*>(&h), r.byHeader, sizeof h);
        // The first word is the frame's number in the site's box; one that does not name a
        // record of the same frame is not ours.
        if (h.dwLead < box.count &&
            (box.Record(h.dwLead).FrameID.dwDayCamera == 0 ||
             std::memcmp(&box.Record(h.dwLead).FrameID, &h.FrameID, sizeof h.FrameID) == 0))
            box.onDisk[h.dwLead] = r;
    }
}

// RC_ONE_CAMERA replaces the camera mask instead of narrowing it. Otherwise bit c of the mask
// admits camera c: mask 5 lets cameras 0 and 2 through. Cameras from 16 up and records with
// dwDayCamera 0 do not match at all.
bool CRCCenterDizudeSearch2::Matches(const CSIBoxIndex& r, long flags, long camera) const {
    const int c = r.FrameID.GetCamera();
    if (c >= 16 || r.FrameID.dwDayCamera == 0)
        return false;
    if (flags & RC_ONE_CAMERA) {
        if (c != camera)
            return false;
    } else if (!(m_nCameraMask.load() & (1u << c))) {
        return false;
    }
    return !(flags & RC_KEY_ONLY) || r.byFrameType == 1;
}

// Walks from at, that record included, to the first match and leaves its number in at. VDB_ERR_END
// means the box ran out and at is unchanged.
long CRCCenterDizudeSearch2::Scan(int32_t number, Box& box, uint32_t& at, bool forward, long flags,
                                  long camera, long* outSubId) {
    uint32_t walked = 0;
    // The index is signed and wider than the count, so a backward walk can step from 0 to -1 and
    // end there; an unsigned one would wrap round.
    for (long long i = at; i >= 0 && i < static_cast<long long>(box.count); i += forward ? 1 : -1) {
        if (++walked % kStopEvery == 0 && m_bStop)
            return VDB_ERR_READ_CANCEL;
        const size_t block = size_t(i) / size_t(kBlockRecords);
        if (!box.blocks[block]) {
            // Remembered for the AddIndex that takes no box. MoveFrame leaves its cursor alone on
            // this answer, so the same request can be repeated once the block is in.
            m_lastMissingBox = number;
            if (outSubId)
                *outSubId = static_cast<long>(block * size_t(kBlockRecords));
            at = static_cast<uint32_t>(i);
            return RC_ERR_NO_INDEX;
        }
        if (Matches(box.Record(size_t(i)), flags, camera)) {
            at = static_cast<uint32_t>(i);
            return VDB_OK;
        }
    }
    return VDB_ERR_END;
}

// Turns a frame id into a record number within one block. It does not look at the filter;
// MoveFrame does that afterwards, starting from the record found.
long CRCCenterDizudeSearch2::Locate(int32_t number, Box& box, const CSIBoxFrameID& id, long subId,
                                    bool forward, uint32_t& at, long* outSubId) {
    // The site named the block; the frame lies in it or, with equal times, near it.
    if (subId < 0 || subId % kBlockRecords != 0 || size_t(subId) >= box.count)
        subId = 0;
    const size_t block = size_t(subId) / size_t(kBlockRecords);
    if (box.count == 0)
        return VDB_ERR_NONE;
    // Reached only with a count above 0, as an empty box has no entry in blocks to look at.
    if (!box.blocks[block]) {
        m_lastMissingBox = number;
        if (outSubId)
            *outSubId = subId;
        return RC_ERR_NO_INDEX;
    }
    const uint64_t want = KeyOf(id);
    const size_t from = size_t(subId);
    const size_t to = std::min(size_t(box.count), from + size_t(kBlockRecords));
    // The exact frame first; else the nearest record on the side of travel within the block.
    for (size_t i = from; i < to; ++i) {
        if (KeyOf(box.Record(i).FrameID) == want) {
            at = static_cast<uint32_t>(i);
            return VDB_OK;
        }
    }
    // Forward takes the smallest key not below the wanted one and the first of equals; backward
    // takes the largest not above it and the last of equals. With keys 100, 200, 200, 300, wanting
    // 150 forward gives index 1, and wanting 250 backward gives index 2.
    long long best = -1;
    for (size_t i = from; i < to; ++i) {
        const uint64_t k = KeyOf(box.Record(i).FrameID);
        if (forward ? k >= want : k <= want) {
            if (best < 0 || (forward ? k < KeyOf(box.Record(size_t(best)).FrameID)
                                     : k >= KeyOf(box.Record(size_t(best)).FrameID)))
                best = static_cast<long long>(i);
        }
    }
    // With nothing on that side the answer is the block's edge: its last record going forward, its
    // first going backward.
    if (best < 0)
        at = forward ? static_cast<uint32_t>(to - 1) : static_cast<uint32_t>(from);
    else
        at = static_cast<uint32_t>(best);
    return VDB_OK;
}

// Builds a new frame object and hands it over through frame. The bytes come from the waiting
// pictures first, then from the box file, and failing both from the index record alone.
long CRCCenterDizudeSearch2::MakeFrame(int32_t number, Box& box, uint32_t record, CVFrame2** frame) {
    LoadFrames(number, box);
    auto* out = new (std::nothrow) CVFrame2;
    if (!out)
        return VDB_ERR_BAD_ARGUMENT;
    std::vector<uint8_t> bytes;
    if (auto p = box.pending.find(record); p != box.pending.end()) {
        bytes = p->second;
    } else if (auto d = box.onDisk.find(record); d != box.onDisk.end()) {
        vdb::VdbFile data;
        if (!data.Open(vdb::LocalPath(BasePath(number) + ".box"), vdb::VdbFile::Mode::Read) ||
            vdb::ReadBoxFrame(vdb::kLayoutGen2, data, d->second, number, box.dataCapacity, bytes) != VDB_OK)
            bytes.clear();
    }
    if (bytes.size() < sizeof(CSIBoxIndex)) {
        // The record alone: the caller fetches its picture.
        CSIBoxIndex h = box.Record(record);
        h.dwLead = record;
        // A length of 0 marks a frame without a picture; WriteFrame refuses such a frame, so it
        // cannot be stored as if it were complete.
        h.dwDataLen = 0;
        bytes.resize(sizeof h);
        std::memcpy(bytes.data(), &h, sizeof h);
    }
    if (out->Create(bytes.data(), static_cast<long>(bytes.size()), 1) != 1) {
        delete out;
        return VDB_ERR_BAD_ARGUMENT;
    }
    // The caller sees the frame's number in the site's box here, whichever source the bytes came
    // from.
    out->GetIndex()->dwLead = record;
    *frame = out;
    return VDB_OK;
}

// Starts in one of three ways: at an end of the given box, at a given id, or one step on from the
// cursor. From there it scans box after box until a frame matches, something is missing or the
// walk is stopped. The cursor moves only when a frame has been found.
long CRCCenterDizudeSearch2::MoveFrame(long flags, long camera, CSIBoxFrameID* id, unsigned long,
                                       tagIDENTIFY* box, long subId, tagIDENTIFY* outBox, long* outSubId,
                                       CVFrame2** frame) {
    std::lock_guard lock(m_lock);
    if (!frame || !box)
        return VDB_ERR_BAD_ARGUMENT;
    *frame = nullptr;
    if (!m_bCreated)
        return VDB_ERR_NOT_OPEN;
    if (m_bStop)
        return VDB_ERR_READ_CANCEL;
    // With no camera selected nothing could match, and the walk would go through box after box for
    // nothing.
    if ((m_nCameraMask.load() & 0xFFFF) == 0 && !(flags & RC_ONE_CAMERA))
        return VDB_ERR_NO_CAMERA;
    const bool forward = !(flags & RC_BACKWARD);
    bool position = (flags & (RC_BY_TIME | RC_SEARCH | RC_FROM_ID)) != 0;
    bool enter = (flags & (RC_ENTER_FIRST | RC_ENTER_LAST)) != 0;

    // A request with neither an end nor an id goes on from the cursor and does not use the given
    // box number.
    int32_t number = enter || position ? box->lBoxID : m_cur.box;
    if (!enter && !position && !m_cur.valid)
        return VDB_ERR_NONE;
    if (number <= 0)
        return VDB_ERR_NONE;
    // Box after box in the direction of travel; every box costs the caller a header at most.
    for (;;) {
        // Set before the box is looked up, so that after RC_ERR_NO_BOX_HEADER the caller knows
        // which header to fetch.
        if (outBox)
            outBox->lBoxID = number;
        Box* b = Find(number);
        if (!b)
            return RC_ERR_NO_BOX_HEADER;
        long long start = 0;
        if (enter) {
            // An empty box entered at its end gives -1, which the range test below turns into a
            // step to the next box.
            start = (flags & RC_ENTER_LAST) ? static_cast<long long>(b->count) - 1 : 0;
        } else if (position) {
            if (!id)
                return VDB_ERR_BAD_ARGUMENT;
            uint32_t at = 0;
            const long rc = Locate(number, *b, *id, subId, forward, at, outSubId);
            if (rc != VDB_OK)
                return rc;
            // A frame asked for by its id is answered whatever the filter.
            if ((flags & RC_FROM_ID) && KeyOf(b->Record(at).FrameID) == KeyOf(*id)) {
                m_cur = Cursor{number, at, true};
                return MakeFrame(number, *b, at, frame);
            }
            // A located record is itself a candidate, while the cursor's record was answered
            // already and is stepped over.
            start = at;
        } else {
            start = static_cast<long long>(m_cur.record) + (forward ? 1 : -1);
        }
        // A start outside the box counts as a box walked to its end.
        long rc = VDB_ERR_END;
        uint32_t at = 0;
        if (start >= 0 && start < static_cast<long long>(b->count)) {
            at = static_cast<uint32_t>(start);
            rc = Scan(number, *b, at, forward, flags, camera, outSubId);
        }
        if (rc == VDB_OK) {
            m_cur = Cursor{number, at, true};
            return MakeFrame(number, *b, at, frame);
        }
        if (rc != VDB_ERR_END)
            return rc;
        // On to the next box, entered at its near end.
        number += forward ? 1 : -1;
        if (number <= 0)
            return VDB_ERR_END;
        enter = true;
        // The id and sub id belong to the first box only and must not be looked up in the next.
        position = false;
        flags = (flags & ~(RC_ENTER_FIRST | RC_ENTER_LAST)) | (forward ? RC_ENTER_FIRST : RC_ENTER_LAST);
        if (m_bStop)
            return VDB_ERR_READ_CANCEL;
    }
}

// Takes the picture of a frame that MoveFrame answered as its record alone. It needs a valid
// cursor, since the cursor says which box the frame belongs to.
long CRCCenterDizudeSearch2::WriteFrame(CVFrame2* frame) {
    std::lock_guard lock(m_lock);
    const CSIBoxIndex* h = frame ? frame->GetIndex() : nullptr;
    if (!m_bCreated || !h || !m_cur.valid)
        return VDB_ERR_BAD_ARGUMENT;
    Box* b = Find(m_cur.box);
    if (!b)
        return VDB_ERR_BAD_ARGUMENT;
    // The frame is the record answered last, or another record of the same box with its id.
    uint32_t number = m_cur.record;
    if (number >= b->count || KeyOf(b->Record(number).FrameID) != KeyOf(h->FrameID)) {
        // The count serves as the mark for not found, being one past the last record number.
        number = b->count;
        for (uint32_t i = 0; i < b->count; ++i) {
            if (KeyOf(b->Record(i).FrameID) == KeyOf(h->FrameID)) {
                number = i;
                break;
            }
        }
        if (number >= b->count)
            return VDB_ERR_BAD_ARGUMENT;
    }
    BYTE* bytes = nullptr;
    long length = 0;
    frame->GetBuffer(&bytes, &length);
    if (!bytes || length < static_cast<long>(sizeof(CSIBoxIndex)) || h->dwDataLen == 0)
        return VDB_ERR_BAD_ARGUMENT;
    // The box files must have been scanned before the test for duplicates; a picture already held
    // is accepted without being stored again.
    LoadFrames(m_cur.box, *b);
    if (b->onDisk.count(number) || b->pending.count(number))
        return VDB_OK;
    std::vector<uint8_t> copy(bytes, bytes + length);
    CSIBoxIndex stamped = *h;
    // LoadFrames later matches a stored frame to its record by this number, so it is set here
    // whatever the caller's frame carries.
    stamped.dwLead = number;
    std::memcpy(copy.data(), &stamped, sizeof stamped);
    // Counted before the move below, which leaves copy without its bytes.
    m_pendingBytes += copy.size();
    ++m_pendingFrames;
    b->pending.emplace(number, std::move(copy));
    if (m_pendingFrames >= kMergeFrames || m_pendingBytes >= kMergeBytes)
        return Flush();
    return VDB_OK;
}

// Goes on to the other boxes when one fails and answers with the code of the last failure.
long CRCCenterDizudeSearch2::Flush() {
    std::lock_guard lock(m_lock);
    long result = VDB_OK;
    for (auto& [number, box] : m_boxes) {
        if (box.pending.empty())
            continue;
        const long rc = MergeBox(number, box);
        if (rc != VDB_OK)
            result = rc;
    }
    m_pendingFrames = 0;
    m_pendingBytes = 0;
    return result;
}

// Rewrites the whole box: the pictures on disk and the waiting ones are read together, sorted and
// written to new files that replace the old.
long CRCCenterDizudeSearch2::MergeBox(int32_t number, Box& box) {
    LoadFrames(number, box);
    // Every frame the box will hold, in time order.
    std::vector<std::pair<TimeOrder, std::vector<uint8_t>>> frames;
    {
        vdb::VdbFile data;
        const bool open = data.Open(vdb::LocalPath(BasePath(number) + ".box"), vdb::VdbFile::Mode::Read);
        for (const auto& [n, record] : box.onDisk) {
            std::vector<uint8_t> bytes;
            if (open &&
                vdb::ReadBoxFrame(vdb::kLayoutGen2, data, record, number, box.dataCapacity, bytes) ==
                    VDB_OK &&
                bytes.size() >= sizeof(CSIBoxIndex)) {
                CSIBoxIndex h;
                std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
                // The record number stands beside the key as the second sort value, so of two
                // frames with equal keys, records 9 and 4, number 4 comes first.
                frames.push_back({{KeyOf(h.FrameID), n}, std::move(bytes)});
            }
        }
    }
    for (auto& [n, bytes] : box.pending) {
        CSIBoxIndex h;
        std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
        frames.push_back({{KeyOf(h.FrameID), n}, std::move(bytes)});
    }
    // The buffers were moved out above; what is left are empty entries that WriteFrame would take
    // for waiting pictures.
    box.pending.clear();
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    // Both files are sized in advance: each frame needs its prefix and its bytes, and 10 frames
    // get index room for 10 + 64 = 74 records.
    uint64_t dataBytes = vdb::kHeaderRegion;
    for (const auto& f : frames)
        dataBytes += sizeof(vdb::tagVDB_FRAME_PREFIX) + f.second.size();
    const uint64_t indexBytes =
        vdb::kHeaderRegion + uint64_t(frames.size() + kSpareRecords) * sizeof(vdb::tagVDB_INDEX_RECORD);
    // The sizes go on as long, so a box past the 32-bit range is refused here and not cut short in
    // the casts.
    if (dataBytes > INT32_MAX || indexBytes > INT32_MAX)
        return VDB_ERR_BOX_DATA_FULL;

    // Written beside the box, then put in its place: a reader sees the old box or the new one.
    const std::string base = BasePath(number);
    // A folder of its own lets the new files carry the box's usual name without meeting the old
    // ones.
    const std::string temp = vdb::JoinPath(m_folder, "merge");
    std::error_code ec;
    std::filesystem::create_directories(vdb::LocalPath(temp), ec);
    const std::string tempBase = vdb::JoinPath(temp, NumberName(number, ""));
    GUID site{};
    std::memcpy(&site, &box.header.dwTable[0], sizeof site);
    CSIhBoxFileIndex index;
    CSIhBoxFileFrame frameHeader;
    CBoxManagerWriter2 writer;
    long rc = CBoxManagerBase2::CreateBox(tempBase.c_str(), &site, number, static_cast<long>(indexBytes),
                                          static_cast<long>(dataBytes), &index, &frameHeader);
    if (rc == VDB_OK)
        rc = writer.LoadBox(tempBase.c_str(), static_cast<long>(indexBytes), static_cast<long>(dataBytes), 1,
                            &index, &frameHeader, nullptr);
    for (size_t i = 0; rc == VDB_OK && i < frames.size(); ++i) {
        CVFrame2 f;
        if (f.Create(frames[i].second.data(), static_cast<long>(frames[i].second.size()), 1) != 1)
            continue;
        const long w = writer.Write(&f);
        // A frame the box refuses is left out; the rest are kept.
        if (w != VDB_OK && w != VDB_ERR_FRAME)
            rc = w;
    }
    // The writer is closed either way before the files are moved. Its closing code counts only
    // when the writing went well, so an earlier error is not covered up.
    if (rc == VDB_OK)
        rc = writer.CloseBox();
    else
        writer.CloseBox();
    if (rc == VDB_OK) {
        std::filesystem::rename(vdb::LocalPath(tempBase + ".box"), vdb::LocalPath(base + ".box"), ec);
        if (!ec)
            std::filesystem::rename(vdb::LocalPath(tempBase + ".bix"), vdb::LocalPath(base + ".bix"), ec);
        if (ec)
            rc = VDB_ERR_IO;
    }
    // The old entries describe places in the replaced file, so they are dropped and the files
    // scanned anew. After a failed merge this brings back what the files in place hold.
    box.onDisk.clear();
    box.framesLoaded = false;
    LoadFrames(number, box);
    return rc;
}

long CRCCenterDizudeSearch2::RemoveFirstBox() {
    std::lock_guard lock(m_lock);
    if (m_boxes.empty())
        return VDB_ERR_NONE;
    auto first = m_boxes.begin();
    const int32_t number = first->first;
    // The waiting pictures leave the totals before the box is erased; min keeps the unsigned
    // counters from wrapping below 0.
    m_pendingFrames -= std::min(m_pendingFrames, first->second.pending.size());
    for (const auto& [n, bytes] : first->second.pending)
        m_pendingBytes -= std::min(m_pendingBytes, bytes.size());
    m_boxes.erase(first);
    // A cursor into the removed box becomes invalid, so the next plain step answers VDB_ERR_NONE
    // until the caller names a place again.
    if (m_cur.box == number)
        m_cur = Cursor{};
    const std::string base = BasePath(number);
    std::error_code ec;
    // The .shd file goes last: LoadFolder finds boxes by it, so a removal cut short leaves a box
    // that is still listed and not stray files.
    for (const char* extension : {".bix", ".box", ".sbl", ".shd"})
        std::filesystem::remove(vdb::LocalPath(base + extension), ec);
    return VDB_OK;
}

CRCCenterDizudeSearch2::Cursor CRCCenterDizudeSearch2::GetCursor() {
    std::lock_guard lock(m_lock);
    return m_cur;
}

// Takes the place as given; MoveFrame and WriteFrame look up the box and test the record number
// when they use it.
void CRCCenterDizudeSearch2::SetCursor(const Cursor& cursor) {
    std::lock_guard lock(m_lock);
    m_cur = cursor;
}

// Takes no lock, as a walk holds m_lock for its whole run and the request would otherwise wait for
// it to finish. It stays in force until called with 0.
long CRCCenterDizudeSearch2::SearchStop(int stop) {
    m_bStop = stop != 0;
    return VDB_OK;
}

long CRCCenterDizudeSearch2::SetCameraSelect(long mask) {
    // Only cameras 0 to 15 have a bit, so -1 selects all sixteen. With 0, MoveFrame answers only
    // requests that name one camera.
    m_nCameraMask = static_cast<uint32_t>(mask) & 0xFFFF;
    return VDB_OK;
}
