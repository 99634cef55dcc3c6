#include "platform/imaging/ImageExport.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// Step between output pixels in 1024ths of a source pixel, from the ratio in single precision
// as the exporter has always computed it (680 of 720 gives 1084, not 1085).
int64_t StepOf(int from, int to) {
    const float ratio = static_cast<float>(to) / static_cast<float>(from);
    return static_cast<int64_t>(1024.0f / ratio);
}

BYTE Mix(BYTE a, BYTE b, int64_t f) {
    return static_cast<BYTE>((a * (1024 - f) + b * f) >> 10);
}

} // namespace

bool CImageExport::Resize(const BYTE* src, BYTE* dst, int srcWidth, int srcHeight, int dstWidth,
                          int dstHeight) const {
    if (src == nullptr || dst == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return false;
    const size_t srcRow = 3 * static_cast<size_t>(srcWidth);
    const size_t dstRow = 3 * static_cast<size_t>(dstWidth);
    std::vector<BYTE> mid;
    try {
        mid.resize(dstRow * static_cast<size_t>(srcHeight));
    } catch (const std::bad_alloc&) {
        return false;
    }

    // Rows: output pixel k of a row lies at k x step; the pixel after it is mixed in by the
    // fraction, and an index past the row's end means its last pixel.
    const int64_t sx = StepOf(srcWidth, dstWidth);
    for (int y = 0; y < srcHeight; ++y) {
        const BYTE* in = src + srcRow * static_cast<size_t>(y);
        BYTE* out = mid.data() + dstRow * static_cast<size_t>(y);
        for (int k = 0; k < dstWidth; ++k) {
            const int64_t p = k * sx;
            const int64_t j0 = std::min<int64_t>(p >> 10, srcWidth - 1);
            const int64_t j1 = std::min<int64_t>(j0 + 1, srcWidth - 1);
            const int64_t f = p & 1023;
            for (int c = 0; c < 3; ++c)
                out[3 * k + c] = Mix(in[3 * j0 + c], in[3 * j1 + c], f);
        }
    }

    // Columns, from the intermediate picture, the last row repeated past the end.
    const int64_t sy = StepOf(srcHeight, dstHeight);
    for (int k = 0; k < dstHeight; ++k) {
        const int64_t p = k * sy;
        const int64_t j0 = std::min<int64_t>(p >> 10, srcHeight - 1);
        const int64_t j1 = std::min<int64_t>(j0 + 1, srcHeight - 1);
        const int64_t f = p & 1023;
        const BYTE* a = mid.data() + dstRow * static_cast<size_t>(j0);
        const BYTE* b = mid.data() + dstRow * static_cast<size_t>(j1);
        BYTE* out = dst + dstRow * static_cast<size_t>(k);
        for (size_t i = 0; i < dstRow; ++i)
            out[i] = Mix(a[i], b[i], f);
    }
    return true;
}

bool CImageExport::FlipVertical(BYTE* picture, int rowBytes, int rows) const {
    if (picture == nullptr || rowBytes < 0 || rows < 0)
        return false;
    const size_t len = static_cast<size_t>(rowBytes);
    for (int i = 0; i < rows / 2; ++i)
        std::swap_ranges(picture + len * static_cast<size_t>(i), picture + len * static_cast<size_t>(i + 1),
                         picture + len * static_cast<size_t>(rows - 1 - i));
    return true;
}
