#include "platform/ui/Yuy2Scale.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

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

// Whether the processor has the vector steps of ColourBlocks.
bool HasVectorSteps() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

// Bytes of a packed row a group's picks reach from its offset.
constexpr int kGroupBytes = 16;

// Groups g and g + 1 of a block: the 16 bytes at each one's offset, its taps picked into 16-bit
// samples and weighed in pairs (8 sums, those of group g first).
__attribute__((target("avx2"))) inline __m256i
WeighGroups(const uint8_t* row, const int32_t* offset, const uint8_t* picks, const int16_t* weights, int g) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset[g]));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset[g + 1]));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picks + kGroupBytes * g));
    const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 8 * g));
    return _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, pick), weight);
}

// ScaleLuma, ScaleChroma and ToColour in one pass over whole blocks of eight output pixels, with
// the same arithmetic: each group of four luma columns (two chroma pairs) reads the 16 bytes at
// its offset, picks its taps into 16-bit samples and weighs them in one multiply-add.
__attribute__((target("avx2"))) void ColourBlocks(const uint8_t* __restrict row, const int32_t* lumaOffset,
                                                  const uint8_t* lumaPicks, const int16_t* lumaWeights,
                                                  const int32_t* chromaOffset, const uint8_t* chromaPicks,
                                                  const int16_t* chromaWeights, int blocks,
                                                  uint32_t* __restrict out) {
    const __m256i lumaBase = _mm256_set1_epi32(16 << 8), chromaBase = _mm256_set1_epi32(128 << 8);
    const __m256i half = _mm256_set1_epi32(1 << 19), opaque = _mm256_set1_epi32(255);
    const __m256i cy = _mm256_set1_epi32(kCy), crv = _mm256_set1_epi32(kCrv), cgu = _mm256_set1_epi32(kCgu),
                  cgv = _mm256_set1_epi32(kCgv), cbu = _mm256_set1_epi32(kCbu);
    // B0-3 G0-3 R0-3 A0-3 of each half, as B G R A of each pixel.
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                           1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    for (int b = 0; b < blocks; ++b) {
        const __m256i y = WeighGroups(row, lumaOffset, lumaPicks, lumaWeights, 2 * b); // luma 0-3 | 4-7
        const __m256i c =
            WeighGroups(row, chromaOffset, chromaPicks, chromaWeights, 2 * b); // U V of pairs 0 1 | 2 3
        const __m256i u = _mm256_sub_epi32(_mm256_shuffle_epi32(c, _MM_SHUFFLE(2, 2, 0, 0)), chromaBase);
        const __m256i v = _mm256_sub_epi32(_mm256_shuffle_epi32(c, _MM_SHUFFLE(3, 3, 1, 1)), chromaBase);
        const __m256i l = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(y, lumaBase), cy), half);
        const __m256i r = _mm256_srai_epi32(_mm256_add_epi32(l, _mm256_mullo_epi32(v, crv)), 20);
        const __m256i g = _mm256_srai_epi32(
            _mm256_sub_epi32(l, _mm256_add_epi32(_mm256_mullo_epi32(u, cgu), _mm256_mullo_epi32(v, cgv))),
            20);
        const __m256i bl = _mm256_srai_epi32(_mm256_add_epi32(l, _mm256_mullo_epi32(u, cbu)), 20);
        // Saturating packs clamp to 0..255 (the sums stay far inside 16 bits).
        const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(bl, g), _mm256_packus_epi32(r, opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * b), _mm256_shuffle_epi8(bytes, order));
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
    PrepareGroups();
}

void Yuy2Scaler::PrepareGroups() {
    m_blocks = m_dstWidth / 8;
    const size_t groups = static_cast<size_t>(m_blocks) * 2;
    // Four luma columns a group, each tap's sample and the next 2 bytes on; two chroma pairs a
    // group, U from bytes 1 and 5 and V from bytes 3 and 7 of the pixel pairs tapped.
    static constexpr int kLumaBytes[] = {0, 2};
    static constexpr int kChromaBytes[] = {1, 5, 3, 7};
    m_vector = HasVectorSteps() && m_blocks > 0 && FillGroups(m_luma, 4, kLumaBytes, groups, m_lumaGroups) &&
               FillGroups(m_chroma, 2, kChromaBytes, groups, m_chromaGroups);
}

bool Yuy2Scaler::FillGroups(const Taps& taps, size_t perGroup, std::span<const int> bytes, size_t groups,
                            Groups& out) {
    out.offset.assign(groups, 0);
    out.picks.assign(groups * kGroupBytes, 0x80);
    out.weights.assign(groups * 8, 0);
    for (size_t g = 0; g < groups; ++g) {
        const int32_t base = taps.offset[perGroup * g];
        out.offset[g] = base;
        for (size_t k = 0; k < perGroup; ++k) {
            const int rel = taps.offset[perGroup * g + k] - base;
            const int32_t w = taps.weight[perGroup * g + k];
            for (size_t i = 0; i < bytes.size(); ++i) {
                // Each sample is a 16-bit lane: its byte, then a zero.
                if (rel + bytes[i] > kGroupBytes - 1)
                    return false; // the taps lie too far apart for one read
                const size_t lane = k * bytes.size() + i;
                out.picks[g * kGroupBytes + 2 * lane] = static_cast<uint8_t>(rel + bytes[i]);
                out.weights[g * 8 + lane] = static_cast<int16_t>(i % 2 == 0 ? 256 - w : w);
            }
        }
    }
    return true;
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
        uint32_t* out = reinterpret_cast<uint32_t*>(dst + i * dstStride);
        // Whole blocks of eight in vector steps, the rest column by column.
        int done = 0;
        if (m_vector) {
            ColourBlocks(m_packed.data(), m_lumaGroups.offset.data(), m_lumaGroups.picks.data(),
                         m_lumaGroups.weights.data(), m_chromaGroups.offset.data(),
                         m_chromaGroups.picks.data(), m_chromaGroups.weights.data(), m_blocks, out);
            done = 8 * m_blocks;
        }
        if (done == dstWidth)
            continue;
        const size_t d = static_cast<size_t>(done), p = d / 2;
        ScaleLuma(m_packed.data(), m_luma.offset.data() + d, m_luma.weight.data() + d, dstWidth - done,
                  m_y.data() + d);
        ScaleChroma(m_packed.data(), m_chroma.offset.data() + p, m_chroma.weight.data() + p,
                    pairs - static_cast<int>(p), m_r.data() + d, m_g.data() + d, m_b.data() + d);
        ToColour(m_y.data() + d, m_r.data() + d, m_g.data() + d, m_b.data() + d, dstWidth - done, out + d);
    }
    return true;
}

} // namespace ui
