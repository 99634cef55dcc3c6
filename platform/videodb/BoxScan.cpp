/*
 * Checks a box and reads it back. The newer sound copy of each header gives the limits, then the
 * index records are walked as a chain in which each must start where the frame before it ended. Up
 * to the committed count the record alone is checked; past it the frame is read too, and after the
 * last good record frames are found from the data file alone. Each accepted record goes to a sink
 * in box order while BoxScan gathers counts and the end offset.
 */
#include "platform/videodb/BoxScan.h"

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/videodb/Crc32c.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vdb {

namespace {

constexpr size_t kReadChunk = 256;             // index records read at a time
constexpr uint32_t kMaxFrameBytes = 64u << 20; // no frame of any camera comes near this

uint32_t ReadWord(const uint8_t* p, size_t offset) {
    return plat::ReadLe32(p + offset);
}

void WriteWord(uint8_t* p, size_t offset, uint32_t value) {
    plat::WriteLe32(p + offset, value);
}

// A frame's bytes as the box must hold them: prefix fields as the record says, checksum right,
// the frame's own header agreeing with its length, and the frame check of its generation.
bool FrameFits(const FrameLayout& layout, const uint8_t* frame, uint32_t length) {
    if (length < layout.headerSize)
        return false;
    const FrameFacts facts = ReadFrameFacts(layout, frame);
    // Added in 64 bits, so a data length near the 32-bit limit cannot wrap round and match a short
    // frame.
    if (static_cast<uint64_t>(facts.dataLength) + layout.headerSize != length)
        return false;
    return CheckFrameBuffer(frame, length, layout.version) == VS_OK;
}

// checksum: the record's own sum, worked out beforehand.
bool RecordFits(const FrameLayout& layout, const tagVDB_INDEX_RECORD& r, uint32_t checksum, int32_t number,
                uint32_t expected, uint32_t dataCapacity) {
    // The offset must be exactly the end of the frame before: after a record at 10000 with length
    // 500, the next must start at 10500 plus the size of the prefix.
    if (checksum != r.dwCrc || r.lBoxNumber != number || r.dwOffset != expected)
        return false;
    if (r.dwLength < layout.headerSize || r.dwLength > kMaxFrameBytes)
        return false;
    const uint64_t end = static_cast<uint64_t>(r.dwOffset) + sizeof(tagVDB_FRAME_PREFIX) + r.dwLength;
    if (end > dataCapacity)
        return false;
    const FrameFacts facts = ReadFrameFacts(layout, r.byHeader);
    return static_cast<uint64_t>(facts.dataLength) + layout.headerSize == r.dwLength;
}

// Reads and checks the frame at offset; on success fills record (and bytes).
bool ReadFrameAt(const FrameLayout& layout, const ByteSource& data, uint32_t offset, int32_t number,
                 uint32_t dataCapacity, std::vector<uint8_t>& bytes, tagVDB_INDEX_RECORD& record) {
    tagVDB_FRAME_PREFIX prefix;
    // The prefix itself must lie within the capacity before it is read.
    if (static_cast<uint64_t>(offset) + sizeof(prefix) > dataCapacity ||
        !data.ReadAt(offset, &prefix, sizeof(prefix)))
        return false;
    if (prefix.dwMagic != kMagicFrame || prefix.lBoxNumber != number || prefix.dwLength < layout.headerSize ||
        prefix.dwLength > kMaxFrameBytes ||
        static_cast<uint64_t>(offset) + sizeof(prefix) + prefix.dwLength > dataCapacity)
        return false;
    // The length has passed the limits above, so a damaged prefix cannot ask for a buffer of more
    // than 64 MB.
    bytes.resize(prefix.dwLength);
    if (!data.ReadAt(offset + sizeof(prefix), bytes.data(), bytes.size()))
        return false;
    if (PrefixChecksum(prefix, bytes.data(), bytes.size()) != prefix.dwCrc ||
        !FrameFits(layout, bytes.data(), prefix.dwLength))
        return false;
    // Bytes of byHeader past the layout's header size must be zero, because ScanBox compares the
    // whole array with the record from the index file.
    std::memset(&record, 0, sizeof(record));
    std::memcpy(record.byHeader, bytes.data(), layout.headerSize);
    record.dwOffset = offset;
    record.dwLength = prefix.dwLength;
    record.lBoxNumber = number;
    // The frame's own checksum ties the record to these very bytes; ScanBox and ReadBoxFrame
    // compare it.
    record.dwDataCrc = prefix.dwCrc;
    // Worked out last, as it covers the fields set above that lie before dwCrc.
    record.dwCrc = RecordChecksum(record);
    return true;
}

} // namespace

uint32_t IndexHeader::WordOf(const uint8_t* image, int i) {
    return ReadWord(image, static_cast<size_t>(i) * 4);
}
uint32_t IndexHeader::Word(int i) const {
    return ReadWord(m_bytes.data(), static_cast<size_t>(i) * 4);
}
void IndexHeader::SetWord(int i, uint32_t value) {
    WriteWord(m_bytes.data(), static_cast<size_t>(i) * 4, value);
}
// Table words count from TableOffset(), not from the start of the header as Word does.
uint32_t IndexHeader::Table(int i) const {
    return ReadWord(m_bytes.data(), TableOffset() + static_cast<size_t>(i) * 4);
}
void IndexHeader::SetTable(int i, uint32_t value) {
    WriteWord(m_bytes.data(), TableOffset() + static_cast<size_t>(i) * 4, value);
}

// The checksum word lies inside the bytes it covers, so it is taken as zero, in a copy that leaves
// the header unchanged. Only the Size() bytes of this layout count, not the whole array.
uint32_t IndexHeader::Checksum() const {
    std::array<uint8_t, kMaxSize> copy = m_bytes;
    WriteWord(copy.data(), kIxCrc * 4, 0);
    return Crc32c(0, copy.data(), Size());
}

// Must be the last step before writing: a later SetWord or SetTable makes IsSound fail until the
// header is sealed again.
void IndexHeader::Seal() {
    SetWord(kIxCrc, Checksum());
}

bool IndexHeader::IsSound() const {
    return Word(kIxMagic) == kMagicIndex && Word(kIxVersion) == m_layout.version &&
           Word(kIxCrc) == Checksum();
}

void DataHeader::Seal() {
    words[kDwCrc] = 0;
    words[kDwCrc] = Crc32c(0, words, sizeof(words));
}

bool DataHeader::IsSound(uint32_t version) const {
    // Sealing a copy works out the checksum these words should have, and the stored one is then
    // compared with it.
    DataHeader copy = *this;
    copy.Seal();
    return words[kDwMagic] == kMagicData && words[kDwVersion] == version &&
           copy.words[kDwCrc] == words[kDwCrc];
}

uint32_t RecordChecksum(const tagVDB_INDEX_RECORD& record) {
    return Crc32c(0, &record, offsetof(tagVDB_INDEX_RECORD, dwCrc));
}

uint32_t PrefixChecksum(const tagVDB_FRAME_PREFIX& prefix, const void* frame, size_t length) {
    // The first sum is the start value of the second, so one checksum covers the prefix fields
    // before dwCrc and the frame bytes after them.
    return Crc32c(Crc32c(0, &prefix, offsetof(tagVDB_FRAME_PREFIX, dwCrc)), frame, length);
}

bool ReadIndexHeader(const FrameLayout& layout, const ByteSource& index, IndexHeader& header, int& copy) {
    IndexHeader copies[2]{IndexHeader(layout), IndexHeader(layout)};
    bool sound[2] = {false, false};
    // A copy that cannot be read counts as not sound, so one lost copy does not lose the header.
    for (int c = 0; c < 2; ++c)
        sound[c] = index.ReadAt(c ? kIndexHeaderCopyB : 0, copies[c].Bytes(), copies[c].Size()) &&
                   copies[c].IsSound();
    if (!sound[0] && !sound[1])
        return false;
    // With sequences 7 and 8, both sound, copy 1 is taken; if copy 1 is damaged, copy 0 with 7
    // serves. Equal sequences give copy 0.
    copy = (sound[0] && sound[1]) ? (copies[1].Table(kTbSequence) > copies[0].Table(kTbSequence) ? 1 : 0)
                                  : (sound[1] ? 1 : 0);
    header = copies[copy];
    return true;
}

bool ReadDataHeader(uint32_t version, const ByteSource& data, DataHeader& header, int& copy) {
    DataHeader copies[2];
    bool sound[2] = {false, false};
    for (int c = 0; c < 2; ++c)
        sound[c] = data.ReadAt(c ? kDataHeaderCopyB : 0, copies[c].words, sizeof(copies[c].words)) &&
                   copies[c].IsSound(version);
    if (!sound[0] && !sound[1])
        return false;
    copy = (sound[0] && sound[1]) ? (copies[1].words[kDwSequence] > copies[0].words[kDwSequence] ? 1 : 0)
                                  : (sound[1] ? 1 : 0);
    header = copies[copy];
    return true;
}

// With index sequence 5 for box 12 and data sequence 6 for box 40, the index header is outdated.
// With box 12 in both it still serves, although its sequence is lower.
bool IndexHeaderOutdated(const IndexHeader& index, const DataHeader& data) {
    // Both headers take their sequence from one counter, and a data header is written only
    // together with an index header after it.
    return data.words[kDwSequence] > index.Table(kTbSequence) &&
           data.words[kDwBoxNumber] != index.Word(kIxBoxNumber);
}

// On false, header is untouched, but copy may already have changed. An unreadable data header is
// no failure: the index header then stands by itself.
bool ReadCurrentIndexHeader(const FrameLayout& layout, const ByteSource& index, const ByteSource& data,
                            IndexHeader& header, int& copy) {
    IndexHeader read(layout);
    if (!ReadIndexHeader(layout, index, read, copy))
        return false;
    DataHeader dataHeader;
    int dataCopy = 0;
    if (ReadDataHeader(layout.version, data, dataHeader, dataCopy) && IndexHeaderOutdated(read, dataHeader))
        return false;
    header = read;
    return true;
}

long ScanBox(const FrameLayout& layout, const ByteSource& index, const ByteSource& data, BoxScan& scan) {
    return ScanBox(layout, index, data, scan, [&scan](const BoxScan&, const tagVDB_INDEX_RECORD& r) -> bool {
        // Room for the committed records at once: a full box's index is megabytes, and growing
        // it record by record would copy it over and over.
        if (scan.records.empty())
            scan.records.reserve(std::min<size_t>(scan.committedCount + kReadChunk, scan.indexCapacity));
        scan.records.push_back(r);
        return true;
    });
}

// The slot is not held against the committed count or the chain; the caller must know that it is a
// committed one.
bool ReadCommittedRecord(const ByteSource& index, uint32_t slot, int32_t boxNumber,
                         tagVDB_INDEX_RECORD& record) {
    return index.ReadAt(kHeaderRegion + static_cast<uint64_t>(slot) * sizeof(record), &record,
                        sizeof(record)) &&
           RecordChecksum(record) == record.dwCrc && record.lBoxNumber == boxNumber;
}

// A sink that answers false ends the scan with VDB_OK and stopped set. A scan from a later record
// passes only that record and those after it to the sink, yet found still counts from the start of
// the box.
long ScanBox(const FrameLayout& layout, const ByteSource& index, const ByteSource& data, BoxScan& scan,
             const RecordSink& sink, uint32_t from) {
    scan = BoxScan{};
    scan.indexHeader = IndexHeader(layout);
    const bool haveData = ReadDataHeader(layout.version, data, scan.dataHeader, scan.dataCopy);
    scan.indexHeaderSound = ReadIndexHeader(layout, index, scan.indexHeader, scan.indexCopy);
    if (scan.indexHeaderSound && haveData && IndexHeaderOutdated(scan.indexHeader, scan.dataHeader)) {
        // The newest index copy is lost and the one left tells the box's earlier use: its number,
        // count and times would hide every frame of the box as it is. The box is read as when
        // both copies are lost, from its data header; only the site id is kept.
        IndexHeader rebuilt(layout);
        for (int i = 0; i < 4; ++i)
            rebuilt.SetTable(kTbGuid + i, scan.indexHeader.Table(kTbGuid + i));
        scan.indexHeader = rebuilt;
        // Sends the scan into the data header branch below; haveData is sure to be true here, as
        // the test above needed it.
        scan.indexHeaderSound = false;
    }
    // The size test keeps the subtraction from wrapping for a file shorter than the header region.
    // A partial record at the end is not counted.
    const uint64_t indexRoom =
        index.Size() > kHeaderRegion ? (index.Size() - kHeaderRegion) / sizeof(tagVDB_INDEX_RECORD) : 0;
    // Frame offsets are 32-bit, so room beyond that range cannot be addressed.
    const uint64_t dataRoom = std::min<uint64_t>(data.Size(), UINT32_MAX);
    if (scan.indexHeaderSound) {
        const IndexHeader& h = scan.indexHeader;
        scan.boxNumber = static_cast<int32_t>(h.Word(kIxBoxNumber));
        // The file's real size limits what the header claims: a capacity of 1000 over a file with
        // room for 800 records gives 800, and the committed count is then held to 800 as well.
        scan.indexCapacity = static_cast<uint32_t>(std::min<uint64_t>(h.Word(kIxCapacity), indexRoom));
        scan.dataCapacity = static_cast<uint32_t>(std::min<uint64_t>(h.Word(kIxDataCapacity), dataRoom));
        scan.committedCount = std::min(h.Word(kIxCount), scan.indexCapacity);
        scan.committedDataEnd = h.Word(kIxDataEnd);
        scan.writing = (h.Word(kIxState) & kStateWriting) != 0;
    } else if (haveData) {
        // The index header is lost: the data file still tells the box and its frames.
        scan.boxNumber = static_cast<int32_t>(scan.dataHeader.words[kDwBoxNumber]);
        scan.indexCapacity = static_cast<uint32_t>(indexRoom);
        scan.dataCapacity =
            static_cast<uint32_t>(std::min<uint64_t>(scan.dataHeader.words[kDwDataCapacity], dataRoom));
        // The state word is lost with the index header, so the box is reported as not closed.
        scan.writing = true;
    } else {
        return VDB_ERR_BOX_HEADER;
    }
    // This comes before from is looked at, so an empty box answers VDB_OK for any starting record.
    if (scan.boxNumber < 0 || scan.dataCapacity <= kHeaderRegion)
        return VDB_OK; // an empty box

    // The chain of sound records; frames past the committed count are read back as well.
    uint32_t expected = kHeaderRegion;
    if (from > 0) {
        tagVDB_INDEX_RECORD start;
        // Only a record below the committed count can be a start: with 100 committed, 99 is the
        // last that is accepted.
        if (from >= scan.committedCount || !ReadCommittedRecord(index, from, scan.boxNumber, start))
            return VDB_ERR_FRAME;
        // The chain begins at this record's own offset, so the loop, which reads it again, accepts
        // it as the first link.
        expected = start.dwOffset;
        scan.found = from;
    }
    std::vector<tagVDB_INDEX_RECORD> chunk(kReadChunk);
    std::vector<uint32_t> sums(kReadChunk);
    std::vector<uint8_t> frame;
    bool chainOk = true;
    // Runs to the capacity, not the committed count, to reach records written after the last
    // commit. A capacity of 600 is read as 256, 256 and 88 records.
    for (uint32_t first = from; chainOk && first < scan.indexCapacity; first += kReadChunk) {
        const size_t n = std::min<size_t>(kReadChunk, scan.indexCapacity - first);
        // A failed read ends only this pass; the search in the data file below goes on from the
        // last good frame.
        if (!index.ReadAt(kHeaderRegion + static_cast<uint64_t>(first) * sizeof(tagVDB_INDEX_RECORD),
                          chunk.data(), n * sizeof(tagVDB_INDEX_RECORD)))
            break;
        // Sums the same bytes as RecordChecksum, for the whole chunk in one call.
        Crc32cEach(chunk.data(), sizeof(tagVDB_INDEX_RECORD), offsetof(tagVDB_INDEX_RECORD, dwCrc), n,
                   sums.data());
        for (size_t k = 0; k < n; ++k) {
            const tagVDB_INDEX_RECORD& r = chunk[k];
            // The first misfit ends the chain, because the place of every later record follows
            // from the one before it.
            if (!RecordFits(layout, r, sums[k], scan.boxNumber, expected, scan.dataCapacity)) {
                chainOk = false;
                break;
            }
            // Past the count a record may have reached the disk without its frame. With 100
            // committed, slots 0 to 99 pass on the record alone and slot 100 is the first whose
            // frame is read.
            if (first + k >= scan.committedCount) {
                tagVDB_INDEX_RECORD read;
                if (!ReadFrameAt(layout, data, r.dwOffset, scan.boxNumber, scan.dataCapacity, frame, read) ||
                    read.dwDataCrc != r.dwDataCrc ||
                    std::memcmp(read.byHeader, r.byHeader, sizeof(r.byHeader)) != 0) {
                    chainOk = false;
                    break;
                }
            }
            // Raised before the sink is called, so the count the sink sees includes the record it
            // is given.
            ++scan.found;
            expected = r.dwOffset + static_cast<uint32_t>(sizeof(tagVDB_FRAME_PREFIX)) + r.dwLength;
            if (!sink(scan, r)) {
                scan.stopped = true;
                // This return skips the closing steps below, so onDisk and dataEnd must be set
                // here.
                scan.onDisk = scan.found;
                scan.dataEnd = expected;
                return VDB_OK;
            }
        }
    }
    // The difference between found and onDisk at the end is the number of frames that have no
    // usable index record.
    scan.onDisk = scan.found;

    // Frames written after the last record that reached the disk.
    while (scan.found < scan.indexCapacity) {
        tagVDB_INDEX_RECORD r;
        // The record is rebuilt from the frame itself. The first place without a complete, sound
        // frame of this box ends the search.
        if (!ReadFrameAt(layout, data, expected, scan.boxNumber, scan.dataCapacity, frame, r))
            break;
        ++scan.found;
        expected = r.dwOffset + static_cast<uint32_t>(sizeof(tagVDB_FRAME_PREFIX)) + r.dwLength;
        // The frame the sink stops at still counts: found and the end offset have already moved
        // past it.
        if (!sink(scan, r)) {
            scan.stopped = true;
            break;
        }
    }
    // The offset just behind the last accepted frame, or kHeaderRegion when a scan from the start
    // found none.
    scan.dataEnd = expected;
    return VDB_OK;
}

// Gives the frame's bytes without the prefix. The checksum in the record shows whether the place
// has been written again since the record was taken. After a failure bytes may hold part of a
// frame or a wrong one, so it must not be used.
long ReadBoxFrame(const FrameLayout& layout, const ByteSource& data, const tagVDB_INDEX_RECORD& record,
                  int32_t boxNumber, uint32_t dataCapacity, std::vector<uint8_t>& bytes) {
    tagVDB_INDEX_RECORD read;
    if (!ReadFrameAt(layout, data, record.dwOffset, boxNumber, dataCapacity, bytes, read) ||
        read.dwDataCrc != record.dwDataCrc)
        return VDB_ERR_FRAME;
    return VDB_OK;
}

} // namespace vdb
