#include "platform/ui/Yuy2Scale.h"

#include <algorithm>
#include <cstring>

namespace ui {
namespace {

// Bytes past a packed row that a tap at its last sample may read (weighted 0).
constexpr int kRowPad = 16;

// BT.601 studio range to full-range colour, in 1/4096: R = Y' + 1.596 V', G = Y' - 0.392 U' -
// 0.813 V', B = Y' + 2.017 U', with Y' = 1.164 (Y - 16).
constexpr int32_t kCy = 4769, kCrv = 6537, kCgu = 1605, kCgv = 3330, kCbu = 8263;

// Each row loop is built for AVX2 as well as the baseline; the loader picks the one the
// processor runs. The thread sanitizer cannot run the loader's pick (it runs before the
// sanitizer is up), so its build takes the baseline alone.
#if defined(__SANITIZE_THREAD__)
#define DZ_ROW_LOOP
#else
#define DZ_ROW_LOOP __attribute__((target_clones("avx2", "default")))
#endif

// Source positions of n output samples spread over count source samples, pixel centres on
// pixel centres: the first sample and the next one's weight in 1/256. A position past the last
// sample takes the last one alone.
template <typename Taps> void PlaceTaps(Taps& taps, int n, int count, int bytesPerSample) {
    taps.offset.resize(static_cast<size_t>(n));
    taps.weight.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int64_t p = (static_cast<int64_t>(2 * i + 1) * count * 256) / (2 * static_cast<int64_t>(n)) - 128;
        p = std::clamp<int64_t>(p, 0, static_cast<int64_t>(count - 1) * 256);
        const int index = static_cast<int>(p >> 8);
        taps.offset[static_cast<size_t>(i)] = index * bytesPerSample;
        taps.weight[static_cast<size_t>(i)] = index >= count - 1 ? 0 : static_cast<int32_t>(p & 255);
    }
}

// out = a blended with b, b weighted w / 256.
DZ_ROW_LOOP void BlendRows(const uint8_t* __restrict a, const uint8_t* __restrict b, int w,
                           uint8_t* __restrict out, int bytes) {
    const int keep = 256 - w;
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>((a[i] * keep + b[i] * w + 128) >> 8);
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Luma of each output column in 1/256, from a packed row.
DZ_ROW_LOOP void ScaleLuma(const uint8_t* __restrict row, const int32_t* __restrict offset,
                           const int32_t* __restrict weight, int n, int32_t* __restrict y) {
    for (int x = 0; x < n; ++x) {
        const uint32_t v = Load32(row + offset[x]); // Y0, C, Y1, C
        const int32_t a = static_cast<int32_t>(v & 0xFF), b = static_cast<int32_t>((v >> 16) & 0xFF);
        y[x] = (a << 8) + (b - a) * weight[x];
    }
}

// The chroma terms of each output pixel pair, from a packed row, written to both pixels.
DZ_ROW_LOOP void ScaleChroma(const uint8_t* __restrict row, const int32_t* __restrict offset,
                             const int32_t* __restrict weight, int pairs, int32_t* __restrict r,
                             int32_t* __restrict g, int32_t* __restrict b) {
    for (int j = 0; j < pairs; ++j) {
        const uint32_t first = Load32(row + offset[j]);      // Y U Y V
        const uint32_t second = Load32(row + offset[j] + 4); // Y U Y V of the next pair
        const int32_t w = weight[j];
        const int32_t u0 = static_cast<int32_t>((first >> 8) & 0xFF), v0 = static_cast<int32_t>(first >> 24);
        const int32_t u1 = static_cast<int32_t>((second >> 8) & 0xFF),
                      v1 = static_cast<int32_t>(second >> 24);
        const int32_t u = (u0 << 8) + (u1 - u0) * w - (128 << 8);
        const int32_t v = (v0 << 8) + (v1 - v0) * w - (128 << 8);
        r[2 * j] = r[2 * j + 1] = v * kCrv;
        g[2 * j] = g[2 * j + 1] = -(u * kCgu + v * kCgv);
        b[2 * j] = b[2 * j + 1] = u * kCbu;
    }
}

DZ_ROW_LOOP void ToColour(const int32_t* __restrict y, const int32_t* __restrict r,
                          const int32_t* __restrict g, const int32_t* __restrict b, int n,
                          uint32_t* __restrict out) {
    // Sums are in 1/(256 * 4096); the half for rounding is folded into the luma term.
    for (int x = 0; x < n; ++x) {
        const int32_t l = (y[x] - (16 << 8)) * kCy + (1 << 19);
        const int32_t cr = std::clamp((l + r[x]) >> 20, 0, 255);
        const int32_t cg = std::clamp((l + g[x]) >> 20, 0, 255);
        const int32_t cb = std::clamp((l + b[x]) >> 20, 0, 255);
        out[x] = 0xFF000000u | static_cast<uint32_t>(cr << 16) | static_cast<uint32_t>(cg << 8) |
                 static_cast<uint32_t>(cb);
    }
}

} // namespace

void Yuy2Scaler::Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
    if (srcWidth == m_srcWidth && srcHeight == m_srcHeight && dstWidth == m_dstWidth &&
        dstHeight == m_dstHeight)
        return;
    m_srcWidth = srcWidth;
    m_srcHeight = srcHeight;
    m_dstWidth = dstWidth;
    m_dstHeight = dstHeight;
    const int pairs = (dstWidth + 1) / 2;
    PlaceTaps(m_luma, dstWidth, srcWidth, 2);
    PlaceTaps(m_chroma, pairs, srcWidth / 2, 4);
    PlaceTaps(m_rows, dstHeight, srcHeight, 1);
    m_packed.assign(static_cast<size_t>(srcWidth) * 2 + kRowPad, 0);
    // Chroma terms are written for whole pairs, one past an odd width.
    const size_t columns = static_cast<size_t>(pairs) * 2;
    m_y.resize(columns);
    m_r.resize(columns);
    m_g.resize(columns);
    m_b.resize(columns);
}

bool Yuy2Scaler::Convert(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst,
                         int dstStride, int dstWidth, int dstHeight) {
    if (!src || !dst || srcWidth < 2 || srcWidth % 2 != 0 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1 ||
        srcStride < srcWidth * 2 || dstStride < dstWidth * 4)
        return false;
    Prepare(srcWidth, srcHeight, dstWidth, dstHeight);
    const int rowBytes = srcWidth * 2;
    const int pairs = static_cast<int>(m_chroma.offset.size());
    for (int y = 0; y < dstHeight; ++y) {
        const size_t i = static_cast<size_t>(y);
        const uint8_t* top = src + static_cast<size_t>(m_rows.offset[i]) * srcStride;
        if (m_rows.weight[i] == 0)
            std::memcpy(m_packed.data(), top, static_cast<size_t>(rowBytes));
        else
            BlendRows(top, top + srcStride, m_rows.weight[i], m_packed.data(), rowBytes);
        ScaleLuma(m_packed.data(), m_luma.offset.data(), m_luma.weight.data(), dstWidth, m_y.data());
        ScaleChroma(m_packed.data(), m_chroma.offset.data(), m_chroma.weight.data(), pairs, m_r.data(),
                    m_g.data(), m_b.data());
        ToColour(m_y.data(), m_r.data(), m_g.data(), m_b.data(), dstWidth,
                 reinterpret_cast<uint32_t*>(dst + i * dstStride));
    }
    return true;
}

} // namespace ui
