#include "platform/videodb/Crc32c.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace vdb {

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u; // reflected Castagnoli polynomial

constexpr std::array<std::array<uint32_t, 256>, 8> MakeTables() {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (size_t s = 1; s < 8; ++s)
            t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    return t;
}

constexpr auto kTables = MakeTables();

uint32_t Software(uint32_t crc, const uint8_t* p, size_t n) {
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        word ^= crc;
        crc = kTables[7][word & 0xFF] ^ kTables[6][(word >> 8) & 0xFF] ^ kTables[5][(word >> 16) & 0xFF] ^
              kTables[4][(word >> 24) & 0xFF] ^ kTables[3][(word >> 32) & 0xFF] ^
              kTables[2][(word >> 40) & 0xFF] ^ kTables[1][(word >> 48) & 0xFF] ^ kTables[0][word >> 56];
        p += 8;
        n -= 8;
    }
    while (n--)
        crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
    return crc;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) uint32_t Hardware(uint32_t crc, const uint8_t* p, size_t n) {
    uint64_t c = crc;
    while (n >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        c = _mm_crc32_u64(c, word);
        p += 8;
        n -= 8;
    }
    // The tail in the widest steps left: most records end on a four-byte boundary.
    uint32_t c32 = static_cast<uint32_t>(c);
    if (n >= 4) {
        uint32_t word;
        std::memcpy(&word, p, 4);
        c32 = _mm_crc32_u32(c32, word);
        p += 4;
        n -= 4;
    }
    if (n >= 2) {
        uint16_t half;
        std::memcpy(&half, p, 2);
        c32 = _mm_crc32_u16(c32, half);
        p += 2;
        n -= 2;
    }
    if (n)
        c32 = _mm_crc32_u8(c32, *p);
    return c32;
}

// Four items at a time: the CRC instruction takes several cycles but starts one every cycle, so
// four independent sums run in the time of one.
__attribute__((target("sse4.2"))) void HardwareEach(const uint8_t* p, size_t stride, size_t length,
                                                    size_t count, uint32_t* out) {
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint8_t* q[4] = {p + i * stride, p + (i + 1) * stride, p + (i + 2) * stride,
                               p + (i + 3) * stride};
        uint64_t c[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        size_t at = 0;
        for (; at + 8 <= length; at += 8)
            for (int k = 0; k < 4; ++k) {
                uint64_t word;
                std::memcpy(&word, q[k] + at, 8);
                c[k] = _mm_crc32_u64(c[k], word);
            }
        for (int k = 0; k < 4; ++k)
            out[i + static_cast<size_t>(k)] = ~Hardware(static_cast<uint32_t>(c[k]), q[k] + at, length - at);
    }
    for (; i < count; ++i)
        out[i] = ~Hardware(0xFFFFFFFFu, p + i * stride, length);
}

// The register after length zero bytes is a linear function of the register before them: kept as
// a table per byte of the register, it lets sums of consecutive runs taken apart be joined.
struct ZeroShift {
    std::array<std::array<uint32_t, 256>, 4> byByte{};

    explicit ZeroShift(size_t length) {
        uint32_t bit[32];
        for (int b = 0; b < 32; ++b) {
            uint32_t c = 1u << b;
            for (size_t i = 0; i < length; ++i)
                c = (c >> 8) ^ kTables[0][c & 0xFF];
            bit[b] = c;
        }
        for (int k = 0; k < 4; ++k)
            for (uint32_t v = 0; v < 256; ++v) {
                uint32_t image = 0;
                for (int b = 0; b < 8; ++b)
                    if (v & (1u << b))
                        image ^= bit[8 * k + b];
                byByte[static_cast<size_t>(k)][v] = image;
            }
    }
    uint32_t operator()(uint32_t c) const {
        return byByte[0][c & 0xFF] ^ byByte[1][(c >> 8) & 0xFF] ^ byByte[2][(c >> 16) & 0xFF] ^
               byByte[3][c >> 24];
    }
};

constexpr size_t kLongRun = 4096;
constexpr size_t kShortRun = 256;
constexpr size_t kTinyRun = 64;

// Three runs of run bytes each summed side by side, the second and third from a zero register,
// then joined: the register after all three. The instruction's latency is hidden the same way.
__attribute__((target("sse4.2"))) uint32_t HardwareThree(uint32_t crc, const uint8_t* p, size_t run,
                                                         const ZeroShift& shift) {
    uint64_t c0 = crc, c1 = 0, c2 = 0;
    for (size_t at = 0; at < run; at += 8) {
        uint64_t w0, w1, w2;
        std::memcpy(&w0, p + at, 8);
        std::memcpy(&w1, p + run + at, 8);
        std::memcpy(&w2, p + 2 * run + at, 8);
        c0 = _mm_crc32_u64(c0, w0);
        c1 = _mm_crc32_u64(c1, w1);
        c2 = _mm_crc32_u64(c2, w2);
    }
    const uint32_t joined = shift(static_cast<uint32_t>(c0)) ^ static_cast<uint32_t>(c1);
    return shift(joined) ^ static_cast<uint32_t>(c2);
}

// A long run of bytes (a frame) in threes of long runs, then of short ones and of tiny ones, and
// the rest in one.
uint32_t HardwareLong(uint32_t crc, const uint8_t* p, size_t n) {
    static const ZeroShift longShift(kLongRun);
    static const ZeroShift shortShift(kShortRun);
    static const ZeroShift tinyShift(kTinyRun);
    for (; n >= 3 * kLongRun; p += 3 * kLongRun, n -= 3 * kLongRun)
        crc = HardwareThree(crc, p, kLongRun, longShift);
    for (; n >= 3 * kShortRun; p += 3 * kShortRun, n -= 3 * kShortRun)
        crc = HardwareThree(crc, p, kShortRun, shortShift);
    if (n >= 3 * kTinyRun) {
        crc = HardwareThree(crc, p, kTinyRun, tinyShift);
        p += 3 * kTinyRun;
        n -= 3 * kTinyRun;
    }
    return Hardware(crc, p, n);
}

bool HasHardware() {
    static const bool has = __builtin_cpu_supports("sse4.2");
    return has;
}
#endif

} // namespace

uint32_t Crc32c(uint32_t crc, const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    crc = ~crc;
#if defined(__x86_64__)
    if (HasHardware())
        return ~HardwareLong(crc, p, length);
#endif
    return ~Software(crc, p, length);
}

void Crc32cEach(const void* first, size_t stride, size_t length, size_t count, uint32_t* out) {
    const auto* p = static_cast<const uint8_t*>(first);
#if defined(__x86_64__)
    if (HasHardware()) {
        HardwareEach(p, stride, length, count, out);
        return;
    }
#endif
    for (size_t i = 0; i < count; ++i)
        out[i] = Crc32c(0, p + i * stride, length);
}

} // namespace vdb
