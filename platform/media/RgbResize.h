// Resizing of 24-bit pictures (3 bytes a pixel, rows of width x 3 bytes, top-down) by area:
// a reduction adds every source pixel to at most two target pixels on each axis with weights of
// their overlap; an enlargement takes every target pixel from at most two source pixels. One
// pass over the rows with float sums, truncated to bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::media {

// One entry of an axis table: w0 the share of the entry in the current output cell; w1 either
// the share that spills into the next cell (above 0.0001), -1.0 when the current cell ends with
// this entry, or 0.0.
struct AxisWeight {
    float w0;
    float w1;
};

// The table of an axis of entries N mapped onto length M. With proportional the full weight is
// M / N and shares are divided by N; without it the full weight is 1 and shares are divided by M.
std::vector<AxisWeight> MakeAxisWeights(int entries, int otherLength, bool proportional);
// Target not larger than the source on either axis.
void ShrinkRGB24(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
                 int targetHeight);
// Target larger than the source on at least one axis and smaller on none.
void EnlargeRGB24(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
                  int targetHeight);
// Equal sizes copy; one axis growing while the other shrinks is refused (false, the target is not
// written); otherwise the reduction or the enlargement. Sizes must be above 0.
bool ResizeRGB24(const uint8_t* source, uint8_t* target, int sourceWidth, int sourceHeight, int targetWidth,
                 int targetHeight);

} // namespace plat::media
