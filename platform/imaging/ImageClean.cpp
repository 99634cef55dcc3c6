/*
 * Corrects 24-bit pictures: tone, noise, small tilts, and quarter turns or mirrors. Rows are
 * packed at 3 bytes a pixel with no padding, and the result has the same width and height as the
 * source. Source and destination may be the same buffer; the operations that read other pixels
 * than the one they write then work from a private copy. That copy is made before the first write,
 * so running out of memory for it returns false with the destination untouched.
 */
#include "platform/imaging/ImageClean.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

namespace {

size_t Bytes(int width, int height) {
    return 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool Valid(const BYTE* src, const BYTE* dst, int width, int height) {
    return src != nullptr && dst != nullptr && width > 0 && height > 0;
}

// The source itself, or a copy of it when the result is written over it; null when the copy
// cannot be had.
const BYTE* Source(const BYTE* src, BYTE* dst, size_t bytes, std::vector<BYTE>& copy) {
    // Only an identical pointer counts as working in place; buffers that merely overlap are not
    // copied.
    if (src != dst)
        return src;
    try {
        copy.assign(src, src + bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The result points into the caller's vector, which must stay alive and unchanged while the
    // pixels are read.
    return copy.data();
}

// How a turn or mirror maps an output pixel to its source pixel, in coordinates doubled and
// taken from the centre (so a centre between pixels stays on the integer grid):
// source = (a dx + b dy, c dx + d dy).
struct Turn {
    int a, b, c, d;
};
constexpr std::array<Turn, 8> kTurns = {{
    {1, 0, 0, 1},   // 0 unchanged
    {0, 1, -1, 0},  // 1 quarter turn clockwise
    {-1, 0, 0, -1}, // 2 half turn
    {0, -1, 1, 0},  // 3 quarter turn anticlockwise
    {-1, 0, 0, 1},  // 4 mirrored left to right
    {0, 1, 1, 0},   // 5 mirrored about the diagonal from the top-left corner
    {1, 0, 0, -1},  // 6 mirrored top to bottom
    {0, -1, -1, 0}, // 7 mirrored about the diagonal from the top-right corner
}};

// Halves rounding down, where plain division rounds towards zero. For -1 this gives -1, not 0, so
// a position just outside the frame is not mistaken for column or row 0.
int FloorHalf(int v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

} // namespace

// Builds a 256-entry table once and maps the bytes through it, the same for the three channels.
// Out-of-range settings are clamped, not refused. Each output byte depends only on the byte at its
// own position, so working in place needs no copy.
bool CImageClean::CleanBrightContrastGamma(const BYTE* src, BYTE* dst, int width, int height, int brightness,
                                           int contrast, float gamma) const {
    if (!Valid(src, dst, width, height))
        return false;
    const double g = std::clamp(static_cast<double>(gamma), 0.1, 10.0);
    // The slope doubles for every 50 steps of contrast: 50 gives 2, 100 gives 4 and -100 gives a
    // quarter.
    const double slope = std::exp2(std::clamp(contrast, -100, 100) / 50.0);
    const double lift = std::clamp(brightness, -100, 100) * 255.0 / 200.0;
    std::array<BYTE, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const double curved = 255.0 * std::pow(v / 255.0, 1.0 / g);
        // Contrast pivots on 128, which it leaves unchanged. With a slope of 2 and no lift, a
        // curved value of 100 becomes 72, and 200 becomes 272, which the clamp below cuts to 255.
        const double out = 128.0 + (curved - 128.0) * slope + lift;
        table[static_cast<size_t>(v)] = static_cast<BYTE>(std::clamp(std::lround(out), 0L, 255L));
    }
    const size_t bytes = Bytes(width, height);
    for (size_t i = 0; i < bytes; ++i)
        dst[i] = table[src[i]];
    return true;
}

// Mixes each channel value with the median of its 3 by 3 neighbourhood, the level setting the
// median's share. Level 0 is a plain copy.
bool CImageClean::CleanNoiseReduction(const BYTE* src, BYTE* dst, int width, int height, int level) const {
    if (!Valid(src, dst, width, height))
        return false;
    const int k = std::clamp(level, 0, kMaxNoiseLevel);
    const size_t bytes = Bytes(width, height);
    if (k == 0) {
        if (src != dst)
            std::memmove(dst, src, bytes);
        return true;
    }
    std::vector<BYTE> copy;
    src = Source(src, dst, bytes, copy);
    if (src == nullptr)
        return false;
    const size_t row = 3 * static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (size_t c = 0; c < 3; ++c) {
                std::array<BYTE, 9> near{};
                size_t n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    // Clamping repeats the border pixels, so there are nine samples everywhere and
                    // the median stays at index 4. In a corner of a larger picture the corner
                    // pixel counts four times.
                    const size_t yy = static_cast<size_t>(std::clamp(y + dy, 0, height - 1));
                    for (int dx = -1; dx <= 1; ++dx) {
                        const size_t xx = static_cast<size_t>(std::clamp(x + dx, 0, width - 1));
                        near[n++] = src[row * yy + 3 * xx + c];
                    }
                }
                // Only the fifth smallest value is needed, so a full sort is avoided. One 255
                // among eight values of 10 gives 10, which is how a lone speck disappears.
                std::nth_element(near.begin(), near.begin() + 4, near.end());
                const size_t i = row * static_cast<size_t>(y) + 3 * static_cast<size_t>(x) + c;
                dst[i] =
                    static_cast<BYTE>((src[i] * (kMaxNoiseLevel - k) + near[4] * k + 2) / kMaxNoiseLevel);
            }
        }
    }
    return true;
}

// Turns the picture about its centre by tenths of a degree, so 15 means 1.5 degrees; positive is
// clockwise when row 0 is the top. It walks the output and looks up where each pixel came from,
// which leaves no holes, and blends the four source pixels around that point. Output whose origin
// lies outside the source becomes black.
bool CImageClean::CleanDeSkew(const BYTE* src, BYTE* dst, int width, int height, int tenthsOfDegree) const {
    if (!Valid(src, dst, width, height))
        return false;
    const int tenths = std::clamp(tenthsOfDegree, -kMaxDeSkew, kMaxDeSkew);
    const size_t bytes = Bytes(width, height);
    if (tenths == 0) {
        if (src != dst)
            std::memmove(dst, src, bytes);
        return true;
    }
    std::vector<BYTE> copy;
    src = Source(src, dst, bytes, copy);
    if (src == nullptr)
        return false;
    const double angle = tenths / 10.0 * std::numbers::pi / 180.0;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    const size_t row = 3 * static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The output pixel turned back onto the source.
            const double p = x - cx;
            const double q = y - cy;
            const double sx = cx + p * cs + q * sn;
            const double sy = cy - p * sn + q * cs;
            BYTE* out = dst + row * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            // A hair of tolerance keeps the border pixels that the turn puts on the frame's edge.
            if (sx < -1e-6 || sy < -1e-6 || sx > width - 1 + 1e-6 || sy > height - 1 + 1e-6) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            // The tolerance above lets through a position slightly below 0, whose floor is -1, so
            // the indexes are clamped before use. On the last column or row both neighbours are
            // the same pixel.
            const int x0 = std::clamp(static_cast<int>(std::floor(sx)), 0, width - 1);
            const int y0 = std::clamp(static_cast<int>(std::floor(sy)), 0, height - 1);
            const int x1 = std::min(x0 + 1, width - 1);
            const int y1 = std::min(y0 + 1, height - 1);
            const double fx = std::clamp(sx - x0, 0.0, 1.0);
            const double fy = std::clamp(sy - y0, 0.0, 1.0);
            const BYTE* r0 = src + row * static_cast<size_t>(y0);
            const BYTE* r1 = src + row * static_cast<size_t>(y1);
            for (size_t c = 0; c < 3; ++c) {
                // Blends along x in two rows, then along y between them. With fx at 0.25, values
                // of 100 and 200 give 125.
                const double top = r0[3 * x0 + c] * (1 - fx) + r0[3 * x1 + c] * fx;
                const double bottom = r1[3 * x0 + c] * (1 - fx) + r1[3 * x1 + c] * fx;
                out[c] = static_cast<BYTE>(std::clamp(std::lround(top * (1 - fy) + bottom * fy), 0L, 255L));
            }
        }
    }
    return true;
}

// An unknown code is refused, not clamped, because it indexes the turn table. The frame keeps its
// size, so a quarter turn of a picture that is not square loses what falls outside and leaves
// black where no source pixel exists.
bool CImageClean::CleanRotate(const BYTE* src, BYTE* dst, int width, int height, int code) const {
    if (!Valid(src, dst, width, height) || code < 0 || code > kMaxRotation)
        return false;
    const size_t bytes = Bytes(width, height);
    std::vector<BYTE> copy;
    src = Source(src, dst, bytes, copy);
    if (src == nullptr)
        return false;
    const Turn& t = kTurns[static_cast<size_t>(code)];
    const size_t row = 3 * static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        const int dy = 2 * y - (height - 1);
        for (int x = 0; x < width; ++x) {
            const int dx = 2 * x - (width - 1);
            // Adding width - 1 undoes the centring, and halving undoes the doubling. For code 1 on
            // a picture 4 wide and 2 high, output (1, 0) has dx = -1 and dy = -1, giving source
            // (1, 1); output (0, 0) has dx = -3, giving row 2, which is outside and turns black.
            const int sx = FloorHalf(t.a * dx + t.b * dy + (width - 1));
            const int sy = FloorHalf(t.c * dx + t.d * dy + (height - 1));
            BYTE* out = dst + row * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            const BYTE* in = src + row * static_cast<size_t>(sy) + 3 * static_cast<size_t>(sx);
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    return true;
}
