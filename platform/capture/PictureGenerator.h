// The simulated board's test pictures. Every picture tells what it is: its colour belongs to its
// input, a light bar moves with its frame number, and its first line starts with a stamp that
// names the input, the chip, the record kind, the frame and the board time.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat::capture {

inline constexpr uint32_t kStampMagic = 0x4D495351; // "QSIM"
inline constexpr BYTE kStampNoSignal = 0x01;        // the input had no signal: a black picture

struct SimPictureStamp {
    uint32_t magic;
    BYTE input;
    BYTE chip;
    BYTE type;        // record kind the picture came in
    BYTE flags;       // kStampNoSignal
    uint32_t frame;   // pictures the board has taken of this input, counting from 1
    uint32_t boardMs; // board time when it was taken
};
static_assert(sizeof(SimPictureStamp) == 16);
static_assert(offsetof(SimPictureStamp, frame) == 8);

// Writes a picture of width pixels (720 or 360) and 240 lines at dst, lines pitch bytes apart,
// in packed YUV 4:2:2 (Y, U, Y, V). An input without signal gives a black picture, still stamped.
void WriteTestPicture(BYTE* dst, uint32_t width, uint32_t pitch, const SimPictureStamp& stamp);
// The stamp at the start of a picture; none when the bytes there are not a stamp.
std::optional<SimPictureStamp> ReadStamp(const BYTE* picture, size_t size);
// The luma an input's pictures have outside the bar and the stamp.
BYTE InputLuma(uint32_t input);

} // namespace plat::capture
