#include "platform/imaging/ImageFilter.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Calls out(index, centre, sum) for every byte of the picture with the 3 x 3 Gaussian sum (16
// times the blurred value) of its channel, edges repeated.
template <typename Out> void ForEachBlurred(const BYTE* src, int width, int height, Out out) {
    const size_t row = 3 * static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        const BYTE* rows[3] = {src + row * static_cast<size_t>(std::max(y - 1, 0)),
                               src + row * static_cast<size_t>(y),
                               src + row * static_cast<size_t>(std::min(y + 1, height - 1))};
        for (int x = 0; x < width; ++x) {
            const size_t left = 3 * static_cast<size_t>(std::max(x - 1, 0));
            const size_t mid = 3 * static_cast<size_t>(x);
            const size_t right = 3 * static_cast<size_t>(std::min(x + 1, width - 1));
            for (size_t c = 0; c < 3; ++c) {
                int sum = 0;
                for (int r = 0; r < 3; ++r) {
                    const int w = r == 1 ? 2 : 1;
                    sum += w * (rows[r][left + c] + 2 * rows[r][mid + c] + rows[r][right + c]);
                }
                out(row * static_cast<size_t>(y) + mid + c, rows[1][mid + c], sum);
            }
        }
    }
}

// The source itself, or a copy of it when the result is written over it.
const BYTE* Source(const BYTE* src, BYTE* dst, size_t bytes, std::vector<BYTE>& copy) {
    if (src != dst)
        return src;
    copy.assign(src, src + bytes);
    return copy.data();
}

bool Valid(const BYTE* src, const BYTE* dst, int width, int height) {
    return src != nullptr && dst != nullptr && width > 0 && height > 0;
}

} // namespace

bool CImageFilter::Smooth(const BYTE* src, BYTE* dst, int width, int height, int level) const {
    if (!Valid(src, dst, width, height))
        return false;
    const int k = std::clamp(level, 0, kMaxLevel) + 1;
    const size_t bytes = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<BYTE> copy;
    try {
        src = Source(src, dst, bytes, copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // (centre x (6 - k) + blurred x k) / 6, the blurred value being sum / 16.
    ForEachBlurred(src, width, height, [&](size_t i, int centre, int sum) {
        dst[i] = static_cast<BYTE>((centre * (6 - k) * 16 + sum * k + 48) / 96);
    });
    return true;
}

bool CImageFilter::Sharp(const BYTE* src, BYTE* dst, int width, int height, int level) const {
    if (!Valid(src, dst, width, height))
        return false;
    const int k = std::clamp(level, 0, kMaxLevel) + 1;
    const size_t bytes = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<BYTE> copy;
    try {
        src = Source(src, dst, bytes, copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // centre + (centre - blurred) x k / 4, rounded to the nearest (the shift floors).
    ForEachBlurred(src, width, height, [&](size_t i, int centre, int sum) {
        const int v = centre + (((centre * 16 - sum) * k + 32) >> 6);
        dst[i] = static_cast<BYTE>(std::clamp(v, 0, 255));
    });
    return true;
}
