/*
 * Resizes 24-bit pictures by area, using one weight table for each axis. ResizeRGB24 checks the
 * sizes and picks a copy, a reduction or an enlargement. Both resizers walk their tables in step
 * with the pixels, and the second weight of an entry tells them when to move on to the next cell.
 * The table is built over the longer side in both cases: the source when shrinking, the target
 * when enlarging.
 */
#include "platform/media/RgbResize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat::media {
namespace {

// Tells a real spill from 0.0. The smallest share is 1 / divisor, so it stays above this limit for
// sides shorter than 10000 pixels.
constexpr float kSpill = 0.0001f;

inline uint8_t ToByte(float value) {
    // Truncated toward zero; sums stay within a byte's range up to float rounding.
    if (value <= 0.0f)
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

} // namespace

// Each entry covers otherLength units and each cell of the shorter side holds entries units; carry
// is how full the current cell is. Needs otherLength no greater than entries, so that one entry
// crosses at most one cell border. For 3 onto 2, proportional, the entries are (2/3, 0), (1/3,
// 1/3) and (2/3, -1), and the shares of both cells add up to 1. Without proportional the same axis
// gives (1, 0), (1/2, 1/2) and (1, -1).
std::vector<AxisWeight> MakeAxisWeights(int entries, int otherLength, bool proportional) {
    std::vector<AxisWeight> table(static_cast<size_t>(std::max(entries, 0)));
    const float full = proportional ? static_cast<float>(otherLength) / static_cast<float>(entries) : 1.0f;
    const float divisor = static_cast<float>(proportional ? entries : otherLength);
    // Kept as an integer so that no rounding builds up: the last entry ends exactly on a cell
    // border and gets -1, which is what closes the last row and column.
    int carry = 0;
    for (auto& w : table) {
        const int s = carry + otherLength;
        if (s > entries) {
            w.w0 = static_cast<float>(entries - carry) / divisor;
            w.w1 = static_cast<float>(s - entries) / divisor;
            carry = s - entries;
        } else {
            w.w0 = full;
            if (s == entries) {
                w.w1 = -1.0f;
                carry = 0;
            } else {
                w.w1 = 0.0f;
                carry = s;
            }
        }
    }
    return table;
}

// Adds up one target row while its source rows go by. Three pixels 30, 60, 90 shrunk to two give
// 2/3 of 30 plus 1/3 of 60 = 40, and 1/3 of 60 plus 2/3 of 90 = 80.
void ShrinkRGB24(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
                 int targetHeight) {
    const auto xs = MakeAxisWeights(sourceWidth, targetWidth, true);
    const auto ys = MakeAxisWeights(sourceHeight, targetHeight, true);
    // One spare cell on each row: a share never spills past the last cell, but a stray one lands
    // in the spare rather than outside the row.
    const size_t rowCells = (static_cast<size_t>(targetWidth) + 1) * 3;
    std::vector<float> current(rowCells, 0.0f);
    // Collects what a source row straddling two target rows gives to the lower one.
    std::vector<float> next(rowCells, 0.0f);
    int written = 0;
    for (int r = 0; r < sourceHeight && written < targetHeight; ++r) {
        const float b0 = ys[r].w0;
        const float b1 = ys[r].w1;
        const uint8_t* row = source + static_cast<size_t>(r) * sourceWidth * 3;
        int k = 0;
        for (int c = 0; c < sourceWidth && k < targetWidth; ++c) {
            const float a0 = xs[c].w0;
            const float a1 = xs[c].w1;
            for (int ch = 0; ch < 3; ++ch) {
                const float v = row[c * 3 + ch];
                const size_t at = static_cast<size_t>(k) * 3 + ch;
                current[at] += b0 * a0 * v;
                if (a1 > kSpill)
                    current[at + 3] += b0 * a1 * v;
                if (b1 > kSpill) {
                    next[at] += b1 * a0 * v;
                    if (a1 > kSpill)
                        next[at + 3] += b1 * a1 * v;
                }
            }
            // The absolute value catches both ways a cell ends: a spill above 0 and the exact end
            // at -1. With 0.0 the next source pixel still adds to the same cell.
            if (std::fabs(a1) > kSpill)
                ++k;
        }
        if (std::fabs(b1) > kSpill) {
            uint8_t* out = target + static_cast<size_t>(written) * targetWidth * 3;
            for (size_t i = 0; i < static_cast<size_t>(targetWidth) * 3; ++i)
                out[i] = ToByte(current[i]);
            ++written;
            // Cleared before the swap: the spilled shares become the new current row, and the
            // buffer that takes the next spill starts from zero.
            std::fill(current.begin(), current.end(), 0.0f);
            std::swap(current, next);
        }
    }
}

// Builds each target pixel from the source pixel it lies on and, where it straddles a border, the
// neighbours to the right and below. Two pixels 30 and 90 enlarged to three give 30, 60 and 90.
void EnlargeRGB24(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* target, int targetWidth,
                  int targetHeight) {
    const auto xs = MakeAxisWeights(targetWidth, sourceWidth, false);
    const auto ys = MakeAxisWeights(targetHeight, sourceHeight, false);
    const size_t stride = static_cast<size_t>(sourceWidth) * 3;
    // Reads stay inside the picture whatever the table says.
    const auto row = [&](int r) {
        return source + static_cast<size_t>(std::min(r, sourceHeight - 1)) * stride;
    };
    int sy = 0;
    int nextRow = 0;
    for (int j = 0; j < targetHeight && sy < sourceHeight; ++j) {
        const float b0 = ys[j].w0;
        const float b1 = ys[j].w1;
        const uint8_t* cur = row(sy);
        if (std::fabs(b1) > kSpill) {
            // Moved on after cur was taken, so this target row still reads the old source row and
            // blends it with the one below; the next target row starts from the new one.
            ++sy;
            nextRow = sy;
        }
        const uint8_t* next = row(nextRow);
        const bool spillDown = b1 > kSpill;
        uint8_t* out = target + static_cast<size_t>(j) * targetWidth * 3;
        int sx = 0;
        for (int col = 0; col < targetWidth && sx < sourceWidth; ++col) {
            const float a0 = xs[col].w0;
            const float a1 = xs[col].w1;
            const bool spillRight = a1 > kSpill;
            const size_t here = static_cast<size_t>(sx) * 3;
            const size_t right = static_cast<size_t>(std::min(sx + 1, sourceWidth - 1)) * 3;
            for (int ch = 0; ch < 3; ++ch) {
                float value = b0 * a0 * cur[here + ch];
                if (spillRight)
                    value += b0 * a1 * cur[right + ch];
                if (spillDown) {
                    value += b1 * a0 * next[here + ch];
                    if (spillRight)
                        value += b1 * a1 * next[right + ch];
                }
                out[col * 3 + ch] = ToByte(value);
            }
            // The column moves on only after all three channels were read at the old position. On
            // an axis of equal length each entry is (1, -1), so the source advances with every
            // target pixel.
            if (std::fabs(a1) > kSpill)
                ++sx;
        }
    }
}

bool ResizeRGB24(const uint8_t* source, uint8_t* target, int sourceWidth, int sourceHeight, int targetWidth,
                 int targetHeight) {
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return false;
    // Neither resizer can take a picture that grows on one axis and shrinks on the other, since
    // each builds both of its tables for one direction.
    if ((sourceWidth > targetWidth && sourceHeight < targetHeight) ||
        (sourceWidth < targetWidth && sourceHeight > targetHeight))
        return false;
    if (sourceWidth == targetWidth && sourceHeight == targetHeight) {
        std::memcpy(target, source, static_cast<size_t>(sourceWidth) * sourceHeight * 3);
        return true;
    }
    if (sourceWidth < targetWidth || sourceHeight < targetHeight)
        EnlargeRGB24(source, sourceWidth, sourceHeight, target, targetWidth, targetHeight);
    else
        ShrinkRGB24(source, sourceWidth, sourceHeight, target, targetWidth, targetHeight);
    return true;
}

} // namespace plat::media
