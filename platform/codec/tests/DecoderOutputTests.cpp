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
