#include "platform/codec/AvHandles.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineDecoderK.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/EngineEncoderK.h"
#include "platform/codec/KCodecFormat.h"
#include "platform/codec/PictureConvert.h"
#include "platform/codec/tests/TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The H.263 decoder gives what libavcodec gives for the same records, packed to YUV 4:2:2, byte
// for byte: over key and dependent pictures of different lengths, a change of size and a record
// longer than any before it, each handed over in a buffer the caller overwrites at once after the
// call, so the decoder keeps no reference to the caller's bytes and never reads an earlier
// record's bytes or padding.
TEST(DecoderOutput, H263GivesWhatTheLibraryGivesWhateverTheCallerDoesWithItsBuffer) {
    std::vector<std::vector<uint8_t>> stream;
    const auto add = [&](int w, int h, int quality, int count, bool noise) {
        CEngineEncoderH263 encoder;
        ASSERT_TRUE(encoder.Init(w, h, quality, kInputYuy2));
        for (int t = 0; t < count; ++t) {
            auto picture = MakePicture(w, h, t);
            uint32_t seed = 12345u + static_cast<uint32_t>(t);
            for (size_t i = 0; noise && i < picture.size(); ++i) {
                seed = seed * 1664525u + 1013904223u;
                picture[i] = static_cast<uint8_t>(seed >> 24);
            }
            ASSERT_TRUE(encoder.Encode(picture.data(), t == 0 ? kEncodeKey : kEncodeChoice));
            stream.emplace_back(encoder.GetData(), encoder.GetData() + encoder.GetDataLength());
        }
    };
    add(352, 288, 80, 6, false);
    add(704, 576, 100, 2, true); // records far longer than the ones before
    add(176, 144, 60, 4, false);
    size_t longest = 0;
    for (const auto& r : stream)
        longest = std::max(longest, r.size());
    ASSERT_GT(longest, size_t{64 * 1024});

    AvContextPtr direct(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H263)));
    ASSERT_TRUE(direct);
    direct->thread_count = 1;
    ASSERT_EQ(avcodec_open2(direct.get(), nullptr, nullptr), 0);
    AvFramePtr frame(av_frame_alloc());
    AvPacketPtr packet(av_packet_alloc());
    CEngineDecoderH263 decoder(1);
    std::vector<uint8_t> scratch(longest), expected;
    for (size_t i = 0; i < stream.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& record = stream[i];
        std::vector<uint8_t> padded(record);
        padded.resize(record.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        packet->data = padded.data();
        packet->size = static_cast<int>(record.size());
        ASSERT_EQ(avcodec_send_packet(direct.get(), packet.get()), 0);
        ASSERT_EQ(avcodec_receive_frame(direct.get(), frame.get()), 0);
        const PlanarView view{frame->data[0],
                              frame->data[1],
                              frame->data[2],
                              frame->linesize[0],
                              frame->linesize[1],
                              frame->linesize[2],
                              1};
        expected.assign(static_cast<size_t>(frame->width) * frame->height * 2, 0);
        PlanarToYuy2(view, frame->width, frame->height, expected.data());
        av_frame_unref(frame.get());

        std::copy(record.begin(), record.end(), scratch.begin());
        ASSERT_TRUE(decoder.Decode(scratch.data(), static_cast<long>(record.size())));
        std::fill(scratch.begin(), scratch.end(), 0xA5);
        ASSERT_EQ(decoder.GetImageSize(), static_cast<long>(expected.size()));
        EXPECT_EQ(0, std::memcmp(decoder.GetImage(), expected.data(), expected.size()));
    }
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

// YUV 4:2:2 into blue-green-red gives BT.601 studio range in 16.16 fixed point, clamped, for
// every luma, Cb and Cr value (the whole picture in vector steps) and for pictures whose length
// ends in a part of a vector step; nothing beyond the picture is written.
TEST(PictureConvert, Yuy2ToBgr24ConvertsEveryValueAndEndsWhereThePictureEnds) {
    const auto expect = [](int y, int cb, int cr, const uint8_t* bgr) {
        const int c = 76309 * (y - 16) + 32768;
        const auto clamp = [](int v) { return std::clamp(v >> 16, 0, 255); };
        return bgr[0] == clamp(c + 132201 * (cb - 128)) &&
               bgr[1] == clamp(c - 25675 * (cb - 128) - 53279 * (cr - 128)) &&
               bgr[2] == clamp(c + 104597 * (cr - 128));
    };
    // Every (Y, Cb, Cr): a pair (Y, Cb, Y + 1, Cr) for each even Y, as one 256 x 32768 picture.
    std::vector<uint8_t> all;
    all.reserve(size_t{256} * 256 * 128 * 4);
    for (int cb = 0; cb < 256; ++cb)
        for (int cr = 0; cr < 256; ++cr)
            for (int y = 0; y < 256; y += 2)
                all.insert(all.end(), {static_cast<uint8_t>(y), static_cast<uint8_t>(cb),
                                       static_cast<uint8_t>(y + 1), static_cast<uint8_t>(cr)});
    std::vector<uint8_t> bgr(all.size() / 2 * 3);
    Yuy2ToBgr24(all.data(), 256, static_cast<int>(all.size() / 512), bgr.data());
    for (size_t pair = 0; pair < all.size() / 4; ++pair) {
        const uint8_t* in = &all[4 * pair];
        ASSERT_TRUE(expect(in[0], in[1], in[3], &bgr[6 * pair]))
            << "Y " << +in[0] << " Cb " << +in[1] << " Cr " << +in[3];
        ASSERT_TRUE(expect(in[2], in[1], in[3], &bgr[6 * pair + 3]))
            << "Y " << +in[2] << " Cb " << +in[1] << " Cr " << +in[3];
    }
    for (const auto& [width, height] :
         {std::pair{2, 1}, {6, 3}, {8, 1}, {14, 2}, {16, 1}, {18, 3}, {30, 1}, {34, 5}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const size_t pixels = static_cast<size_t>(width) * height;
        std::vector<uint8_t> in(pixels * 2);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<uint8_t>(i * 29 + 7);
        std::vector<uint8_t> out(pixels * 3 + 64, 0xEE);
        Yuy2ToBgr24(in.data(), width, height, out.data());
        for (size_t p = 0; p < pixels; ++p)
            ASSERT_TRUE(expect(in[2 * p], in[(2 * p) / 4 * 4 + 1], in[(2 * p) / 4 * 4 + 3], &out[3 * p]))
                << "pixel " << p;
        for (size_t i = pixels * 3; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "written past the picture at " << i - pixels * 3;
    }
}
