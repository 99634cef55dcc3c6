// Picture adjustment of a cell: the value steps and limits, every step redrawn from the saved
// picture, restore and commit, and a saved picture of another size never copied back.
#include "source/center/liveview/windows/PictureAdjust.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A YUY2 picture with a luma ramp, so that every adjustment changes it.
std::vector<BYTE> Ramp(int width, int height, int offset = 0) {
    // Two bytes a pixel, so 32 by 16 takes 1024 bytes. The cast comes first so the product is
    // computed in size_t, not int.
    std::vector<BYTE> p(static_cast<size_t>(width) * height * 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* px = &p[(static_cast<size_t>(y) * width + x) * 2];
            // With no offset the luma runs from 40 up to at most 199, which leaves room to
            // brighten or darken before a byte reaches its limit. The offset shifts the ramp, so
            // two pictures can differ in content as well as size.
            px[0] = static_cast<BYTE>(40 + (x * 160 / width + offset) % 180);
            // Chroma alternates between even and odd pixels and stays off the neutral 128, so the
            // picture is tinted, not grey.
            px[1] = static_cast<BYTE>(x % 2 ? 140 : 110);
        }
    return p;
}

// Repeats one command and returns the gamma reached, in ten-thousandths: 10000 is 1.0. The size is
// fixed, so `p` must hold a 32 by 16 picture.
int Gamma(CPictureAdjust& a, std::vector<BYTE>& p, int command, int times) {
    for (int i = 0; i < times; ++i)
        a.Adjust(p.data(), command, 32, 16);
    return a.Values().gamma;
}

} // namespace

TEST(PictureAdjust, GammaStepsCoarseAboveOneFineBelow) {
    std::vector<BYTE> p = Ramp(32, 16);
    CPictureAdjust a;
    EXPECT_EQ(Gamma(a, p, kAdjustGammaUp, 1), 11250);
    EXPECT_EQ(Gamma(a, p, kAdjustGammaUp, 1), 12500);
    // From 12500, 70 steps of 1250 reach 100000; the other 30 must leave it there.
    EXPECT_EQ(Gamma(a, p, kAdjustGammaUp, 100), 100000) << "held at 10";
    EXPECT_EQ(Gamma(a, p, kAdjustGammaDown, 1), 98750) << "a step down above 1.0 is 0.125";

    CPictureAdjust b;
    std::vector<BYTE> q = Ramp(32, 16);
    // At exactly 1.0 the direction picks the step: down takes the fine 125, up the coarse 1250.
    EXPECT_EQ(Gamma(b, q, kAdjustGammaDown, 1), 9875);
    EXPECT_EQ(Gamma(b, q, kAdjustGammaDown, 1), 9750);
    // Two fine steps land exactly on 10000, so the next one up is coarse again.
    EXPECT_EQ(Gamma(b, q, kAdjustGammaUp, 2), 10000) << "up below 1.0 is 0.0125";
    EXPECT_EQ(Gamma(b, q, kAdjustGammaUp, 1), 11250);
    EXPECT_EQ(Gamma(b, q, kAdjustGammaDown, 1), 10000);
    // 72 fine steps go from 10000 to 1000, and the rest change nothing.
    EXPECT_EQ(Gamma(b, q, kAdjustGammaDown, 1000), 1000) << "held at 0.1";
}

TEST(PictureAdjust, ValueStepsAndLimits) {
    struct Case {
        std::vector<int> commands;
        AdjustValues want;
    };
    // Gamma is left out here and in the comparisons below, as it has its own test.
    auto values = [](int b, int c, int n, int sm, int sh, int d, int r) {
        AdjustValues v;
        v.brightness = b;
        v.contrast = c;
        v.noise = n;
        v.smooth = sm;
        v.sharp = sh;
        v.deskew = d;
        v.rotation = r;
        return v;
    };
    // Brightness and contrast move by 2 and deskew by 10, the others by 1. Long runs show the
    // limits: 60 steps of brightness down would give -120 but stop at -100. Smoother and sharper
    // undo each other first: one sharper then two smoother ends at smooth 1, sharp 0.
    const Case cases[] = {
        {{kAdjustBrightUp, kAdjustBrightUp, kAdjustContrastDown}, values(4, -2, 0, 0, 0, 0, 0)},
        {{kAdjustRotateUp, kAdjustRotateDown}, values(0, 0, 0, 0, 0, 0, 0)}, // rotation 1 down is off
        {{kAdjustRotateDown}, values(0, 0, 0, 0, 0, 0, 0)},
        {std::vector<int>(9, kAdjustRotateUp), values(0, 0, 0, 0, 0, 0, 7)},
        {std::vector<int>(6, kAdjustNoiseUp), values(0, 0, 4, 0, 0, 0, 0)},
        {{kAdjustSmoother, kAdjustSmoother, kAdjustSharper}, values(0, 0, 0, 1, 0, 0, 0)},
        {{kAdjustSharper, kAdjustSmoother, kAdjustSmoother}, values(0, 0, 0, 1, 0, 0, 0)},
        {std::vector<int>(8, kAdjustSharper), values(0, 0, 0, 0, 6, 0, 0)},
        {{kAdjustDeSkewUp, kAdjustDeSkewUp, kAdjustDeSkewDown}, values(0, 0, 0, 0, 0, 10, 0)},
        {std::vector<int>(60, kAdjustBrightDown), values(-100, 0, 0, 0, 0, 0, 0)},
        {{kAdjustNone1021, kAdjustNone1024}, values(0, 0, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        CPictureAdjust a;
        std::vector<BYTE> p = Ramp(32, 16);
        // A command that changes no value, because it is at its limit or does nothing, still
        // succeeds.
        for (int command : c.commands)
            EXPECT_TRUE(a.Adjust(p.data(), command, 32, 16)) << command;
        const AdjustValues& v = a.Values();
        EXPECT_EQ(v.brightness, c.want.brightness);
        EXPECT_EQ(v.contrast, c.want.contrast);
        EXPECT_EQ(v.noise, c.want.noise);
        EXPECT_EQ(v.smooth, c.want.smooth);
        EXPECT_EQ(v.sharp, c.want.sharp);
        EXPECT_EQ(v.deskew, c.want.deskew);
        EXPECT_EQ(v.rotation, c.want.rotation);
    }
}

TEST(PictureAdjust, StepsStartFromTheSavedPictureAndRestoreGivesItBack) {
    const std::vector<BYTE> original = Ramp(64, 32);
    std::vector<BYTE> p = original;
    CPictureAdjust a;
    ASSERT_TRUE(a.IsFresh());
    ASSERT_TRUE(a.Adjust(p.data(), kAdjustBrightUp, 64, 32));
    EXPECT_FALSE(a.IsFresh());
    const std::vector<BYTE> once = p;
    EXPECT_GT(once[0], original[0]) << "brighter";
    ASSERT_TRUE(a.Adjust(p.data(), kAdjustBrightDown, 64, 32)); // back to brightness 0
    // Each step redraws the saved picture: up then down is the original, give or take the
    // colour conversions' rounding.
    for (size_t i = 0; i < p.size(); i += 2)
        ASSERT_LE(std::abs(p[i] - original[i]), 2) << i;
    // Unlike the step back to brightness 0, restore is compared byte for byte: it brings back the
    // saved bytes with no colour conversion.
    ASSERT_TRUE(a.Adjust(p.data(), kAdjustRestore, 64, 32));
    EXPECT_EQ(p, original);
    EXPECT_TRUE(a.IsFresh());

    // An unknown command restores and fails.
    ASSERT_TRUE(a.Adjust(p.data(), kAdjustContrastUp, 64, 32));
    // False does not mean the buffer was left alone: the contrast step is undone in it as well.
    EXPECT_FALSE(a.Adjust(p.data(), 1099, 64, 32));
    EXPECT_EQ(p, original);
    EXPECT_TRUE(a.IsFresh());
}

TEST(PictureAdjust, CommitKeepsTheLookAndALaterRestoreDoesNotBringBackTheOlderPicture) {
    const std::vector<BYTE> original = Ramp(64, 32);
    std::vector<BYTE> p = original;
    CPictureAdjust a;
    EXPECT_FALSE(a.Commit(p.data(), 64, 32)) << "nothing adjusted yet";
    a.Adjust(p.data(), kAdjustBrightUp, 64, 32);
    a.Adjust(p.data(), kAdjustBrightUp, 64, 32);
    const std::vector<BYTE> adjusted = p;
    // Commit leaves the pixels as they are and gives up the saved picture, so the look on show
    // becomes the new starting point.
    ASSERT_TRUE(a.Commit(p.data(), 64, 32));
    EXPECT_EQ(p, adjusted);
    EXPECT_TRUE(a.IsFresh());
    EXPECT_EQ(a.Values().brightness, 0) << "the values start afresh";
    // With nothing saved, restore succeeds and changes nothing.
    EXPECT_TRUE(a.Adjust(p.data(), kAdjustRestore, 64, 32));
    EXPECT_EQ(p, adjusted);
    // The next adjustment starts from the committed look.
    a.Adjust(p.data(), kAdjustNone1021, 64, 32);
    // Had the older picture survived the commit, this restore would bring back `original`.
    a.Adjust(p.data(), kAdjustRestore, 64, 32);
    EXPECT_EQ(p, adjusted);
}

TEST(PictureAdjust, ASavedPictureOfAnotherSizeIsNeverCopiedBack) {
    std::vector<BYTE> small = Ramp(32, 16);
    CPictureAdjust a;
    a.Adjust(small.data(), kAdjustBrightUp, 32, 16);
    // The cell's pictures grew: restoring would copy 1 KiB into a 4 KiB picture, or the other way.
    std::vector<BYTE> large = Ramp(64, 32, 7);
    const std::vector<BYTE> before = large;
    // The size mismatch makes restore fail, yet it still drops the saved picture, so the object is
    // fresh afterwards.
    EXPECT_FALSE(a.Adjust(large.data(), kAdjustRestore, 64, 32));
    EXPECT_EQ(large, before);
    EXPECT_TRUE(a.IsFresh());

    // An adjustment after the change starts from the new picture.
    a.Adjust(small.data(), kAdjustBrightUp, 32, 16);
    // The saved picture is 32 by 16 with brightness 2. The new size discards both before the
    // contrast step, hence brightness 0 and contrast 2 below.
    ASSERT_TRUE(a.Adjust(large.data(), kAdjustContrastUp, 64, 32));
    EXPECT_EQ(a.Values().brightness, 0);
    EXPECT_EQ(a.Values().contrast, 2);
    // This restore succeeds because the picture now saved has the size passed in.
    ASSERT_TRUE(a.Adjust(large.data(), kAdjustRestore, 64, 32));
    EXPECT_EQ(large, before);
}

TEST(PictureAdjust, RotationOfAFieldPictureKeepsTheEdgesOfEachRow) {
    // The untouched edge depends on the width: 10 pixels at 64 and 20 at 704.
    for (const auto& [width, edge] : {std::pair{64, 10}, std::pair{704, 20}}) {
        SCOPED_TRACE(width);
        const int height = 24;
        std::vector<BYTE> p = Ramp(width, height);
        const std::vector<BYTE> original = p;
        CPictureAdjust a;
        ASSERT_TRUE(a.Adjust(p.data(), kAdjustRotateUp, width, height));
        // Without this check, a rotation that did nothing would pass the edge comparison below.
        EXPECT_NE(p, original);
        // The first `edge` pixels of each row keep what they had (through the colour round trip).
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < edge; x += 2)
                ASSERT_LE(std::abs(p[(static_cast<size_t>(y) * width + x) * 2] -
                                   original[(static_cast<size_t>(y) * width + x) * 2]),
                          3)
                    << x << "," << y;
    }
}
