// A still picture becomes the page's preview: thinned row by row when wider than 384, upside
// down for the bitmap, decoded with a decoder of its own codec, and a frame that fails leaves
// the previous picture on show.
#include "source/center/setup/StillPreview.h"

#include "platform/codec/CodecTypes.h"
#include "platform/codec/EngineEncoderK.h"
#include "platform/tools/VTime.h"
#include "testing/fakesite/LivePictures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A picture whose every pixel names its place: blue = x, green = x >> 8, red = y.
std::vector<BYTE> PlacePicture(int w, int h) {
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = &p[(static_cast<size_t>(y) * w + x) * 3];
            px[0] = static_cast<BYTE>(x);
            px[1] = static_cast<BYTE>(x >> 8);
            px[2] = static_cast<BYTE>(y);
        }
    return p;
}

std::vector<uint8_t> H263Frame(int w, int h, bool firstGen) {
    const auto cycle = fakesite::PictureCycle::Get(w, h);
    EXPECT_TRUE(cycle);
    return fakesite::MakeStoredFrame(cycle->At(0), 0, CVTime::GetTickCount(), 0, firstGen);
}

// A frame of the system's own codec (101): a stored H.263 frame whose picture and codec byte
// are swapped for an own-codec picture.
std::vector<uint8_t> OwnCodecFrame(int w, int h) {
    CEngineEncoderK encoder(plat::codec::kCodecOwnFirst, 0);
    EXPECT_TRUE(encoder.Init(w, h, 80, plat::codec::kInputYuy2));
    const std::vector<uint8_t> yuy2 = fakesite::CameraPicture(w, h, 3);
    EXPECT_TRUE(encoder.Encode(yuy2.data(), plat::codec::kEncodeKey));
    fakesite::CodedPicture picture;
    picture.bytes.assign(encoder.GetData(), encoder.GetData() + encoder.GetDataLength());
    picture.frameType = plat::codec::kFrameKey;
    std::vector<uint8_t> frame = fakesite::MakeStoredFrame(picture, 1, CVTime::GetTickCount(), 0, false);
    frame[49] = static_cast<uint8_t>(plat::codec::kCodecOwnFirst);
    return frame;
}

} // namespace

TEST(StillPreview, ThinningKeepsRowsWholeAndTurnsThePictureOver) {
    const struct { int width, expected; } cases[] = {{720, 360}, {384, 384}, {386, 193}, {385, 192}, {1, 1}};
    constexpr int kH = 5;
    for (const auto& c : cases) {
        const std::vector<BYTE> picture = PlacePicture(c.width, kH);
        int w = 0;
        const std::unique_ptr<BYTE[]> out = ThinStillPicture(picture.data(), c.width, kH, w);
        ASSERT_TRUE(out) << c.width;
        ASSERT_EQ(w, c.expected) << c.width;
        const int step = c.width > 384 ? 2 : 1;
        for (int row = 0; row < kH; ++row)
            for (int i = 0; i < w; ++i) {
                const BYTE* px = out.get() + (static_cast<size_t>(row) * w + i) * 3;
                const int x = px[0] | px[1] << 8;
                ASSERT_EQ(x, step * i) << c.width << " row " << row << " pixel " << i;
                ASSERT_EQ(px[2], kH - 1 - row) << c.width << ": bottom row first";
            }
    }
    int w = 0;
    EXPECT_FALSE(ThinStillPicture(nullptr, 10, 10, w));
    const std::vector<BYTE> one = PlacePicture(4, 4);
    EXPECT_FALSE(ThinStillPicture(one.data(), 0, 4, w));
}

TEST(StillPreview, ShowsFramesOfBothGenerationsAndKeepsOtherCameras) {
    CStillPreview preview;
    ASSERT_TRUE(preview.ShowFrame(0, H263Frame(720, 480, false), true));
    EXPECT_EQ(preview.GetPictureSize().cx, 720);
    EXPECT_EQ(preview.GetPictureSize().cy, 480);
    EXPECT_EQ(preview.GetPreviewSize().cx, 360);
    EXPECT_EQ(preview.GetPreviewSize().cy, 480);
    const CDibEx* first = preview.GetCurrent();

    ASSERT_TRUE(preview.ShowFrame(4, H263Frame(352, 288, true), false)) << "a first-generation frame";
    EXPECT_EQ(preview.GetPreviewSize().cx, 352);
    EXPECT_EQ(preview.GetCamera(0), first) << "camera 1's bitmap stays";
    preview.SelectCamera(0);
    EXPECT_EQ(preview.GetCurrent(), first);
    preview.SelectCamera(7);
    EXPECT_EQ(preview.GetCurrent(), nullptr);
}

TEST(StillPreview, ACameraOfAnotherCodecDecodesWithItsOwnDecoder) {
    CStillPreview preview;
    ASSERT_TRUE(preview.ShowFrame(0, H263Frame(352, 288, false), true));
    ASSERT_TRUE(preview.ShowFrame(1, OwnCodecFrame(320, 240), true));
    ASSERT_TRUE(preview.GetCurrent());
    EXPECT_EQ(preview.GetCurrent()->GetDimensions().cx, 320);
    // Camera 3's colour fills the lower part of its picture (under its mark).
    const fakesite::CameraColour want = fakesite::CameraPictureColour(3);
    const DWORD px = preview.GetCurrent()->GetPixel(160, 200);
    EXPECT_NEAR(static_cast<int>(px & 0xFF), want.r, 12);
    EXPECT_NEAR(static_cast<int>(px >> 8 & 0xFF), want.g, 12);
    EXPECT_NEAR(static_cast<int>(px >> 16 & 0xFF), want.b, 12);
}

TEST(StillPreview, ABadFrameLeavesThePreviousPicture) {
    CStillPreview preview;
    ASSERT_TRUE(preview.ShowFrame(2, H263Frame(352, 288, false), true));
    const CDibEx* shown = preview.GetCurrent();
    std::vector<uint8_t> cut = H263Frame(352, 288, false);
    cut.resize(cut.size() / 2); // its length words now point past the bytes
    std::vector<uint8_t> unknown = H263Frame(352, 288, false);
    unknown[49] = 77; // no codec of that type
    std::vector<uint8_t> garbage = H263Frame(352, 288, false);
    for (size_t i = 68; i < garbage.size() - 4; ++i)
        garbage[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t>* bad[] = {&cut, &unknown, &garbage};
    for (const auto* frame : bad) {
        EXPECT_FALSE(preview.ShowFrame(2, *frame, true));
        EXPECT_EQ(preview.GetCurrent(), shown);
        EXPECT_EQ(preview.GetPictureSize().cx, 352);
    }
    EXPECT_FALSE(preview.ShowFrame(16, H263Frame(352, 288, false), true)) << "no camera 17";
}
