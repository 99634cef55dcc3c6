// Clips of the animation control: the frames of a clip file come back as written; a file that is
// not a clip, or whose lengths do not hold, is refused with a reason.
#include "platform/ui/AviClip.h"
#include "platform/ui/AnimateCtrl.h"
#include "platform/ui/artwork/AviWriter.h"
#include "testing/ui/UiTest.h"

#include <QColor>

#include <cstring>
#include <fstream>

namespace {

std::vector<QImage> Frames(int count) {
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage f(5, 3, QImage::Format_RGB32);
        f.fill(QColor(10 * i, 20, 30));
        f.setPixel(4, 0, qRgb(255, 255, 255)); // marks the top right corner
        frames.push_back(f);
    }
    return frames;
}

TEST(AviClipTest, FramesComeBackAsWritten) {
    const std::vector<uint8_t> bytes = artwork::MakeAviClip(Frames(3), 80);
    ui::AviClip clip;
    std::string error;
    ASSERT_TRUE(clip.Parse(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(clip.FrameCount(), 3);
    EXPECT_EQ(clip.Size(), QSize(5, 3));
    EXPECT_EQ(clip.FrameMs(), 80u);
    EXPECT_EQ(clip.Frame(2).pixel(0, 2), qRgb(20, 20, 30));
    EXPECT_EQ(clip.Frame(0).pixel(4, 0), qRgb(255, 255, 255)) << "rows stored bottom-up come out top-down";
}

TEST(AviClipTest, BrokenFilesAreRefusedWithAReason) {
    const std::vector<uint8_t> good = artwork::MakeAviClip(Frames(2), 100);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const Case cases[] = {
        {"not RIFF", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
        {"chunk size past the end",
         [](std::vector<uint8_t>& b) {
             // The size of the first list inside the file.
             b[16] = 0xFF;
             b[17] = 0xFF;
             b[18] = 0xFF;
             b[19] = 0x7F;
         }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        ui::AviClip clip;
        std::string error;
        EXPECT_FALSE(clip.Parse(bytes.data(), bytes.size(), &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(clip.FrameCount(), 0) << c.what;
    }
    // Every shorter prefix of a good file is refused or read without reading past its end.
    for (size_t n = 0; n < good.size(); n += 7) {
        ui::AviClip clip;
        clip.Parse(good.data(), n);
    }
}

// A clip of run-length coded frames of the given size, each frame empty: it repeats the one before.
std::vector<uint8_t> EmptyRleClip(int32_t side, int frames) {
    std::vector<uint8_t> b;
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto fourcc = [&b](const char* id) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(id[i]));
    };
    fourcc("RIFF");
    put32(4 + 48 + 8 * static_cast<uint32_t>(frames));
    fourcc("AVI ");
    fourcc("strf");
    put32(40);
    put32(40);                          // header size
    put32(static_cast<uint32_t>(side)); // width
    put32(static_cast<uint32_t>(side)); // height
    put32(8u << 16 | 1);                // one plane of 8 bits
    put32(1);                           // RLE8
    for (int i = 0; i < 5; ++i)
        put32(0);
    for (int i = 0; i < frames; ++i) {
        fourcc("00dc");
        put32(0);
    }
    return b;
}

TEST(AviClipTest, FramesThatWouldNotFitInMemoryAreRefused) {
    ui::AviClip clip;
    std::string error;
    const std::vector<uint8_t> small = EmptyRleClip(16, 4);
    ASSERT_TRUE(clip.Parse(small.data(), small.size(), &error)) << error;
    EXPECT_EQ(clip.FrameCount(), 4);
    // A few dozen bytes that would decode to three pictures of the largest size.
    const std::vector<uint8_t> huge = EmptyRleClip(ui::AviClip::kMaxSide, 3);
    EXPECT_FALSE(clip.Parse(huge.data(), huge.size(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(clip.FrameCount(), 0);
}

class AnimateTest : public testing_ui::UiTest {};

TEST_F(AnimateTest, PlaysFramesOnItsTimerAndStops) {
    const std::string path = ::testing::TempDir() + "/anim_test.avi";
    const std::vector<uint8_t> bytes = artwork::MakeAviClip(Frames(3), 50);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 50, 50), nullptr, 0));
    CAnimateCtrl anim;
    ASSERT_TRUE(anim.Create(WS_CHILD | WS_VISIBLE | ACS_CENTER, CRect(0, 0, 20, 20), &parent, 1));
    EXPECT_FALSE(anim.Open("/nonexistent/clip.avi"));
    ASSERT_TRUE(anim.Open(path.c_str()));
    EXPECT_FALSE(anim.IsPlaying());
    ASSERT_TRUE(anim.Play(0, static_cast<UINT>(-1), 1));
    EXPECT_TRUE(anim.IsPlaying());
    testing_ui::AdvanceTime(100);
    EXPECT_TRUE(anim.IsPlaying()) << "two frames on, at the last frame";
    testing_ui::AdvanceTime(50);
    EXPECT_FALSE(anim.IsPlaying()) << "one play ends after the last frame";
    ASSERT_TRUE(anim.Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1)));
    testing_ui::AdvanceTime(1000);
    EXPECT_TRUE(anim.IsPlaying()) << "repeats for ever";
    anim.Stop();
    EXPECT_FALSE(anim.IsPlaying());
}

} // namespace
