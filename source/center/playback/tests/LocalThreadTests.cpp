// The local playback threads over a scripted reader: the steps are called on the test's thread
// (the loop is not started), so every flag word, shown picture and status is deterministic.
#include "libs/engine/PlayAudio2.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/playback/PlayAudioOut.h"
#include "source/center/playback/PlaybackTime.h"
#include "source/center/playback/ThreadPlayBackupDrive.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterLocal.h"
#include "source/center/playback/tests/PlaybackFixtures.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

using playtest::FrameBytes;
using playtest::RecordingOwner;

// One move as the reader saw it. Time and id are copied, because the thread may change its own
// after the call; hasId tells a null id from a default one.
struct Call {
    long flags;
    CVTime time;
    long camera;
    bool hasId;
    CSIBoxFrameID id;
};

// Answers each move with the next scripted answer (a code, or a frame) and notes the call.
class ScriptedReader : public IPlayReader {
public:
    // A code other than 0 is returned without a frame. Code 0 with empty bytes is a read that
    // succeeded but brought nothing, which the thread must cope with too.
    struct Answer {
        long code = 0;
        std::vector<uint8_t> frame; // empty with code 0: no frame
    };

    // The frame is made anew for each answer and belongs to the thread, which deletes it after
    // use.
    long MoveFrame(long flags, CVTime& time, long camera, CSIBoxFrameID* id, CVFrame2** frame) override {
        calls->push_back(Call{flags, time, camera, id != nullptr, id ? *id : CSIBoxFrameID{}});
        *frame = nullptr;
        // A script that has run out answers as the end of data, so a step that moves more often
        // than planned ends instead of running on.
        if (answers->empty())
            return 2404;
        Answer a = answers->front();
        answers->pop_front();
        if (a.code == 0 && !a.frame.empty())
            *frame = playtest::MakeFrame(a.frame);
        return a.code;
    }
    long SearchStop(int) override { return 0; }
    long SetCameraSelect(long) override { return 0; }
    // This mask and the one of SearchMonthInDate differ on purpose: the value that comes back
    // shows which of the two calls the thread made.
    long GetMonthInDay(CVTime&, int* mask) override {
        *mask = 0x11;
        return 0;
    }
    long SearchMonthInDate(CVTime&, long, int* mask) override {
        *mask = 0x22;
        return 0;
    }
    long GetTimeZone(CVTime&, CVTime&, long*, long*) override { return 0; }
    long GetRecordedCameras(CVTime&, long, long* mask) override {
        *mask = 0;
        return VDB_ERR_NONE;
    }
    long Destroy() override { return 0; }

    // Shared, because the reader itself moves into the thread; the rig keeps these two to script
    // answers and look at calls afterwards.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
    std::shared_ptr<std::deque<Answer>> answers = std::make_shared<std::deque<Answer>>();
};

enum class Source { BoxUnit, Removable, SearchData };

const CVTime kStart{2024, 5, 6, 10, 0, 0, 0};

// A thread of the chosen source over a scripted reader. The owner is declared before the thread
// and so is destroyed after it, which the thread needs because it keeps the outlets it was given.
struct Rig {
    RecordingOwner owner;
    std::shared_ptr<std::vector<Call>> calls;
    std::shared_ptr<std::deque<ScriptedReader::Answer>> answers;
    std::unique_ptr<CThreadPlayLocal> thread;

    explicit Rig(Source source) {
        auto reader = std::make_unique<ScriptedReader>();
        // Both lists have to be taken before the reader is moved away below.
        calls = reader->calls;
        answers = reader->answers;
        const GUID suid{};
        // Ends with this constructor, while the thread lives on with its own copy of the site
        // information.
        CVIFManager site;
        switch (source) {
        case Source::BoxUnit:
            thread = std::make_unique<CThreadPlayBoxUnit>(owner.Outlets(), std::move(reader), "/nowhere",
                                                          suid, &site);
            break;
        case Source::Removable:
            thread = std::make_unique<CThreadPlayBackupDrive>(owner.Outlets(), std::move(reader), "/nowhere",
                                                              suid, &site, 0);
            break;
        case Source::SearchData:
            thread = std::make_unique<CThreadPlayCenterLocal>(owner.Outlets(), std::move(reader), "/nowhere",
                                                              suid, &site);
            break;
        }
        // Every rig starts from the same time, so a move by the play start time has a known
        // origin.
        thread->SetPlayStartTime(kStart);
    }
    void Answer(long code) { answers->push_back({code, {}}); }
    void Answer(std::vector<uint8_t> frame) { answers->push_back({0, std::move(frame)}); }
};

using Step = long (CThreadPlayLocal::*)();

// One step and the first question it must put to the reader. The columns first and skip set the
// thread up; word, byStart and next are what is expected of it.
struct WordCase {
    const char* name;
    Source source;
    Step step;
    bool first;   // the play-first flag set
    long skip;    // frame-skip count
    long word;    // the first move's flag word
    bool byStart; // the move is given the play start time
    int next;     // the status end of data leaves: a step whose play-first flag was clear pauses
};

// Pins the flag word for each step and source. A skip count above 0 adds 0x10, as in 0xE30000
// against 0xE30010. Move first carries that bit without a skip count, and so do the backward steps
// of the search data, whose table row reads key frames only when going back.
TEST(LocalThreadTest, EveryStepAsksTheReaderWithItsFlagWord) {
    const WordCase cases[] = {
        {"forward first", Source::BoxUnit, &CThreadPlayLocal::PlayForward, true, 0, 0xE30000, true,
         PLAY_STOPPED},
        {"forward first skipping", Source::BoxUnit, &CThreadPlayLocal::PlayForward, true, 3, 0xE30010, true,
         PLAY_STOPPED},
        {"forward next", Source::BoxUnit, &CThreadPlayLocal::PlayForward, false, 0, 0x420000, false,
         PLAY_STOPPED},
        {"backward first", Source::BoxUnit, &CThreadPlayLocal::PlayBackward, true, 0, 0xE50000, true,
         PLAY_STOPPED},
        {"backward next", Source::Removable, &CThreadPlayLocal::PlayBackward, false, 0, 0x440000, false,
         PLAY_STOPPED},
        {"backward next skipping", Source::Removable, &CThreadPlayLocal::PlayBackward, false, 2, 0x440010,
         false, PLAY_STOPPED},
        {"search data backward", Source::SearchData, &CThreadPlayLocal::PlayBackward, false, 0, 0x440010,
         false, PLAY_STOPPED},
        {"search data step back", Source::SearchData, &CThreadPlayLocal::StepBackward, true, 0, 0xE50010,
         true, PLAY_STOPPED},
        {"step forward first", Source::BoxUnit, &CThreadPlayLocal::StepForward, true, 0, 0xE30000, true,
         PLAY_STOPPED},
        {"step forward next", Source::SearchData, &CThreadPlayLocal::StepForward, false, 0, 0x420000, false,
         PLAY_PAUSED},
        {"step back next", Source::BoxUnit, &CThreadPlayLocal::StepBackward, false, 0, 0x440000, false,
         PLAY_PAUSED},
        {"move first", Source::Removable, &CThreadPlayLocal::MoveFirst, true, 0, 0xE30010, true,
         PLAY_STOPPED},
        {"move last", Source::BoxUnit, &CThreadPlayLocal::MoveLast, true, 0, 0xE50000, true, PLAY_STOPPED},
        {"move last skipping", Source::BoxUnit, &CThreadPlayLocal::MoveLast, true, 1, 0xE50010, true,
         PLAY_STOPPED},
        {"search data move last", Source::SearchData, &CThreadPlayLocal::MoveLast, true, 0, 0x650000, true,
         PLAY_STOPPED},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.source);
        rig.thread->SetFrameSkipCnt(c.skip);
        // A new thread has its play-first flag set; a result of 0 clears it.
        if (!c.first)
            rig.thread->CheckPlayReturnValue(0); // a read went well: the next goes on
        // End of data at once, so that the step stops after its first move and no catch-up
        // follows.
        rig.Answer(2404);
        ((*rig.thread).*c.step)();
        // Must hold before front() is used, which is undefined on an empty list.
        ASSERT_FALSE(rig.calls->empty());
        EXPECT_EQ(rig.calls->front().flags, c.word);
        EXPECT_EQ(rig.calls->front().camera, -1);
        if (!c.byStart) {
            // A step that goes on from the reader's own position passes a default time, not the
            // play start time.
            EXPECT_EQ(rig.calls->front().time, CVTime());
        }
        // At the end of data a single step that was going on only pauses, while Play, Reverse and
        // the moves to an end of the day stop.
        EXPECT_EQ(rig.thread->GetNextPlayStatus(), c.next);
    }
}

// The two ends of the day are those of the site, not of this computer or of GMT. The sources part
// at Move last: the backup data asks for the day's end with its seconds cleared, the search data
// for the very end.
TEST(LocalThreadTest, MoveFirstAndLastTakeTheSitesLocalDay) {
    // The site lies 9 hours east of GMT; the frame times are the site's standard time.
    CVIFManager site;
    // The bias is in minutes and is what must be added to local time to get GMT, so 9 hours east
    // is -540.
    site.GetTimeZoneInfo()->Bias = -540;
    auto reader = std::make_unique<ScriptedReader>();
    auto calls = reader->calls;
    RecordingOwner owner;
    CThreadPlayBoxUnit boxUnit(owner.Outlets(), std::move(reader), "/nowhere", GUID{}, &site);
    auto reader2 = std::make_unique<ScriptedReader>();
    auto calls2 = reader2->calls;
    CThreadPlayCenterLocal searchData(owner.Outlets(), std::move(reader2), "/nowhere", GUID{}, &site);
    // Well inside the day, so a start time handed on unchanged would match neither end.
    const CVTime afternoon{2024, 5, 6, 15, 30, 12, 50};
    CVTime dayStart, dayEnd;
    playback::GetLocalDayZone(afternoon, site.GetTimeZoneInfo(), dayStart, dayEnd);

    boxUnit.SetPlayStartTime(afternoon);
    // The reader has no script here and answers 2404, but the move is still noted.
    boxUnit.MoveFirst();
    ASSERT_EQ(calls->size(), 1u);
    EXPECT_EQ(calls->back().time, dayStart);
    // Set again so that Move last does not depend on what Move first left as the start time.
    boxUnit.SetPlayStartTime(afternoon);
    boxUnit.MoveLast();
    CVTime lastMinute = dayEnd;
    CVTime::ClearSecond(lastMinute);
    EXPECT_EQ(calls->back().time, lastMinute);
    searchData.SetPlayStartTime(afternoon);
    searchData.MoveLast();
    EXPECT_EQ(calls2->back().time, dayEnd);
    // Both ends belong to the day, so they lie one hundredth of a second short of a full day
    // apart: 8,639,999 + 1 = 8,640,000.
    EXPECT_EQ(CVTime::GetDiffCSec(dayEnd, dayStart) + 1, int64_t(CVTime::kCSecPerDay));
}

struct ResultCase {
    const char* name;
    int answer;    // 0 key frame, 1 no frame, 2 camera 16, 3 skipped, 4 other day, 5 2404, 6 2405, 7 3101
    int next;      // the next status afterwards
    int playFirst; // end of data leaves the flag as it was (clear here)
    size_t shown;
};

// Runs one forward step for each kind of read result. A frame that was shown or skipped lets play
// go on; a missing frame, a bad camera or a cancelled move pauses; a refused day, the end of data
// or nothing found stops. The play-first flag tells them further apart: it is set again after a
// missing frame, a bad camera or a refused day and stays clear otherwise.
TEST(LocalThreadTest, ReadResultsBecomeStatuses) {
    const ResultCase cases[] = {
        {"shown", 0, PLAY_FORWARD, 0, 1},           {"no frame", 1, PLAY_PAUSED, 1, 0},
        {"camera 16", 2, PLAY_PAUSED, 1, 0},        {"skipped", 3, PLAY_FORWARD, 0, 0},
        {"other local day", 4, PLAY_STOPPED, 1, 0}, {"end of data", 5, PLAY_STOPPED, 0, 0},
        {"nothing there", 6, PLAY_STOPPED, 0, 0},   {"cancelled", 7, PLAY_PAUSED, 0, 0},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(Source::BoxUnit);
        // Forward play must be the current status first, so that a result which changes nothing
        // still reads as PLAY_FORWARD.
        rig.thread->SetPlayStatus(PLAY_FORWARD);
        rig.thread->CheckPlayReturnValue(0);
        const CVTime t = kStart + 100;
        switch (c.answer) {
        case 0:
        case 4:
            rig.Answer(FrameBytes(0, t, 0, t));
            break;
        case 1:
            rig.Answer(0);
            break;
        case 2: {
            auto bytes = FrameBytes(0, t, 0, t);
            // 16 is the first number outside the cameras 0 to 15, so the frame must be dropped
            // before any array is indexed with it.
            bytes[4 + 3] = 16; // the camera byte of the frame id
            rig.Answer(bytes);
            break;
        }
        case 3:
            // With a skip count set, a frame that depends on an earlier key frame is passed over:
            // nothing is shown, yet play goes on.
            rig.thread->SetFrameSkipCnt(2);
            rig.Answer(FrameBytes(0, t, 1, kStart));
            break;
        case 5:
            rig.Answer(2404);
            break;
        case 6:
            rig.Answer(2405);
            break;
        case 7:
            rig.Answer(3101);
            break;
        }
        // The playback part answers 0 to the time, which makes the picture step return
        // PLAY_RESULT_OTHER_DAY after decoding.
        if (c.answer == 4)
            rig.owner.acceptTime = [](const CVTime&) { return 0; };
        rig.thread->PlayForward();
        EXPECT_EQ(rig.thread->GetNextPlayStatus(), c.next);
        EXPECT_EQ(rig.thread->IsPlayFirst(), c.playFirst);
        EXPECT_EQ(rig.owner.ShownCount(), c.shown);
    }
}

// The thread does not compare days itself in the picture step; it relies on the playback part's
// refusal. The two frames are only 0.2 seconds apart, so nothing but the change of day can end the
// play.
TEST(LocalThreadTest, ForwardPlayAcrossMidnightStopsWithoutShowingTheNextDay) {
    Rig rig(Source::BoxUnit);
    const CVTime lastOfDay{2024, 5, 6, 23, 59, 59, 90};
    const CVTime nextDay{2024, 5, 7, 0, 0, 0, 10};
    rig.owner.acceptTime = [&](const CVTime& t) {
        return t.GetTotalDay() == lastOfDay.GetTotalDay() ? 1 : 0;
    };
    rig.thread->SetPlayStatus(PLAY_FORWARD);
    rig.Answer(FrameBytes(0, lastOfDay, 0, lastOfDay));
    rig.thread->PlayForward();
    rig.Answer(FrameBytes(0, nextDay, 0, nextDay));
    rig.thread->PlayForward();
    const auto shown = rig.owner.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].time, lastOfDay);
    EXPECT_EQ(rig.thread->GetNextPlayStatus(), PLAY_STOPPED);
}

// Every local source plays at the pace its frames were recorded at, on the one pace rule the
// remote thread uses: three pictures a second apart hold Play or Reverse two seconds of the clock
// (without the rule they came at once, and a backup played from "Backup data" ran to its end).
TEST(LocalThreadTest, PlayAndReverseKeepToTheRecordedPaceOfEverySource) {
    // Reverse gets the same three pictures in falling order, as a reader going back would deliver
    // them.
    struct Case {
        const char* what;
        Source source;
        bool forward;
    } cases[] = {
        {"backup data, Play", Source::BoxUnit, true},
        {"removable drive and now-screen store, Reverse", Source::Removable, false},
        {"search cache, Play", Source::SearchData, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.source);
        auto ticks = std::make_shared<uint32_t>(5000);
        // Sleeping only moves the tick count on, so the test takes no real time and the total wait
        // can be read off exactly. Both functions share one counter.
        rig.thread->SetPaceClock({[ticks] { return *ticks; }, [ticks](uint32_t ms) { *ticks += ms; }});
        for (int n = 0; n < 3; ++n) {
            CVTime at = kStart;
            at.OffsetCSecond((c.forward ? n : 2 - n) * 100);
            // Each picture is its own key frame, so no catch-up move uses up an answer meant for
            // the next turn.
            rig.Answer(FrameBytes(0, at, 0, at));
            if (c.forward)
                rig.thread->PlayForward();
            else
                rig.thread->PlayBackward();
        }
        EXPECT_EQ(rig.owner.TakeShown().size(), 3u);
        // The first picture sets the pace and shows at once; the next two wait 1000 ms each, slept
        // in slices of 10.
        EXPECT_EQ(*ticks - 5000, 2000u);
    }
}

// A frame that lies two after its key frame cannot be decoded alone. The thread fetches the key
// frame by its id, then reads forward until it is back at the wanted frame, feeding the decoder in
// recorded order.
TEST(LocalThreadTest, DependentFrameIsCaughtUpFromItsKeyFrameInOrder) {
    Rig rig(Source::BoxUnit);
    const CVTime key = kStart + 100, middle = kStart + 200, wanted = kStart + 300;
    rig.Answer(FrameBytes(2, wanted, 2, key)); // the frame played, which needs its key frame
    rig.Answer(FrameBytes(2, key, 0, key));
    rig.Answer(FrameBytes(2, middle, 1, key));
    rig.Answer(FrameBytes(2, wanted, 2, key));
    rig.thread->PlayForward();

    // The frame itself, its key frame, then two reads forward: one for the middle frame and one
    // for the wanted frame again.
    const std::vector<long> expected = {0xE30000, 0x5C0010, 0x4A0000, 0x4A0000};
    ASSERT_EQ(rig.calls->size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ((*rig.calls)[i].flags, expected[i]) << i;
    // The key frame must be asked of the same camera, or the catch-up would decode another
    // camera's pictures.
    EXPECT_EQ((*rig.calls)[1].camera, 2);
    EXPECT_EQ((*rig.calls)[1].id.GetFrameTime(), key);
    // The key and middle frames only prepare the decoder; a single picture reaches the cell.
    const auto shown = rig.owner.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].time, wanted);
    EXPECT_EQ(shown[0].camera, 2);
    // A played picture goes to its camera's cell without a site.
    ASSERT_EQ(rig.owner.slots.size(), 1u);
    EXPECT_TRUE(rig.owner.slots[0] == (LiveCellSlot{-1, 2}));
    EXPECT_EQ(shown[0].width, playtest::kWidth);
    // Only the camera that was shown loses its first-frame flag; camera 3 keeps waiting for its
    // own.
    EXPECT_FALSE(rig.thread->IsCameraFirst(2));
    EXPECT_TRUE(rig.thread->IsCameraFirst(3));
}

// When the key frame cannot be read, the thread moves the reader back to the wanted frame by its
// id, so that the reader does not stay where the failed search left it. Here that fails as well,
// and the play stops without a picture.
TEST(LocalThreadTest, FailedCatchUpReturnsToTheWantedFrame) {
    Rig rig(Source::BoxUnit);
    const CVTime key = kStart + 100, wanted = kStart + 300;
    rig.Answer(FrameBytes(1, wanted, 2, key));
    rig.Answer(2405); // the key frame is gone
    rig.Answer(2405); // and so is the way back
    rig.thread->PlayForward();
    ASSERT_EQ(rig.calls->size(), 3u);
    EXPECT_EQ((*rig.calls)[2].flags, 0x5A0000);
    EXPECT_EQ((*rig.calls)[2].id.GetFrameTime(), wanted);
    EXPECT_EQ(rig.owner.ShownCount(), 0u);
    EXPECT_EQ(rig.thread->GetNextPlayStatus(), PLAY_STOPPED);
}

TEST(LocalThreadTest, RemovableDriveCatchesUpOnlyTheOwnCodecs) {
    Rig rig(Source::Removable);
    const CVTime key = kStart + 100, wanted = kStart + 300;
    // The fake site's pictures are H.263 (151): no catch-up, the frame is decoded as it is.
    rig.Answer(FrameBytes(0, wanted, 0, key));
    // Codec 151 is neither 101 nor 121, so the source's ByCodec rule asks for nothing more: one
    // move and one picture.
    rig.thread->PlayForward();
    ASSERT_EQ(rig.calls->size(), 1u);
    EXPECT_EQ(rig.owner.ShownCount(), 1u);
}

// With sound, the reader runs ahead of the pictures because frames wait in the audio queue. The
// first step afterwards must therefore go back to the frame last seen, or the user would jump past
// the queued ones.
TEST(LocalThreadTest, StepAfterSoundFirstShowsTheLastShownFrameAgain) {
    Rig rig(Source::BoxUnit);
    playtest::FakeAudioWindow window;
    rig.owner.sound = 1;
    ASSERT_EQ(rig.thread->AttachAudioOutput(&window), 0);
    rig.thread->SetCameraSelect(0x0001);
    const CVTime t = kStart + 500;
    CSIBoxFrameID last;
    // The id is day, hundredths of a second within the day, and camera; camera 0 is the one
    // selected above.
    last.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()), 0);
    rig.thread->GetAudioPlayer()->SetCurVideoPlayBoxFrameID(&last);
    // Clears the play-first flag, so an ordinary step would ask with 0x420000; the word seen below
    // shows that the return to the last frame comes before it.
    rig.thread->CheckPlayReturnValue(0);

    rig.Answer(FrameBytes(0, t, 0, t));
    rig.thread->StepForward();
    ASSERT_EQ(rig.calls->size(), 1u);
    EXPECT_EQ(rig.calls->front().flags, 0xDC0000);
    EXPECT_EQ(rig.calls->front().camera, 0);
    EXPECT_EQ(rig.calls->front().id.GetFrameTime(), t);
    EXPECT_EQ(rig.owner.ShownCount(), 1u);
    // The remembered frame is used once. Were it kept, each further step would return to it and
    // never get on.
    EXPECT_EQ(rig.thread->GetAudioPlayer()->GetCurVideoPlayBoxFrameID(), nullptr);

    // The step itself comes at the next turn, from the frame shown.
    rig.Answer(FrameBytes(0, t + 50, 1, t));
    rig.thread->StepForward();
    ASSERT_EQ(rig.calls->size(), 2u);
    EXPECT_EQ(rig.calls->back().flags, 0x420000);
}

// The last shown frame is of camera 0, but only camera 1 is selected (mask 0x0002). Returning to
// it would show a camera the user has turned off, so the step asks as a first step from the play
// start time does.
TEST(LocalThreadTest, RepositionOfAnUnselectedCameraFallsBackToThePlainStep) {
    Rig rig(Source::BoxUnit);
    playtest::FakeAudioWindow window;
    rig.owner.sound = 1;
    rig.thread->AttachAudioOutput(&window);
    rig.thread->SetCameraSelect(0x0002);
    CSIBoxFrameID last;
    last.Set(static_cast<uint32_t>(kStart.GetTotalDay()), static_cast<uint32_t>(kStart.GetCSecPDay()), 0);
    rig.thread->GetAudioPlayer()->SetCurVideoPlayBoxFrameID(&last);
    rig.Answer(2404);
    rig.thread->StepForward();
    ASSERT_EQ(rig.calls->size(), 1u);
    EXPECT_EQ(rig.calls->front().flags, 0xE30000);
}

// While the audio window collects sound, pictures are held back so that they do not run ahead of
// it. The exception is a camera's first frame, which fills its cell at once.
TEST(LocalThreadTest, WithSoundNothingShowsWhileTheWindowCollects) {
    Rig rig(Source::BoxUnit);
    playtest::FakeAudioWindow window;
    rig.owner.sound = 1;
    rig.thread->AttachAudioOutput(&window);
    rig.thread->SetPlayStatus(PLAY_FORWARD);
    const CVTime t0 = kStart + 100;
    rig.Answer(FrameBytes(0, t0, 0, t0));
    rig.thread->PlayForward(); // a camera's first frame shows at once
    ASSERT_EQ(rig.owner.ShownCount(), 1u);

    // From here on the frames at 10, 20 and 30 after the first go into the queue, and none is
    // shown.
    window.collecting = 1;
    for (int i = 1; i <= 3; ++i) {
        rig.Answer(FrameBytes(0, t0 + 10 * i, size_t(i), t0));
        rig.thread->PlayForward();
    }
    EXPECT_EQ(rig.owner.ShownCount(), 1u) << "frames wait in the audio queue";

    // The window gave up collecting with its device stopped: the oldest queued frame shows next.
    window.collecting = 0;
    // This read only gives the thread a turn: its own frame, at 40, joins the queue behind the
    // three that wait there.
    rig.Answer(FrameBytes(0, t0 + 40, 4, t0));
    rig.thread->PlayForward();
    const auto shown = rig.owner.TakeShown();
    // The picture from before the collecting is still in the list, so the new one is the second;
    // its time shows that the queue gives out its oldest frame first.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].time, t0 + 10);
}

// Mask 0x0001 leaves a single camera, whose sound can play alone; 0x0003 adds camera 1 and ends
// that. The added camera counts as not yet shown, because its decoder has had no key frame.
TEST(LocalThreadTest, SelectingOneCameraPlaysItsSoundAloneAndANewCameraWaitsForAKeyFrame) {
    Rig rig(Source::BoxUnit);
    rig.thread->SetCameraSelect(0x0001);
    EXPECT_EQ(rig.thread->IsOneCameraPlay(), 1);
    rig.Answer(FrameBytes(0, kStart, 0, kStart));
    rig.thread->CheckPlayReturnValue(0);
    rig.Answer(2404);
    rig.thread->SetCameraSelect(0x0003);
    EXPECT_EQ(rig.thread->IsOneCameraPlay(), 0);
    EXPECT_TRUE(rig.thread->IsCameraFirst(1));
}

// The backup data asks the controller and gets 0x11; the removable drive's table row points to the
// index manager, which gives 0x22.
TEST(LocalThreadTest, MonthMaskComesFromTheControllerOrTheIndexBySource) {
    int mask = 0;
    CVTime day = kStart;
    Rig box(Source::BoxUnit);
    EXPECT_EQ(box.thread->GetMonthInDay(day, 0, &mask), 0);
    EXPECT_EQ(mask, 0x11);
    Rig drive(Source::Removable);
    EXPECT_EQ(drive.thread->GetMonthInDay(day, 0, &mask), 0);
    EXPECT_EQ(mask, 0x22);
}

// The kind code travels in dwLast. Each rig is a temporary that lives to the end of its statement,
// so the pointer into its thread is still valid when dwLast is read.
TEST(LocalThreadTest, PlayDataCarriesTheSourceKind) {
    EXPECT_EQ(Rig(Source::BoxUnit).thread->GetCurrentPlayDataInfo()->dwLast, kPlaySourceBackup);
    EXPECT_EQ(Rig(Source::Removable).thread->GetCurrentPlayDataInfo()->dwLast, kPlaySourceRemovable);
    EXPECT_EQ(Rig(Source::SearchData).thread->GetCurrentPlayDataInfo()->dwLast, kPlaySourceSearchData);
}

TEST(LocalThreadTest, SearchDataFolderWithoutBoxFilesReportsNoRange) {
    Rig rig(Source::SearchData);
    CVTime first{2000, 1, 1, 0, 0, 0, 0}, last = first;
    // Values that no answer would give by chance, so it can be seen that they were left alone. The
    // call still returns 0: a folder without box files is no error, it just has no range to
    // report.
    long boxes = 7, frames = 7;
    EXPECT_EQ(rig.thread->GetTimeZone(first, last, &boxes, &frames), 0);
    EXPECT_EQ(first, CVTime(2000, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ(boxes, 7);
}

// The missing window is told by its own code and no audio player is made, so the steps later find
// no sound and play silently.
TEST(LocalThreadTest, AttachWithoutAWindowPlaysWithoutSound) {
    Rig rig(Source::BoxUnit);
    EXPECT_EQ(rig.thread->AttachAudioOutput(nullptr), PLAY_ERR_NO_AUDIO_WINDOW);
    EXPECT_EQ(rig.thread->GetAudioPlayer(), nullptr);
}

// Walks the output through its states. A change asked for in the wrong state has no effect, and
// the state is shared with the window in both directions: it also follows when the window starts
// the device itself.
TEST(PlayAudioOutTest, StateFollowsTheDeviceAndIsSharedWithTheWindow) {
    playtest::FakeAudioWindow window;
    CPlayAudioOut audio;
    audio.AttachOutput(&window);
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStateStopped);
    audio.Pause();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStateStopped) << "pause only while playing";
    audio.Stop();
    EXPECT_EQ(window.closes, 0) << "a stopped output is not touched";
    window.SetState(CPlayAudio2::kStatePlaying); // the window started its device
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePlaying);
    audio.Resume();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePlaying) << "resume only while paused";
    audio.Pause();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePaused);
    audio.Resume();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStatePlaying);
    audio.Stop();
    EXPECT_EQ(audio.GetState(), CPlayAudio2::kStateStopped);
    // Two stops were asked for, but the first met a stopped output, so the window was closed once.
    EXPECT_EQ(window.closes, 1);
    // With no audio frame played there is nothing to compare the video with: the gap call answers
    // 1 and leaves the caller's value at 77, and the range comparison answers 3.
    int gap = 77;
    CSIBoxFrameID video;
    EXPECT_EQ(audio.GetFrameGap(&video, &gap), 1);
    EXPECT_EQ(gap, 77);
    EXPECT_EQ(audio.CompareFrameRange(&video), 3);
    EXPECT_EQ(audio.GetAudioFrameID(), nullptr);
}

} // namespace
