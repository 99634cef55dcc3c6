// Smoothing and sharpening of 24-bit pictures (three bytes a pixel, rows of 3 x width bytes
// without padding, either row order) for the viewers' picture adjustment. Both work on the 3 x 3
// neighbourhood of every pixel, weighted 1 2 1 / 2 4 2 / 1 2 1 (a small Gaussian blur), with the
// edge pixels repeated past the picture's border:
// - Smooth at level L (0..5) mixes the blurred value into the pixel by (L + 1) / 6, so level 5 is
//   the blur itself;
// - Sharp at level L (0..5) pushes the pixel away from the blurred value by (L + 1) / 4 of their
//   difference (an unsharp mask), held within 0..255.
// A level outside 0..5 counts as the nearest of them. Results are rounded to the nearest value.
#pragma once

#include "platform/base/WinTypes.h"

class CImageFilter {
public:
    static constexpr int kMaxLevel = 5;

    CImageFilter() = default;
    virtual ~CImageFilter() = default;

    // Both write the filtered picture into dst (src and dst may be the same buffer). False for a
    // missing buffer or a size that is not positive.
    bool Smooth(const BYTE* src, BYTE* dst, int width, int height, int level) const;
    bool Sharp(const BYTE* src, BYTE* dst, int width, int height, int level) const;
};
