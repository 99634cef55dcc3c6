/*
 * Keeps a ring of checksummed records on disk and a sorted list of small entries in memory, and
 * answers time searches from the two together. Open leads to Load, which has Parse check the
 * header and slots and takes over the result only when that succeeds. Append and RemoveWhere carry
 * each change to both the file and the list. A record's sequence number ties these parts together:
 * it fixes the slot, tells a current record from an overwritten one and orders records of equal
 * time. Refresh and Search go back to Load when the file no longer agrees with memory. The class
 * takes no lock itself.
 */
#include "platform/videodb/TimeIndexFile.h"

#include "platform/base/ByteOrder.h"
#include "platform/videodb/Crc32c.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vdb {

namespace {

constexpr uint32_t kMaxCapacity = 1u << 22; // 4 M records: far beyond any index file's size
constexpr size_t kReadChunk = 4096;         // slots read at a time
constexpr TimeKey kMinute = 6000;

// The checksum word lies inside the bytes it covers, so it counts as zero both when the sum is
// made and when it is checked.
uint32_t HeaderChecksum(const tagVDB_TIME_HEADER& header) {
    tagVDB_TIME_HEADER copy = header;
    copy.dwWords[kTiCrc] = 0;
    return Crc32c(0, &copy, sizeof(copy));
}

// Chains the sum over the record and then the tail up to its checksum field. That must equal one
// sum over the slot's contiguous bytes, because Parse checks it that way.
uint32_t SlotChecksum(const uint8_t* record, size_t size, const tagVDB_TIME_SLOT_TAIL& tail) {
    return Crc32c(Crc32c(0, record, size), &tail, offsetof(tagVDB_TIME_SLOT_TAIL, dwCrc));
}

// Among records of equal time the one written later sorts last, so the "at or before" lookup in
// Find lands on the newest of them.
bool Before(const TimeIndexFile::Entry& a, const TimeIndexFile::Entry& b) {
    return a.key != b.key ? a.key < b.key : a.sequence < b.sequence;
}

// Puts entries read in slot order into time order. A ring written in time order is, in slot
// order, two ordered runs (the newest records wrapped round to the first slots): those are put
// together with one rotation; any other order is sorted.
void SortEntries(std::vector<TimeIndexFile::Entry>& entries) {
    // With a capacity of 10 and 12 records written in time order, the slots hold sequences 11, 12,
    // 3, 4 ... 10. The descent is at 3, and rotating there gives 3 ... 10, 11, 12.
    const auto descent = std::is_sorted_until(entries.begin(), entries.end(), Before);
    if (descent == entries.end())
        return;
    // Two ordered runs are not enough: the last entry of the second run must also not come after
    // the first entry of the first, or the rotated list would still be out of order.
    if (std::is_sorted(descent, entries.end(), Before) && !Before(entries.front(), entries.back())) {
        std::rotate(entries.begin(), descent, entries.end());
        return;
    }
    std::sort(entries.begin(), entries.end(), Before);
}

// The slot size must match the version exactly, since slot offsets are computed from it. The
// capacity bound limits how many entries a header can make Parse collect.
bool HeaderSound(const tagVDB_TIME_HEADER& h, uint32_t version) {
    return h.dwWords[kTiMagic] == kMagicTimeIndex && h.dwWords[kTiVersion] == version &&
           h.dwWords[kTiSlotSize] == TimeIndexFile::RecordSize(version) + sizeof(tagVDB_TIME_SLOT_TAIL) &&
           h.dwWords[kTiCapacity] <= kMaxCapacity && h.dwWords[kTiKind] <= 3 &&
           h.dwWords[kTiCrc] == HeaderChecksum(h);
}

} // namespace

// Bytes 0 to 3 are the box number and the main time word follows at 4. The finer part is a whole
// 32-bit word at 8 in the second generation but a single byte at 10 in the first.
TimeKey TimeIndexFile::RecordKey(uint32_t version, const uint8_t* record) {
    const uint32_t hi = plat::ReadLe32(record + 4);
    if (version == kVersionGen2)
        return MakeTimeKey(kLayoutGen2, hi, plat::ReadLe32(record + 8));
    return MakeTimeKey(kLayoutGen1, hi, record[10]);
}

// A size of 0 is how Create and Open recognize a version they must refuse.
size_t TimeIndexFile::RecordSize(uint32_t version) {
    return version == kVersionGen2 ? 96 : (version == kVersionGen1 ? 32 : 0);
}

long TimeIndexFile::Create(const std::string& path, uint32_t version, long kind, long sizeBytes,
                           const GUID* site, long indexId) {
    const size_t record = RecordSize(version);
    const size_t slot = record + sizeof(tagVDB_TIME_SLOT_TAIL);
    // Room for at least one slot is required. That keeps the subtraction below from wrapping and
    // gives a capacity of at least 1, which the slot arithmetic divides by.
    if (record == 0 || kind < 0 || kind > 3 || sizeBytes < static_cast<long>(kHeaderRegion + slot))
        return VDB_ERR_BAD_ARGUMENT;
    tagVDB_TIME_HEADER header{};
    header.dwWords[kTiMagic] = kMagicTimeIndex;
    header.dwWords[kTiVersion] = version;
    header.dwWords[kTiKind] = static_cast<uint32_t>(kind);
    header.dwWords[kTiSlotSize] = static_cast<uint32_t>(slot);
    header.dwWords[kTiCapacity] = static_cast<uint32_t>(
        std::min<uint64_t>((static_cast<uint64_t>(sizeBytes) - kHeaderRegion) / slot, kMaxCapacity));
    header.dwWords[kTiIndexId] = static_cast<uint32_t>(indexId);
    if (site)
        header.guidSite = *site;
    // Has to come after every other header field is set, since the sum covers them all, the site
    // id included.
    header.dwWords[kTiCrc] = HeaderChecksum(header);
    VdbFile file;
    if (!file.Open(LocalPath(path), VdbFile::Mode::Create))
        return VDB_ERR_INDEX_FILE;
    const uint64_t total = kHeaderRegion + static_cast<uint64_t>(header.dwWords[kTiCapacity]) * slot;
    // Truncating first drops the slots of an earlier file at this path, which could otherwise pass
    // as records of the new ring. The ring is then reserved at full length, and both header copies
    // get the same bytes.
    if (!file.Truncate(0) || !file.Reserve(total) || !file.WriteAt(0, &header, sizeof(header)) ||
        !file.WriteAt(kTimeHeaderCopyB, &header, sizeof(header)) || !file.SyncData())
        return VDB_ERR_IO;
    return VDB_OK;
}

long TimeIndexFile::Parse(const ByteSource& source, uint32_t version, tagVDB_TIME_HEADER& header,
                          std::vector<Entry>& entries) {
    entries.clear();
    bool sound = false;
    // The first copy that passes is used, so a damaged first header does not cost the file its
    // records.
    for (uint64_t at : {uint64_t{0}, uint64_t{kTimeHeaderCopyB}}) {
        tagVDB_TIME_HEADER h;
        if (source.ReadAt(at, &h, sizeof(h)) && HeaderSound(h, version)) {
            header = h;
            sound = true;
            break;
        }
    }
    if (!sound)
        return VDB_ERR_INDEX_FILE;
    const size_t record = RecordSize(version);
    const size_t slot = header.dwWords[kTiSlotSize];
    // A file cut short holds only its first slots; the ring keeps the header's capacity, so the
    // records still there stay in their slots (and a writer's next record grows the file again).
    const uint32_t capacity = header.dwWords[kTiCapacity];
    const uint64_t room = source.Size() > kHeaderRegion ? (source.Size() - kHeaderRegion) / slot : 0;
    // If the header says 100 slots but the file only has room for 40, slots 0 to 39 are read,
    // while sequences are still placed modulo 100.
    const uint32_t present = static_cast<uint32_t>(std::min<uint64_t>(capacity, room));
    std::vector<uint8_t> chunk(std::min<size_t>(kReadChunk, present) * slot);
    std::vector<uint32_t> sums(kReadChunk);
    for (uint32_t first = 0; first < present; first += kReadChunk) {
        const size_t n = std::min<size_t>(kReadChunk, present - first);
        // A failed read ends the scan but not the parse: records from earlier chunks are kept and
        // the result is still VDB_OK.
        if (!source.ReadAt(kHeaderRegion + static_cast<uint64_t>(first) * slot, chunk.data(), n * slot))
            break;
        // One pass sums each slot's record and tail up to the stored checksum; this relies on the
        // tail following the record without a gap.
        Crc32cEach(chunk.data(), slot, record + offsetof(tagVDB_TIME_SLOT_TAIL, dwCrc), n, sums.data());
        for (size_t k = 0; k < n; ++k) {
            const uint8_t* bytes = chunk.data() + k * slot;
            tagVDB_TIME_SLOT_TAIL tail;
            std::memcpy(&tail, bytes + record, sizeof(tail));
            // Sequences start at 1, so 0 is free to mark a slot without a record; RemoveWhere
            // relies on this when it zeroes slots.
            if (tail.qwSequence == 0 || sums[k] != tail.dwCrc)
                continue; // an empty, removed or torn slot
            // A record can only sit in the slot its sequence names.
            if ((tail.qwSequence - 1) % capacity != first + k)
                continue;
            entries.push_back(Entry{RecordKey(version, bytes), tail.qwSequence,
                                    static_cast<uint32_t>(first + k),
                                    static_cast<int32_t>(plat::ReadLe32(bytes))});
        }
    }
    SortEntries(entries);
    return VDB_OK;
}

long TimeIndexFile::Open(const std::string& path, uint32_t version) {
    m_file.Close();
    m_entries.clear();
    if (RecordSize(version) == 0)
        return VDB_ERR_BAD_ARGUMENT;
    m_layout = version == kVersionGen2 ? kLayoutGen2 : kLayoutGen1;
    m_path = path;
    const auto local = LocalPath(path);
    if (!m_file.Open(local, VdbFile::Mode::ReadWrite) && !m_file.Open(local, VdbFile::Mode::Read))
        return VDB_ERR_INDEX_FILE;
    return Load();
}

long TimeIndexFile::Load() {
    // The stamp is taken before the reading, so a change made during it is seen next time.
    int64_t stamp = 0;
    m_file.ChangeStamp(stamp);
    std::vector<Entry> entries;
    tagVDB_TIME_HEADER header;
    const long rc = Parse(m_file, m_layout.version, header, entries);
    if (rc != VDB_OK)
        return rc;
    // Members change only from here on, so a failed parse leaves the previous header, entries and
    // stamp in place.
    m_header = header;
    m_nRecord = static_cast<uint32_t>(RecordSize(m_layout.version));
    m_nSlot = header.dwWords[kTiSlotSize];
    m_nCapacity = header.dwWords[kTiCapacity];
    m_entries = std::move(entries);
    // Continues after the highest surviving sequence, wherever it stands in time order: survivors
    // 3, 9 and 7 give 10. With no records it starts at 1 again.
    m_nNextSequence = 1;
    for (const auto& e : m_entries)
        m_nNextSequence = std::max(m_nNextSequence, e.sequence + 1);
    m_stamp = stamp;
    return VDB_OK;
}

long TimeIndexFile::Refresh() {
    if (!m_file.IsOpen())
        return VDB_ERR_NOT_OPEN;
    // The file's size never moves (its ring is made whole), so its time tells of another
    // writer's changes; a record added within the same step of the file time shows in the slot
    // of the next sequence.
    int64_t stamp = 0;
    if ((m_file.ChangeStamp(stamp) && stamp != m_stamp) || NextSlotTaken())
        return Load();
    return VDB_OK;
}

bool TimeIndexFile::NextSlotTaken() const {
    if (m_nCapacity == 0)
        return false;
    uint8_t bytes[kMaxRecord + sizeof(tagVDB_TIME_SLOT_TAIL)];
    // With a capacity of 10 and next sequence 11 this is slot 0. Finding sequence 1 there is just
    // the record due to be overwritten; only a sound record numbered 11 counts as taken.
    const uint64_t slot = (m_nNextSequence - 1) % m_nCapacity;
    if (!m_file.ReadAt(kHeaderRegion + slot * m_nSlot, bytes, m_nSlot))
        return false;
    tagVDB_TIME_SLOT_TAIL tail;
    std::memcpy(&tail, bytes + m_nRecord, sizeof(tail));
    return tail.qwSequence == m_nNextSequence && SlotChecksum(bytes, m_nRecord, tail) == tail.dwCrc;
}

long TimeIndexFile::Append(const uint8_t* record, bool sync) {
    if (!record)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_file.IsWritable() || m_nCapacity == 0)
        return VDB_ERR_NOT_OPEN;
    Entry e;
    e.sequence = m_nNextSequence;
    e.slot = static_cast<uint32_t>((e.sequence - 1) % m_nCapacity);
    e.key = RecordKey(m_layout.version, record);
    e.box = static_cast<int32_t>(plat::ReadLe32(record));
    uint8_t bytes[kMaxRecord + sizeof(tagVDB_TIME_SLOT_TAIL)] = {};
    std::memcpy(bytes, record, m_nRecord);
    tagVDB_TIME_SLOT_TAIL tail{e.sequence, 0, 0};
    tail.dwCrc = SlotChecksum(bytes, m_nRecord, tail);
    std::memcpy(bytes + m_nRecord, &tail, sizeof(tail));
    // The file is written before memory changes. On failure the sequence is not advanced and no
    // entry is added, so the next Append aims at the same slot.
    if (!m_file.WriteAt(kHeaderRegion + static_cast<uint64_t>(e.slot) * m_nSlot, bytes, m_nSlot) ||
        (sync && !m_file.SyncData()))
        return VDB_ERR_IO;
    // The record that had the slot is gone: the one a full ring's length of sequences before
    // this one, normally the oldest in time as well.
    if (e.sequence > m_nCapacity) {
        // With a capacity of 10, sequence 11 goes into slot 0 and displaces sequence 1.
        const uint64_t old = e.sequence - m_nCapacity;
        // The front entry is tried first because it is usually the one. Otherwise the list is
        // scanned by sequence, and finding nothing is normal when that record was removed earlier.
        auto it = !m_entries.empty() && m_entries.front().sequence == old
                      ? m_entries.begin()
                      : std::find_if(m_entries.begin(), m_entries.end(),
                                     [old](const Entry& x) { return x.sequence == old; });
        if (it != m_entries.end())
            m_entries.erase(it);
    }
    ++m_nNextSequence;
    // Records normally arrive in time order and go at the end; one with an earlier time is
    // inserted at its sorted place, since Find and AnyIn depend on the order.
    if (m_entries.empty() || !Before(e, m_entries.back()))
        m_entries.push_back(e);
    else
        m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), e, Before), e);
    // Takes over the stamp after this object's own write, so the next Refresh does not read the
    // whole file again because of it.
    m_file.ChangeStamp(m_stamp);
    return VDB_OK;
}

// Zeroes the slots of matching entries and closes up the rest of the list in the same pass, which
// keeps its order. A failed write does not stop the pass; the error is reported at the end.
// Sequences are not renumbered, so the remaining records stay in their slots.
long TimeIndexFile::RemoveWhere(bool (*match)(const Entry&, int64_t), int64_t value) {
    if (!m_file.IsWritable())
        return VDB_ERR_NOT_OPEN;
    std::vector<uint8_t> zero(m_nSlot, 0);
    long rc = VDB_OK;
    auto keep = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (match(*it, value)) {
            if (!m_file.WriteAt(kHeaderRegion + static_cast<uint64_t>(it->slot) * m_nSlot, zero.data(),
                                zero.size()))
                rc = VDB_ERR_IO;
        } else {
            *keep++ = *it;
        }
    }
    m_entries.erase(keep, m_entries.end());
    // One sync covers all the slots zeroed above.
    if (!m_file.SyncData())
        rc = VDB_ERR_IO;
    m_file.ChangeStamp(m_stamp);
    return rc;
}

long TimeIndexFile::RemoveUpTo(TimeKey key) {
    return RemoveWhere([](const Entry& e, int64_t k) { return e.key <= k; }, key);
}

long TimeIndexFile::RemoveAfter(TimeKey key) {
    return RemoveWhere([](const Entry& e, int64_t k) { return e.key > k; }, key);
}

// The box number travels through the 64-bit value that all the match functions share and is
// narrowed back for the comparison.
long TimeIndexFile::RemoveBox(int32_t box) {
    return RemoveWhere([](const Entry& e, int64_t b) { return e.box == static_cast<int32_t>(b); }, box);
}

size_t TimeIndexFile::Find(TimeKey key, int dir) const {
    // Gives the first entry later than key, so the one before it, if there is one, is the last at
    // or before key.
    const auto after = std::upper_bound(m_entries.begin(), m_entries.end(), key,
                                        [](TimeKey k, const Entry& e) { return k < e.key; });
    if (after != m_entries.begin()) {
        const Entry& last = *(after - 1);
        // Keys count hundredths of a second, 6000 to a minute. An entry at 12030 belongs to the
        // minute starting at 12000, so a forward search for 17999 still answers with it, while
        // 18000 moves on to the next entry.
        const TimeKey minute = last.key - last.key % kMinute;
        if (dir == 0 || key < minute + kMinute)
            return static_cast<size_t>(after - m_entries.begin()) - 1;
    }
    if (dir != 0 && after != m_entries.end())
        return static_cast<size_t>(after - m_entries.begin());
    return m_entries.size();
}

// The sequence, checksum and key must all agree with the entry, since the slot may have been
// reused, torn or zeroed after the entry was read. The caller's buffer is filled only after that.
bool TimeIndexFile::ReadRecord(const Entry& e, uint8_t* out) const {
    uint8_t bytes[kMaxRecord + sizeof(tagVDB_TIME_SLOT_TAIL)];
    if (!m_file.ReadAt(kHeaderRegion + static_cast<uint64_t>(e.slot) * m_nSlot, bytes, m_nSlot))
        return false;
    tagVDB_TIME_SLOT_TAIL tail;
    std::memcpy(&tail, bytes + m_nRecord, sizeof(tail));
    if (tail.qwSequence != e.sequence || SlotChecksum(bytes, m_nRecord, tail) != tail.dwCrc ||
        RecordKey(m_layout.version, bytes) != e.key)
        return false;
    std::memcpy(out, bytes, m_nRecord);
    return true;
}

long TimeIndexFile::Search(TimeKey key, int dir, uint8_t* out) {
    if (!out)
        return VDB_ERR_BAD_ARGUMENT;
    if (!m_file.IsOpen())
        return VDB_ERR_NOT_OPEN;
    // A slot that no longer holds its record was changed behind this reader's back (within the
    // file time's step, or the file was cut short): the file is read again and asked again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Looked up afresh on each attempt, because Load replaces the list and old positions mean
        // nothing in it.
        const size_t found = Find(key, dir);
        if (found == m_entries.size())
            return VDB_ERR_NONE;
        if (ReadRecord(m_entries[found], out))
            return VDB_OK;
        if (const long rc = Load(); rc != VDB_OK)
            return rc;
    }
    return VDB_ERR_INDEX_FILE;
}

// Answers from the entries in memory without touching the file, so a caller that needs other
// writers' changes calls Refresh first. The first entry at or after from decides: if it is not
// before to, none is.
bool TimeIndexFile::AnyIn(TimeKey from, TimeKey to) {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), from,
                               [](const Entry& e, TimeKey k) { return e.key < k; });
    return it != m_entries.end() && it->key < to;
}

} // namespace vdb
