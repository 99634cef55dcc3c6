// The playback part alone, without a window: the thread it owns and ends, the play time the
// threads keep from their own threads, speed and delay, the search cameras, the month's recorded
// days with the calendar, and the search panel's way to the running thread.
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/tests/PlaybackFixtures.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/VUtil.h"
#include "testing/IdlePlayThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A thread that is never started: it notes what it is asked, and when it is ended and deleted.
class NotingThread : public testing_support::RecordingPlayThread {
public:
    explicit NotingThread(std::vector<std::string>* log = nullptr) : m_log(log) { m_bPlayFirst = 0; }
    ~NotingThread() override { Note("deleted"); }
    void Exit() override { Note("exit"); }
    void SetFrameSkipCnt(long count) override { skips.push_back(count); }
    void ClearPlayFirst() { m_bPlayFirst = 0; }

    std::vector<long> skips;

private:
    void Note(const char* what) {
        if (m_log)
            m_log->push_back(what);
    }
    std::vector<std::string>* m_log;
};

CVTime LocalAt(int y, int mo, int d, int h, int mi, int s = 0) {
    CVTime t;
    EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, s, 0, nullptr, 1));
    return t;
}

SYSTEMTIME Local(const CVTime& t) {
    SYSTEMTIME st{};
    EXPECT_TRUE(t.GetLocalSystemTime(nullptr, &st, nullptr));
    return st;
}

class PlaybackPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<NotingThread>(&log);
        thread = owned.get();
        part.Take(std::move(owned));
        thread->SetCurrent(PLAY_PAUSED);
    }

    std::vector<std::string> log;
    int pumped = 0;
    CPlaybackPart part{[this](const std::function<void()>& call) {
        ++pumped;
        log.push_back(part.Thread() ? "pump, thread kept" : "pump, thread gone");
        call();
    }};
    NotingThread* thread = nullptr;
};

} // namespace

TEST_F(PlaybackPartTest, TheThreadEndsOnceWhileItsPointerStaysAndTheSearchPanelLosesIt) {
    // The panel reaches the running thread through the part's controller.
    ASSERT_EQ(part.PanelPlay(), &part.Controller());
    part.PanelPlay()->SetCameraSelect(0x0008);
    EXPECT_EQ(thread->cameraMasks, std::vector<uint32_t>{0x0008});

    const CVIFManager site;
    part.SetSearchSite(&site);
    part.End();
    EXPECT_EQ(log, (std::vector<std::string>{"pump, thread kept", "exit", "deleted"}));
    EXPECT_EQ(part.Thread(), nullptr);
    EXPECT_EQ(part.SearchSite(), nullptr);
    EXPECT_EQ(part.PanelPlay(), nullptr);
    EXPECT_FALSE(part.CanChangeTime());
    EXPECT_EQ(part.Controller().IsPossibleTimeChange(), 0) << "the controller answers as a missing thread";
    part.End();
    EXPECT_EQ(pumped, 1);

    // A new thread in place of a running one ends the old one first; the part's end does not pump.
    log.clear();
    part.Take(std::make_unique<NotingThread>(&log));
    {
        std::vector<std::string> ownLog;
        auto last = std::make_unique<CPlaybackPart>(nullptr);
        last->Take(std::make_unique<NotingThread>(&ownLog));
        last.reset();
        EXPECT_EQ(ownLog, (std::vector<std::string>{"exit", "deleted"}));
    }
    part.Take(std::make_unique<NotingThread>(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"pump, thread kept", "exit", "deleted"}));
}

// A thread that runs its loop; its body returns a while after the loop signalled its end, as a
// body on a loaded machine may.
class LingeringThread : public testing_support::IdlePlayThread {
public:
    LingeringThread() { m_bReadController = 1; }
    ~LingeringThread() override { EndThread(); }
    void Exit() override { CVThreadPlay::Exit(); }
    long IdleStopped() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    }
    unsigned ThreadProc(void* param) override {
        const unsigned rc = CVThreadPlay::ThreadProc(param);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return rc;
    }
};

// The owner's loop turns while its running thread ends, to the body's return: the owner's own
// thread then deletes the thread without waiting for it.
TEST(PlaybackPartEndTest, TheOwnersThreadNeverWaitsForTheRunningThreadsBody) {
    std::vector<std::string> blocked;
    {
        // The window's pump: the call on a worker while the loop turns.
        CPlaybackPart part{[](const std::function<void()>& call) { std::thread(call).join(); }};
        auto running = std::make_unique<LingeringThread>();
        ASSERT_TRUE(running->CreateVThread());
        part.Take(std::move(running));
        playtest::UiThreadMark uiThread(blocked);
        part.End();
        EXPECT_EQ(part.Thread(), nullptr);
    }
    EXPECT_TRUE(blocked.empty()) << blocked.front();
}

TEST_F(PlaybackPartTest, TheFramesTimeKeepsThePlayTimeWithinItsDay) {
    part.SetPanelExists(true);
    const CVTime start = LocalAt(2024, 5, 6, 10, 0, 0);
    struct Row {
        const char* what;
        CVTime frame;
        int mode;
        int status;
        int answer;
        bool moved;
        bool panelTime;
        CVTime after;
    };
    const Row rows[] = {
        {"the same time", start, 0, PLAY_FORWARD, 1, false, false, start},
        {"later that day", LocalAt(2024, 5, 6, 10, 0, 25), 0, PLAY_FORWARD, 1, true, true,
         LocalAt(2024, 5, 6, 10, 0, 25)},
        {"a searched frame", LocalAt(2024, 5, 6, 11, 0, 0), 0, PLAY_SEARCH_DISPLAY, 1, true, false,
         LocalAt(2024, 5, 6, 11, 0, 0)},
        {"another day", LocalAt(2024, 5, 7, 0, 0, 5), 0, PLAY_FORWARD, 0, false, false, start},
        {"past the day's end", LocalAt(2024, 5, 6, 23, 59, 59), 1, PLAY_FORWARD, 1, true, true,
         LocalAt(2024, 5, 6, 23, 59, 0)},
        {"before the day's start", LocalAt(2024, 5, 6, 0, 0, 3), 2, PLAY_BACKWARD, 1, true, true,
         LocalAt(2024, 5, 6, 0, 0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        part.SetPlayTime(start);
        thread->SetPlayStartTime(start);
        thread->SetCurrent(r.status);
        CPlaybackPart::FrameTime result;
        // The threads call from their own thread.
        std::thread([&] { result = part.FollowFrame(r.frame, r.mode); }).join();
        EXPECT_EQ(result.answer, r.answer);
        EXPECT_EQ(result.moved, r.moved);
        EXPECT_EQ(result.panelTime, r.panelTime);
        EXPECT_EQ(part.PlayTime(), r.after);
        EXPECT_EQ(thread->GetPlayStartTime(), r.after);
    }
    // Without a search panel its time line is never asked to follow.
    part.SetPanelExists(false);
    thread->SetCurrent(PLAY_FORWARD);
    EXPECT_FALSE(part.FollowFrame(LocalAt(2024, 5, 6, 12, 0, 0), 0).panelTime);

    // The hour keeps the minute and second, the minute clears the second; a value out of range or
    // the present one changes nothing.
    part.SetPlayTime(LocalAt(2024, 5, 6, 10, 20, 30));
    EXPECT_FALSE(part.SetHour(24));
    EXPECT_FALSE(part.SetHour(10));
    EXPECT_TRUE(part.SetHour(7));
    EXPECT_EQ(part.PlayTime(), LocalAt(2024, 5, 6, 7, 20, 30));
    EXPECT_FALSE(part.SetMinute(60));
    EXPECT_TRUE(part.SetMinute(45));
    EXPECT_EQ(part.PlayTime(), LocalAt(2024, 5, 6, 7, 45, 0));
    EXPECT_EQ(thread->GetPlayStartTime(), part.PlayTime());
}

TEST_F(PlaybackPartTest, ANewPlayTimeGoesToTheThreadOnlyWhileItMayChange) {
    const CVTime first = LocalAt(2023, 3, 3, 10, 42, 0);
    thread->SetCurrent(PLAY_FORWARD);
    EXPECT_FALSE(part.MoveTo(first));
    EXPECT_FALSE(thread->IsPlayFirst());
    EXPECT_NE(part.PlayTime(), first);

    thread->SetCurrent(PLAY_PAUSED);
    ASSERT_TRUE(part.MoveTo(first));
    EXPECT_TRUE(thread->IsPlayFirst()) << "the thread restarts from the first frame of the time";
    EXPECT_EQ(part.PlayTime(), first);
    EXPECT_EQ(thread->GetPlayStartTime(), first);

    // The month's recorded days (the 1st and the 15th; March 2023 starts on a Wednesday, so the
    // 1st is cell 3) and the calendar.
    thread->monthDays = 1u << 0 | 1u << 14;
    EXPECT_EQ(part.AskMonthDays(first), 0);
    EXPECT_EQ(part.MonthDays(), thread->monthDays);
    ASSERT_TRUE(part.RefreshCalendar());
    EXPECT_EQ(part.CalendarCell(), 5);
    EXPECT_FALSE(part.PickDay(16)) << "a day without recordings";
    EXPECT_FALSE(part.PickDay(1)) << "a day of February";
    EXPECT_FALSE(part.PickDay(42));
    thread->ClearPlayFirst();
    const std::optional<CVTime> picked = part.PickDay(17);
    ASSERT_TRUE(picked);
    const SYSTEMTIME st = Local(*picked);
    EXPECT_EQ(st.wDay, 15);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(st.wMinute, 42);
    EXPECT_EQ(part.PlayTime(), *picked);
    EXPECT_EQ(thread->GetPlayStartTime(), *picked);
    EXPECT_TRUE(thread->IsPlayFirst());
    EXPECT_EQ(part.SelectedDayCell(), 17);
    EXPECT_TRUE(part.CalendarDays()[17].selected);
    EXPECT_FALSE(part.PickDay(17)) << "the selected day again";

    // A playing thread keeps its day.
    thread->SetCurrent(PLAY_FORWARD);
    EXPECT_FALSE(part.PickDay(3));
    EXPECT_EQ(part.PlayTime(), *picked);
    EXPECT_EQ(part.SelectedDayCell(), 17);
}

TEST_F(PlaybackPartTest, SpeedDelayAndCamerasReachTheThreadAndTheThreadsReadThem) {
    // A connected site steps 0, 1, 0; a local source 0..3 and down from 0 to 3.
    part.StepSpeed(true, true);
    part.StepSpeed(true, true);
    EXPECT_EQ(part.Speed(), 0);
    part.StepSpeed(false, false);
    EXPECT_EQ(part.Speed(), 3);
    EXPECT_EQ(part.FrameSkip(), 3);
    EXPECT_EQ(thread->skips, (std::vector<long>{1, 0, 3}));
    // A thread clears the skip it took; the window's speed follows once it takes it.
    part.ClearFrameSkip();
    EXPECT_EQ(part.Speed(), 3);
    part.TakeFrameSkip();
    EXPECT_EQ(part.Speed(), 0);

    part.StepDelay(false);
    EXPECT_EQ(part.DelayIndex(), 50);
    EXPECT_EQ(part.DelayMs(), static_cast<uint32_t>(CVUtil::GetDelay(50)));
    part.StepDelay(true);
    EXPECT_EQ(part.DelayIndex(), 0);
    part.SetDelay(4, -5);
    EXPECT_EQ(part.DelayMs(), 0u) << "a negative pause is none";

    part.SetSearchCameras(0x0003);
    EXPECT_TRUE(thread->cameraMasks.empty()) << "kept only";
    part.SelectCameras(0x0010);
    EXPECT_EQ(part.SearchCameras(), 0x0010);
    EXPECT_EQ(thread->cameraMasks, std::vector<uint32_t>{0x0010});

    // The Search command's start: the time, speed 0 and the month asked again.
    part.SetSpeed(2);
    thread->monthDays = 1u << 5;
    const CVTime now = LocalAt(2024, 6, 6, 9, 0, 0);
    part.BeginSearch(now);
    EXPECT_EQ(part.PlayTime(), now);
    EXPECT_EQ(thread->GetPlayStartTime(), now);
    EXPECT_EQ(part.Speed(), 0);
    EXPECT_EQ(part.FrameSkip(), 0);
    EXPECT_EQ(part.MonthDays(), 1u << 5);
    EXPECT_EQ(thread->monthAsks, 1);
}

// A zoomed playback cell reads its camera alone with its sound, and its return reads the search
// cameras again with the sound off; the sound switch set on the way is the window's own switch.
TEST_F(PlaybackPartTest, AZoomedPlaybackCellDrivesTheThreadAndItsReturnRestoresTheSearchCameras) {
    std::atomic<int> windowSwitch{1};
    part.ShareAudioSwitch(windowSwitch);
    part.SetSearchCameras(0x000F);

    part.SelectPlaybackCameras(0x0004);
    part.SetAudioPlayback(-1, 2);
    EXPECT_EQ(thread->GetAudioPlayingCamera(), 2);
    EXPECT_EQ(windowSwitch.load(), 1) << "-1 leaves the switch to decide";

    part.RestorePlaybackCameras();
    part.SetAudioPlayback(0, 0);
    EXPECT_EQ(thread->cameraMasks, (std::vector<uint32_t>{0x0004, 0x000F}));
    EXPECT_EQ(windowSwitch.load(), 0) << "the return turns the window's switch off";

    // The status the cells stop and restore around a click goes to the thread.
    EXPECT_EQ(part.GetPlayStatus(), PLAY_PAUSED);
    part.SetPlayStatus(PLAY_STOPPED);
    EXPECT_EQ(thread->statuses.back(), PLAY_STOPPED);

    // Without a thread: stopped, and the time may change.
    part.End();
    EXPECT_FALSE(part.HasPlaybackThread());
    EXPECT_EQ(part.GetPlayStatus(), PLAY_STOPPED);
    EXPECT_TRUE(part.CanPlaybackChangeTime());
}
