// The server's AVI maker end to end: frames queued as the server queues them, parts and their
// names, the held frame that opens the next part, refusals, and the caption's text and places.
#include "libs/avimake/DBFrameBuffQueue.h"
#include "libs/avimake/SeqBmpSource.h"
#include "libs/avimake/ThreadMakeAVI.h"
#include "libs/avimake/tests/MoveltTestSupport.h"
#include "platform/base/DriveMap.h"
#include "platform/media/AviPartPlan.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

using namespace movelt_test;

namespace {

void FreeFrame(void* item) {
    delete static_cast<CVFrame2*>(item);
}

// 2024-03-13 10:00:00 in a zone without daylight saving (UTC): wall clock = standard time.
const CVTime kStart(2024, 3, 13, 10, 0, 0, 0);

SYSTEMTIME Local(const CVTime& t) {
    SYSTEMTIME st{};
    t.GetGMTSystemTime(&st);
    st.wMilliseconds = 0;
    return st;
}

struct Export {
    int partMinutes = 60;
    int width = 176;
    int height = 144;
    int seconds = 61 * 60;
    std::string destination = "C:\\avi\\site";
    std::string overlay;
    uint32_t mode = 0;
};

class MakerTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(plat::DriveFolder('C')); }

    bool Start(CThreadMakeAVI& maker, const Export& e) {
        ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init{};
        init.size = sizeof init;
        init.startDay = kStart.GetTotalDay();
        init.startCsec = kStart.GetCSecPDay();
        const CVTime end = kStart + static_cast<int64_t>(e.seconds) * 100;
        init.endDay = end.GetTotalDay();
        init.endCsec = end.GetCSecPDay();
        init.cameraNumber = 1;
        return maker.InitSetup(&m_queue, init, "Microsoft Video 1", e.destination, 1, "Gate", {4, 6}, e.mode,
                               e.overlay.c_str(), e.partMinutes, Local(kStart), Local(end), 0, 1, e.width,
                               e.height, 0);
    }
    // Queues as the server does: at most 7 frames wait.
    void Queue(std::unique_ptr<CVFrame2> frame) {
        for (int i = 0; i < 5000 && m_queue.GetItemCount() >= 7; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_queue.AddItem(frame.release());
    }
    void Finish(CThreadMakeAVI& maker) {
        EXPECT_TRUE(maker.WaitUntilDrained(30000));
        maker.EndMakeAVI();
        maker.Exit();
    }

    testing_support::TempStation m_station;
    CDBFrameBuffQueue m_queue{FreeFrame};
};

} // namespace

TEST_F(MakerTest, SixtyOneMinutesInHourPartsMakeTwoNamedFiles) {
    CThreadMakeAVI maker;
    ASSERT_TRUE(Start(maker, Export{}));
    // A frame every 30 s (pauses above 3 s are cut to 1 s), with audio on every fourth.
    for (int i = 1; i <= 122; ++i)
        Queue(MakeFrame(kStart + static_cast<int64_t>(i) * 3000, 0, static_cast<uint8_t>(20 + i), 176, 144,
                        i % 4 == 0));
    Finish(maker);
    const auto files = AviFiles(plat::ToLocalPath("C:\\avi\\site"));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "03132024-100000~03132024-110000 [01].avi");
    EXPECT_EQ(files[1].filename(), "03132024-110000~03132024-110100 [01].avi");
    const AviInfo first = ReadAvi(files[0]);
    EXPECT_EQ(first.streams, 2);
    EXPECT_EQ(first.width, 176);
    // 120 frames (0:30 to 60:00); every pause of 30 s is cut out, so each frame follows the one
    // before it at once and the part ends after the frame at 60:00.
    EXPECT_NEAR(first.seconds, 4.0, 0.1);
    EXPECT_GE(first.videoFrames, 120);
    EXPECT_GT(first.audioBytes, 0);
    // The frame at 60:30 lies beyond the first part: it opens the second instead of being lost.
    const AviInfo second = ReadAvi(files[1]);
    EXPECT_GE(second.videoFrames, 1);
    EXPECT_EQ(maker.GetAviBackupState(), AVI_RESULT_IDLE);
}

TEST_F(MakerTest, ASecondExportOfTheSameRangeGetsAFreeName) {
    for (int run = 0; run < 2; ++run) {
        CThreadMakeAVI maker;
        Export e;
        e.seconds = 90;
        e.partMinutes = 5;
        ASSERT_TRUE(Start(maker, e));
        for (int i = 1; i <= 3; ++i)
            Queue(MakeFrame(kStart + static_cast<int64_t>(i) * 1000, 0, 50));
        Finish(maker);
    }
    const auto files = AviFiles(plat::ToLocalPath("C:\\avi\\site"));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].filename(), "03132024-100000~03132024-100130 [01] ( 00 ).avi");
    EXPECT_EQ(files[1].filename(), "03132024-100000~03132024-100130 [01].avi");
}

TEST_F(MakerTest, UnusableFramesAreSkippedBeforeTheFirstAndEndThePartAfterIt) {
    CThreadMakeAVI maker;
    Export e;
    e.seconds = 120;
    e.partMinutes = 1;
    ASSERT_TRUE(Start(maker, e));
    Queue(MakeFrame(kStart + 100, 17, 10));                        // camera beyond 16
    Queue(MakeFrame(kStart + 200, 0, 10, 176, 144, false, 1, 99)); // no such codec
    Queue(MakeFrame(kStart + 300, 0, 10, 176, 144, false, 3));     // not a key frame
    Queue(MakeFrame(kStart - 100, 0, 10));                         // before the start
    Queue(MakeFrame(kStart + 400, 0, 60));                         // the first picture
    Queue(MakeFrame(kStart + 500, 0, 70));
    Queue(MakeFrame(kStart + 600, 17, 80)); // unusable after the first: the part ends here
    Queue(MakeFrame(kStart + 6100, 0, 90)); // the second minute's part
    Finish(maker);
    const auto files = AviFiles(plat::ToLocalPath("C:\\avi\\site"));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_GE(ReadAvi(files[0]).videoFrames, 2);
}

TEST_F(MakerTest, ExportsThatCannotBeMadeSafelyAreRefused) {
    struct Case {
        const char* name;
        int partMinutes;
        int width;
        int height;
    };
    const Case cases[] = {
        {"part length 0", 0, 176, 144},
        {"negative part length", -5, 176, 144},
        {"wider than the buffers", 60, 1024, 144},
        {"higher than the buffers", 60, 176, 5000},
        {"no width", 60, 0, 144},
        {"a part beyond the longest", plat::media::AviPartPlan::kMaxSplitMinutes + 1, 176, 144},
        {"the longest part a record holds", INT32_MAX, 176, 144},
    };
    for (const Case& c : cases) {
        CThreadMakeAVI maker;
        Export e;
        e.partMinutes = c.partMinutes;
        e.width = c.width;
        e.height = c.height;
        EXPECT_FALSE(Start(maker, e)) << c.name;
        EXPECT_FALSE(maker.HasThread()) << c.name;
        EXPECT_EQ(maker.isAVIBackupEnd(), 1) << c.name;
    }
}

// A frame dated decades after the part (a client's clock, a damaged frame) lies beyond it: it ends
// the part and opens none of the next ones, however far off it is.
TEST_F(MakerTest, AFrameDecadesAfterThePartEndsIt) {
    CThreadMakeAVI maker;
    Export e;
    e.seconds = 120;
    e.partMinutes = 1;
    ASSERT_TRUE(Start(maker, e));
    Queue(MakeFrame(kStart + 100, 0, 60));
    Queue(MakeFrame(kStart + int64_t{40} * 365 * 86400 * 100, 0, 70));
    Finish(maker);
    const auto files = AviFiles(plat::ToLocalPath("C:\\avi\\site"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "03132024-100000~03132024-100100 [01].avi");
}

TEST_F(MakerTest, ARangeUnderAMinuteMakesNoFile) {
    CThreadMakeAVI maker;
    Export e;
    e.seconds = 59;
    ASSERT_TRUE(Start(maker, e));
    Queue(MakeFrame(kStart + 100, 0, 40));
    EXPECT_TRUE(maker.WaitUntilDrained(30000));
    maker.Exit();
    EXPECT_TRUE(AviFiles(plat::ToLocalPath("C:\\avi\\site")).empty());
    EXPECT_EQ(maker.GetAviBackupState(), AVI_RESULT_IDLE);
}

TEST_F(MakerTest, CaptionTextExpandsTokensAndBreaksOnNarrowPictures) {
    CThreadMakeAVI maker;
    Export e;
    e.overlay = "%s%n<NO> <NC> %x";
    ASSERT_TRUE(Start(maker, e));
    const SYSTEMTIME t{2024, 3, 3, 13, 9, 5, 7, 0};
    {
        movelt::CSeqBmpSource source(&maker, Local(kStart), Local(kStart + 6000));
        uint32_t mode = 0;
        // Printf directives in a template are plain text.
        EXPECT_EQ(source.MakeOverlayText(t, &mode), "%s%n01 Gate %x");
    }
    maker.EndMakeAVI();
    maker.Exit();

    CThreadMakeAVI narrow;
    Export n;
    n.width = 176;
    ASSERT_TRUE(Start(narrow, n));
    movelt::CSeqBmpSource source(&narrow, Local(kStart), Local(kStart + 6000));
    uint32_t mode = 0;
    EXPECT_EQ(source.MakeOverlayText(t, &mode), "[01][\nWed Mar 13 2024][09:05:07]");
    EXPECT_EQ(mode, 2u);
    narrow.EndMakeAVI();
    narrow.Exit();
}

TEST_F(MakerTest, CaptionPositionsFollowTheModeTable) {
    CThreadMakeAVI maker;
    Export e;
    e.width = 320;
    e.height = 240;
    ASSERT_TRUE(Start(maker, e));
    movelt::CSeqBmpSource source(&maker, Local(kStart), Local(kStart + 6000));
    const std::string text = "[01]";
    const int w = source.GetOverlayTextExtent(text);
    const int line = 18; // font size 12 for 320 wide, line height 1.5 times
    struct Case {
        uint32_t mode;
        int x;
        int y;
    };
    const Case cases[] = {
        {2, 5, 5},
        {3, 5, 240 / 2 - 5},
        {4, 5, 240 - line},
        {5, (320 - w) / 2 - 2, 5},
        {6, (320 - w) / 2 - 2, 120 - line / 2},
        {9, 320 - w - 2, 120 - line / 2},
        {10, 320 - w - 2, 240 - line},
        {0, 5, 5},
    };
    for (const Case& c : cases) {
        int x = 0;
        int y = 0;
        source.GetOverlayPosition(c.mode, text, 320, 240, &x, &y);
        EXPECT_EQ(x, c.x) << c.mode;
        EXPECT_EQ(y, c.y) << c.mode;
    }
    // Text wider than the picture: a negative x becomes 5 and the line moves up by one line.
    int x = 0;
    int y = 0;
    source.GetOverlayPosition(10, std::string(80, 'W'), 320, 240, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 240 - 2 * line);
    EXPECT_EQ(movelt::CSeqBmpSource::GetOverlayFontSize(176), 10);
    EXPECT_EQ(movelt::CSeqBmpSource::GetOverlayFontSize(640), 20);
    EXPECT_EQ(movelt::CSeqBmpSource::GetOverlayFontSize(720), 26);
    maker.EndMakeAVI();
    maker.Exit();
}

TEST_F(MakerTest, AMakerDestroyedWhilePicturesAreMadeWaitsForItsBodyPastTheExitWait) {
    // The server ends an export by destroying its maker while the source may be decoding or
    // compressing a picture. With no exit wait at all, the destructor must still let the body and
    // its graph finish before the decoder and the maker's other members go (the sanitizers of the
    // test builds see it when it does not); the part it was writing is closed whole.
    for (int round = 0; round < 3; ++round) {
        const std::string destination = "C:\\avi\\round" + std::to_string(round);
        auto maker = std::make_unique<CThreadMakeAVI>();
        maker->SetExitWaitMiliSec(0);
        Export e;
        e.width = 768;
        e.height = 576;
        e.seconds = 600;
        e.partMinutes = 5;
        e.destination = destination;
        ASSERT_TRUE(Start(*maker, e));
        std::atomic<bool> feed{true};
        std::thread feeder([&] {
            for (int i = 1; feed.load() && i < 3000; ++i)
                Queue(MakeFrame(kStart + static_cast<int64_t>(i) * 10, 0, static_cast<uint8_t>(i), 768, 576));
        });
        // Destroyed once pictures are going into the file.
        bool making = false;
        for (int i = 0; i < 60000 && !making; ++i) {
            making = maker->GetAviBackupState() == AVI_RESULT_PICTURE;
            if (!making)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        maker.reset();
        feed.store(false);
        feeder.join();
        m_queue.RemoveAll();
        ASSERT_TRUE(making) << round;
        const auto files = AviFiles(plat::ToLocalPath(destination));
        ASSERT_EQ(files.size(), 1u) << round;
        EXPECT_GE(ReadAvi(files[0]).videoFrames, 1) << round;
    }
}
