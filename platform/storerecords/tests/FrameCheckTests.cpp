// Frames from outside: every damaged form is refused with its own code, and the containers
// never reach past a damaged buffer even when nobody checked it first.
#include "platform/storerecords/FrameCheck.h"
#include "platform/storerecords/StoreCodes.h"
#include "platform/storerecords/VFrame.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/tests/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace store_test;

namespace {

// Builds small sound frames of both generations, damages copies of them, and expects
// CheckFrameBuffer to answer each row of Cases() with that row's code. The first test builds a
// fresh buffer per row, checks it, then hands the same bytes to TouchEveryPart, which reads them
// through both containers whatever the check said. The second test pins what CVFrame2 answers when
// its buffer cannot hold the announced parts. Header offsets come from the structures, while the
// offsets of the length words follow from the part sizes, so changing a part size means moving
// them too.
constexpr size_t kLen1 = offsetof(tagBOX_INDEX, dwDataLen);
constexpr size_t kFlags1 = offsetof(tagBOX_INDEX, dwFlags);
constexpr size_t kLen2 = offsetof(CSIBoxIndex, dwDataLen);
constexpr size_t kFlags2 = offsetof(CSIBoxIndex, dwFlags);
constexpr size_t kBlock2 = offsetof(CSIBoxIndex, byBlockIndex);

// A sound first-generation frame: video 20 bytes, audio 4.
Bytes Frame1() {
    // The data length 32 counts both length words: 4 + 20 + 4 + 4. The video word sits right after
    // the header at 40, the audio word at 40 + 4 + 20 = 64.
    Bytes b(40 + 4 + 20 + 4 + 4, 0x33);
    std::fill(b.begin(), b.begin() + 40, 0);
    PutWord(b, kLen1, 32);
    PutWord(b, kFlags1, VF_FLAG_WATERMARK | VF_FLAG_AUDIO);
    PutWord(b, 40, 20);
    PutWord(b, 64, 4);
    return b;
}

// A sound second-generation frame: block data of row 1 (300 bytes), video 20, audio 4.
Bytes Frame2() {
    // Block data leads the data part, so the video length word moves to 60 + 300 = 360 and the
    // audio word to 360 + 4 + 20 = 384.
    Bytes b(60 + 300 + 4 + 20 + 4 + 4, 0x44);
    std::fill(b.begin(), b.begin() + 60, 0);
    PutWord(b, kLen2, 332);
    PutWord(b, kFlags2, VF_FLAG_BLOCKDATA | VF_FLAG_WATERMARK | VF_FLAG_AUDIO);
    b[kBlock2] = 1;
    PutWord(b, 360, 20);
    PutWord(b, 384, 4);
    return b;
}

// A sound second-generation frame without block data (video 20, audio 4) whose byte 54 holds index.
Bytes Frame2WithoutBlock(uint8_t index) {
    Bytes b(60 + 4 + 20 + 4 + 4, 0x55);
    std::fill(b.begin(), b.begin() + 60, 0);
    PutWord(b, kLen2, 32);
    PutWord(b, kFlags2, VF_FLAG_AUDIO);
    b[kBlock2] = index;
    PutWord(b, 60, 20);
    PutWord(b, 84, 4);
    return b;
}

struct BadFrame {
    const char* name;
    uint32_t version;
    std::function<Bytes()> make;
    long code;
};

std::vector<BadFrame> Cases() {
    return {
        {"sound first generation", VF_VERSION_1, Frame1, VS_OK},
        {"sound second generation", VF_VERSION_2, Frame2, VS_OK},
        {"surplus after the parts", VF_VERSION_2,
         [] {
             Bytes b = Frame2();
             b.resize(b.size() + 10);
             // The parts need 332 bytes and the header now counts 342, all present. A data part
             // longer than its parts is accepted.
             PutWord(b, kLen2, 342);
             return b;
         },
         VS_OK},
        {"version 0x300", 0x300, Frame2, VS_ERR_FRAME_VERSION},
        {"version 0", 0, Frame1, VS_ERR_FRAME_VERSION},
        {"shorter than the 40-byte header", VF_VERSION_1, [] { return Bytes(39, 0); }, VS_ERR_FRAME_SHORT},
        {"shorter than the 60-byte header", VF_VERSION_2, [] { return Bytes(59, 0); }, VS_ERR_FRAME_SHORT},
        {"empty", VF_VERSION_2, [] { return Bytes(); }, VS_ERR_FRAME_SHORT},
        {"data length past the buffer (1)", VF_VERSION_1,
         [] {
             Bytes b = Frame1();
             PutWord(b, kLen1, 33);
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"data length past the buffer (2)", VF_VERSION_2,
         [] {
             Bytes b = Frame2();
             // Added to the 60-byte header in 32 bits, this length would wrap to 59 and seem to
             // fit.
             PutWord(b, kLen2, 0xFFFFFFFF);
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"video length past the data part", VF_VERSION_1,
         [] {
             Bytes b = Frame1();
             // In 32 bits 40 + 4 + 0xFFFFFFF0 wraps to 28, an offset inside the 72-byte buffer, so
             // a wrapped sum would miss this length.
             PutWord(b, 40, 0xFFFFFFF0);
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"audio length past the data part", VF_VERSION_2,
         [] {
             Bytes b = Frame2();
             PutWord(b, 384, 5);
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"no room for the audio length word", VF_VERSION_2,
         [] {
             Bytes b = Frame2();
             // 300 + 4 + 26 = 330 leaves 2 of the 332 data bytes, and the audio length word needs
             // 4.
             PutWord(b, 360, 26);
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"block data past the data part", VF_VERSION_2,
         [] {
             Bytes b = Frame2();
             b[kBlock2] = 7; // 6912 bytes of block data announced
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"data part too short for the video length word", VF_VERSION_1,
         [] {
             Bytes b = Frame1();
             PutWord(b, kLen1, 3);
             return b;
         },
         VS_ERR_FRAME_LENGTH},
        {"block-size index 12", VF_VERSION_2,
         [] {
             Bytes b = Frame2();
             b[kBlock2] = 12;
             return b;
         },
         VS_ERR_BLOCK_INDEX},
        // Without block data the block-size index is not read, whatever it holds.
        {"block-size index 12 without the block flag", VF_VERSION_2, [] { return Frame2WithoutBlock(12); },
         VS_OK},
        {"block-size index 255 without the block flag", VF_VERSION_2, [] { return Frame2WithoutBlock(255); },
         VS_OK},
        {"block-size index 255 with the block flag", VF_VERSION_2,
         [] {
             Bytes b = Frame2WithoutBlock(255);
             PutWord(b, kFlags2, VF_FLAG_BLOCKDATA);
             return b;
         },
         VS_ERR_BLOCK_INDEX},
        {"watermark on video shorter than its trailer", VF_VERSION_1,
         [] {
             Bytes b = Frame1();
             PutWord(b, 40, 8);
             // Shortening the video to 8 moves the audio length word to 40 + 4 + 8 = 52. With
             // audio 16 the parts still add up to 32, so the lengths are sound and the watermark
             // alone is at fault.
             PutWord(b, 52, 16);
             return b;
         },
         VS_ERR_WATERMARK},
    };
}

// Runs every accessor over an exact-size copy of the bytes; the sanitizers see any read past it.
void TouchEveryPart(const Bytes& bytes) {
    long sum = 0;
    // ASSERT_GE needs a function returning void and leaves only this lambda when it fails, so the
    // remaining accessors still run.
    auto touch = [&sum](const BYTE* p, long n) {
        ASSERT_GE(n, 0);
        for (long i = 0; p && i < n; ++i)
            sum += p[i];
    };
    CVFrame2 frame2;
    // The result is ignored on purpose: the accessors must cope with whatever state a damaged or
    // empty buffer leaves behind.
    frame2.Create(const_cast<BYTE*>(bytes.data()), static_cast<long>(bytes.size()), 1);
    BYTE* p = nullptr;
    long n = 0;
    frame2.GetImgData(&p, &n);
    touch(p, n);
    frame2.GetVideoBuffer(&p, &n);
    touch(p, n);
    frame2.GetAudioBuffer(&p, &n);
    touch(p, n);
    frame2.GetFrameBuffer(&p, &n);
    touch(p, n);
    frame2.GetBuffer(&p, &n);
    touch(p, n);

    CVFrame frame1;
    // The same bytes are read here with the 40-byte header, even when the row is a
    // second-generation frame.
    frame1.SetBuffer(const_cast<BYTE*>(bytes.data()), static_cast<long>(bytes.size()), 1);
    p = frame1.GetVideoData(&n);
    touch(p, n);
    p = frame1.GetAudioData(&n);
    touch(p, n);
    CVFrame2 converted;
    CVFrame2::Convert(&frame1, &converted, nullptr);
    converted.GetVideoBuffer(&p, &n);
    touch(p, n);
    EXPECT_GE(sum, 0);
}

} // namespace

TEST(FrameCheck, EachDamagedFrameHasItsCode) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        const BYTE none = 0;
        // An empty vector may return a null pointer, which would give VS_ERR_BAD_ARGUMENT. The
        // address of a real byte with size 0 reaches the length check instead.
        EXPECT_EQ(CheckFrameBuffer(bytes.empty() ? &none : bytes.data(), bytes.size(), c.version), c.code);
        TouchEveryPart(bytes);
    }
    EXPECT_EQ(CheckFrameBuffer(nullptr, 100, VF_VERSION_2), VS_ERR_BAD_ARGUMENT);
}

TEST(FrameCheck, ContainersOverDamagedBuffersAnswerNoPart) {
    Bytes b = Frame2();
    PutWord(b, 360, 0x7FFFFFFF); // video length far past the buffer
    CVFrame2 frame;
    frame.Create(b.data(), static_cast<long>(b.size()), 1);
    // Both outputs start with values that no answer should leave, so the test sees that the
    // accessor really resets them.
    BYTE* p = reinterpret_cast<BYTE*>(1);
    long n = 1;
    frame.GetVideoBuffer(&p, &n);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0);
    frame.GetAudioBuffer(&p, &n);
    EXPECT_EQ(p, nullptr);

    Bytes shortBuffer = Frame2();
    shortBuffer.resize(100); // header claims 332 data bytes, 40 are there
    frame.Create(shortBuffer.data(), static_cast<long>(shortBuffer.size()), 1);
    // Row 1 needs 300 bytes of block data and only 40 follow the header, so no part is returned
    // rather than a shortened one.
    frame.GetImgData(&p, &n);
    EXPECT_EQ(p, nullptr);
    frame.GetBuffer(&p, &n);
    EXPECT_EQ(n, 100);
    frame.GetFrameBuffer(&p, &n);
    // The whole data part is cut to what is there, 100 - 60 = 40, instead of the 332 that the
    // header claims.
    EXPECT_EQ(n, 40);

    Bytes tiny(30, 0);
    frame.Create(tiny.data(), 30, 1);
    EXPECT_EQ(frame.GetIndex(), nullptr);
}
