// One time-index file (Time.inx, PreAlarm.inx, Sensor.inx, Motion.inx; FORMAT.md): a ring of
// per-minute records of one kind, kept in memory in time order once read. Records are
// CSITimeIndex (96 bytes, version 0x200) or tagTimeIndex (32 bytes, version 0x100); the first
// word of each is the box that holds the minute's first frame.
#pragma once

#include "platform/videodb/VdbFile.h"
#include "platform/videodb/VdbFormat.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vdb {

class TimeIndexFile {
public:
    static constexpr size_t kMaxRecord = 96;

    struct Entry {
        TimeKey key = 0;
        uint64_t sequence = 0;
        uint32_t slot = 0;
        std::array<uint8_t, kMaxRecord> record{};

        int32_t Box() const;
    };

    // Record bytes of a version (96 or 32; 0 for an unknown version).
    static size_t RecordSize(uint32_t version);
    // Sort key of a record of the version: its minute's time.
    static TimeKey RecordKey(uint32_t version, const uint8_t* record);
    // Makes the file new with room for (sizeBytes - 4096) / slot records.
    static long Create(const std::string& path, uint32_t version, long kind, long sizeBytes, const GUID* site,
                       long indexId);
    // Reads a file's header and records from any byte source (the parser under Open).
    static long Parse(const ByteSource& source, uint32_t version, tagVDB_TIME_HEADER& header,
                      std::vector<Entry>& entries);

    // Opens for appending when the file can be written, else for reading.
    long Open(const std::string& path, uint32_t version);
    bool IsOpen() const { return m_file.IsOpen(); }
    const std::string& Path() const { return m_path; }
    long Kind() const { return static_cast<long>(m_header.dwWords[kTiKind]); }

    // Adds a record (record size bytes); the oldest gives way when the ring is full.
    long Append(const uint8_t* record, bool sync);
    // Removes the records at or before key, after key, or of one box.
    long RemoveUpTo(TimeKey key);
    long RemoveAfter(TimeKey key);
    long RemoveBox(int32_t box);
    // dir 1: the record of the minute that holds key, else the first one after it; dir 0: the
    // last record at or before key. VDB_ERR_NONE when there is none.
    long Search(TimeKey key, int dir, uint8_t* out);
    // True when a record lies in [from, to).
    bool AnyIn(TimeKey from, TimeKey to);
    // Reads the file again when another writer changed it.
    long Refresh();
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    long RemoveWhere(bool (*match)(const Entry&, int64_t), int64_t value);
    long Load();

    FrameLayout m_layout = kLayoutGen2;
    std::string m_path;
    VdbFile m_file;
    tagVDB_TIME_HEADER m_header{};
    uint32_t m_nRecord = 0;
    uint32_t m_nSlot = 0;
    uint32_t m_nCapacity = 0;
    uint64_t m_nNextSequence = 1;
    std::vector<Entry> m_entries;         // by key, then sequence
    std::vector<uint64_t> m_slotSequence; // sequence held in each slot (0: empty)
    int64_t m_stamp = 0;
};

} // namespace vdb
