// Composed bitmaps own their pixels and read back as given; the motion record's older file form
// and its area edits keep everything else of the record.
#include "platform/imaging/ImageScale.h"
#include "platform/imaging/MotionDetectionInfoEx.h"

#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

// Each pixel's blue tells its column and its green tells its row, so a flipped, shifted or sheared
// picture fails at a definite pixel.
TEST(DibCompose, TakesPackedBottomUpRowsAndEmpties) {
    // 5 x 3 pixels: an odd row of 15 bytes, padded to 16 inside the bitmap.
    constexpr int kW = 5, kH = 3;
    auto buffer = std::make_unique<BYTE[]>(kW * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            BYTE* p = buffer.get() + (y * kW + x) * 3; // y counts from the bottom row
            p[0] = static_cast<BYTE>(10 * x);          // blue
            p[1] = static_cast<BYTE>(100 + y);         // green
            p[2] = 7;                                  // red
        }
    // The buffer is moved in, so the pixels are checked against the formula that filled them and
    // not against the buffer.
    std::unique_ptr<CDibEx> dib = CImageScale::DibExCompose(std::move(buffer), SIZE{kW, kH});
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->GetDimensions().cx, kW);
    EXPECT_EQ(dib->GetDimensions().cy, kH);
    EXPECT_EQ(dib->GetStride(), 16);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) // GetPixel counts y from the top: the last row given
            EXPECT_EQ(dib->GetPixel(x, y), 0x07u | (100u + (kH - 1 - y)) << 8 | (10u * x) << 16)
                << x << "," << y;
    // After the emptying, the size and the pixel pointer must both be reset, so that no caller
    // finds a size without pixels behind it.
    dib->EmptyEx(false);
    EXPECT_EQ(dib->GetDimensions().cx, 0);
    EXPECT_EQ(dib->GetBits(), nullptr);
}

TEST(DibCompose, RefusesMissingBuffersAndBadSizes) {
    EXPECT_FALSE(CImageScale::DibExCompose(nullptr, SIZE{4, 4}));
    // The 48 bytes given are just enough for 4 x 4 pixels of 3 bytes. The call carries no buffer
    // length, so 20000 x 1 has to be refused by its size before a pixel is read.
    const SIZE bad[] = {{0, 4}, {4, 0}, {-3, 4}, {20000, 1}};
    for (const SIZE& size : bad)
        EXPECT_FALSE(CImageScale::DibExCompose(std::make_unique<BYTE[]>(48), size))
            << size.cx << "x" << size.cy;
}

namespace {

// Values differ by camera and by area, so a mixed-up index shows. Camera 1's area 2 and camera 2's
// area 1 share a left edge of 3, but their tops are 4 and 2. Every bottom edge is at least 50, so
// all five areas are in use.
MDSetupEx SampleSetup() {
    MDSetupEx s{};
    for (int c = 0; c < MD_CAMERA_COUNT; ++c) {
        s.nWidth[c] = 640;
        // Heights run from 480 down to 450, all within the sizes Load takes.
        s.nHeight[c] = 480 - 2 * c;
        for (int k = 0; k < MD_AREA_COUNT; ++k)
            s.rcArea[k][c] = IMGRECT{c + k, 2 * k, 100 + c + k, 50 + k};
        s.bySensitivity[c] = static_cast<uint8_t>(5 + c);
        s.byIsUse[c] = static_cast<uint8_t>(c & 1);
        s.byWrite[c] = static_cast<uint8_t>(200 + c);
    }
    return s;
}

std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// The bytes are first checked at fixed places and then read back, because a writer and a reader
// with the same wrong layout would still agree with each other.
TEST(MotionSetupFile, OlderFormRoundTripsAndIsCameraMajor) {
    testing_support::TempStation station;
    const auto path = station.Root() / "MDSetup.dat";
    CMotionDetectionInfoEx info;
    *info.GetData() = SampleSetup();
    ASSERT_TRUE(info.WriteOld(path.string().c_str()));
    const std::vector<char> bytes = FileBytes(path);
    ASSERT_EQ(bytes.size(), MD_OLD_FILE_BYTES);
    // Camera 3's block: its width, then area 0's left edge, then its three bytes.
    const char* block = bytes.data() + 3 * MD_OLD_CAMERA_BYTES;
    int32_t width = 0, left = 0;
    std::memcpy(&width, block, 4);
    std::memcpy(&left, block + 8, 4);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(left, 3);
    // Sensitivity 5 + 3 at byte 88; the write byte, 200 + 3, follows at 90 and the spare zero at
    // 91.
    EXPECT_EQ(static_cast<uint8_t>(block[88]), 8);
    EXPECT_EQ(static_cast<uint8_t>(block[90]), 203);
    EXPECT_EQ(block[91], 0);

    CMotionDetectionInfoEx back;
    ASSERT_TRUE(back.Read(path.string().c_str()));
    const MDSetupEx expected = SampleSetup();
    // Comparing raw memory is sound here because the record's members fill its 1456 bytes without
    // padding.
    EXPECT_EQ(std::memcmp(back.GetData(), &expected, sizeof expected), 0);

    // The current form reads back too, and a length of neither form is refused.
    ASSERT_TRUE(info.Write(path.string().c_str()));
    EXPECT_EQ(FileBytes(path).size(), sizeof(MDSetupEx));
    // All zeros would pass the size check as 0 x 0 for every camera, so only the length of 1471
    // can cause the refusal.
    std::vector<uint8_t> odd(MD_OLD_FILE_BYTES - 1);
    EXPECT_FALSE(back.Load(odd.data(), odd.size()));
}

TEST(MotionSetupFile, CleanBufAndDeleteElementTouchOnlyTheAreas) {
    CMotionDetectionInfoEx info;
    *info.GetData() = SampleSetup();
    // Camera 2's left edges start as 2, 3, 4, 5, 6; without area 1 they are 2, 4, 5, 6 and a freed
    // place.
    ASSERT_TRUE(info.DeleteElement(2, 1));
    IMGRECT r{};
    info.GetArea(2, 1, &r);
    EXPECT_EQ(r.left, 2 + 2) << "area 2 moved down to place 1";
    info.GetArea(2, 3, &r);
    EXPECT_EQ(r.left, 2 + 4) << "area 4 moved down to place 3";
    info.GetArea(2, 4, &r);
    EXPECT_EQ(r.bottom, 0) << "the last place is freed";
    info.GetArea(3, 1, &r);
    EXPECT_EQ(r.left, 3 + 1) << "other cameras keep theirs";
    // 16 and 5 are the first indexes past the last camera and the last area.
    EXPECT_FALSE(info.DeleteElement(16, 0));
    EXPECT_FALSE(info.DeleteElement(0, 5));

    info.CleanBuf();
    const MDSetupEx expected = SampleSetup();
    for (int c = 0; c < MD_CAMERA_COUNT; ++c) {
        for (int k = 0; k < MD_AREA_COUNT; ++k) {
            info.GetArea(c, k, &r);
            // The sample's right edges are all 100 or more, so a 0 can only come from the
            // clearing.
            EXPECT_EQ(r.right, 0);
        }
        EXPECT_EQ(info.GetData()->nHeight[c], expected.nHeight[c]);
        EXPECT_EQ(info.GetData()->bySensitivity[c], expected.bySensitivity[c]);
    }
}
