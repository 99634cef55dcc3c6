#include "libs/videostore/DecodeManager.h"
#include "libs/videostore/IFrameMaker.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/codec/EngineEncoderH263.h"
#include "platform/codec/EngineEncoderK.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kW = 176;
constexpr int kH = 144;

std::vector<BYTE> Picture(int t) {
    std::vector<BYTE> p(kW * kH * 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            p[(y * kW + x) * 2] = static_cast<BYTE>(40 + x + 20 * std::sin((y + t * 4) * 0.1));
            p[(y * kW + x) * 2 + 1] = static_cast<BYTE>(x % 2 ? 150 : 110);
        }
    return p;
}

// Frames of a codec type: the first a key frame, then the encoder's choice; pictures from first on.
std::vector<std::vector<BYTE>> Encode(long type, int count, int first = 0) {
    std::unique_ptr<CEngineEncoder> encoder;
    if (type == 151)
        encoder = std::make_unique<CEngineEncoderH263>();
    else
        encoder = std::make_unique<CEngineEncoderK>(type, 0);
    EXPECT_TRUE(encoder->Init(kW, kH, 85, 1));
    std::vector<std::vector<BYTE>> frames;
    for (int t = 0; t < count; ++t) {
        const auto p = Picture(first + t);
        EXPECT_TRUE(encoder->Encode(p.data(), t == 0 ? 1 : 2));
        frames.emplace_back(encoder->GetData(), encoder->GetData() + encoder->GetDataLength());
    }
    return frames;
}

double Psnr(const BYTE* a, const BYTE* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * n / sum);
}

} // namespace

TEST(DecodeManager, ANewManagerHasNoDecoder) {
    CDecodeManager m;
    BYTE byte = 0;
    BYTE* picture = &byte;
    long size = 7, w = 0, h = 0;
    EXPECT_EQ(m.SetFrame(&byte, 1, &picture, &size), DM_ERR_NO_DECODER);
    EXPECT_EQ(picture, &byte);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(m.GetDecompressedImageRes(&w, &h), DM_ERR_NO_DECODER);
    EXPECT_EQ(m.IsMatchCurrentDecompress(101), 0);
}

// Each type with each output type: the picture size follows the output form.
TEST(DecodeManager, CreateAndDecodeByTypeAndOutput) {
    struct Case {
        long type;
        long output;
        long create;
        long bytesPerPixel; // 0: no decoder
    };
    const Case cases[] = {{101, 202, 0, 2},
                          {121, 201, 0, 2},
                          {151, 203, 0, 3},
                          {101, 205, 0, 2},
                          {99, 202, DM_ERR_NO_DECODER_FOR_TYPE, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.output);
        CDecodeManager m;
        EXPECT_EQ(m.Create(c.type, c.output), c.create);
        const auto frames = Encode(c.type == 99 ? 101 : c.type, 1);
        BYTE* picture = nullptr;
        long size = 0, w = 0, h = 0;
        const long rc = m.SetFrame(const_cast<BYTE*>(frames[0].data()), static_cast<long>(frames[0].size()),
                                   &picture, &size);
        if (c.bytesPerPixel == 0) {
            EXPECT_EQ(rc, DM_ERR_NO_DECODER);
            continue;
        }
        ASSERT_EQ(rc, DM_OK);
        EXPECT_EQ(size, kW * kH * c.bytesPerPixel);
        ASSERT_EQ(m.GetDecompressedImageRes(&w, &h), DM_OK);
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        EXPECT_EQ(m.IsMatchCurrentDecompress(c.type), 1);
    }
}

TEST(DecodeManager, BrokenFramesAnswer1903) {
    CDecodeManager m;
    ASSERT_EQ(m.Create(151, 202), DM_OK);
    std::vector<BYTE> junk(64, 0x33);
    BYTE* picture = nullptr;
    long size = 0;
    EXPECT_EQ(m.SetFrame(junk.data(), static_cast<long>(junk.size()), &picture, &size), DM_ERR_DECODE);
    EXPECT_EQ(m.SetFrame(nullptr, 0, &picture, &size), DM_ERR_DECODE);
    ASSERT_EQ(m.Create(101, 202), DM_OK);
    EXPECT_EQ(m.SetFrame(junk.data(), static_cast<long>(junk.size()), &picture, &size), DM_ERR_DECODE);
}

// Taking the picture swaps buffers: the taker gets the very picture SetFrame gave, the decoder
// decodes the next picture into the buffer it got (even one too small, or one of another picture)
// and answers 1903 while it holds no picture of its own.
TEST(DecodeManager, TakePictureSwapsBuffersWithoutLosingAPicture) {
    const auto frames = Encode(151, 4);
    CDecodeManager reference, m;
    ASSERT_EQ(reference.Create(151, 202), DM_OK);
    ASSERT_EQ(m.Create(151, 202), DM_OK);
    std::vector<BYTE> held;
    EXPECT_EQ(m.TakePicture(held), DM_ERR_DECODE); // nothing decoded yet
    EXPECT_TRUE(held.empty());
    // What the decoder gets back each time: nothing, a buffer too small, one far too large.
    const size_t giveBack[] = {0, 100, kW * kH * 6};
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        BYTE* expected = nullptr;
        BYTE* picture = nullptr;
        long expectedSize = 0, size = 0;
        BYTE* data = const_cast<BYTE*>(frames[i].data());
        const long length = static_cast<long>(frames[i].size());
        ASSERT_EQ(reference.SetFrame(data, length, &expected, &expectedSize), DM_OK);
        ASSERT_EQ(m.SetFrame(data, length, &picture, &size), DM_OK);
        held.assign(giveBack[i % 3], 0x5A);
        ASSERT_EQ(m.TakePicture(held), DM_OK);
        ASSERT_EQ(held.size(), static_cast<size_t>(expectedSize));
        EXPECT_EQ(held.data(), picture); // the decoder's own buffer, not a copy
        EXPECT_TRUE(std::equal(held.begin(), held.end(), expected));
        // Taken once: the decoder holds no picture until the next frame.
        std::vector<BYTE> again;
        EXPECT_EQ(m.TakePicture(again), DM_ERR_DECODE);
        EXPECT_TRUE(again.empty());
    }
    CDecodeManager none;
    EXPECT_EQ(none.TakePicture(held), DM_ERR_NO_DECODER);
}

// The restart rules: a new type with or without an output type, a new output type alone, neither.
TEST(DecodeManager, RestartRules) {
    CDecodeManager m;
    ASSERT_EQ(m.Create(151, 202), DM_OK);
    EXPECT_EQ(m.IsMatchCurrentDecompress(101), 0);
    EXPECT_EQ(m.IsMatchCurrentDecompress(151), 1);
    const auto own = Encode(101, 1);
    BYTE* picture = nullptr;
    long size = 0;
    auto decode = [&] {
        return m.SetFrame(const_cast<BYTE*>(own[0].data()), static_cast<long>(own[0].size()), &picture,
                          &size);
    };

    long type = 101;
    EXPECT_EQ(m.RestartDecompress(&type, nullptr), DM_OK); // the output type stays 202
    EXPECT_EQ(m.IsMatchCurrentDecompress(101), 1);
    ASSERT_EQ(decode(), DM_OK);
    EXPECT_EQ(size, kW * kH * 2);

    long output = 203;
    EXPECT_EQ(m.RestartDecompress(nullptr, &output), DM_OK); // same type, new output
    EXPECT_EQ(m.IsMatchCurrentDecompress(101), 1);
    ASSERT_EQ(decode(), DM_OK);
    EXPECT_EQ(size, kW * kH * 3);

    EXPECT_EQ(m.RestartDecompress(nullptr, nullptr), DM_OK); // nothing changes, the picture stays
    BYTE* kept = picture;
    long w = 0, h = 0;
    ASSERT_EQ(m.GetDecompressedImageRes(&w, &h), DM_OK);
    EXPECT_EQ(w, kW);

    type = 121;
    output = 202;
    EXPECT_EQ(m.RestartDecompress(&type, &output), DM_OK);
    ASSERT_EQ(decode(), DM_OK); // the second kind's decoder reads the first kind too
    EXPECT_EQ(size, kW * kH * 2);
    EXPECT_NE(kept, nullptr);

    // An unknown type leaves no decoder, and the manager then matches no type at all.
    type = 7;
    EXPECT_EQ(m.RestartDecompress(&type, nullptr), DM_OK);
    EXPECT_EQ(decode(), DM_ERR_NO_DECODER);
    EXPECT_EQ(m.IsMatchCurrentDecompress(101), 0);
    EXPECT_EQ(m.IsMatchCurrentDecompress(7), 0);
    type = 101;
    m.RestartDecompress(&type, nullptr);
    EXPECT_EQ(decode(), DM_OK);
    EXPECT_EQ(m.Destroy(), DM_OK);
    EXPECT_EQ(decode(), DM_ERR_NO_DECODER);
}

// A decoder a manager lets go of serves the next manager of its kind, reset: it decodes another
// stream exactly as a decoder made afresh does, also a stream that begins without its key frame,
// and shows no picture or size of the stream before.
TEST(DecodeManager, ADecoderLetGoOfDecodesTheNextStreamExactlyAsAFreshOne) {
    const auto before = Encode(151, 8, 0);
    const auto next = Encode(151, 8, 50);
    struct Case {
        const char* name;
        size_t from; // the next stream's first frame: 0 its key frame, 1 a frame that needs it
    };
    for (const Case c : {Case{"from its key frame", 0}, Case{"without its key frame", 1}}) {
        SCOPED_TRACE(c.name);
        {
            // More managers than are kept of a kind, each with a stream decoded, let go together:
            // the next manager of the kind gets one of them.
            CDecodeManager used[6];
            for (CDecodeManager& m : used) {
                ASSERT_EQ(m.Create(151, 202), DM_OK);
                for (auto frame : before) {
                    BYTE* picture = nullptr;
                    long size = 0;
                    ASSERT_EQ(m.SetFrame(frame.data(), long(frame.size()), &picture, &size), DM_OK);
                }
            }
        }
        CDecodeManager reused;
        ASSERT_EQ(reused.Create(151, 202), DM_OK);
        long width = -1, height = -1;
        EXPECT_EQ(reused.GetDecompressedImageRes(&width, &height), DM_OK);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        std::vector<BYTE> taken;
        EXPECT_EQ(reused.TakePicture(taken), DM_ERR_DECODE) << "a picture of the stream before";

        CEngineDecoderH263 fresh(1);
        ASSERT_TRUE(fresh.SetOutputType(202));
        for (size_t i = c.from; i < next.size(); ++i) {
            SCOPED_TRACE(i);
            auto frame = next[i];
            const bool freshDecoded = fresh.Decode(frame.data(), long(frame.size()));
            BYTE* picture = nullptr;
            long size = 0;
            const long answer = reused.SetFrame(frame.data(), long(frame.size()), &picture, &size);
            ASSERT_EQ(answer == DM_OK, freshDecoded);
            if (!freshDecoded)
                continue;
            ASSERT_EQ(size, fresh.GetImageSize());
            EXPECT_TRUE(std::equal(picture, picture + size, fresh.GetImage())) << "the pictures differ";
        }
    }
}

// A decoder that failed a picture or a reference is not kept for the next manager: what the
// damaged stream left in it could fail that manager's valid stream. A sound one is kept. The
// decoder is known again by the buffer handed to it: a reset keeps the room it has grown.
TEST(DecodeManager, ADecoderThatFailedAFrameIsNotKeptForTheNextManager) {
    const auto frames = Encode(151, 2);
    std::vector<BYTE> junk(64, 0x33);
    struct Case {
        const char* name;
        long (*fail)(CDecodeManager&, std::vector<BYTE>&); // null: nothing fails
        bool kept;
    };
    const Case cases[] = {
        {"a sound decoder", nullptr, true},
        {"a failed picture",
         [](CDecodeManager& m, std::vector<BYTE>& bad) {
             BYTE* picture = nullptr;
             long size = 0;
             return m.SetFrame(bad.data(), long(bad.size()), &picture, &size);
         },
         false},
        {"a failed reference",
         [](CDecodeManager& m, std::vector<BYTE>& bad) {
             return m.SetReferenceFrame(bad.data(), long(bad.size()));
         },
         false},
    };
    // Far more room than a picture needs, so no decoder made afresh has as much.
    constexpr size_t kMarkedRoom = size_t(kW) * kH * 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Managers holding every decoder of the kind kept so far (other tests leave some): the
        // next one let go is the only one kept.
        CDecodeManager holders[8];
        for (CDecodeManager& h : holders)
            ASSERT_EQ(h.Create(151, 201), DM_OK);
        {
            CDecodeManager first;
            ASSERT_EQ(first.Create(151, 201), DM_OK);
            BYTE* picture = nullptr;
            long size = 0;
            auto frame = frames[0];
            ASSERT_EQ(first.SetFrame(frame.data(), long(frame.size()), &picture, &size), DM_OK);
            std::vector<BYTE> marked;
            marked.reserve(kMarkedRoom);
            ASSERT_EQ(first.TakePicture(marked), DM_OK);
            if (c.fail) {
                ASSERT_EQ(c.fail(first, junk), DM_ERR_DECODE);
            }
            // Sound pictures after the failure do not make the decoder sound again.
            frame = frames[0];
            ASSERT_EQ(first.SetFrame(frame.data(), long(frame.size()), &picture, &size), DM_OK);
        }
        CDecodeManager next;
        ASSERT_EQ(next.Create(151, 201), DM_OK);
        auto frame = frames[0];
        BYTE* picture = nullptr;
        long size = 0;
        ASSERT_EQ(next.SetFrame(frame.data(), long(frame.size()), &picture, &size), DM_OK);
        std::vector<BYTE> taken;
        ASSERT_EQ(next.TakePicture(taken), DM_OK);
        EXPECT_EQ(taken.capacity() >= kMarkedRoom, c.kept) << "the first manager's decoder serves the next";
    }
}

TEST(IFrameMaker, NothingBeforeTheFirstPicture) {
    CIFrameMaker maker;
    BYTE marker = 0;
    BYTE* data = &marker;
    long length = 5;
    EXPECT_EQ(maker.GetCompressedIFrame(&data, &length), DM_ERR_NO_DECODER);
    EXPECT_EQ(maker.DecompressFrame(&marker, 1), DM_ERR_NO_DECODER);
    ASSERT_EQ(maker.Create(151, 91), DM_OK);
    EXPECT_EQ(maker.GetCompressedIFrame(&data, &length), DM_OK);
    EXPECT_EQ(data, &marker);
    EXPECT_EQ(length, 5);
    ASSERT_EQ(maker.Create(99, 50), DM_OK);
    EXPECT_EQ(maker.DecompressFrame(&marker, 1), DM_ERR_NO_DECODER);
    EXPECT_EQ(maker.GetCompressedIFrame(&data, &length), DM_ERR_NO_DECODER);
}

// A dependent H.263 frame becomes a key frame that a fresh decoder reads on its own.
TEST(IFrameMaker, MakesASelfContainedKeyFrame) {
    const auto frames = Encode(151, 4);
    CIFrameMaker maker;
    ASSERT_EQ(maker.Create(151, 91), DM_OK);
    for (const auto& f : frames)
        ASSERT_EQ(maker.DecompressFrame(const_cast<BYTE*>(f.data()), static_cast<long>(f.size())), DM_OK);
    EXPECT_EQ(maker.DecompressFrame(nullptr, 0), DM_ERR_DECODE); // the last picture stays
    BYTE* key = nullptr;
    long length = 0;
    ASSERT_EQ(maker.GetCompressedIFrame(&key, &length), DM_OK);
    ASSERT_GT(length, 0);

    CDecodeManager reference, fresh;
    ASSERT_EQ(reference.Create(151, 202), DM_OK);
    ASSERT_EQ(fresh.Create(151, 202), DM_OK);
    BYTE* expected = nullptr;
    BYTE* got = nullptr;
    long size = 0;
    for (const auto& f : frames)
        ASSERT_EQ(
            reference.SetFrame(const_cast<BYTE*>(f.data()), static_cast<long>(f.size()), &expected, &size),
            DM_OK);
    ASSERT_EQ(fresh.SetFrame(key, length, &got, &size), DM_OK);
    EXPECT_GT(Psnr(expected, got, static_cast<size_t>(size)), 35);

    // The own codec's maker works the same way.
    const auto own = Encode(121, 2);
    ASSERT_EQ(maker.Create(121, 80), DM_OK);
    ASSERT_EQ(maker.DecompressFrame(const_cast<BYTE*>(own[1].data()), static_cast<long>(own[1].size())),
              DM_OK);
    ASSERT_EQ(maker.GetCompressedIFrame(&key, &length), DM_OK);
    CDecodeManager ownDecoder;
    ASSERT_EQ(ownDecoder.Create(121, 202), DM_OK);
    EXPECT_EQ(ownDecoder.SetFrame(key, length, &got, &size), DM_OK);
}
