// The two ways a frame reaches a box: whole frame bytes, or the parts of a frame group. Both
// refuse a frame that a reader would refuse (lengths that do not add up, block index outside
// its table, watermark flag on video shorter than its trailer).
#pragma once

#include "platform/videodb/BoxCore.h"

#include <cstddef>
#include <cstdint>

namespace vdb {

// bytes holds a frame of the core's generation; only the bytes its header covers are written.
long WriteFrameBytes(BoxCore& core, const uint8_t* bytes, size_t available);

struct FrameParts {
    const uint8_t* header = nullptr; // the generation's index header
    const uint8_t* block = nullptr;  // generation 2 only; null writes zeros for the block bytes
    uint32_t blockLength = 0;
    const uint8_t* video = nullptr;
    uint32_t videoLength = 0;
    const uint8_t* trailer = nullptr;
    uint32_t trailerLength = 0;
    const uint8_t* audio = nullptr;
    uint32_t audioLength = 0;
};
long WriteFrameParts(BoxCore& core, const FrameParts& parts);

} // namespace vdb
