#include "libs/engine/BufferCodes.h"
#include "libs/engine/ControllerNowScreen2.h"
#include "libs/engine/ControllerNowScreenWrite2.h"
#include "libs/engine/WriteCodes.h"
#include "libs/engine/tests/WritePathSupport.h"
#include "platform/videodb/VdbCodes.h"

#include <gtest/gtest.h>

using namespace write_test;

namespace {

constexpr long kIndex = 4096 + 80 * 64;
constexpr long kData = 4096 + 65536;

std::string NowFolder() {
    return "C:\\vdb\\NOWSCREEN\\" + CVUtil::SUIDToString(&kSite);
}

class NowScreenController : public ::testing::Test {
protected:
    Station station;
    CVTime base{2024, 6, 1, 12, 0, 0, 0};
};

} // namespace

// Live pictures are encoded into a latest-frame queue, oldest handed out first; what a full
// queue cannot hold is dropped without error.
TEST_F(NowScreenController, TheLatestFrameQueueHoldsTwoHundredFortyFrames) {
    CControllerNowScreen2 now;
    ASSERT_EQ(now.Create(nullptr), 0);
    auto pixels = Picture(64, 48, 0);
    tagWriteControllerFrame f = Record(1, base, pixels.data());
    EXPECT_EQ(now.SetFrame(&f), WR_ERR_ENCODE); // a manager without an encoder
    ASSERT_EQ(now.CreateEncodeManager(IMGSIZE{64, 48}, 1, 101, 80, 0, 0), 0);
    f = Record(16, base, pixels.data());
    EXPECT_EQ(now.SetFrame(&f), WR_ERR_NO_MANAGER);

    for (int i = 0; i < 241; ++i) {
        Station::SetNow(base + i);
        f = Record(1, base + i, pixels.data());
        f.dwSensor = 3;
        f.dwMotion = 4;
        f.dwUser1 = f.dwUser2 = 5;
        ASSERT_EQ(now.SetFrame(&f), 0) << i;
        EXPECT_EQ(f.dwSensor, 0u);
        EXPECT_EQ(f.lMakeFrame, 1);
    }
    for (int i = 0; i < 240; ++i) {
        CVFrame2* out = nullptr;
        ASSERT_EQ(now.GetFrame(&out), 0);
        ASSERT_NE(out, nullptr) << i;
        EXPECT_EQ(out->GetIndex()->GetFrameTime(), base + i);
        EXPECT_EQ(out->GetIndex()->dwSensor, 0u);
        EXPECT_EQ(out->GetIndex()->dwUser1, 0u);
        delete out;
    }
    // An empty queue hands out nothing, and says so with a null pointer.
    CVFrame2 stale;
    CVFrame2* out = &stale;
    EXPECT_EQ(now.GetFrame(&out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(now.GetFrame(nullptr), BUF_ERR_NULL);
}

TEST_F(NowScreenController, AWriterMakesItsFolderIndexAndFirstBox) {
    CControllerNowScreenWrite2 writer;
    ASSERT_EQ(writer.Create(NowFolder().c_str(), const_cast<GUID*>(&kSite), kIndex, kData, 10, nullptr), 0);
    EXPECT_TRUE(CVUtil::IsDirectory(NowFolder().c_str()));
    EXPECT_TRUE(CVUtil::IsFile((NowFolder() + "\\time.inx").c_str()));
    EXPECT_TRUE(CVUtil::IsFile((NowFolder() + "\\00000001.box").c_str()));
    for (int i = 0; i < 30; ++i) {
        auto frame = Frame(base + i * 300, i % 3, 4000);
        ASSERT_EQ(writer.SetFrame(frame.get(), 0), 0) << i;
    }
    ASSERT_EQ(writer.SetFrame(Frame(base + 9000, 0, 4000).release(), 1), 0);
    EXPECT_EQ(writer.Destroy(), 0);
    const auto frames = ReadStore(NowFolder());
    ASSERT_EQ(frames.size(), 31u);
    EXPECT_EQ(frames.back().Time(), base + 9000);
    EXPECT_GT(frames.back().box, 1); // the store grew box by box
}

// Opening the store again keeps its index, whichever way the index file's name is spelt.
TEST_F(NowScreenController, ASecondOpeningKeepsTheIndex) {
    {
        CControllerNowScreenWrite2 writer;
        ASSERT_EQ(writer.Create(NowFolder().c_str(), const_cast<GUID*>(&kSite), kIndex, kData, 10, nullptr),
                  0);
        ASSERT_EQ(writer.SetFrame(Frame(base, 0, 1000).get(), 0), 0);
        ASSERT_EQ(writer.SetFrame(Frame(base + 6000, 0, 1000).get(), 0), 0);
        // A second Create first closes everything of the first.
        ASSERT_EQ(writer.Create(NowFolder().c_str(), const_cast<GUID*>(&kSite), kIndex, kData, 10, nullptr),
                  0);
        ASSERT_EQ(writer.SetFrame(Frame(base + 12000, 0, 1000).get(), 0), 0);
    }
    auto index = OpenIndex(NowFolder());
    for (int minute = 0; minute < 3; ++minute) {
        CSITimeIndex r;
        CVTime t = base + minute * 6000;
        ASSERT_EQ(index->Search(t, &r, 1, 0), 0) << minute;
        EXPECT_EQ(r.GetFrameTime(), t);
    }
    EXPECT_EQ(ReadStore(NowFolder()).size(), 3u);
}

TEST_F(NowScreenController, AfterDestroyFramesStayTheCallers) {
    CControllerNowScreenWrite2 writer;
    auto frame = Frame(base, 0, 100);
    EXPECT_EQ(writer.SetFrame(frame.get(), 1), WR_ERR_NO_WRITER);
    ASSERT_EQ(writer.Create(NowFolder().c_str(), const_cast<GUID*>(&kSite), kIndex, kData, 10, nullptr), 0);
    writer.Destroy();
    EXPECT_EQ(writer.SetFrame(frame.get(), 1), WR_ERR_NO_WRITER);
    EXPECT_NE(frame->GetIndex(), nullptr); // not released: still the caller's
    EXPECT_EQ(writer.Create(nullptr, const_cast<GUID*>(&kSite), kIndex, kData, 10, nullptr),
              WR_ERR_BAD_ARGUMENT);
}

// Frames from a site are checked before they reach the store: a frame naming no camera is kept
// but indexed for none, and one that claims more bytes than any box holds is refused without
// emptying a box for it.
TEST_F(NowScreenController, FramesFromASiteCannotHarmTheStore) {
    CControllerNowScreenWrite2 writer;
    ASSERT_EQ(writer.Create(NowFolder().c_str(), const_cast<GUID*>(&kSite), kIndex, kData, 10, nullptr), 0);
    ASSERT_EQ(writer.SetFrame(Frame(base, 1, 500).get(), 0), 0);
    ASSERT_EQ(writer.SetFrame(Frame(base + 100, 200, 500).get(), 0), 0);
    auto huge = Frame(base + 200, 1, 500);
    huge->GetIndex()->dwDataLen = 0x7FFFFF00; // more than the frame holds, or any box
    EXPECT_EQ(writer.SetFrame(huge.get(), 0), VDB_ERR_BOX_DATA_FULL);
    auto noTime = Frame(CVTime(), 2, 500);
    EXPECT_EQ(writer.SetFrame(noTime.get(), 0), 0);
    ASSERT_EQ(writer.SetFrame(Frame(base + 6000, 1, 500).get(), 0), 0);
    writer.Destroy();

    const auto frames = ReadStore(NowFolder());
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1].Camera(), 200);
    EXPECT_EQ(frames.front().box, frames.back().box); // no box was given up
    auto index = OpenIndex(NowFolder());
    CSITimeIndex r;
    CVTime t = base;
    ASSERT_EQ(index->Search(t, &r, 1, 0), 0);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(r.dwCamera[c], c == 1 ? 2u : 0u) << c;
}
