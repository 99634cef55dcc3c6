#include "platform/videodb/BoxCore.h"

#include "platform/videodb/Crc32c.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cstring>
#include <sys/uio.h>

namespace vdb {

namespace {

constexpr size_t kRecordGroup = 64;           // records gathered before they are written
constexpr uint32_t kWritebackStep = 1u << 20; // data bytes between two starts of writeback
constexpr int kMaxPieces = 12;

std::string IndexFileOf(const std::string& path) {
    return path + ".bix";
}
std::string DataFileOf(const std::string& path) {
    return path + ".box";
}

void SetGuid(IndexHeader& h, const GUID* site) {
    uint32_t words[4] = {};
    if (site)
        std::memcpy(words, site, sizeof(words));
    for (int i = 0; i < 4; ++i)
        h.SetTable(kTbGuid + i, words[i]);
}

// Offsets into the data file and its size are 32-bit words of the headers and records: a larger
// data file could not be described, and its room beyond them would never be used.
bool DataSizeFits(long dataSize) {
    return static_cast<uint64_t>(std::max(dataSize, 0L)) <= UINT32_MAX;
}

uint32_t IndexCapacityOf(uint64_t fileSize) {
    if (fileSize <= kHeaderRegion)
        return 0;
    return static_cast<uint32_t>(
        std::min<uint64_t>((fileSize - kHeaderRegion) / sizeof(tagVDB_INDEX_RECORD), UINT32_MAX));
}

} // namespace

BoxCore::BoxCore(const FrameLayout& layout) : m_layout(layout), m_indexHeader(layout) {}

BoxCore::~BoxCore() {
    Close();
}

void BoxCore::Reset() {
    m_nWritebackFrom = kHeaderRegion;
    m_nNumber = -1;
    m_nIndexCapacity = m_nDataCapacity = 0;
    m_nCount = m_nOnDisk = m_nCommitted = 0;
    m_nDataEnd = m_nCommittedEnd = kHeaderRegion;
    m_nFirst[0] = m_nFirst[1] = m_nLast[0] = m_nLast[1] = 0;
    m_nLatest = kNoFrameYet;
    m_nStepBack = 0;
    m_bWritingMarked = false;
    m_bNeedsRepair = false;
    m_pending.clear();
    m_last = {};
}

long BoxCore::CreateFiles(const FrameLayout& layout, const std::string& path, const GUID* site, long number,
                          long indexSize, long dataSize, IndexHeader* indexOut, DataHeader* dataOut) {
    if (path.empty() || indexSize < static_cast<long>(kHeaderRegion + sizeof(tagVDB_INDEX_RECORD)) ||
        dataSize <= static_cast<long>(kHeaderRegion) || !DataSizeFits(dataSize))
        return VDB_ERR_BAD_ARGUMENT;
    VdbFile index, data;
    if (!index.Open(LocalPath(IndexFileOf(path)), VdbFile::Mode::Create) ||
        !data.Open(LocalPath(DataFileOf(path)), VdbFile::Mode::Create))
        return VDB_ERR_BOX_FILE;
    if (!index.Truncate(0) || !data.Truncate(0) || !index.Reserve(static_cast<uint64_t>(indexSize)) ||
        !data.Reserve(static_cast<uint64_t>(dataSize)))
        return VDB_ERR_IO;
    IndexHeader ih(layout);
    ih.SetWord(kIxMagic, kMagicIndex);
    ih.SetWord(kIxVersion, layout.version);
    ih.SetWord(kIxBoxNumber, static_cast<uint32_t>(number));
    ih.SetWord(kIxCapacity, IndexCapacityOf(static_cast<uint64_t>(indexSize)));
    ih.SetWord(kIxDataCapacity, static_cast<uint32_t>(dataSize));
    ih.SetWord(kIxDataEnd, kHeaderRegion);
    SetGuid(ih, site);
    ih.SetTable(kTbSequence, 1);
    ih.Seal();
    DataHeader dh;
    dh.words[kDwMagic] = kMagicData;
    dh.words[kDwVersion] = layout.version;
    dh.words[kDwBoxNumber] = static_cast<uint32_t>(number);
    dh.words[kDwDataCapacity] = static_cast<uint32_t>(dataSize);
    dh.words[kDwDataEnd] = kHeaderRegion;
    dh.words[kDwSequence] = 1;
    dh.Seal();
    // Both copies, so a fresh box never depends on one write.
    if (!index.WriteAt(0, ih.Bytes(), ih.Size()) ||
        !index.WriteAt(kIndexHeaderCopyB, ih.Bytes(), ih.Size()) ||
        !data.WriteAt(0, dh.words, sizeof(dh.words)) ||
        !data.WriteAt(kDataHeaderCopyB, dh.words, sizeof(dh.words)) || !index.SyncData() || !data.SyncData())
        return VDB_ERR_IO;
    if (indexOut)
        *indexOut = ih;
    if (dataOut)
        *dataOut = dh;
    return VDB_OK;
}

long BoxCore::OpenFiles(bool writable, bool create) {
    const VdbFile::Mode mode =
        !writable ? VdbFile::Mode::Read : (create ? VdbFile::Mode::Create : VdbFile::Mode::ReadWrite);
    if (!m_index.Open(LocalPath(IndexFileOf(m_path)), mode) ||
        !m_data.Open(LocalPath(DataFileOf(m_path)), mode)) {
        m_index.Close();
        m_data.Close();
        return VDB_ERR_BOX_FILE;
    }
    return VDB_OK;
}

long BoxCore::Load(const std::string& path, long indexSize, long dataSize, long mode,
                   const uint8_t* indexHeader, const uint32_t* dataWords) {
    Close();
    Reset();
    if (path.empty() || (mode != kLoadNew && mode != kLoadRead && mode != kLoadContinue) ||
        !DataSizeFits(dataSize))
        return VDB_ERR_BAD_ARGUMENT;
    m_path = path;
    long rc = OpenFiles(mode != kLoadRead, mode == kLoadNew);
    if (rc != VDB_OK)
        return rc;

    if (mode == kLoadNew) {
        // Room first: a box made elsewhere with smaller sizes grows to the sizes asked for.
        if ((indexSize > 0 && !m_index.Reserve(static_cast<uint64_t>(indexSize))) ||
            (dataSize > 0 && !m_data.Reserve(static_cast<uint64_t>(dataSize)))) {
            Close();
            return VDB_ERR_IO;
        }
        IndexHeader existing(m_layout);
        DataHeader existingData;
        int copy = 0, dataCopy = 0;
        const bool haveIndex = ReadIndexHeader(m_layout, m_index, existing, copy);
        const bool haveData = ReadDataHeader(m_layout.version, m_data, existingData, dataCopy);
        m_indexHeader = haveIndex ? existing : IndexHeader(m_layout);
        if (indexHeader)
            std::memcpy(m_indexHeader.Bytes(), indexHeader, m_indexHeader.Size());
        if (indexHeader)
            m_nNumber = static_cast<int32_t>(m_indexHeader.Word(kIxBoxNumber));
        else if (dataWords)
            m_nNumber = static_cast<int32_t>(dataWords[kDwBoxNumber]);
        else if (haveIndex)
            m_nNumber = static_cast<int32_t>(existing.Word(kIxBoxNumber));
        else if (haveData)
            m_nNumber = static_cast<int32_t>(existingData.words[kDwBoxNumber]);
        else {
            Close();
            return VDB_ERR_BOX_HEADER;
        }
        m_nSequence = std::max(haveIndex ? existing.Table(kTbSequence) : 0u,
                               haveData ? existingData.words[kDwSequence] : 0u);
        m_nIndexCopy = haveIndex ? copy : 1;
        m_nDataCopy = haveData ? dataCopy : 1;
        m_nIndexCapacity = IndexCapacityOf(m_index.Size());
        m_nDataCapacity = static_cast<uint32_t>(std::min<uint64_t>(m_data.Size(), UINT32_MAX));
        m_bWritingMarked = true;
        // The old frames are cut off before anything new is written: the first slot is cleared
        // and the headers take the new number. They reach the disk with the first commit; until
        // then a power cut costs only what was written since, as it always does.
        if ((rc = ClearSlot(0)) != VDB_OK || (rc = WriteDataHeader(false)) != VDB_OK ||
            (rc = WriteIndexHeader(false)) != VDB_OK) {
            Close();
            return rc;
        }
        return VDB_OK;
    }

    BoxScan scan;
    rc = ScanBox(m_layout, m_index, m_data, scan);
    if (rc != VDB_OK) {
        Close();
        return rc;
    }
    m_indexHeader = scan.indexHeader;
    if (!scan.indexHeaderSound) {
        // Rebuilt from the data header (with the site id, when an outdated copy still gave it):
        // the next header write makes the index file sound again.
        m_indexHeader = scan.indexHeader;
        m_indexHeader.SetWord(kIxBoxNumber, static_cast<uint32_t>(scan.boxNumber));
    }
    m_dataHeader = scan.dataHeader;
    m_nIndexCopy = scan.indexCopy;
    m_nDataCopy = scan.dataCopy;
    m_nSequence = std::max(scan.indexHeader.Table(kTbSequence), scan.dataHeader.words[kDwSequence]);
    m_nNumber = scan.boxNumber;
    m_nIndexCapacity = scan.indexCapacity;
    m_nDataCapacity = scan.dataCapacity;
    m_nCount = static_cast<uint32_t>(scan.records.size());
    m_nOnDisk = scan.onDisk;
    m_nCommitted = std::min(scan.committedCount, m_nCount);
    m_nDataEnd = scan.dataEnd;
    m_nWritebackFrom = m_nDataEnd;
    m_nCommittedEnd = m_nCommitted == m_nCount ? m_nDataEnd : scan.committedDataEnd;
    m_pending.assign(scan.records.begin() + m_nOnDisk, scan.records.end());
    for (const auto& r : scan.records)
        NoteTime(r);
    if (!scan.records.empty())
        m_last = scan.records.back();
    m_bNeedsRepair = !scan.indexHeaderSound || scan.writing || m_nOnDisk != m_nCount ||
                     scan.committedCount != m_nCount || scan.committedDataEnd != m_nDataEnd;
    m_bWritingMarked = scan.writing;
    return VDB_OK;
}

void BoxCore::NoteTime(const tagVDB_INDEX_RECORD& record) {
    const FrameFacts f = ReadFrameFacts(m_layout, record.byHeader);
    if (m_nFirst[0] == 0 && m_nFirst[1] == 0) {
        m_nFirst[0] = f.hi;
        m_nFirst[1] = f.lo;
    }
    if (f.key < m_nLatest)
        m_nStepBack = static_cast<uint32_t>(
            std::min<TimeKey>(std::max<TimeKey>(m_nStepBack, m_nLatest - f.key), UINT32_MAX));
    m_nLatest = std::max(m_nLatest, f.key);
    m_nLast[0] = f.hi;
    m_nLast[1] = f.lo;
}

bool BoxCore::IsDataFull(uint64_t dataLength) const {
    if (!IsOpen())
        return true;
    return static_cast<uint64_t>(m_nDataEnd) + sizeof(tagVDB_FRAME_PREFIX) + m_layout.headerSize +
               dataLength >
           m_nDataCapacity;
}

bool BoxCore::IsIndexFull() const {
    return !IsOpen() || m_nCount >= m_nIndexCapacity;
}

long BoxCore::Write(const iovec* pieces, int count, uint32_t length) {
    if (!IsOpen() || m_nNumber < 0)
        return VDB_ERR_NOT_OPEN;
    if (!IsWritable())
        return VDB_ERR_READ_ONLY;
    if (!pieces || count <= 0 || count > kMaxPieces - 1 || length < m_layout.headerSize)
        return VDB_ERR_BAD_ARGUMENT;
    if (m_nCount >= m_nIndexCapacity)
        return VDB_ERR_BOX_INDEX_FULL;
    if (static_cast<uint64_t>(m_nDataEnd) + sizeof(tagVDB_FRAME_PREFIX) + length > m_nDataCapacity)
        return VDB_ERR_BOX_DATA_FULL;

    tagVDB_FRAME_PREFIX prefix{kMagicFrame, length, m_nNumber, 0};
    tagVDB_INDEX_RECORD record{};
    uint32_t crc = Crc32c(0, &prefix, offsetof(tagVDB_FRAME_PREFIX, dwCrc));
    size_t sum = 0;
    size_t headerCopied = 0;
    for (int i = 0; i < count; ++i) {
        crc = Crc32c(crc, pieces[i].iov_base, pieces[i].iov_len);
        sum += pieces[i].iov_len;
        if (headerCopied < m_layout.headerSize) {
            const size_t take = std::min(pieces[i].iov_len, m_layout.headerSize - headerCopied);
            std::memcpy(record.byHeader + headerCopied, pieces[i].iov_base, take);
            headerCopied += take;
        }
    }
    if (sum != length)
        return VDB_ERR_BAD_ARGUMENT;
    prefix.dwCrc = crc;

    if (!m_bWritingMarked) {
        // On the disk before the first frame: a box with frames past its committed end then always
        // reads as not closed cleanly, so the repair after a power cut clears what lies past them.
        m_bWritingMarked = true;
        const long rc = WriteIndexHeader(true);
        if (rc != VDB_OK)
            return rc;
    }
    // The frame goes with zeros over the place of the next frame's prefix, so that what the data
    // file held there before (a frame of an earlier write that a repair cut off, still sound) can
    // never be read as the frame after this one. The next frame overwrites them.
    static constexpr uint8_t kNoPrefix[sizeof(tagVDB_FRAME_PREFIX)] = {};
    const uint64_t frameEnd = static_cast<uint64_t>(m_nDataEnd) + sizeof(prefix) + length;
    const size_t clear =
        static_cast<size_t>(std::min<uint64_t>(sizeof(kNoPrefix), m_nDataCapacity - frameEnd));
    iovec all[kMaxPieces + 1];
    all[0] = iovec{&prefix, sizeof(prefix)};
    std::memcpy(all + 1, pieces, sizeof(iovec) * static_cast<size_t>(count));
    int total = count + 1;
    if (clear > 0)
        all[total++] = iovec{const_cast<uint8_t*>(kNoPrefix), clear};
    if (!m_data.WriteVector(m_nDataEnd, all, total))
        return VDB_ERR_IO;

    record.dwOffset = m_nDataEnd;
    record.dwLength = length;
    record.lBoxNumber = m_nNumber;
    record.dwDataCrc = crc;
    record.dwCrc = RecordChecksum(record);
    m_pending.push_back(record);
    m_last = record;
    NoteTime(record);
    ++m_nCount;
    m_nDataEnd += static_cast<uint32_t>(sizeof(prefix)) + length;
    // A recorder streams: the disk starts on each megabyte at once, and a commit waits for little.
    if (m_nDataEnd - m_nWritebackFrom >= kWritebackStep || m_nDataEnd < m_nWritebackFrom) {
        m_data.StartWriteback(m_nWritebackFrom, m_nDataEnd - std::min(m_nWritebackFrom, m_nDataEnd));
        m_nWritebackFrom = m_nDataEnd;
    }
    if (m_pending.size() >= kRecordGroup) {
        const long rc = FlushRecords();
        if (rc != VDB_OK)
            return rc;
    }
    return TakeSynced();
}

long BoxCore::FlushRecords() {
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (m_pending.empty())
        return VDB_OK;
    if (!IsWritable())
        return VDB_ERR_READ_ONLY;
    const uint64_t at = kHeaderRegion + static_cast<uint64_t>(m_nOnDisk) * sizeof(tagVDB_INDEX_RECORD);
    if (!m_index.WriteAt(at, m_pending.data(), m_pending.size() * sizeof(tagVDB_INDEX_RECORD)))
        return VDB_ERR_IO;
    m_nOnDisk += static_cast<uint32_t>(m_pending.size());
    m_pending.clear();
    return VDB_OK;
}

long BoxCore::Flush() {
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (!IsWritable())
        return VDB_OK;
    long rc = SettleSync();
    if (rc == VDB_OK)
        rc = FlushRecords();
    if (rc != VDB_OK)
        return rc;
    if (!m_data.SyncData())
        return VDB_ERR_IO;
    m_nCommitted = m_nCount;
    m_nCommittedEnd = m_nDataEnd;
    rc = WriteIndexHeader(false);
    if (rc == VDB_OK && !m_index.SyncData())
        rc = VDB_ERR_IO;
    return rc;
}

long BoxCore::Commit(bool sync) {
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (!IsWritable())
        return VDB_ERR_READ_ONLY;
    long rc = FlushRecords();
    if (rc != VDB_OK)
        return rc;
    // Only the frames must be on the disk before the count that trusts them: records the power
    // takes with it are rebuilt from the frames, which carry their own checksums.
    if (sync)
        m_sync.Request(&m_data, m_nCount, m_nDataEnd);
    // The records start on their way to the disk too, so that the sync that closes the box finds
    // only the last of them left (only pages still dirty are written).
    m_index.StartWriteback(kHeaderRegion, static_cast<uint64_t>(m_nOnDisk) * sizeof(tagVDB_INDEX_RECORD));
    rc = TakeSynced();
    if (rc != VDB_OK)
        return rc;
    // Nor does the header need a sync of its own: a lost header write leaves the older count,
    // which is still true.
    return WriteIndexHeader(false);
}

long BoxCore::TakeSynced() {
    uint32_t count = 0, end = 0;
    if (!m_sync.TakeDone(count, end) || count <= m_nCommitted)
        return VDB_OK;
    m_nCommitted = count;
    m_nCommittedEnd = end;
    return WriteIndexHeader(false);
}

long BoxCore::SettleSync() {
    m_sync.Stop();
    return IsWritable() ? TakeSynced() : VDB_OK;
}

IndexHeader BoxCore::CurrentIndexHeader() const {
    IndexHeader h = m_indexHeader;
    h.SetWord(kIxMagic, kMagicIndex);
    h.SetWord(kIxVersion, m_layout.version);
    h.SetWord(kIxBoxNumber, static_cast<uint32_t>(m_nNumber));
    h.SetWord(kIxCount, m_nCommitted);
    h.SetWord(kIxCapacity, m_nIndexCapacity);
    h.SetWord(kIxDataCapacity, m_nDataCapacity);
    h.SetWord(kIxDataEnd, m_nCommittedEnd);
    h.SetWord(kIxFirstHi, m_nFirst[0]);
    h.SetWord(kIxFirstLo, m_nFirst[1]);
    h.SetWord(kIxLastHi, m_nLast[0]);
    h.SetWord(kIxLastLo, m_nLast[1]);
    h.SetWord(kIxState, m_bWritingMarked ? kStateWriting : 0);
    h.SetTable(kTbSequence, m_nSequence);
    if (m_layout.version == kVersionGen2) {
        // Covers every frame noted, so the committed ones too.
        h.SetWord(kIxOrderMark, kMagicOrder);
        h.SetWord(kIxStepBack, m_nStepBack);
    }
    h.Seal();
    return h;
}

DataHeader BoxCore::CurrentDataHeader() const {
    DataHeader d = m_dataHeader;
    d.words[kDwMagic] = kMagicData;
    d.words[kDwVersion] = m_layout.version;
    d.words[kDwBoxNumber] = static_cast<uint32_t>(m_nNumber);
    d.words[kDwDataCapacity] = m_nDataCapacity;
    d.words[kDwDataEnd] = m_nCommittedEnd;
    d.words[kDwSequence] = m_nSequence;
    d.words[kDwState] = m_bWritingMarked ? kStateWriting : 0;
    d.Seal();
    return d;
}

long BoxCore::WriteIndexHeader(bool sync) {
    ++m_nSequence;
    const IndexHeader h = CurrentIndexHeader();
    const int copy = 1 - m_nIndexCopy;
    if (!m_index.WriteAt(copy ? kIndexHeaderCopyB : 0, h.Bytes(), h.Size()) || (sync && !m_index.SyncData()))
        return VDB_ERR_IO;
    m_nIndexCopy = copy;
    m_indexHeader = h;
    return VDB_OK;
}

long BoxCore::WriteDataHeader(bool sync) {
    ++m_nSequence;
    const DataHeader d = CurrentDataHeader();
    const int copy = 1 - m_nDataCopy;
    if (!m_data.WriteAt(copy ? kDataHeaderCopyB : 0, d.words, sizeof(d.words)) ||
        (sync && !m_data.SyncData()))
        return VDB_ERR_IO;
    m_nDataCopy = copy;
    m_dataHeader = d;
    return VDB_OK;
}

long BoxCore::ClearSlot(uint32_t slot) {
    if (slot >= m_nIndexCapacity)
        return VDB_OK;
    const tagVDB_INDEX_RECORD zero{};
    if (!m_index.WriteAt(kHeaderRegion + static_cast<uint64_t>(slot) * sizeof(zero), &zero, sizeof(zero)))
        return VDB_ERR_IO;
    return VDB_OK;
}

long BoxCore::Close() {
    m_sync.Stop();
    if (!IsOpen()) {
        m_index.Close();
        m_data.Close();
        return VDB_OK;
    }
    long rc = VDB_OK;
    if (IsWritable() && m_nNumber >= 0) {
        // Frames and records to the disk, then the headers with the count and the box marked
        // closed in one write each, synced so that the clean close is remembered.
        rc = FlushRecords();
        if (rc == VDB_OK && !m_data.SyncData())
            rc = VDB_ERR_IO;
        if (rc == VDB_OK) {
            m_nCommitted = m_nCount;
            m_nCommittedEnd = m_nDataEnd;
            m_bWritingMarked = false;
            rc = WriteDataHeader(false);
            if (rc == VDB_OK)
                rc = WriteIndexHeader(true);
        }
    }
    m_index.Close();
    m_data.Close();
    return rc;
}

long BoxCore::Reopen() {
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (!IsWritable())
        return VDB_OK;
    // The files stay open: nothing of a box's state lives in the descriptors, and closing them
    // would wait for a commit the background is still syncing. What reopening stands for, the
    // box's state brought up to date on the disk, is the gathered records and any finished commit.
    long rc = FlushRecords();
    if (rc == VDB_OK)
        rc = TakeSynced();
    return rc;
}

long BoxCore::Recover(uint32_t& hi, uint32_t& lo, bool& repaired) {
    hi = lo = 0;
    repaired = false;
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (!IsWritable())
        return VDB_ERR_READ_ONLY;
    if (m_nCount > 0) {
        const FrameFacts f = ReadFrameFacts(m_layout, m_last.byHeader);
        hi = f.hi;
        lo = f.lo;
    }
    if (!m_bNeedsRepair)
        return VDB_OK;
    // Records found only in the data file go to the index, and whatever followed the last
    // sound record (a torn one, or a record whose frame was lost) is cleared. So is the data file
    // past the last sound frame: frames written before a torn one may still lie there whole, and
    // a reader would chain them on, older as they are, once new frames reach up to them. The
    // commit below syncs both before any new frame is written.
    long rc = FlushRecords();
    if (rc == VDB_OK)
        rc = ClearSlot(m_nCount);
    if (rc == VDB_OK && m_data.Size() > m_nDataEnd &&
        !m_data.ZeroRange(m_nDataEnd, m_data.Size() - m_nDataEnd))
        rc = VDB_ERR_IO;
    if (rc == VDB_OK)
        rc = Flush();
    if (rc != VDB_OK)
        return rc;
    m_bNeedsRepair = false;
    repaired = true;
    return VDB_OK;
}

long BoxCore::SetEmpty(int32_t number) {
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    if (!IsWritable())
        return VDB_ERR_READ_ONLY;
    m_sync.Stop();
    uint32_t count = 0, end = 0;
    m_sync.TakeDone(count, end); // what it synced belongs to the frames being dropped
    m_pending.clear();
    m_nNumber = number;
    m_nCount = m_nOnDisk = m_nCommitted = 0;
    m_nDataEnd = m_nCommittedEnd = kHeaderRegion;
    m_nFirst[0] = m_nFirst[1] = m_nLast[0] = m_nLast[1] = 0;
    m_nLatest = kNoFrameYet;
    m_nStepBack = 0;
    m_last = {};
    m_bNeedsRepair = false;
    long rc = ClearSlot(0);
    if (rc == VDB_OK)
        rc = WriteDataHeader(true);
    if (rc == VDB_OK)
        rc = WriteIndexHeader(true);
    return rc;
}

long BoxCore::SetHeaders(const uint8_t* indexHeader, const uint32_t* dataWords, bool sync) {
    if (!IsOpen())
        return VDB_ERR_NOT_OPEN;
    // A box that holds frames keeps its number: its frames carry it.
    const int32_t number = indexHeader
                               ? static_cast<int32_t>(IndexHeader::WordOf(indexHeader, kIxBoxNumber))
                               : (dataWords ? static_cast<int32_t>(dataWords[kDwBoxNumber]) : m_nNumber);
    if (m_nCount > 0 && number != m_nNumber)
        return VDB_ERR_BAD_ARGUMENT;
    if (indexHeader) {
        IndexHeader given(m_layout);
        std::memcpy(given.Bytes(), indexHeader, given.Size());
        m_nNumber = static_cast<int32_t>(given.Word(kIxBoxNumber));
        for (int i = 0; i < 4; ++i)
            m_indexHeader.SetTable(kTbGuid + i, given.Table(kTbGuid + i));
    }
    if (dataWords)
        m_nNumber = static_cast<int32_t>(dataWords[kDwBoxNumber]);
    if (indexHeader || dataWords) {
        const long rc = WriteDataHeader(false);
        if (rc != VDB_OK)
            return rc;
    }
    return Commit(sync);
}

bool BoxCore::LastRecord(tagVDB_INDEX_RECORD& record) const {
    if (m_nCount == 0)
        return false;
    record = m_last;
    return true;
}

} // namespace vdb
