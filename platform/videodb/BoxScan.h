// Reading a box (a .bix index file and a .box data file, FORMAT.md): its headers, its chain of
// sound index records, and the frames the data file holds beyond the last record. Every offset
// and length is checked against the file before use; a record or frame that fails a check ends
// the chain there, so a torn write costs at most the frame it was writing.
#pragma once

#include "platform/videodb/VdbFile.h"
#include "platform/videodb/VdbFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace vdb {

// The image of a box index header: CSIhBoxFileIndex (1116 bytes, generation 2) or
// tagBOX_FILE_INDEXHDR (1076 bytes, generation 1).
class IndexHeader {
public:
    static constexpr size_t kMaxSize = 1116;

    IndexHeader() : m_layout(kLayoutGen2) {}
    explicit IndexHeader(const FrameLayout& layout) : m_layout(layout) {}

    size_t Size() const { return m_layout.version == kVersionGen2 ? 1116 : 1076; }
    uint32_t Word(int i) const;
    // A word of a header image the caller holds.
    static uint32_t WordOf(const uint8_t* image, int i);
    void SetWord(int i, uint32_t value);
    uint32_t Table(int i) const;
    void SetTable(int i, uint32_t value);
    uint8_t* Bytes() { return m_bytes.data(); }
    const uint8_t* Bytes() const { return m_bytes.data(); }
    void Clear() { m_bytes.fill(0); }
    // Writes the checksum word.
    void Seal();
    // Magic, version and checksum are right.
    bool IsSound() const;
    const FrameLayout& Layout() const { return m_layout; }

private:
    size_t TableOffset() const { return m_layout.version == kVersionGen2 ? 60 : 52; }
    uint32_t Checksum() const;

    FrameLayout m_layout;
    std::array<uint8_t, kMaxSize> m_bytes{};
};

// The image of a box data header: CSIhBoxFileFrame and tagBOX_FILE_FRAMEHDR (32 bytes).
struct DataHeader {
    uint32_t words[8] = {};

    void Seal();
    bool IsSound(uint32_t version) const;
};

struct BoxScan {
    bool indexHeaderSound = false; // else the data header (or nothing) gave the box's facts
    IndexHeader indexHeader;
    DataHeader dataHeader;
    int indexCopy = 0; // the copy each header was read from (0 or 1)
    int dataCopy = 0;
    int32_t boxNumber = -1;
    uint32_t indexCapacity = 0;
    uint32_t dataCapacity = 0;
    uint32_t committedCount = 0;
    uint32_t committedDataEnd = kHeaderRegion;
    bool writing = false;                     // the header says a writer had the box
    std::vector<tagVDB_INDEX_RECORD> records; // sound frames in write order
    uint32_t found = 0;                       // sound records found
    uint32_t onDisk = 0;                      // of them, the leading ones whose records are on the disk
    uint32_t dataEnd = kHeaderRegion;
    bool stopped = false; // the sink ended the scan before the box's end
};

// Reads a box. verifyBeyond: records past the committed count have their frames read and
// checked (a power cut may have kept a record whose frame never reached the disk). Answers
// VDB_OK, VDB_ERR_BOX_HEADER when neither file has a sound header.
long ScanBox(const FrameLayout& layout, const ByteSource& index, const ByteSource& data, BoxScan& scan);

// Receives each sound record of a scan in write order; scan holds the box's facts read so far.
// Answers false when it has what it needs: the scan ends there with scan.stopped set.
using RecordSink = std::function<bool(const BoxScan& scan, const tagVDB_INDEX_RECORD& record)>;
// The same reading, with the records handed to sink as they are found instead of kept in
// scan.records (which stays empty): a reader that keeps its own form of the records never holds
// the box's whole index twice, and one that needs only the first records reads no further. A
// stopped scan has found, onDisk and dataEnd only as far as it went.
// from: the scan starts at this committed record, taken as sound when its own checksum and box
// number are right (the records before it are not read; found counts from it). A from at or past
// the committed count, or a record there that fails, answers VDB_ERR_FRAME.
long ScanBox(const FrameLayout& layout, const ByteSource& index, const ByteSource& data, BoxScan& scan,
             const RecordSink& sink, uint32_t from = 0);
// Reads committed record slot of a box into record: false when it cannot be read, or its checksum
// or box number is wrong.
bool ReadCommittedRecord(const ByteSource& index, uint32_t slot, int32_t boxNumber,
                         tagVDB_INDEX_RECORD& record);

// Reads the frame of a record into bytes, checking its prefix, checksum and header.
long ReadBoxFrame(const FrameLayout& layout, const ByteSource& data, const tagVDB_INDEX_RECORD& record,
                  int32_t boxNumber, uint32_t dataCapacity, std::vector<uint8_t>& bytes);

// Checksums of the records.
uint32_t RecordChecksum(const tagVDB_INDEX_RECORD& record);
uint32_t PrefixChecksum(const tagVDB_FRAME_PREFIX& prefix, const void* frame, size_t length);

// Reads a header pair: the sound copy with the higher sequence; false when neither is sound.
bool ReadIndexHeader(const FrameLayout& layout, const ByteSource& index, IndexHeader& header, int& copy);
bool ReadDataHeader(uint32_t version, const ByteSource& data, DataHeader& header, int& copy);
// True when the data header was written after the index header and names another box: the index
// copy written with it (a reuse's or an emptying's) was lost, and the older copy left describes
// the box's earlier use.
bool IndexHeaderOutdated(const IndexHeader& index, const DataHeader& data);
// The index header that describes the box now: ReadIndexHeader's copy, unless the data header
// shows it outdated; false then, as when neither copy is sound, and the data header tells the box.
bool ReadCurrentIndexHeader(const FrameLayout& layout, const ByteSource& index, const ByteSource& data,
                            IndexHeader& header, int& copy);

} // namespace vdb
