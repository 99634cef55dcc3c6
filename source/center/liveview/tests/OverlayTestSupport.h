// Shared pieces of the overlay renderer's tests: a fresh renderer on a fresh station root for
// every test, pictures of known bytes, and an independent model of the surface that the expected
// writes go to, byte by byte, dropping each byte that falls outside it.
#pragma once

#include "platform/base/Settings.h"
#include "source/center/liveview/OverlayRenderer.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override { ResetOverlayForTests(); }
    void TearDown() override { ResetOverlayForTests(); }

    static void SetVideoMemory(DWORD bytes) {
        ASSERT_EQ(plat::Settings::SetDword(plat::Hive::LocalMachine, kOverlaySettingsKey,
                                           kOverlayVideoMemoryValue, bytes),
                  plat::kRegOk);
    }

public:
    // A copy of the surface, and the model the expected writes go to.
    struct Picture {
        std::vector<BYTE> bytes;
        int width = 0;
        int height = 0;
        int pitch = 0;

        // Writes count bytes at byte `at` of row y, each byte only when it lies on the surface.
        void Put(int64_t y, int64_t at, const BYTE* src, int64_t count) {
            for (int64_t i = 0; i < count; ++i) {
                const int64_t col = at + i;
                if (y >= 0 && y < height && col >= 0 && col < 2 * static_cast<int64_t>(width))
                    bytes[static_cast<size_t>(y * pitch + col)] = src[i];
            }
        }
        BYTE At(int64_t x, int64_t y, int byteInPixel = 0) const {
            return bytes[static_cast<size_t>(y * pitch + 2 * x + byteInPixel)];
        }
    };

protected:
    // The surface as it is now.
    static Picture Surface() {
        Picture p;
        EXPECT_TRUE(ReadOverlaySurface(p.bytes, p.width, p.height, p.pitch));
        return p;
    }

    // A YUY2 picture of width x height pixels filled with seeded noise, so a byte taken from a
    // wrong place shows.
    static std::vector<BYTE> Noise(int width, int height, unsigned seed = 7) {
        std::mt19937 gen(seed);
        std::vector<BYTE> out(2 * static_cast<size_t>(width) * static_cast<size_t>(height));
        for (BYTE& b : out)
            b = static_cast<BYTE>(gen() & 0xFF);
        return out;
    }

    testing_support::TempStation m_station;
};

// The expected results of the writers, written from the rules they follow.
namespace overlay_expect {

inline const BYTE* Row(const std::vector<BYTE>& picture, int width, int64_t r) {
    return picture.data() + r * 2 * width;
}

// Pixels [first, first + count) of rows 0..rows-1, each at surface pixel (x, y + r).
inline void Copy(OverlayTest::Picture& s, const std::vector<BYTE>& picture, int width, int64_t x, int64_t y,
                 int64_t first, int64_t count, int64_t rows) {
    for (int64_t r = 0; r < rows; ++r)
        s.Put(y + r, 2 * x, Row(picture, width, r) + 2 * first, 2 * count);
}

// groups groups of four pixels from pixel `first` of source row r x rowStep, each giving
// Y0 U0 Y2 V0, at 4 bytes a group from surface pixel (x, y + r).
inline void Pick(OverlayTest::Picture& s, const std::vector<BYTE>& picture, int width, int64_t x, int64_t y,
                 int64_t first, int64_t groups, int64_t rows, int64_t rowStep = 1) {
    for (int64_t r = 0; r < rows; ++r) {
        const BYTE* row = Row(picture, width, r * rowStep);
        for (int64_t g = 0; g < groups; ++g) {
            const BYTE* p = row + 2 * (first + 4 * g);
            const BYTE out[4] = {p[0], p[1], p[4], p[3]};
            s.Put(y + r, 2 * x + 4 * g, out, 4);
        }
    }
}

inline BYTE Mean(int a, int b) {
    return static_cast<BYTE>((a + b) / 2);
}

// Twofold: upper row keeps each luma and puts the mean with the next luma between; the lower row
// has the means with the row below, and between those their means; chroma is repeated.
inline void Enlarge(OverlayTest::Picture& s, const std::vector<BYTE>& picture, int width, int height,
                    int64_t x, int64_t y) {
    for (int r = 0; r < height; ++r) {
        const BYTE* a = Row(picture, width, r);
        const BYTE* b = Row(picture, width, r + 1 < height ? r + 1 : r);
        for (int g = 0; g + 4 <= width; g += 4) {
            auto luma = [&](const BYTE* row, int i) {
                return static_cast<int>(row[2 * (g + i < width ? g + i : g + 3)]);
            };
            const BYTE u0 = a[2 * g + 1], v0 = a[2 * g + 3], u1 = a[2 * g + 5], v1 = a[2 * g + 7];
            BYTE upper[16], lower[16];
            for (int i = 0; i < 4; ++i) {
                const BYTE u = i < 2 ? u0 : u1;
                const BYTE v = i < 2 ? v0 : v1;
                const BYTE m = Mean(luma(a, i), luma(b, i));
                const BYTE mNext =
                    i < 3 ? Mean(luma(a, i + 1), luma(b, i + 1)) : Mean(luma(b, 3), luma(b, 4));
                const BYTE up[4] = {static_cast<BYTE>(luma(a, i)), u, Mean(luma(a, i), luma(a, i + 1)), v};
                const BYTE lo[4] = {m, u, Mean(m, mNext), v};
                for (int k = 0; k < 4; ++k) {
                    upper[4 * i + k] = up[k];
                    lower[4 * i + k] = lo[k];
                }
            }
            s.Put(y + 2 * r, 2 * (x + 2 * g), upper, 16);
            s.Put(y + 2 * r + 1, 2 * (x + 2 * g), lower, 16);
        }
    }
}

// Video black words over width / 2 pixel pairs of each row.
inline void Black(OverlayTest::Picture& s, int64_t x, int64_t y, int64_t width, int64_t rows) {
    static constexpr BYTE kWord[4] = {0x00, 0x80, 0x00, 0x80};
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t w = 0; w < width / 2; ++w)
            s.Put(y + r, 2 * x + 4 * w, kWord, 4);
}

} // namespace overlay_expect
