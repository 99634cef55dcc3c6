#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineDecoderK.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/EngineEncoderK.h"
#include "platform/codec/KCodecFormat.h"
#include "platform/codec/PictureConvert.h"
#include "platform/codec/tests/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plat::codec;
using codec_test::MakePicture;
using codec_test::Psnr;

namespace {

std::vector<uint8_t> EncodeK(long type, int w, int h, int t) {
    CEngineEncoderK encoder(type, 0);
    EXPECT_TRUE(encoder.Init(w, h, 80, kInputYuy2));
    const auto picture = MakePicture(w, h, t);
    EXPECT_TRUE(encoder.Encode(picture.data(), kEncodeKey));
    return {encoder.GetData(), encoder.GetData() + encoder.GetDataLength()};
}

} // namespace

// 201 and 202 are the same packed YUV 4:2:2 picture; 203 is its blue-green-red conversion.
TEST(DecoderOutput, OutputTypesGiveTheirPictureForms) {
    const auto record = EncodeK(kCodecOwnFirst, 352, 288, 3);
    CEngineDecoderK yuy2(kCodecOwnFirst, 0), overlay(kCodecOwnFirst, 0), bgr(kCodecOwnFirst, 0);
    ASSERT_TRUE(overlay.SetOutputType(kOutputYuy2Overlay));
    ASSERT_TRUE(bgr.SetOutputType(kOutputBgr24));
    EXPECT_FALSE(bgr.SetOutputType(204));
    EXPECT_EQ(bgr.GetOutputType(), kOutputBgr24);
    const long length = static_cast<long>(record.size());
    ASSERT_TRUE(yuy2.Decode(record.data(), length));
    ASSERT_TRUE(overlay.Decode(record.data(), length));
    ASSERT_TRUE(bgr.Decode(record.data(), length));
    ASSERT_EQ(yuy2.GetImageSize(), 352 * 288 * 2);
    ASSERT_EQ(overlay.GetImageSize(), 352 * 288 * 2);
    ASSERT_EQ(bgr.GetImageSize(), 352 * 288 * 3);
    EXPECT_EQ(0, std::memcmp(yuy2.GetImage(), overlay.GetImage(), 352 * 288 * 2));
    std::vector<uint8_t> expected(352 * 288 * 3);
    Yuy2ToBgr24(yuy2.GetImage(), 352, 288, expected.data());
    // Chroma is shared by a pixel pair in both routes, so the pictures agree to rounding.
    EXPECT_GT(Psnr(expected.data(), bgr.GetImage(), expected.size()), 45);
}

TEST(DecoderOutput, H263GivesBgrToo) {
    CEngineEncoderH263 encoder;
    ASSERT_TRUE(encoder.Init(352, 288, 90, kInputYuy2));
    const auto picture = MakePicture(352, 288, 0);
    ASSERT_TRUE(encoder.Encode(picture.data(), kEncodeKey));
    CEngineDecoderH263 decoder(1);
    ASSERT_TRUE(decoder.SetOutputType(kOutputBgr24));
    ASSERT_TRUE(decoder.Decode(encoder.GetData(), encoder.GetDataLength()));
    std::vector<uint8_t> expected(352 * 288 * 3);
    Yuy2ToBgr24(picture.data(), 352, 288, expected.data());
    EXPECT_EQ(decoder.GetImageSize(), 352 * 288 * 3);
    EXPECT_GT(Psnr(expected.data(), decoder.GetImage(), expected.size()), 28);
}

// Damaged or foreign records are refused and the last good picture stays.
TEST(DecoderOutput, BadRecordsAreRefusedAndTheLastPictureStays) {
    const auto good = EncodeK(kCodecOwnFirst, 176, 144, 1);
    CEngineDecoderK decoder(kCodecOwnFirst, 0);
    EXPECT_EQ(decoder.GetImage(), nullptr);
    EXPECT_EQ(decoder.GetImageSize(), 0);
    ASSERT_TRUE(decoder.Decode(good.data(), static_cast<long>(good.size())));
    std::vector<uint8_t> kept(decoder.GetImage(), decoder.GetImage() + decoder.GetImageSize());

    auto with = [&](auto change) {
        auto bytes = good;
        change(bytes);
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
        std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), // JPEG cut short
        with([](auto& b) { b[0] = 'X'; }),
        with([](auto& b) { b[2] = 99; }),              // unknown type
        with([](auto& b) { b[3] = 0x80; }),            // unknown flag
        with([](auto& b) { b[4] = 177; }),             // odd width
        with([](auto& b) { b[6] = 145; }),             // size disagrees
        with([](auto& b) { b[2] = kCodecOwnSecond; }), // sampling disagrees
        with([](auto& b) {
            b[8] = 0xFF;
            b[9] = 0xFF;
            b[10] = 0xFF;
        }),                                                           // length past end
        with([](auto& b) { std::memset(b.data() + 40, 0x55, 200); }), // damaged JPEG
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        EXPECT_FALSE(decoder.Decode(bad[i].data(), static_cast<long>(bad[i].size()))) << "case " << i;
        ASSERT_EQ(decoder.GetImageSize(), static_cast<long>(kept.size()));
        EXPECT_EQ(0, std::memcmp(decoder.GetImage(), kept.data(), kept.size())) << "case " << i;
    }
    EXPECT_FALSE(decoder.Decode(nullptr, 100));
    CEngineDecoderH263 h263(1);
    EXPECT_FALSE(h263.Decode(good.data(), static_cast<long>(good.size())));
    EXPECT_FALSE(h263.Decode(good.data(), 0));
    CEngineDecoderK wrongType(99, 0);
    EXPECT_FALSE(wrongType.Decode(good.data(), static_cast<long>(good.size())));
}

// Packing planar pictures into YUV 4:2:2 gives Y0 U Y1 V per pixel pair, each chroma row serving
// one (4:2:2) or two (4:2:0) picture rows, for widths that fill whole vector steps and widths that
// end in a part of one, odd heights and planes wider than the picture. Nothing beyond the picture
// is written.
TEST(PictureConvert, PlanarToYuy2PacksEveryPixelPair) {
    struct Case {
        int width, height, chromaShift, padding;
    };
    const Case cases[] = {{2, 1, 1, 0},   {30, 3, 1, 0},  {64, 2, 1, 0},     {66, 5, 1, 6},  {126, 4, 0, 0},
                          {128, 7, 0, 2}, {176, 9, 1, 0}, {352, 288, 1, 32}, {704, 3, 0, 0}, {722, 2, 1, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " shift " << c.chromaShift);
        const int yStride = c.width + c.padding, cStride = c.width / 2 + c.padding / 2;
        const int chromaRows = c.chromaShift ? (c.height + 1) / 2 : c.height;
        std::vector<uint8_t> y(static_cast<size_t>(yStride) * c.height),
            u(static_cast<size_t>(cStride) * chromaRows), v(u.size());
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<uint8_t>(i * 7 + 1);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<uint8_t>(i * 3 + 2);
            v[i] = static_cast<uint8_t>(i * 5 + 3);
        }
        const size_t bytes = static_cast<size_t>(c.width) * 2 * c.height;
        std::vector<uint8_t> out(bytes + 64, 0xEE);
        PlanarToYuy2({y.data(), u.data(), v.data(), yStride, cStride, cStride, c.chromaShift}, c.width,
                     c.height, out.data());
        for (int row = 0; row < c.height; ++row)
            for (int pair = 0; pair < c.width / 2; ++pair) {
                const uint8_t* px = &out[static_cast<size_t>(row) * c.width * 2 + 4 * pair];
                const size_t chroma = static_cast<size_t>(row >> c.chromaShift) * cStride + pair;
                const size_t luma = static_cast<size_t>(row) * yStride + 2 * pair;
                ASSERT_EQ(px[0], y[luma]) << "row " << row << " pair " << pair;
                ASSERT_EQ(px[1], u[chroma]) << "row " << row << " pair " << pair;
                ASSERT_EQ(px[2], y[luma + 1]) << "row " << row << " pair " << pair;
                ASSERT_EQ(px[3], v[chroma]) << "row " << row << " pair " << pair;
            }
        for (size_t i = bytes; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "written past the picture at " << i - bytes;
    }
}
