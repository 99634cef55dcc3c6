// One time-index file (Time.inx, PreAlarm.inx, Sensor.inx, Motion.inx; FORMAT.md): a ring of
// per-minute records of one kind. Records are CSITimeIndex (96 bytes, version 0x200) or
// tagTimeIndex (32 bytes, version 0x100); the first word of each is the box that holds the
// minute's first frame.
//
// The ring keeps no time order of its own (a clock set back writes an earlier minute after a
// later one) and any slot may be removed or torn, so opening reads every slot once to learn
// which are sound. What stays in memory is a small entry per record (its time, sequence, slot
// and box; 24 bytes against the record's 96) in time order; a search finds its entry by binary
// search and reads the record's slot from the file, checking that it still holds that record.
#pragma once

#include "platform/videodb/VdbFile.h"
#include "platform/videodb/VdbFormat.h"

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
        int32_t box = 0;

        int32_t Box() const { return box; }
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
    // last record at or before key. VDB_ERR_NONE when there is none; VDB_ERR_INDEX_FILE when
    // the file can no longer be read.
    long Search(TimeKey key, int dir, uint8_t* out);
    // True when a record lies in [from, to).
    bool AnyIn(TimeKey from, TimeKey to);
    // Reads the file again when another writer changed it or added a record.
    long Refresh();
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    long RemoveWhere(bool (*match)(const Entry&, int64_t), int64_t value);
    long Load();
    // The entry a search answers with (m_entries.size() for none).
    size_t Find(TimeKey key, int dir) const;
    // Reads the record of an entry from its slot; false when the slot no longer holds it.
    bool ReadRecord(const Entry& e, uint8_t* out) const;
    // True when the slot of the next sequence holds a sound record of it (another writer's).
    bool NextSlotTaken() const;

    FrameLayout m_layout = kLayoutGen2;
    std::string m_path;
    VdbFile m_file;
    tagVDB_TIME_HEADER m_header{};
    uint32_t m_nRecord = 0;
    uint32_t m_nSlot = 0;
    uint32_t m_nCapacity = 0;
    uint64_t m_nNextSequence = 1;
    std::vector<Entry> m_entries; // by key, then sequence
    int64_t m_stamp = 0;
};

} // namespace vdb
