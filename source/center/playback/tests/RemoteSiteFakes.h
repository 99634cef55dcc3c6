// A site for the remote playback tests: the fake site's recorded store answering the site
// requests in memory, with counts of every request and a switch that makes the site refuse.
#pragma once

#include "platform/base/ByteOrder.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/SiteIndexRequests.h"
#include "testing/fakesite/RecordedStore.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace playtest {

// Each data request asks the store for a reply in wire form, checks it, decodes it into the
// caller's outputs and returns 0. A refusal, a store miss or an unusable reply gives kFailed and
// leaves those outputs untouched. The counters rise before the refusal check, so refused requests
// are counted too.
class StoreSite : public ISiteIndexRequests {
public:
    explicit StoreSite(const fakesite::RecordedStore& store) : m_store(store) {}

    long GetBoxFileIndex(const tagIDENTIFY* box, CSIhBoxFileIndex* header) override {
        ++headers;
        std::vector<uint8_t> reply;
        if (refuse || !m_store.BoxHeader(box->lBoxID, false, reply) || reply.size() < sizeof *header)
            return kFailed;
        std::memcpy(static_cast<void*>(header), reply.data(), sizeof *header);
        return 0;
    }
    long GetFrameIdAtTime(const CVTime& time, long search, long, CVTime* outTime, long* box, long* position,
                          long* count, CSIBoxFrameID* id) override {
        ++lookups;
        std::vector<uint8_t> reply;
        // The reply is 28 bytes: two time words, then box, position and count at 8, 12 and 16, and
        // the 8-byte frame id at 20.
        if (refuse || !m_store.FrameAt(time, search != 0, false, reply) || reply.size() < 28)
            return kFailed;
        const uint8_t* p = reply.data();
        // Only the time may be left out with a null pointer; the other outputs are written
        // unconditionally.
        if (outTime)
            *outTime =
                CVTime(static_cast<int32_t>(plat::ReadLe32(p)), static_cast<int32_t>(plat::ReadLe32(p + 4)));
        *box = static_cast<int32_t>(plat::ReadLe32(p + 8));
        *position = static_cast<int32_t>(plat::ReadLe32(p + 12));
        *count = static_cast<int32_t>(plat::ReadLe32(p + 16));
        std::memcpy(static_cast<void*>(id), p + 20, 8);
        return 0;
    }
    // On entry count is the room in records, on success the number copied, which can be smaller.
    long GetBoxIndexes(const tagIDENTIFY* box, long position, CSIBoxIndex* records, long& count) override {
        ++blocks;
        std::vector<uint8_t> reply;
        if (refuse ||
            !m_store.Records(box->lBoxID, static_cast<int32_t>(position), static_cast<int32_t>(count), false,
                             reply) ||
            reply.size() < 4)
            return kFailed;
        const long n = static_cast<long>(plat::ReadLe32(reply.data()));
        // The reply's own count is checked against the caller's room first, then against the bytes
        // present: 3 records need 4 + 3 * sizeof(CSIBoxIndex).
        if (n > count || reply.size() < 4 + size_t(n) * sizeof(CSIBoxIndex))
            return kFailed;
        std::memcpy(static_cast<void*>(records), reply.data() + 4, size_t(n) * sizeof(CSIBoxIndex));
        count = n;
        return 0;
    }
    // On success the caller owns the new frame and must delete it.
    long GetFrame(const tagIDENTIFY* box, long selector1, long selector2, CVFrame2** frame) override {
        ++frames;
        std::vector<uint8_t> reply;
        if (refuse || !m_store.Frame(box->lBoxID, static_cast<int32_t>(selector1),
                                     static_cast<int32_t>(selector2), false, reply))
            return kFailed;
        auto* f = new CVFrame2;
        // Create reports success as 1, whereas these requests return 0.
        if (f->Create(reply.data(), static_cast<long>(reply.size()), 1) != 1) {
            delete f;
            return kFailed;
        }
        *frame = f;
        return 0;
    }
    long GetMonthInDay(const CVTime& day, long kind, long* mask) override {
        std::vector<uint8_t> reply;
        if (refuse || !m_store.IndexNumber(day, static_cast<int32_t>(kind), reply) || reply.size() < 4)
            return kFailed;
        *mask = static_cast<int32_t>(plat::ReadLe32(reply.data()));
        return 0;
    }
    long GetDayRecordMap(const CVTime& dayStart, uint8_t* map) override {
        std::vector<uint8_t> reply;
        // The size must match exactly, while the index replies may be longer than needed.
        if (refuse || !m_store.DayMap(dayStart, reply) || reply.size() != kDayMapSize)
            return kFailed;
        std::memcpy(map, reply.data(), kDayMapSize);
        return 0;
    }
    // Only records the value; later requests still answer unless refuse is set.
    void SetRequestStop(int stop) override { stopped = stop; }

    // Atomic because a running playback thread makes requests while the test thread reads or
    // switches these.
    std::atomic<int> headers{0}, lookups{0}, blocks{0}, frames{0};
    std::atomic<bool> refuse{false};
    std::atomic<int> stopped{0};

private:
    // Not owned: the store must outlive the site, and several sites can share one.
    const fakesite::RecordedStore& m_store;
};

} // namespace playtest
