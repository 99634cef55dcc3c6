/*
 * Converts pictures between planar YCbCr, packed YUY2 and 24-bit blue-green-red. PlanarToYuy2
 * hands the whole picture to the AVX-512 path if the processor has it; otherwise it works row by
 * row, with AVX2, SSE2 and scalar steps each continuing at the pair where the one before stopped.
 * Yuy2ToBgr24 likewise runs an AVX2 loop and then a scalar one, both with the arithmetic of
 * StoreBgr. Going out of 4:2:0 a chroma row is used for two picture rows, and going in two rows
 * are averaged. The functions keep no state except the cached processor checks, and they rely on
 * the caller for buffers of the right size.
 */
#include "platform/codec/PictureConvert.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace plat::codec {

namespace {

// BT.601 studio range to full-range colour, 16-bit fixed point.
inline uint8_t Clamp(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

#if defined(__x86_64__)
// Thirty-two pixels at a time where the processor has AVX2; answers the pairs done.
__attribute__((target("avx2"))) int PackRowAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                                uint8_t* out, int pairs) {
    int i = 0;
    for (; i + 16 <= pairs; i += 16) {
        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 2 * i));
        const __m128i cb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        const __m128i cr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
        // The 256-bit unpacks below work within each 128-bit lane. Chroma pairs 0-7 therefore go
        // in the low lane, beside luma pixels 0-15, and pairs 8-15 in the high lane, beside pixels
        // 16-31.
        const __m256i chroma = _mm256_set_m128i(_mm_unpackhi_epi8(cb, cr), _mm_unpacklo_epi8(cb, cr));
        const __m256i lo = _mm256_unpacklo_epi8(luma, chroma); // pixels 0-7 | 16-23
        const __m256i hi = _mm256_unpackhi_epi8(luma, chroma); // pixels 8-15 | 24-31
        // Puts the lanes back in picture order: 0x20 joins the two low lanes (pixels 0-15), 0x31
        // the two high lanes (pixels 16-31).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i + 32),
                            _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    // A multiple of 16: for 88 pairs it answers 80, and the caller finishes the other 8.
    return i;
}

// The processor is asked once, when the static is first initialised; later calls read the stored
// answer.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Where out byte k of sixty-four packed bytes comes from, in the two registers of
// _mm512_permutex2var_epi8: luma bytes 0-63, then the chroma register (Cb 64-95, Cr 96-127). The
// first table makes pixel pairs 0-15, the second pairs 16-31.
#define DZ_PAIR(p) 2 * (p), 64 + (p), 2 * (p) + 1, 96 + (p)
// DZ_PAIR(3), for example, gives 6, 67, 7, 99: luma 6, Cb 3, luma 7, Cr 3, which is the YUY2 byte
// order. The 64-byte alignment is required by the aligned loads in PackRowsAvx512.
alignas(64) constexpr uint8_t kPackFirst[64] = {
    DZ_PAIR(0), DZ_PAIR(1), DZ_PAIR(2),  DZ_PAIR(3),  DZ_PAIR(4),  DZ_PAIR(5),  DZ_PAIR(6),  DZ_PAIR(7),
    DZ_PAIR(8), DZ_PAIR(9), DZ_PAIR(10), DZ_PAIR(11), DZ_PAIR(12), DZ_PAIR(13), DZ_PAIR(14), DZ_PAIR(15)};
alignas(64) constexpr uint8_t kPackSecond[64] = {
    DZ_PAIR(16), DZ_PAIR(17), DZ_PAIR(18), DZ_PAIR(19), DZ_PAIR(20), DZ_PAIR(21), DZ_PAIR(22), DZ_PAIR(23),
    DZ_PAIR(24), DZ_PAIR(25), DZ_PAIR(26), DZ_PAIR(27), DZ_PAIR(28), DZ_PAIR(29), DZ_PAIR(30), DZ_PAIR(31)};
#undef DZ_PAIR

// One or two rows that share a chroma row (rowCount 1 or 2), sixty-four pixels at a time with
// whole-register byte permutes. The last, shorter step is masked, so no row needs a tail loop
// and nothing past a row's end is read or written. Used where the processor has AVX-512 VBMI:
// the decoders' pictures are packed on every frame, and two rows per chroma load halve the
// chroma work of 4:2:0 pictures.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void
PackRowsAvx512(const uint8_t* y0, const uint8_t* y1, const uint8_t* u, const uint8_t* v, uint8_t* out0,
               uint8_t* out1, int pairs, int rowCount) {
    const __m512i first = _mm512_load_si512(kPackFirst);
    const __m512i second = _mm512_load_si512(kPackSecond);
    for (int i = 0; i < pairs; i += 32) {
        const int n = std::min(32, pairs - i);
        // The masks have one bit per byte: n for each chroma plane, 2n for luma and 4n for output,
        // split over two registers. With n = 20 that is 20 chroma bits, 40 luma bits, a full first
        // mask and 16 bits in the second. Full registers are handled apart because shifting by the
        // whole width of the type is undefined.
        const __mmask32 chromaMask = n == 32 ? ~0u : (1u << n) - 1;
        const __mmask64 lumaMask = n == 32 ? ~0ull : (1ull << (2 * n)) - 1;
        const __mmask64 firstMask = n >= 16 ? ~0ull : (1ull << (4 * n)) - 1;
        const __mmask64 secondMask = n == 32 ? ~0ull : n <= 16 ? 0 : (1ull << (4 * (n - 16))) - 1;
        // Cb fills the low 32 bytes and Cr the high 32, the places that indices 64-95 and 96-127
        // of the tables refer to. Bytes outside the mask are not read from memory and become zero.
        const __m512i chroma =
            _mm512_maskz_inserti64x4(0xFF, _mm512_castsi256_si512(_mm256_maskz_loadu_epi8(chromaMask, u + i)),
                                     _mm256_maskz_loadu_epi8(chromaMask, v + i), 1);
        const __m512i luma0 = _mm512_maskz_loadu_epi8(lumaMask, y0 + 2 * i);
        _mm512_mask_storeu_epi8(out0 + 4 * i, firstMask, _mm512_permutex2var_epi8(luma0, first, chroma));
        _mm512_mask_storeu_epi8(out0 + 4 * i + 64, secondMask,
                                _mm512_permutex2var_epi8(luma0, second, chroma));
        // The second row reuses the loaded chroma register and the masks. With rowCount 1, y1 and
        // out1 are not accessed, so they may point past the last row.
        if (rowCount == 2) {
            const __m512i luma1 = _mm512_maskz_loadu_epi8(lumaMask, y1 + 2 * i);
            _mm512_mask_storeu_epi8(out1 + 4 * i, firstMask, _mm512_permutex2var_epi8(luma1, first, chroma));
            _mm512_mask_storeu_epi8(out1 + 4 * i + 64, secondMask,
                                    _mm512_permutex2var_epi8(luma1, second, chroma));
        }
    }
}

bool HasAvx512Vbmi() {
    // Must cover each feature named in the target attribute of PackRowsAvx512; a processor lacking
    // one of them would stop on an illegal instruction.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return has;
}

void PlanarToYuy2Avx512(const PlanarView& src, int width, int height, uint8_t* dst) {
    const long rowBytes = static_cast<long>(width) * 2;
    for (int row = 0; row < height;) {
        // Takes two rows only for 4:2:0 and only if a second one exists. At height 241 that makes
        // 120 double steps, then row 240 alone. In 4:2:0 row is therefore even at the start of a
        // step, and row >> 1 is the chroma row both picture rows share.
        const int rows = src.chromaShift && row + 1 < height ? 2 : 1;
        const uint8_t* y = src.y + static_cast<long>(row) * src.yStride;
        const uint8_t* u = src.u + static_cast<long>(row >> src.chromaShift) * src.uStride;
        const uint8_t* v = src.v + static_cast<long>(row >> src.chromaShift) * src.vStride;
        uint8_t* out = dst + row * rowBytes;
        PackRowsAvx512(y, y + src.yStride, u, v, out, out + rowBytes, width / 2, rows);
        row += rows;
    }
}
#endif

inline void StoreBgr(int y, int u, int v, uint8_t* out) {
    // The factors are scaled by 65536, so 76309 stands for about 1.164, which stretches luma
    // 16-235 to 0-255; 32768 is the half that rounds the later shift. With neutral chroma, luma 16
    // gives 0 and luma 235 gives 255. Luma 255 would give 278, which is why the results are
    // clamped.
    const int c = 76309 * (y - 16) + 32768;
    const int d = u - 128;
    const int e = v - 128;
    out[0] = Clamp((c + 132201 * d) >> 16);
    out[1] = Clamp((c - 25675 * d - 53279 * e) >> 16);
    out[2] = Clamp((c + 104597 * e) >> 16);
}

#if defined(__x86_64__)
// Where byte k of the three 16-byte parts of sixteen blue-green-red pixels comes from in the
// plane of one colour (0x80: from another plane).
struct BgrShuffle {
    uint8_t index[3][3][16]; // [part][colour][byte]
};

constexpr BgrShuffle MakeBgrShuffle() {
    BgrShuffle s{};
    for (int part = 0; part < 3; ++part)
        for (int colour = 0; colour < 3; ++colour)
            for (int k = 0; k < 16; ++k) {
                // Position in the 48 output bytes; the remainder by 3 is the colour and the
                // quotient the pixel. Part 1, k 0 is byte 16: green of pixel 5. An index of 0x80
                // makes the byte shuffle write zero, so the three colours can be joined with OR.
                const int byte = 16 * part + k;
                s.index[part][colour][k] = byte % 3 == colour ? static_cast<uint8_t>(byte / 3) : 0x80;
            }
    return s;
}
alignas(16) constexpr BgrShuffle kBgrShuffle = MakeBgrShuffle();

// One colour of eight pixels, as StoreBgr reckons it, out of its 16.16 sum.
__attribute__((target("avx2"))) inline __m256i Channel(__m256i sum) {
    // The shift must be arithmetic: a negative sum has to stay negative so that Bytes saturates it
    // to 0.
    return _mm256_srai_epi32(sum, 16);
}

// Sixteen int32 values of one colour into sixteen bytes, saturated to 0..255 as Clamp does.
__attribute__((target("avx2"))) inline __m128i Bytes(__m256i first, __m256i second) {
    // The pack works per lane and leaves the 64-bit quarters in the order first low, second low,
    // first high, second high; 0xD8 swaps the middle two. The sums are at most a few hundred after
    // the shift, so they fit 16 bits and the real clamping happens in the unsigned pack.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Sixteen pixels at a time with StoreBgr's arithmetic in 32-bit lanes, so the result is the
// same byte for byte; answers the pixels done.
__attribute__((target("avx2"))) long Yuy2ToBgr24Avx2(const uint8_t* src, long pixels, uint8_t* dst) {
    // Each 16-byte load holds eight YUY2 pixels. The masks gather their eight luma bytes and
    // repeat each Cb and Cr byte for the two pixels that share it; the -1 entries give zeros,
    // which the widening to 32 bits ignores.
    const __m128i lumaBytes = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i cbBytes = _mm_setr_epi8(1, 1, 5, 5, 9, 9, 13, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i crBytes = _mm_setr_epi8(3, 3, 7, 7, 11, 11, 15, 15, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i k16 = _mm256_set1_epi32(16);
    const __m256i k128 = _mm256_set1_epi32(128);
    const __m256i kRound = _mm256_set1_epi32(32768);
    const __m256i kLuma = _mm256_set1_epi32(76309);
    const __m256i kBlueCb = _mm256_set1_epi32(132201);
    const __m256i kGreenCb = _mm256_set1_epi32(25675);
    const __m256i kGreenCr = _mm256_set1_epi32(53279);
    const __m256i kRedCr = _mm256_set1_epi32(104597);
    long p = 0;
    // p stays a multiple of 16, so the caller's scalar loop resumes at the start of a pixel pair.
    for (; p + 16 <= pixels; p += 16) {
        __m256i blue[2], green[2], red[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * p + 16 * half));
            const __m256i y = _mm256_cvtepu8_epi32(_mm_shuffle_epi8(in, lumaBytes));
            const __m256i d = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(in, cbBytes)), k128);
            const __m256i e = _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_shuffle_epi8(in, crBytes)), k128);
            // Keeping the low 32 bits of the products is enough, since the sums stay far inside
            // the int32 range for any byte input.
            const __m256i c = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(y, k16), kLuma), kRound);
            blue[half] = Channel(_mm256_add_epi32(c, _mm256_mullo_epi32(kBlueCb, d)));
            green[half] = Channel(_mm256_sub_epi32(_mm256_sub_epi32(c, _mm256_mullo_epi32(kGreenCb, d)),
                                                   _mm256_mullo_epi32(kGreenCr, e)));
            red[half] = Channel(_mm256_add_epi32(c, _mm256_mullo_epi32(kRedCr, e)));
        }
        const __m128i planes[3] = {Bytes(blue[0], blue[1]), Bytes(green[0], green[1]), Bytes(red[0], red[1])};
        // Three stores of 16 bytes cover exactly the 48 bytes of sixteen pixels, so nothing beyond
        // the block is written.
        for (int part = 0; part < 3; ++part) {
            __m128i out = _mm_setzero_si128();
            for (int colour = 0; colour < 3; ++colour)
                out = _mm_or_si128(
                    out, _mm_shuffle_epi8(planes[colour], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                              kBgrShuffle.index[part][colour]))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 3 * p + 16 * part), out);
        }
    }
    return p;
}
#endif

} // namespace

// Output rows follow each other without padding, 2 x width bytes apart, whatever the strides of
// the source planes.
void PlanarToYuy2(const PlanarView& src, int width, int height, uint8_t* dst) {
#if defined(__x86_64__)
    if (HasAvx512Vbmi()) {
        PlanarToYuy2Avx512(src, width, height, dst);
        return;
    }
#endif
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const uint8_t* y = src.y + static_cast<long>(row) * src.yStride;
        const uint8_t* u = src.u + static_cast<long>(row >> src.chromaShift) * src.uStride;
        const uint8_t* v = src.v + static_cast<long>(row >> src.chromaShift) * src.vStride;
        uint8_t* out = dst + static_cast<long>(row) * width * 2;
        // i counts finished pairs across the steps below. A row 642 wide has 321 pairs: with AVX2,
        // 320 are done there, the eight-pair loop finds too few left and the scalar loop does the
        // last one.
        int i = 0;
#if defined(__x86_64__)
        // The decoders' pictures are converted on every frame: sixteen or thirty-two at a time.
        if (HasAvx2())
            i = PackRowAvx2(y, u, v, out, pairs);
        // Needs no processor check because SSE2 is part of x86-64. The chroma loads take just 8
        // bytes, matching the eight pairs of a step.
        for (; i + 8 <= pairs; i += 8) {
            const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 2 * i));
            const __m128i cb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + i));
            const __m128i cr = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + i));
            const __m128i chroma = _mm_unpacklo_epi8(cb, cr);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi8(luma, chroma));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), _mm_unpackhi_epi8(luma, chroma));
        }
#endif
        // Finishes what the vector steps left; on other processors it starts at 0 and does the
        // whole row. It also defines the byte order the vector code has to match.
        for (; i < pairs; ++i) {
            out[4 * i] = y[2 * i];
            out[4 * i + 1] = u[i];
            out[4 * i + 2] = y[2 * i + 1];
            out[4 * i + 3] = v[i];
        }
    }
}

void PlanarToBgr24(const PlanarView& src, int width, int height, uint8_t* dst) {
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const uint8_t* y = src.y + static_cast<long>(row) * src.yStride;
        const uint8_t* u = src.u + static_cast<long>(row >> src.chromaShift) * src.uStride;
        const uint8_t* v = src.v + static_cast<long>(row >> src.chromaShift) * src.vStride;
        uint8_t* out = dst + static_cast<long>(row) * width * 3;
        for (int i = 0; i < pairs; ++i) {
            // Both pixels of a pair get the same chroma sample, without interpolation between
            // neighbours.
            StoreBgr(y[2 * i], u[i], v[i], out + 6 * i);
            StoreBgr(y[2 * i + 1], u[i], v[i], out + 6 * i + 3);
        }
    }
}

// Luma and chroma take separate passes because a 4:2:0 target has about half as many chroma rows
// as luma rows.
void Yuy2ToPlanar(const uint8_t* src, int width, int height, const PlanarTarget& dst) {
    const int pairs = width / 2;
    const long rowBytes = static_cast<long>(width) * 2;
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = src + row * rowBytes;
        uint8_t* y = dst.y + static_cast<long>(row) * dst.yStride;
        for (int i = 0; i < pairs; ++i) {
            y[2 * i] = in[4 * i];
            y[2 * i + 1] = in[4 * i + 2];
        }
    }
    // Rounds up, so an odd last row still gets a chroma row: height 241 gives 121.
    const int chromaRows = dst.chromaShift ? (height + 1) / 2 : height;
    for (int crow = 0; crow < chromaRows; ++crow) {
        uint8_t* u = dst.u + static_cast<long>(crow) * dst.uStride;
        uint8_t* v = dst.v + static_cast<long>(crow) * dst.vStride;
        if (!dst.chromaShift) {
            const uint8_t* in = src + crow * rowBytes;
            for (int i = 0; i < pairs; ++i) {
                u[i] = in[4 * i + 1];
                v[i] = in[4 * i + 3];
            }
            continue;
        }
        const uint8_t* a = src + (2L * crow) * rowBytes;
        // At an odd height the last chroma row has no second picture row. Pairing a with itself
        // keeps its values exactly, since (2a + 1) >> 1 is a.
        const uint8_t* b = (2 * crow + 1 < height) ? a + rowBytes : a;
        for (int i = 0; i < pairs; ++i) {
            // The added 1 rounds halves up: 100 and 101 give 101. The sum is computed as int, so
            // it can't overflow a byte.
            u[i] = static_cast<uint8_t>((a[4 * i + 1] + b[4 * i + 1] + 1) >> 1);
            v[i] = static_cast<uint8_t>((a[4 * i + 3] + b[4 * i + 3] + 1) >> 1);
        }
    }
}

void Yuy2ToBgr24(const uint8_t* src, int width, int height, uint8_t* dst) {
    // Neither buffer has row padding, so the picture is treated as one run of pixels and vector
    // steps may cross row ends. The even width keeps each chroma pair within one row.
    const long pixels = static_cast<long>(width) * height;
    long p = 0;
#if defined(__x86_64__)
    // Every picture of an AVI export is converted: sixteen pixels at a time.
    if (HasAvx2())
        p = Yuy2ToBgr24Avx2(src, pixels, dst);
#endif
    // Takes the pixels left after the last full block of sixteen, 4 of them for 642 x 242, or the
    // whole picture when AVX2 was not used.
    for (; p < pixels; p += 2) {
        const uint8_t* in = src + 2 * p;
        StoreBgr(in[0], in[1], in[3], dst + 3 * p);
        StoreBgr(in[2], in[1], in[3], dst + 3 * p + 3);
    }
}

} // namespace plat::codec
