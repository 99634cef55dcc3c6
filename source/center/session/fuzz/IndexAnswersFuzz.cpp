// The site's answers to the recorded-index requests as the session takes them apart: box
// headers, the frame at a time, box index records, stored frames, index numbers and the day map.
// The first byte picks the answer, the rest is its body. Whatever the body holds, a reader copies
// only bytes the body has, never more records than were asked for, and an answer it refuses leaves
// the caller's values as they were.
#include "platform/base/ByteOrder.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "source/center/session/DizudeIndexClient.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using fuzz_support::Require;

namespace {

using Client = CDizudeIndexClient;

// A block read whole from the front of the answer, with a guard behind it that stays untouched.
void ReadBlock(const std::vector<uint8_t>& reply, size_t size) {
    std::vector<uint8_t> out(size + 16, 0xA5);
    if (Client::ReadBlockReply(reply, out.data(), size) == Client::kOk)
        Require(reply.size() >= size && std::equal(out.begin(), out.begin() + long(size), reply.begin()));
    else
        Require(reply.size() < size &&
                std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xA5; }));
    Require(std::all_of(out.begin() + long(size), out.end(), [](uint8_t b) { return b == 0xA5; }));
}

void BoxHeader(const std::vector<uint8_t>& reply) {
    ReadBlock(reply, Client::kBoxHeaderSize);
}

void BoxHeader2(const std::vector<uint8_t>& reply) {
    ReadBlock(reply, Client::kBoxHeaderSize2);
}

void DayMap(const std::vector<uint8_t>& reply) {
    ReadBlock(reply, Client::kDayMapSize);
}

long Word(const std::vector<uint8_t>& reply, size_t at) {
    return static_cast<int32_t>(plat::ReadLe32(reply.data() + at));
}

void FrameId(const std::vector<uint8_t>& reply) {
    long value = -7, box = -7, position = -7, count = -7;
    tagBOX_FRAMEID id;
    std::memset(&id, 0xA5, sizeof id);
    if (Client::ReadFrameIdReply(reply, &value, &box, &position, &count, &id) != Client::kOk) {
        Require(reply.size() < Client::kFrameIdReplySize && value == -7 && box == -7 && position == -7 &&
                count == -7);
        return;
    }
    Require(reply.size() >= Client::kFrameIdReplySize && value == Word(reply, 0) && box == Word(reply, 4) &&
            position == Word(reply, 8) && count == Word(reply, 12) &&
            std::memcmp(&id, reply.data() + 16, sizeof id) == 0);
}

void FrameId2(const std::vector<uint8_t>& reply) {
    CVTime time;
    long box = -7, position = -7, count = -7;
    CSIBoxFrameID id;
    if (Client::ReadFrameIdReply2(reply, &time, &box, &position, &count, &id) != Client::kOk) {
        Require(reply.size() < Client::kFrameIdReplySize2 && box == -7 && position == -7 && count == -7);
        return;
    }
    Require(reply.size() >= Client::kFrameIdReplySize2 && box == Word(reply, 8) &&
            position == Word(reply, 12) && count == Word(reply, 16));
}

// The wanted count is the body's first byte, the answer the rest.
void Indexes(const uint8_t* data, size_t size, size_t recordSize) {
    if (size == 0)
        return;
    const long wanted = data[0] % 8;
    const std::vector<uint8_t> reply(data + 1, data + size);
    std::vector<uint8_t> records(size_t(wanted + 1) * recordSize, 0xA5);
    long count = wanted;
    if (Client::ReadBoxIndexesReply(reply, recordSize, records.data(), count) != Client::kOk) {
        Require(count == wanted &&
                std::all_of(records.begin(), records.end(), [](uint8_t b) { return b == 0xA5; }));
        return;
    }
    Require(count >= 0 && count <= wanted && reply.size() >= 4 + size_t(count) * recordSize &&
            count <= Word(reply, 0));
    Require(
        std::equal(records.begin(), records.begin() + long(size_t(count) * recordSize), reply.begin() + 4));
    Require(std::all_of(records.begin() + long(size_t(count) * recordSize), records.end(),
                        [](uint8_t b) { return b == 0xA5; }));
}

// Everything a frame that was taken offers is read, so a frame that points past its bytes shows.
void Frame(const std::vector<uint8_t>& reply) {
    CVFrame* made = nullptr;
    if (Client::ReadFrameReply(reply, &made) != Client::kOk) {
        Require(made == nullptr);
        return;
    }
    Require(made != nullptr);
    std::unique_ptr<CVFrame> frame(made);
    volatile long sink = frame->GetDataSize() + long(frame->GetStatusFlag());
    (void)sink;
}

void Frame2(const std::vector<uint8_t>& reply) {
    CVFrame2* made = nullptr;
    if (Client::ReadFrameReply2(reply, &made) != Client::kOk) {
        Require(made == nullptr);
        return;
    }
    Require(made != nullptr);
    std::unique_ptr<CVFrame2> frame(made);
    BYTE* bytes = nullptr;
    long length = 0;
    volatile long sink =
        (frame->GetIndex() ? 1 : 0) + (frame->GetVideoBuffer(&bytes, &length) == 1 ? length : 0);
    (void)sink;
}

void IndexNumber(const std::vector<uint8_t>& reply) {
    long number = -7;
    if (Client::ReadIndexNumberReply(reply, &number) == Client::kOk)
        Require(reply.size() >= 4 && number == Word(reply, 0));
    else
        Require(reply.size() < 4 && number == -7);
}

template <void (*Read)(const std::vector<uint8_t>&)> void Whole(const uint8_t* data, size_t size) {
    // An exact-size heap copy, so that a read past the answer meets the sanitizer.
    Read(std::vector<uint8_t>(data, data + size));
}

const fuzz_support::Reader kReaders[] = {
    Whole<BoxHeader>,
    Whole<BoxHeader2>,
    Whole<FrameId>,
    Whole<FrameId2>,
    [](const uint8_t* data, size_t size) { Indexes(data, size, Client::kIndexRecordSize); },
    [](const uint8_t* data, size_t size) { Indexes(data, size, Client::kIndexRecordSize2); },
    Whole<Frame>,
    Whole<Frame2>,
    Whole<IndexNumber>,
    Whole<DayMap>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
