// The check a receiver runs on frame bytes from a site, a file or a queue before it hands them to
// a frame container: every length word must stay inside the bytes given, the block-size index of a
// frame with block data inside its table, a watermark trailer inside the video part. Nothing past
// length is read.
#pragma once

#include <cstddef>
#include <cstdint>

// version: VF_VERSION_1 (0x100, CVFrame bytes) or VF_VERSION_2 (0x200, CVFrame2 bytes).
// Answers VS_OK or the VS_ERR_ code of the first fault found (StoreCodes.h).
long CheckFrameBuffer(const void* bytes, size_t length, uint32_t version);
