// Conversions between packed YUV 4:2:2 (YUY2), planar YUV with 4:2:2 or 4:2:0 chroma and 24-bit
// blue-green-red pictures, the picture forms of CodecTypes.h. Rows are top-down; a plane has its
// own stride in bytes. Widths are even; chroma planes are (width / 2) wide and, for 4:2:0,
// (height + 1) / 2 rows high.
#pragma once

#include <cstdint>

namespace plat::codec {

struct PlanarView {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int chromaShift = 0; // 0: a chroma row per picture row (4:2:2); 1: per two rows (4:2:0)
};

struct PlanarTarget {
    uint8_t* y = nullptr;
    uint8_t* u = nullptr;
    uint8_t* v = nullptr;
    int yStride = 0;
    int uStride = 0;
    int vStride = 0;
    int chromaShift = 0;
};

// Planar pictures into packed YUV 4:2:2 (2 x width bytes per row) or blue-green-red (3 x width).
void PlanarToYuy2(const PlanarView& src, int width, int height, uint8_t* dst);
void PlanarToBgr24(const PlanarView& src, int width, int height, uint8_t* dst);
// Packed YUV 4:2:2 into planar; for 4:2:0 each chroma sample is the mean of two rows.
void Yuy2ToPlanar(const uint8_t* src, int width, int height, const PlanarTarget& dst);
// Packed YUV 4:2:2 into blue-green-red.
void Yuy2ToBgr24(const uint8_t* src, int width, int height, uint8_t* dst);

} // namespace plat::codec
