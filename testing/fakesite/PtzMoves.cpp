/*
 * Picks the PTZ requests out of a site's received frames and copies three fields from fixed
 * offsets of each body, so that tests can compare the moves with the expected ones.
 */
#include "testing/fakesite/PtzMoves.h"

#include <cstring>

namespace fakesite {

namespace {

constexpr int32_t kPtzMoveCode = 600;

template <class T> T Field(const std::vector<uint8_t>& body, size_t at) {
    T value{};
    std::memcpy(&value, body.data() + at, sizeof value);
    return value;
}

} // namespace

std::vector<PtzMove> PtzMoves(const std::vector<ReceivedFrame>& frames) {
    std::vector<PtzMove> moves;
    for (const ReceivedFrame& frame : frames) {
        // u16 value, u16 camera, u32 command, then the user's priority.
        if (frame.code != kPtzMoveCode || frame.binary.size() < 8)
            continue;
        // The value is signed: the bytes FF FF read as -1, not 65535.
        moves.push_back({Field<uint16_t>(frame.binary, 2), static_cast<int>(Field<uint32_t>(frame.binary, 4)),
                         static_cast<int16_t>(Field<uint16_t>(frame.binary, 0))});
    }
    return moves;
}

} // namespace fakesite
