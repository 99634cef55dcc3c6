// The packed-picture scaler against libswscale's two steps (bilinear to planar 4:2:0 at the
// output size, then colour), which the surface used for live pictures before: over the sizes the
// recorders send and the cells of the live view's divisions and the popup frame, the same picture
// must come out. Also: nothing is written outside the output, and bad sizes are refused.
#include "platform/ui/Yuy2Scale.h"

#include <gtest/gtest.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A camera-like picture, as a decoder gives it: smooth shading and colour, nothing sharper than an
// encoded picture keeps (on hard edges any difference in placement or filter width shows as a
// large difference of single pixels, which says nothing about the picture a person sees).
std::vector<uint8_t> MakeScene(int w, int h, int stride) {
    std::vector<uint8_t> p(static_cast<size_t>(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double luma = 40 + 100.0 * (x + y) / (w + h) + 50 * std::sin(x / 13.0 + y / 29.0) +
                                30 * std::cos(y / 17.0 - x / 41.0);
            const double chroma = (x & 1) ? 128 + 60 * std::cos((x - 1) / 31.0 - y / 19.0)
                                          : 128 + 60 * std::sin(x / 37.0 + y / 23.0);
            uint8_t* px = &p[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 2];
            px[0] = static_cast<uint8_t>(std::clamp(luma, 16.0, 235.0));
            px[1] = static_cast<uint8_t>(std::clamp(chroma, 16.0, 240.0));
        }
    return p;
}

// The library's path: bilinear to planar 4:2:0 at the output size, then to colour. (The surface
// used the library's fast bilinear, which stretches a picture's columns so its last ones meet: up
// to a few source pixels off at the right edge of a small cell; its bilinear keeps pixel centres on
// pixel centres, as this pass does.)
std::vector<uint32_t> Reference(const std::vector<uint8_t>& src, int stride, int sw, int sh, int dw, int dh) {
    SwsContext* toPlanar = sws_getContext(sw, sh, AV_PIX_FMT_YUYV422, dw, dh, AV_PIX_FMT_YUV420P,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr);
    SwsContext* toScreen = sws_getContext(dw, dh, AV_PIX_FMT_YUV420P, dw, dh, AV_PIX_FMT_BGRA,
                                          SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    // Rows padded as the library's vector code wants them, which writes past a row's end.
    const int cw = (dw + 1) / 2, ch = (dh + 1) / 2;
    const int ls = (dw + 63) / 64 * 64, cs = (cw + 63) / 64 * 64;
    std::vector<uint8_t> planar(static_cast<size_t>(ls) * (dh + 1) + 2 * static_cast<size_t>(cs) * (ch + 1));
    uint8_t* planes[4] = {
        planar.data(), planar.data() + static_cast<size_t>(ls) * (dh + 1),
        planar.data() + static_cast<size_t>(ls) * (dh + 1) + static_cast<size_t>(cs) * (ch + 1), nullptr};
    int strides[4] = {ls, cs, cs, 0};
    const uint8_t* in[4] = {src.data(), nullptr, nullptr, nullptr};
    const int inStrides[4] = {stride, 0, 0, 0};
    const int os = (dw + 15) / 16 * 16;
    std::vector<uint32_t> screenRows(static_cast<size_t>(os) * (dh + 1));
    uint8_t* screen[4] = {reinterpret_cast<uint8_t*>(screenRows.data()), nullptr, nullptr, nullptr};
    const int screenStrides[4] = {os * 4, 0, 0, 0};
    const uint8_t* planarIn[4] = {planes[0], planes[1], planes[2], nullptr};
    sws_scale(toPlanar, in, inStrides, 0, sh, planes, strides);
    sws_scale(toScreen, planarIn, strides, 0, dh, screen, screenStrides);
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y)
        std::copy_n(&screenRows[static_cast<size_t>(y) * os], dw, &out[static_cast<size_t>(y) * dw]);
    sws_freeContext(toPlanar);
    sws_freeContext(toScreen);
    return out;
}

// The scaler's arithmetic in floating point: bilinear at pixel centres (clamped at the edges)
// for luma, and for the chroma of each output pixel pair at half the output width, rows blended
// first; then BT.601 studio range to colour.
uint32_t Model(const std::vector<uint8_t>& src, int stride, int sw, int sh, int dw, int dh, int x, int y) {
    auto place = [](int i, int n, int count, int& index, double& weight) {
        const double p = std::clamp((i + 0.5) * count / n - 0.5, 0.0, count - 1.0);
        index = std::min(static_cast<int>(p), count - 1);
        weight = p - index;
    };
    int row = 0, lx = 0, cx = 0;
    double wy = 0, wx = 0, wc = 0;
    place(y, dh, sh, row, wy);
    place(x, dw, sw, lx, wx);
    place(x / 2, (dw + 1) / 2, sw / 2, cx, wc);
    auto at = [&](int col, int byte) {
        const uint8_t* top = &src[static_cast<size_t>(row) * stride];
        const uint8_t* next = &src[static_cast<size_t>(std::min(row + 1, sh - 1)) * stride];
        return top[col * 2 + byte] * (1 - wy) + next[col * 2 + byte] * wy;
    };
    const double luma = at(lx, 0) * (1 - wx) + at(std::min(lx + 1, sw - 1), 0) * wx;
    const int c1 = std::min(cx + 1, sw / 2 - 1);
    const double u = at(2 * cx, 1) * (1 - wc) + at(2 * c1, 1) * wc - 128;
    const double v = at(2 * cx + 1, 1) * (1 - wc) + at(2 * c1 + 1, 1) * wc - 128;
    const double l = 1.164383 * (luma - 16);
    auto channel = [](double c) { return static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)); };
    return 0xFF000000u | channel(l + 1.596027 * v) << 16 | channel(l - 0.391762 * u - 0.812968 * v) << 8 |
           channel(l + 2.017232 * u);
}

int Difference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

struct Size {
    int w, h;
};

TEST(Yuy2ScaleTest, ScaledPicturesMatchTheirModelAndTheLibrary) {
    // Recorders' sizes, the live view's mosaic cut (340 x 240), and a cut of odd height.
    const Size sources[] = {{176, 120}, {176, 144}, {352, 240}, {352, 288},
                            {704, 480}, {704, 576}, {340, 240}, {338, 117}};
    // Cells of the live area's 1, 4, 9 and 16 divisions, a 1024 x 768 grid's 16, the popup
    // frame's cells, odd sizes, and a picture shown at its own size.
    const Size cells[] = {{880, 660}, {440, 330}, {293, 220}, {220, 165}, {256, 192},
                          {320, 240}, {213, 160}, {160, 120}, {97, 61},   {0, 0}};
    // Against the model: fixed-point rounding only.
    constexpr int kModelDifference = 2;
    // Against the library, any channel of any pixel and the mean over all channels, in steps of
    // 255, where both take the same two taps (the cell at least 4/5 of the picture each way; the
    // library widens its filter further down, which the surface's former fast bilinear did not):
    // they differ where the chroma between two output rows is taken (the library halves the
    // chroma rows, this pass blends them per row) and in rounding.
    constexpr int kLibraryDifference = 10;
    constexpr double kLibraryMean = 2.0;
    ui::Yuy2Scaler scaler;
    for (const Size s : sources) {
        const int stride = s.w * 2 + 36; // rows with room past them, as a cut out of a wider picture
        const std::vector<uint8_t> src = MakeScene(s.w, s.h, stride);
        for (Size d : cells) {
            if (d.w == 0)
                d = s;
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " -> " + std::to_string(d.w) +
                         "x" + std::to_string(d.h));
            // (The library's own-size path leaves an odd last row's colour wrong.)
            const bool compare =
                5 * d.w >= 4 * s.w && 5 * d.h >= 4 * s.h && !(d.w == s.w && d.h == s.h && s.h % 2);
            const std::vector<uint32_t> want = Reference(src, stride, s.w, s.h, d.w, d.h);
            // The output's rows have room past them that must stay untouched.
            const int dstStride = d.w * 4 + 32;
            std::vector<uint32_t> got(static_cast<size_t>(dstStride / 4) * d.h + 8, 0x12345678u);
            ASSERT_TRUE(scaler.Convert(src.data(), stride, s.w, s.h, reinterpret_cast<uint8_t*>(got.data()),
                                       dstStride, d.w, d.h));
            int worst = 0;
            double sum = 0;
            for (int y = 0; y < d.h; ++y) {
                const uint32_t* row = got.data() + static_cast<size_t>(y) * (dstStride / 4);
                for (int x = 0; x < d.w; ++x) {
                    ASSERT_EQ(row[x] >> 24, 0xFFu) << "opaque at " << x << "," << y;
                    ASSERT_LE(Difference(row[x], Model(src, stride, s.w, s.h, d.w, d.h, x, y)),
                              kModelDifference)
                        << "at " << x << "," << y;
                    if (!compare)
                        continue;
                    const uint32_t a = row[x], b = want[static_cast<size_t>(y) * d.w + x];
                    worst = std::max(worst, Difference(a, b));
                    for (int shift : {0, 8, 16})
                        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                        static_cast<int>((b >> shift) & 0xFF));
                }
                for (int x = d.w; x < dstStride / 4; ++x)
                    ASSERT_EQ(row[x], 0x12345678u) << "written past the row at " << x << "," << y;
            }
            for (size_t i = static_cast<size_t>(dstStride / 4) * d.h; i < got.size(); ++i)
                ASSERT_EQ(got[i], 0x12345678u) << "written past the last row";
            const double mean = sum / (3.0 * d.w * d.h);
            if (!compare)
                continue;
            EXPECT_LE(worst, kLibraryDifference);
            EXPECT_LE(mean, kLibraryMean);
        }
    }
}

// A flat colour stays exactly that colour at every size, to the edges: no seam, no darkened
// border, no shift between the taps of the last column or row.
TEST(Yuy2ScaleTest, AFlatPictureStaysFlatToItsEdges) {
    const uint8_t yuyv[4] = {145, 54, 145, 34}; // RGB(0, 255, 0) in BT.601 studio range
    std::vector<uint8_t> src(static_cast<size_t>(352) * 2 * 288);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = yuyv[i % 4];
    ui::Yuy2Scaler scaler;
    uint32_t first = 0;
    for (const Size d : {Size{880, 660}, Size{293, 220}, Size{97, 61}, Size{1, 1}, Size{352, 288}}) {
        std::vector<uint32_t> out(static_cast<size_t>(d.w) * d.h);
        ASSERT_TRUE(scaler.Convert(src.data(), 352 * 2, 352, 288, reinterpret_cast<uint8_t*>(out.data()),
                                   d.w * 4, d.w, d.h));
        if (first == 0)
            first = out[0];
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], first) << d.w << "x" << d.h << " pixel " << i;
    }
    // And it is the colour the values stand for.
    const int r = (first >> 16) & 0xFF, g = (first >> 8) & 0xFF, b = first & 0xFF;
    EXPECT_NEAR(r, 0, 2);
    EXPECT_NEAR(g, 255, 2);
    EXPECT_NEAR(b, 0, 2);
}

TEST(Yuy2ScaleTest, BadSizesAreRefusedWithNothingWritten) {
    std::vector<uint8_t> src(64 * 2 * 8, 128);
    std::vector<uint32_t> out(64 * 8, 7);
    ui::Yuy2Scaler scaler;
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
    struct Case {
        const char* what;
        int srcStride, srcW, srcH, dstStride, dstW, dstH;
    };
    const Case cases[] = {
        {"odd source width", 128, 63, 8, 256, 64, 8}, {"no source rows", 128, 64, 0, 256, 64, 8},
        {"one-pixel source", 128, 0, 8, 256, 64, 8},  {"source stride short", 100, 64, 8, 256, 64, 8},
        {"empty output", 128, 64, 8, 256, 0, 8},      {"output stride short", 128, 64, 8, 200, 64, 8},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(
            scaler.Convert(src.data(), c.srcStride, c.srcW, c.srcH, dst, c.dstStride, c.dstW, c.dstH))
            << c.what;
    EXPECT_FALSE(scaler.Convert(nullptr, 128, 64, 8, dst, 256, 64, 8)) << "no source";
    for (uint32_t v : out)
        ASSERT_EQ(v, 7u);
}

} // namespace
