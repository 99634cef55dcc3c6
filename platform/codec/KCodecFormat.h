// The bitstream of the system's own codec (types 101 and 121). Every compressed picture is one
// self-contained record: this 16-byte little-endian header followed by one baseline JPEG
// (libjpeg) of the picture in YCbCr, coded from the planes of the packed YUV 4:2:2 picture
// without any colour conversion.
//
//   type 101: JPEG sampling 2x1,1x1,1x1 (chroma 4:2:2, as the camera picture has it)
//   type 121: JPEG sampling 2x2,1x1,1x1 (chroma 4:2:0: each chroma sample is the mean of two
//             rows), about a quarter smaller
//   flag 1:   the JPEG holds the picture's two fields one after the other (even rows, then odd
//             rows), which codes interlaced camera pictures far better than the woven frame
//
// Every picture is a key frame. A decoder refuses any record whose header and JPEG disagree
// (size, sampling, components), any progressive or arithmetic-coded JPEG and any length that
// points past the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat::codec {

inline constexpr uint8_t kKMagic0 = 'V';
inline constexpr uint8_t kKMagic1 = 'K';
inline constexpr uint8_t kKFlagFields = 0x01;

struct tagKCODEC_HEADER {
    uint8_t byMagic[2];    // 'V', 'K'
    uint8_t byType;        // 101 or 121
    uint8_t byFlags;       // kKFlagFields
    uint16_t wWidth;       // even, 2-4096
    uint16_t wHeight;      // 2-4096
    uint32_t dwJpegLength; // bytes of JPEG after this header
    uint8_t byQuality;     // JPEG quality 1-100 the picture was coded at
    uint8_t byReserved[3];
};
static_assert(sizeof(tagKCODEC_HEADER) == 16);
static_assert(offsetof(tagKCODEC_HEADER, byType) == 2);
static_assert(offsetof(tagKCODEC_HEADER, wWidth) == 4);
static_assert(offsetof(tagKCODEC_HEADER, wHeight) == 6);
static_assert(offsetof(tagKCODEC_HEADER, dwJpegLength) == 8);
static_assert(offsetof(tagKCODEC_HEADER, byQuality) == 12);

} // namespace plat::codec
