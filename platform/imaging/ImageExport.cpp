#include "platform/imaging/ImageExport.h"

#include "platform/base/FileWrite.h"
#include "platform/base/Notice.h"
#include "platform/imaging/JpegWrite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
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

bool CImageExport::SwapRedBlue(BYTE* picture, int width, int height) const {
    if (picture == nullptr || width < 0 || height < 0)
        return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i)
        std::swap(picture[3 * i], picture[3 * i + 2]);
    return true;
}

namespace {

void PutLe(std::string& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The pictures a still may have: whole rows of a size a file can hold.
bool ValidStill(const BYTE* picture, int width, int height) {
    return picture != nullptr && width > 0 && height > 0 && width <= 0x7FFF && height <= 0x7FFF;
}

} // namespace

bool CImageExport::SaveBmp(const BYTE* picture, int width, int height, const char* path) const {
    if (!ValidStill(picture, width, height) || path == nullptr || *path == '\0')
        return false;
    const size_t row = 3 * static_cast<size_t>(width);
    const size_t stride = (24 * static_cast<size_t>(width) + 31) / 32 * 4;
    const size_t size = 54 + stride * static_cast<size_t>(height);
    std::string file(size, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLe(file, 2, static_cast<uint32_t>(size), 4);
    PutLe(file, 10, 54, 4);
    PutLe(file, 14, 40, 4);
    PutLe(file, 18, static_cast<uint32_t>(width), 4);
    PutLe(file, 22, static_cast<uint32_t>(height), 4);
    PutLe(file, 26, 1, 2);
    PutLe(file, 28, 24, 2);
    // Rows as they lie in the buffer (bottom-up), each padded with zeros to its stride.
    for (int y = 0; y < height; ++y)
        std::memcpy(file.data() + 54 + stride * static_cast<size_t>(y),
                    picture + row * static_cast<size_t>(y), row);
    return plat::ReplaceFileContents(path, file, 0644);
}

bool CImageExport::SaveJpeg(const BYTE* picture, int width, int height, int quality, const char* path) const {
    if (!ValidStill(picture, width, height) || path == nullptr || *path == '\0')
        return false;
    // JPEG rows go top-down in red, green, blue: a copy is turned, the caller's picture stays.
    const size_t bytes = 3 * static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<BYTE> rows;
    try {
        rows.assign(picture, picture + bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    FlipVertical(rows.data(), 3 * width, height);
    SwapRedBlue(rows.data(), width, height);
    std::string file;
    if (!imaging::CompressRgbJpeg(rows.data(), width, height, quality, file))
        return false;
    if (!plat::ReplaceFileContents(path, file, 0644)) {
        plat::Notify(plat::NoticeKind::Error, std::string("can't open ") + path);
        return false;
    }
    return true;
}

int CImageExport::CaptionFontHeight(int width) {
    struct Step {
        int upTo, height;
    };
    static constexpr Step kSteps[] = {{200, 12}, {500, 16}, {700, 20}};
    for (const Step& step : kSteps)
        if (width <= step.upTo)
            return step.height;
    return 25;
}

StillPrintLayout ComputeStillPrintLayout(int X, int Y, bool portrait, int w, int h, int c) {
    StillPrintLayout layout;
    // Integer quotients first, as the page scale has always been taken, then half as much again.
    float sx = static_cast<float>(portrait ? X / 1024 : X / 768);
    float sy = static_cast<float>(portrait ? Y / 768 : Y / 1024);
    sx *= 1.5f;
    sy *= 1.5f;
    const float s = std::min(sx, sy);
    layout.scale = s;
    layout.width = static_cast<int>(static_cast<float>(w) * s);
    layout.height = static_cast<int>(static_cast<float>(h) * s);
    layout.left = static_cast<int>(static_cast<float>(X) - static_cast<float>(w) * s) / 2;
    layout.top = static_cast<int>(static_cast<float>(Y) - static_cast<float>(h) * s - 5.0f * (c + 10)) / 2;
    const int x0 = X * 20 / 100, x1 = X - X * 20 / 100;
    layout.topBar[0] = x0;
    layout.topBar[1] = Y * 10 / 100 - Y / 100;
    layout.topBar[2] = x1;
    layout.topBar[3] = Y * 10 / 100;
    layout.bottomBar[0] = x0;
    layout.bottomBar[1] = Y - Y * 10 / 100;
    layout.bottomBar[2] = x1;
    layout.bottomBar[3] = Y - Y * 10 / 100 + Y / 100;
    return layout;
}
