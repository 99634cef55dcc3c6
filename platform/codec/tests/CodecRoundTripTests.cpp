#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineDecoderK.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/EngineEncoderK.h"
#include "platform/codec/PictureConvert.h"
#include "platform/codec/tests/TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace plat::codec;
using codec_test::MakePicture;
using codec_test::Psnr;

namespace {

std::unique_ptr<CEngineEncoder> MakeEncoder(long type) {
    if (type == kCodecH263)
        return std::make_unique<CEngineEncoderH263>();
    return std::make_unique<CEngineEncoderK>(type, 0);
}

std::unique_ptr<CEngineDecoder> MakeDecoder(long type) {
    if (type == kCodecH263)
        return std::make_unique<CEngineDecoderH263>(1);
    return std::make_unique<CEngineDecoderK>(type, 0);
}

struct RoundTripCase {
    long type;
    int width;
    int height;
    double minPsnr; // dB over the whole YUY2 picture at quality 80
};

class CodecRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

} // namespace

// Each codec type at two sizes: a few pictures coded at quality 80 decode to pictures close to
// the originals (PSNR over all luma and chroma bytes) at a fraction of the raw size.
TEST_P(CodecRoundTrip, DecodedPicturesAreCloseToTheOriginals) {
    const RoundTripCase c = GetParam();
    auto encoder = MakeEncoder(c.type);
    auto decoder = MakeDecoder(c.type);
    ASSERT_TRUE(encoder->Init(c.width, c.height, 80, kInputYuy2));
    const size_t raw = static_cast<size_t>(c.width) * c.height * 2;
    for (int t = 0; t < 4; ++t) {
        const auto picture = MakePicture(c.width, c.height, t);
        ASSERT_TRUE(encoder->Encode(picture.data(), t == 0 ? kEncodeKey : kEncodeChoice));
        ASSERT_GT(encoder->GetDataLength(), 0);
        EXPECT_LT(static_cast<size_t>(encoder->GetDataLength()), raw / 4) << "picture " << t;
        ASSERT_TRUE(decoder->Decode(encoder->GetData(), encoder->GetDataLength())) << "picture " << t;
        ASSERT_EQ(decoder->GetWidth(), c.width);
        ASSERT_EQ(decoder->GetHeight(), c.height);
        ASSERT_EQ(static_cast<size_t>(decoder->GetImageSize()), raw);
        EXPECT_GT(Psnr(picture.data(), decoder->GetImage(), raw), c.minPsnr) << "picture " << t;
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, CodecRoundTrip,
                         ::testing::Values(RoundTripCase{kCodecOwnFirst, 352, 288, 36},
                                           RoundTripCase{kCodecOwnFirst, 720, 480, 36},
                                           RoundTripCase{kCodecOwnSecond, 176, 144, 33},
                                           RoundTripCase{kCodecOwnSecond, 642, 242, 33},
                                           RoundTripCase{kCodecH263, 352, 288, 32},
                                           RoundTripCase{kCodecH263, 320, 240, 32}));

// The second kind of the own codec halves the chroma vertically: smaller than the first kind.
TEST(OwnCodec, SecondKindIsSmallerThanTheFirst) {
    const auto picture = MakePicture(352, 288, 1);
    CEngineEncoderK first(kCodecOwnFirst, 0), second(kCodecOwnSecond, 0);
    ASSERT_TRUE(first.Init(352, 288, 80, kInputYuy2));
    ASSERT_TRUE(second.Init(352, 288, 80, kInputYuy2));
    ASSERT_TRUE(first.Encode(picture.data(), kEncodeChoice));
    ASSERT_TRUE(second.Encode(picture.data(), kEncodeChoice));
    EXPECT_LT(second.GetDataLength(), first.GetDataLength());
}

// Every own-codec picture is a key frame that a fresh decoder reads on its own, and either
// decoder kind reads either record kind.
TEST(OwnCodec, EveryPictureIsASelfContainedKeyFrame) {
    CEngineEncoderK encoder(kCodecOwnSecond, 0);
    ASSERT_TRUE(encoder.Init(176, 144, 70, kInputYuy2));
    for (int t = 0; t < 3; ++t) {
        const auto picture = MakePicture(176, 144, t);
        ASSERT_TRUE(encoder.Encode(picture.data(), kEncodeChoice));
        EXPECT_EQ(encoder.GetFrameType(), kFrameKey);
        CEngineDecoderK fresh(kCodecOwnFirst, 0);
        ASSERT_TRUE(fresh.Decode(encoder.GetData(), encoder.GetDataLength()));
        EXPECT_GT(Psnr(picture.data(), fresh.GetImage(), picture.size()), 30);
    }
}

// Interlaced scan codes the two fields apart and weaves them back.
TEST(OwnCodec, InterlacedScanRoundTrips) {
    CEngineEncoderK encoder(kCodecOwnFirst, 0);
    ASSERT_TRUE(encoder.Init(352, 241, 85, kInputYuy2));
    ASSERT_TRUE(encoder.SetScanMode(kScanInterlaced));
    EXPECT_FALSE(encoder.SetScanMode(1003));
    const auto picture = MakePicture(352, 241, 2);
    ASSERT_TRUE(encoder.Encode(picture.data(), kEncodeKey));
    CEngineDecoderK decoder(kCodecOwnFirst, 0);
    ASSERT_TRUE(decoder.Decode(encoder.GetData(), encoder.GetDataLength()));
    EXPECT_GT(Psnr(picture.data(), decoder.GetImage(), picture.size()), 35);
}

// H.263 makes key frames when asked and at the interval, dependent frames otherwise.
TEST(H263Codec, FrameTypesFollowModeAndInterval) {
    CEngineEncoderH263 encoder;
    encoder.SetKeyFrameInterval(4);
    ASSERT_TRUE(encoder.Init(176, 144, 80, kInputYuy2));
    const int modes[] = {kEncodeChoice, kEncodeChoice, kEncodeChoice, kEncodeChoice,
                         kEncodeChoice, kEncodeKey,    kEncodeChoice};
    const int expected[] = {kFrameKey, kFrameDependent, kFrameDependent, kFrameDependent,
                            kFrameKey, kFrameKey,       kFrameDependent};
    for (size_t i = 0; i < std::size(modes); ++i) {
        const auto picture = MakePicture(176, 144, static_cast<int>(i));
        ASSERT_TRUE(encoder.Encode(picture.data(), modes[i]));
        EXPECT_EQ(encoder.GetFrameType(), expected[i]) << "picture " << i;
    }
}

TEST(H263Codec, QualityMapsOntoTheQuantiserRange) {
    EXPECT_EQ(CEngineEncoderH263::QualityToQuantiser(0), 31);
    EXPECT_EQ(CEngineEncoderH263::QualityToQuantiser(100), 2);
    EXPECT_EQ(CEngineEncoderH263::QualityToQuantiser(80), 8);
    EXPECT_EQ(CEngineEncoderH263::QualityToQuantiser(500), 2);
}

// Sizes, input forms and types that cannot be coded are refused at Init, and Encode then fails.
TEST(Encoders, RefuseWhatTheyCannotCode) {
    struct Case {
        long type;
        int width, height, form;
    };
    const Case cases[] = {
        {kCodecOwnFirst, 351, 288, kInputYuy2},
        {kCodecOwnFirst, 352, 288, 2},
        {99, 352, 288, kInputYuy2},
        {kCodecH263, 322, 242, kInputYuy2},
        {kCodecH263, 2400, 1200, kInputYuy2},
        {kCodecOwnSecond, 0, 288, kInputYuy2},
        {kCodecOwnSecond, 4098, 2, kInputYuy2},
    };
    const auto picture = MakePicture(352, 288, 0);
    for (const auto& c : cases) {
        std::unique_ptr<CEngineEncoder> encoder =
            c.type == kCodecH263 ? std::unique_ptr<CEngineEncoder>(new CEngineEncoderH263)
                                 : std::make_unique<CEngineEncoderK>(c.type, 0);
        EXPECT_FALSE(encoder->Init(c.width, c.height, 80, c.form)) << c.type << " " << c.width;
        EXPECT_FALSE(encoder->Encode(picture.data(), kEncodeKey));
        EXPECT_EQ(encoder->GetDataLength(), 0);
    }
}

// The camera's picture rate sets H.263's clock; rates outside 1-60 are brought inside.
TEST(H263Codec, PictureRates) {
    const auto picture = MakePicture(320, 240, 0);
    for (long rate : {60L, 25L, 1L, 0L, 200L}) {
        CEngineEncoderH263 encoder;
        encoder.SetFrameRate(rate);
        EXPECT_GE(encoder.GetFrameRate(), 1);
        EXPECT_LE(encoder.GetFrameRate(), 60);
        ASSERT_TRUE(encoder.Init(320, 240, 80, kInputYuy2)) << rate;
        EXPECT_TRUE(encoder.Encode(picture.data(), kEncodeKey));
        EXPECT_TRUE(encoder.Encode(picture.data(), kEncodeChoice));
        EXPECT_EQ(encoder.GetFrameType(), kFrameDependent);
    }
}

// Catching up from a key frame: pictures decoded only as references leave the decoder where
// full decodes leave it, so the picture wanted next is the same byte for byte; no picture is
// offered for a reference, and a record that is no picture is refused as Decode refuses it.
TEST(DecodeReference, CatchingUpGivesThePictureAFullDecodeGives) {
    for (long type : {kCodecH263, kCodecOwnFirst, kCodecOwnSecond}) {
        SCOPED_TRACE(type);
        auto encoder = MakeEncoder(type);
        ASSERT_TRUE(encoder->Init(352, 288, 80, kInputYuy2));
        std::vector<std::vector<uint8_t>> stream;
        for (int t = 0; t < 12; ++t) {
            const auto picture = MakePicture(352, 288, t);
            ASSERT_TRUE(encoder->Encode(picture.data(), t == 0 ? kEncodeKey : kEncodeChoice));
            stream.emplace_back(encoder->GetData(), encoder->GetData() + encoder->GetDataLength());
        }
        for (size_t wanted : {size_t{0}, size_t{1}, size_t{6}, stream.size() - 1}) {
            SCOPED_TRACE(wanted);
            auto full = MakeDecoder(type);
            auto quick = MakeDecoder(type);
            for (size_t i = 0; i < wanted; ++i) {
                const auto& f = stream[i];
                ASSERT_TRUE(full->Decode(f.data(), static_cast<long>(f.size())));
                ASSERT_TRUE(quick->DecodeReference(f.data(), static_cast<long>(f.size())));
                EXPECT_EQ(quick->GetImage(), nullptr);
                EXPECT_EQ(quick->GetImageSize(), 0);
            }
            const auto& f = stream[wanted];
            ASSERT_TRUE(full->Decode(f.data(), static_cast<long>(f.size())));
            ASSERT_TRUE(quick->Decode(f.data(), static_cast<long>(f.size())));
            ASSERT_EQ(quick->GetImageSize(), full->GetImageSize());
            EXPECT_EQ(quick->GetWidth(), 352);
            EXPECT_EQ(quick->GetHeight(), 288);
            EXPECT_EQ(
                std::memcmp(quick->GetImage(), full->GetImage(), static_cast<size_t>(full->GetImageSize())),
                0);
        }
        auto decoder = MakeDecoder(type);
        const std::vector<uint8_t> junk(200, 0x55);
        EXPECT_FALSE(decoder->DecodeReference(junk.data(), static_cast<long>(junk.size())));
        EXPECT_FALSE(decoder->DecodeReference(nullptr, 100));
        EXPECT_FALSE(decoder->DecodeReference(stream[0].data(), 0));
    }
}
