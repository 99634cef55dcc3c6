#include "libs/engine/BufferPlay2.h"
#include "libs/engine/tests/PlayFrameSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace play_test;

namespace {

constexpr uint32_t kDay = 739000;

std::unique_ptr<CBufferPlay2> Queue(long maximum, int audioLimit) {
    auto q = std::make_unique<CBufferPlay2>();
    EXPECT_EQ(q->Create(maximum, sizeof(CVFrame2), audioLimit), BUF_OK);
    return q;
}

} // namespace

// A queue of maximum 8 answers 2402 from the seventh frame on, and holds it.
TEST(PlayQueue, NearlyFullAnswers2402AndKeepsTheFrame) {
    auto q = Queue(8, 5);
    EXPECT_EQ(q->GetMaxItemCount(), 9);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, i, false), 0, 0), BUF_OK) << i;
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 7, false), 0, 0), BUF_ERR_FULL);
    EXPECT_EQ(q->GetItemCount(), 7);
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 8, false), 0, 0), BUF_ERR_FULL);
    EXPECT_EQ(q->GetItemCount(), 8);
    // Full: the ninth frame is taken and let go (2402 always means the queue has it), so the
    // sanitizer sees neither a leak nor a double free whatever the caller does next.
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 9, false), 0, 0), BUF_ERR_FULL);
    EXPECT_EQ(q->GetItemCount(), 8);
    CVFrame2* f = nullptr;
    ASSERT_EQ(q->GetFrame(&f), BUF_OK);
    EXPECT_EQ(f->GetIndex()->FrameID.GetCSecPDay(), 1u); // first in, first out
    CBufferPlay2::DeleteFrame(f);
}

// Which results leave the frame with the caller and which with the queue.
TEST(PlayQueue, ResultTellsWhoOwnsTheFrame) {
    struct Case {
        const char* name;
        bool audio;
        bool audioFlag;
        int expected;
        long result;
        bool queued;
    };
    const Case cases[] = {
        {"silent frame, no audio expected", false, false, 0, BUF_OK, true},
        {"audio frame, audio expected", true, true, 1, BUF_OK, true},
        {"silent frame, audio expected", false, false, 1, PLAY_ERR_AUDIO_MISMATCH, false},
        {"audio flag, empty audio part, audio expected", false, true, 1, PLAY_ERR_AUDIO_MISMATCH, false},
        {"audio part without flag, audio expected", true, false, 1, PLAY_ERR_AUDIO_MISMATCH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto q = Queue(8, 5);
        CVFrame2* f = MakePlayFrame(kDay, 1, c.audio, 0, c.audioFlag);
        if (!c.audio && c.audioFlag)
            f->GetIndex()->dwFlags |= VF_FLAG_AUDIO;
        EXPECT_EQ(q->PutFrame(f, c.expected, 0), c.result);
        EXPECT_EQ(q->GetItemCount(), c.queued ? 1 : 0);
        if (!c.queued)
            delete f; // still the caller's
    }
    CBufferPlay2 notCreated;
    CVFrame2* f = MakePlayFrame(kDay, 1, false);
    EXPECT_EQ(notCreated.PutFrame(f, 0, 0), BUF_ERR_NOT_CREATED);
    delete f;
    EXPECT_EQ(notCreated.PutFrame(nullptr, 0, 0), BUF_ERR_NULL);
}

// The fifth audio frame raises the audio-full mark: 3207 from then on, also after frames are
// taken out, until RemoveAll; the limit given to Create outlives RemoveAll.
TEST(PlayQueue, AudioFullMarkHoldsUntilRemoveAll) {
    auto q = Queue(100, 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, i, true), 1, 0), BUF_OK);
    EXPECT_EQ(q->IsAudioBufferFull(), 0);
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 4, true), 1, 0), PLAY_ERR_AUDIO_FULL);
    EXPECT_EQ(q->IsAudioBufferFull(), 1);
    EXPECT_EQ(q->GetItemCount(), 5); // 3207 leaves the frame queued
    CVFrame2* f = nullptr;
    ASSERT_EQ(q->GetFrame(&f), BUF_OK);
    CBufferPlay2::DeleteFrame(f);
    EXPECT_EQ(q->IsAudioBufferFull(), 0);
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 5, false), 0, 0), PLAY_ERR_AUDIO_FULL);

    // Drained to empty: GetFrame hands out nothing and resets the counters.
    while (q->GetItemCount() > 0) {
        ASSERT_EQ(q->GetFrame(&f), BUF_OK);
        CBufferPlay2::DeleteFrame(f);
    }
    EXPECT_EQ(q->GetFrame(&f), BUF_ERR_EMPTY);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(q->GetAudioCount(), 0);
    // After running dry the queue takes audio again up to the same limit.
    EXPECT_EQ(q->GetAudioLimit(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 10 + i, true), 1, 0), BUF_OK) << i;
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 14, true), 1, 0), PLAY_ERR_AUDIO_FULL);
    EXPECT_EQ(q->RemoveAll(), BUF_OK);
    EXPECT_EQ(q->GetItemCount(), 0);
    EXPECT_EQ(q->PutFrame(MakePlayFrame(kDay, 15, true), 1, 0), BUF_OK);
}
