#include "libs/engine/PlayAudio2.h"
#include "libs/playengine/DizudeDlgPlayback.h"
#include "libs/playengine/VThreadPlay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kBound = 5000; // ms any wait of these tests may take at most

// The main window as a playback thread sees it, and where the thread reports the time it shows.
class FakeOwner : public CDizudeDlgPlayback {
public:
    int UpdatePlayTime(const CVTime& time, int mode) {
        std::lock_guard guard(lock);
        times.push_back(time);
        modes.push_back(mode);
        return 1;
    }
    void SetPlayButtonState(int which, int state) override {
        std::lock_guard guard(lock);
        buttons.push_back(which * 10 + state);
    }
    bool PostMessage(uint32_t, uintptr_t, intptr_t) override { return true; }
    int GetFrameSkipSelection() override { return 0; }
    void ClearFrameSkipSelection() override {}
    int GetAudioPlaySwitch() override { return 0; }
    int IsSearchRecording() override { return 0; }
    void EnableSearchCameraButtons(int) override {}
    bool HasSearchPanel() override { return false; }
    void CheckPlayButton(int, int) override {}
    void IndexSearchProgress(int, int) override {}

    std::mutex lock;
    std::vector<CVTime> times;
    std::vector<int> modes;
    std::vector<int> buttons;
};

// An audio player without output that only notes Stop.
class NoteAudio : public CPlayAudio2 {
public:
    explicit NoteAudio(int* stops) : m_stops(stops) {}
    long AttachOutput(IAudioOutputWindow*) override { return 0; }
    long Reset() override { return 0; }
    long Stop() override {
        ++*m_stops;
        state = kStateStopped;
        return 0;
    }
    long Pause() override { return 0; }
    long Resume() override { return 0; }
    long PutFrame(CVFrame2*) override { return 0; }
    long GetFrameGap(CSIBoxFrameID*, int*) override { return 1; }
    int IsVideoAhead(CSIBoxFrameID*) override { return 0; }
    int CompareFrameRange(CSIBoxFrameID*) override { return 3; }
    long GetState() override { return state; }
    long GetBufferedCount() override { return 0; }
    int IsBufferCreated() override { return 0; }
    tagBOX_FRAMEID2* GetAudioFrameID() override { return nullptr; }
    long state = kStatePlaying;

private:
    int* m_stops;
};

// A playback source over a scripted reader: every step is noted, reports the result the test
// set for it, and a step may be told to wait like a reader until SearchStop(1) reaches it.
class ScriptedPlay : public CVThreadPlay {
public:
    explicit ScriptedPlay(FakeOwner* owner = nullptr) : m_owner(owner) {}
    ~ScriptedPlay() override { EndThread(); }

    long SearchStop(bool stop) override {
        if (stop && watchRequestStops && !OnLoopThreadForTest()) {
            // A loaded machine: the requester is slow to deliver its stop, and the loop turns
            // meanwhile. The status the loop runs when the stop lands is noted.
            const int before = m_nCurStatus;
            for (int i = 0; i < 2000 && m_nCurStatus == before; ++i)
                std::this_thread::yield();
            statusAtRequestStop.push_back(m_nCurStatus);
        }
        std::lock_guard guard(lock);
        stops.push_back(stop ? 1 : 0);
        if (stop) {
            ++stopRequests;
            wake.Set();
        }
        return 0;
    }
    long AttachAudioOutput(IAudioOutputWindow*) override {
        m_pAudioPlay = std::make_unique<NoteAudio>(&audioStops);
        return 0;
    }
    long PlayForward() override { return Step(PLAY_FORWARD); }
    long PlayBackward() override { return Step(PLAY_BACKWARD); }
    long MoveFirst() override { return Step(PLAY_MOVE_FIRST); }
    long MoveLast() override { return Step(PLAY_MOVE_LAST); }
    long StepBackward() override { return Step(PLAY_STEP_BACKWARD); }
    long StepForward() override { return Step(PLAY_STEP_FORWARD); }
    long IdleStopped() override { return Idle(PLAY_STOPPED); }
    long IdlePaused() override { return Idle(PLAY_PAUSED); }
    long SetCameraSelect(uint32_t mask) override {
        m_dwCameraMask = mask;
        return 0;
    }
    int ReportPlayTime(CVTime& time, int mode) override {
        return m_owner ? m_owner->UpdatePlayTime(time, mode) : 1;
    }
    // Shows the frame at the start time like a source does: it reads there, then takes the time
    // of the frame it reached (ten seconds on) as the new start time.
    long DisplayFrameQuillaSearch() override {
        const CVTime at = GetPlayStartTime();
        Enter(PLAY_SEARCH_DISPLAY);
        {
            std::lock_guard guard(lock);
            displayedAt.push_back(at);
        }
        SetPlayStartTime(CVTime(at.GetTotalDay(), at.GetCSecPDay() + 1000));
        return 0;
    }

    // Test access to the loop's words.
    void Force(int current, int previous) {
        m_nCurStatus = current;
        m_nPrevStatus = previous;
    }
    void SetReader(bool created) { m_bReadController = created ? 1 : 0; }
    void SetFrame(CVFrame2* frame) { m_pCurFrame = frame; }
    std::vector<int> TakeStops() {
        std::lock_guard guard(lock);
        std::vector<int> out;
        out.swap(stops);
        return out;
    }
    // Waits until a step of the status has run count times in all.
    bool WaitSteps(int status, int count) {
        for (uint32_t waited = 0; waited < kBound; waited += 10) {
            {
                std::lock_guard guard(lock);
                if (ran[status] >= count)
                    return true;
            }
            stepped.Wait(10);
        }
        return false;
    }

    std::mutex lock;
    std::vector<int> stops;
    // Steps run, by status.
    int Ran(int status) {
        std::lock_guard guard(lock);
        return ran[status];
    }

    int ran[10] = {};
    std::atomic<long> result{0};          // what each move step reports (set while the loop runs)
    int waitForStops = 0;                 // a move step waits like a reader for this many SearchStop(1)
    std::atomic<int>* finished = nullptr; // counts the move steps that have returned
    plat::Event* hold = nullptr;          // when set, a step waits for it before it reports
    std::vector<CVTime> displayedAt;      // the start time of every search display
    int stopRequests = 0;
    int audioStops = 0;
    plat::Event wake{false};
    plat::Event stepped{false};

private:
    // Notes the step and waits like a reader: for the stops asked of it, then for the hold.
    void Enter(int status) {
        int until = 0;
        {
            std::lock_guard guard(lock);
            ++ran[status];
            until = stopRequests + waitForStops;
        }
        stepped.Set();
        for (uint32_t waited = 0; waited < kBound; waited += 10) {
            {
                std::lock_guard guard(lock);
                if (stopRequests >= until)
                    break;
            }
            wake.Wait(10);
        }
        if (hold)
            hold->Wait(kBound);
    }
    long Step(int status) {
        Enter(status);
        CVTime t(739000, 100);
        ReportPlayTime(t, 0);
        const long reported = result.load();
        CheckPlayReturnValue(reported);
        // A single step ends in a pause, as the sources' steps do.
        if (status == PLAY_STEP_FORWARD || status == PLAY_STEP_BACKWARD)
            SetPlayStatus(PLAY_PAUSED);
        if (finished)
            ++*finished;
        return reported;
    }
    long Idle(int status) {
        loopThread = std::this_thread::get_id();
        {
            std::lock_guard guard(lock);
            ++ran[status];
        }
        stepped.Set();
        if (pollIdle)
            std::this_thread::yield(); // a source that polls, turning the loop all the time
        else
            wake.Wait(20); // a stopped source idles until something is asked of it
        return 0;
    }
    bool OnLoopThreadForTest() const { return std::this_thread::get_id() == loopThread.load(); }

public:
    std::atomic<bool> pollIdle{false};
    bool watchRequestStops = false;
    std::vector<int> statusAtRequestStop; // written by the requesting thread only
    std::atomic<std::thread::id> loopThread{};

private:
    FakeOwner* m_owner;
};

CVFrame2* KeyFrame(bool key) {
    CSIBoxIndex h;
    h.byFrameType = key ? 1 : 3;
    h.dwDataLen = 8;
    auto* f = new CVFrame2;
    f->Create(&h, nullptr);
    return f;
}

} // namespace

// Which requests take effect and whether they interrupt the read in progress.
TEST(PlayStatus, RequestsAndTheirInterruptions) {
    struct Case {
        int current;
        int request;
        int next;    // next status afterwards (-1: unchanged)
        int stopArg; // SearchStop argument (-1: not called)
    };
    const Case cases[] = {
        {PLAY_FORWARD, PLAY_SEARCH_DISPLAY, -1, -1}, {PLAY_BACKWARD, PLAY_INDEX_DISPLAY, -1, -1},
        {PLAY_PAUSED, PLAY_SEARCH_DISPLAY, 8, 1},    {PLAY_STOPPED, PLAY_INDEX_DISPLAY, 9, 1},
        {PLAY_STOPPED, PLAY_FORWARD, 0, 0},          {PLAY_PAUSED, PLAY_STEP_BACKWARD, 3, 0},
        {PLAY_STOPPED, PLAY_STOPPED, 6, 1},          {PLAY_PAUSED, PLAY_PAUSED, 7, 1},
        {PLAY_FORWARD, PLAY_FORWARD, 0, 0},          {PLAY_FORWARD, PLAY_STEP_FORWARD, 4, 0},
        {PLAY_STEP_FORWARD, PLAY_FORWARD, 0, 0},     {PLAY_STEP_FORWARD, PLAY_STEP_FORWARD, 4, 0},
        {PLAY_BACKWARD, PLAY_STEP_BACKWARD, 3, 0},   {PLAY_STEP_BACKWARD, PLAY_BACKWARD, 1, 0},
        {PLAY_FORWARD, PLAY_BACKWARD, 1, 1},         {PLAY_STEP_BACKWARD, PLAY_STEP_FORWARD, 4, 1},
        {PLAY_FORWARD, PLAY_STOPPED, 6, 1},          {PLAY_FORWARD, PLAY_MOVE_FIRST, 2, 1},
        {PLAY_MOVE_FIRST, PLAY_FORWARD, 0, 1},       {PLAY_MOVE_LAST, PLAY_MOVE_LAST, 5, 1},
        {PLAY_SEARCH_DISPLAY, PLAY_FORWARD, 0, 1},   {PLAY_STEP_FORWARD, PLAY_SEARCH_DISPLAY, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current << " request " << c.request);
        ScriptedPlay play;
        play.Force(c.current, c.current);
        play.TakeStops();
        play.SetPlayStatus(c.request);
        EXPECT_EQ(play.GetNextPlayStatus(), c.next < 0 ? PLAY_STOPPED : c.next);
        EXPECT_EQ(play.TakeStops(), c.stopArg < 0 ? std::vector<int>{} : std::vector<int>{c.stopArg});
        EXPECT_EQ(play.GetCurrPlayStatus(), c.current); // the loop takes it at its next turn
    }
}

// How each reader result changes the requested status, the play-first flag, the sound and the
// frame on show.
TEST(PlayStatus, ReaderResults) {
    struct Case {
        long result;
        int current;
        int previous;
        int firstBefore;
        int next; // -1: unchanged
        int firstAfter;
        int audioStops;
        bool frameCleared;
    };
    const Case cases[] = {
        {0, PLAY_FORWARD, PLAY_FORWARD, 1, -1, 0, 0, false},
        {3203, PLAY_FORWARD, PLAY_FORWARD, 1, -1, 0, 0, false},
        {2404, PLAY_FORWARD, PLAY_FORWARD, 1, 6, 1, 1, false},
        {2405, PLAY_FORWARD, PLAY_FORWARD, 0, 6, 0, 1, false},
        {2501, PLAY_FORWARD, PLAY_FORWARD, 0, 7, 1, 0, true},
        {3201, PLAY_STEP_FORWARD, PLAY_FORWARD, 0, 7, 1, 0, true},
        {3202, PLAY_BACKWARD, PLAY_BACKWARD, 0, 7, 1, 0, true},
        {3101, PLAY_MOVE_FIRST, PLAY_FORWARD, 1, -1, 1, 0, false},
        {3101, PLAY_MOVE_FIRST, PLAY_MOVE_FIRST, 1, 7, 0, 0, false},
        {3101, PLAY_MOVE_LAST, PLAY_PAUSED, 1, -1, 1, 0, false},
        {3101, PLAY_SEARCH_DISPLAY, PLAY_PAUSED, 1, -1, 1, 0, false},
        {3101, PLAY_INDEX_DISPLAY, PLAY_INDEX_DISPLAY, 1, 7, 0, 0, false},
        {3101, PLAY_FORWARD, PLAY_FORWARD, 1, 7, 0, 0, false},
        {1903, PLAY_FORWARD, PLAY_FORWARD, 0, 6, 1, 1, false},
        {3001, PLAY_BACKWARD, PLAY_BACKWARD, 0, 6, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.result << " current " << c.current);
        ScriptedPlay play;
        play.AttachAudioOutput(nullptr);
        play.Force(c.current, c.previous);
        if (!c.firstBefore)
            play.CheckPlayReturnValue(0);
        CVFrame2 frame;
        play.SetFrame(&frame);
        play.CheckPlayReturnValue(c.result);
        EXPECT_EQ(play.GetNextPlayStatus(), c.next < 0 ? PLAY_STOPPED : c.next);
        EXPECT_EQ(play.IsPlayFirst(), c.firstAfter);
        EXPECT_EQ(play.audioStops, c.audioStops);
        EXPECT_EQ(play.GetVFrame() == nullptr, c.frameCleared);
    }
    // Without an audio player the end of the data only stops.
    ScriptedPlay silent;
    silent.Force(PLAY_FORWARD, PLAY_FORWARD);
    silent.CheckPlayReturnValue(2404);
    EXPECT_EQ(silent.GetNextPlayStatus(), PLAY_STOPPED);
    EXPECT_EQ(silent.IsAudioPlaying(), 0);
}

TEST(PlayThread, FrameSkipShowsOneKeyFrameInSkipCount) {
    ScriptedPlay play;
    EXPECT_EQ(play.IsFrameSkip(0), 1); // no frame on show
    std::unique_ptr<CVFrame2> key(KeyFrame(true)), other(KeyFrame(false));
    play.Force(PLAY_FORWARD, PLAY_FORWARD);
    play.SetFrame(other.get());
    EXPECT_EQ(play.IsFrameSkip(0), 0); // no skip count: everything shows
    play.SetFrameSkipCnt(3);
    std::vector<int> shown;
    for (int i = 0; i < 9; ++i) {
        play.SetFrame(key.get());
        shown.push_back(play.IsFrameSkip(2) == 0);
        play.SetFrame(other.get());
        EXPECT_EQ(play.IsFrameSkip(2), 1);
    }
    EXPECT_EQ(shown, std::vector<int>({0, 0, 1, 0, 0, 1, 0, 0, 1}));
    for (int status : {PLAY_MOVE_FIRST, PLAY_MOVE_LAST, PLAY_SEARCH_DISPLAY, PLAY_INDEX_DISPLAY}) {
        play.Force(status, status);
        EXPECT_EQ(play.IsFrameSkip(2), 0) << status;
    }
    play.SetFrame(nullptr);
}

TEST(PlayThread, NewThreadState) {
    ScriptedPlay play;
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(play.GetWaterMarkStatus(c), 2);
        EXPECT_TRUE(play.IsCameraFirst(c));
    }
    EXPECT_EQ(play.GetWaterMarkStatus(16), 4);
    EXPECT_EQ(play.GetWaterMarkStatus(-1), 4);
    EXPECT_EQ(play.GetCurrPlayStatus(), PLAY_STOPPED);
    EXPECT_TRUE(play.IsPossibleTimeChange());
    EXPECT_EQ(play.IsPlayFirst(), 1);
    EXPECT_EQ(play.GetCurrentPlayDataInfo()->dwLast, 1001u);
    EXPECT_NE(play.GetVSiteInformation(), nullptr);
    EXPECT_TRUE(play.IsAudioEnabled());
    EXPECT_EQ(play.ChangeDecompressType(121, 202), 1);
    CVTime month;
    int mask = -1;
    EXPECT_EQ(play.GetMonthInDay(month, 0, &mask), 0);
    EXPECT_EQ(play.GetTimeZone(month, month, nullptr, nullptr), PLAY_ERR_NOT_SUPPORTED);
    play.SetAudioPlayback(1, 5);
    EXPECT_EQ(play.GetAudioPlayingCamera(), 5);
    play.SetPlayFirst();
    EXPECT_EQ(play.GetNextPlayStatus(), PLAY_STOPPED);
}

// A source whose reader was never made: the loop does not run and ends at once.
TEST(PlayThread, WithoutReaderTheLoopEndsAtOnce) {
    ScriptedPlay play;
    ASSERT_TRUE(play.CreateVThread());
    EXPECT_EQ(play.GetThreadEndEvent().Wait(kBound), plat::kWaitObject0);
    EXPECT_EQ(play.GetCurrPlayStatus(), PLAY_STOPPED);
    EXPECT_EQ(play.ThreadWait(kBound), plat::kWaitObject0);
}

// Play forward until the reader reports the end: the status goes back to stopped, the steps
// reported their frame times to the owner, and Exit ends the loop.
TEST(PlayThread, LoopRunsTheRequestedSteps) {
    FakeOwner owner;
    ScriptedPlay play(&owner);
    play.SetReader(true);
    ASSERT_TRUE(play.CreateVThread());
    ASSERT_TRUE(play.WaitSteps(PLAY_STOPPED, 1));
    play.SetPlayStatus(PLAY_FORWARD);
    ASSERT_TRUE(play.WaitSteps(PLAY_FORWARD, 3));
    EXPECT_EQ(play.GetPrevPlayStatus(), PLAY_FORWARD);
    play.result = PLAY_RESULT_END;
    const int before = play.Ran(PLAY_STOPPED);
    ASSERT_TRUE(play.WaitSteps(PLAY_STOPPED, before + 1));
    EXPECT_EQ(play.GetCurrPlayStatus(), PLAY_STOPPED);
    EXPECT_EQ(play.GetPrevPlayStatus(), PLAY_FORWARD);
    {
        std::lock_guard guard(owner.lock);
        ASSERT_GE(owner.times.size(), 3u);
        EXPECT_EQ(owner.times[0], CVTime(739000, 100));
    }
    play.Exit();
    EXPECT_EQ(play.ThreadWait(kBound), plat::kWaitObject0);
}

// Both displays, the time line's (8) and the index's (9), show the frame at the play start time
// and end in a pause.
TEST(PlayThread, SearchAndIndexDisplaysShowTheStartTimeAndPause) {
    for (int status : {PLAY_SEARCH_DISPLAY, PLAY_INDEX_DISPLAY}) {
        ScriptedPlay play;
        play.SetReader(true);
        ASSERT_TRUE(play.CreateVThread());
        ASSERT_TRUE(play.WaitSteps(PLAY_STOPPED, 1));
        const CVTime chosen(739000, 360000);
        play.SetPlayStartTime(chosen);
        play.SetPlayStatus(status);
        ASSERT_TRUE(play.WaitSteps(PLAY_PAUSED, 1)) << status;
        EXPECT_EQ(play.GetPrevPlayStatus(), PLAY_PAUSED) << status;
        {
            std::lock_guard guard(play.lock);
            EXPECT_EQ(play.displayedAt, std::vector<CVTime>{chosen}) << status;
        }
        play.Exit();
    }
}

// The stop that goes with a new status is for the step running when it was asked: however late
// the requester delivers it, it never lands in the step that takes the new status (a chosen
// moment of the time line would then show nothing).
TEST(PlayThread, TheStopOfARequestNeverInterruptsTheStepItStarts) {
    for (int status : {PLAY_SEARCH_DISPLAY, PLAY_INDEX_DISPLAY}) {
        ScriptedPlay play;
        play.SetReader(true);
        play.pollIdle = true;
        ASSERT_TRUE(play.CreateVThread());
        ASSERT_TRUE(play.WaitSteps(PLAY_STOPPED, 1));
        play.watchRequestStops = true;
        play.SetPlayStatus(status);
        play.watchRequestStops = false;
        ASSERT_TRUE(play.WaitSteps(PLAY_SEARCH_DISPLAY, 1)) << status;
        ASSERT_EQ(play.statusAtRequestStop.size(), 1u) << status;
        EXPECT_EQ(play.statusAtRequestStop[0], PLAY_STOPPED) << status;
        play.Exit();
    }
}

// The index search's hand-over is kept for the thread: the masks by kind (a kind outside the
// list is refused) and the active minutes.
TEST(PlayThread, IndexSearchHandOverIsKept) {
    ScriptedPlay play;
    EXPECT_EQ(play.GetISearchSelectedMask(2), 0u);
    EXPECT_FALSE(play.GetISearchActiveMinutes().Any());
    play.ISearchSetSelectedMask(2, 0x0005);
    play.ISearchSetSelectedMask(3, 0x8000);
    play.ISearchSetSelectedMask(4, 0xFFFF);
    play.ISearchSetSelectedMask(-1, 0xFFFF);
    EXPECT_EQ(play.GetISearchSelectedMask(2), 0x0005u);
    EXPECT_EQ(play.GetISearchSelectedMask(3), 0x8000u);
    EXPECT_EQ(play.GetISearchSelectedMask(4), 0u);
    EXPECT_EQ(play.GetISearchSelectedMask(-1), 0u);
    CActiveMinutes minutes;
    minutes.SetActive(600, 3);
    play.ISearchSetActiveMinute(minutes);
    EXPECT_EQ(play.GetISearchActiveMinutes().GetActive(600), 1u << 3);
    EXPECT_EQ(play.GetISearchActiveMinutes(), minutes);
}

// A request made while a step runs is what the loop does next: the step's own outcome (a stop
// after a failed read, a pause after a single step) yields to it. Without a request the outcome
// stands.
TEST(PlayThread, ARequestMadeDuringAStepWinsOverTheStepsOutcome) {
    struct Case {
        const char* what;
        int running;
        long result;
        int request; // -1: none
        int next;    // the status the loop takes after the step
    };
    const Case cases[] = {
        {"Stop while a read fails", PLAY_FORWARD, 3001, PLAY_PAUSED, PLAY_PAUSED},
        {"Stop while a read ends the data", PLAY_FORWARD, PLAY_RESULT_END, PLAY_PAUSED, PLAY_PAUSED},
        {"Stop while a read is cancelled", PLAY_FORWARD, PLAY_RESULT_CANCELLED, PLAY_PAUSED, PLAY_PAUSED},
        {"Play during a single step", PLAY_STEP_FORWARD, PLAY_RESULT_OK, PLAY_FORWARD, PLAY_FORWARD},
        {"Back play during a single step", PLAY_STEP_BACKWARD, PLAY_RESULT_OK, PLAY_BACKWARD, PLAY_BACKWARD},
        {"a failed read alone", PLAY_FORWARD, 3001, -1, PLAY_STOPPED},
        {"a single step alone", PLAY_STEP_FORWARD, PLAY_RESULT_OK, -1, PLAY_PAUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::Event release(true, false);
        ScriptedPlay play;
        play.SetReader(true);
        play.hold = &release;
        play.result = c.result;
        ASSERT_TRUE(play.CreateVThread());
        ASSERT_TRUE(play.WaitSteps(PLAY_STOPPED, 1));
        play.SetPlayStatus(c.running);
        ASSERT_TRUE(play.WaitSteps(c.running, 1)); // the step now waits in its read
        if (c.request >= 0)
            play.SetPlayStatus(c.request);
        const int stoppedBefore = play.Ran(PLAY_STOPPED);
        release.Set();
        ASSERT_TRUE(play.WaitSteps(c.next, c.next == PLAY_STOPPED ? stoppedBefore + 1 : 1));
        if (c.next != PLAY_STOPPED) {
            EXPECT_EQ(play.Ran(PLAY_STOPPED), stoppedBefore) << "the step's outcome overwrote the request";
        }
        play.Exit();
    }
}

// A new time chosen while the frame of the previous one is being fetched: the display is
// allowed to be replaced, and the next display reads at the new time, not at the time the
// first one reached.
TEST(PlayThread, ANewTimeDuringASearchDisplayIsShownNext) {
    const CVTime first(739000, 3600000);
    const CVTime chosen(739000, 3606000);
    plat::Event release(true, false);
    ScriptedPlay play;
    play.SetReader(true);
    play.hold = &release;
    play.SetPlayStartTime(first);
    ASSERT_TRUE(play.CreateVThread());
    ASSERT_TRUE(play.WaitSteps(PLAY_STOPPED, 1));
    play.SetPlayStatus(PLAY_SEARCH_DISPLAY);
    ASSERT_TRUE(play.WaitSteps(PLAY_SEARCH_DISPLAY, 1));
    // What a click on another minute of the time line asks.
    EXPECT_TRUE(play.IsPossibleTimeChange());
    play.SetPlayStatus(PLAY_STOPPED);
    play.SetPlayStartTime(chosen);
    play.SetPlayFirst();
    play.SetPlayStatus(PLAY_SEARCH_DISPLAY);
    release.Set();
    ASSERT_TRUE(play.WaitSteps(PLAY_SEARCH_DISPLAY, 2));
    ASSERT_TRUE(play.WaitSteps(PLAY_PAUSED, 1));
    {
        std::lock_guard guard(play.lock);
        EXPECT_EQ(play.displayedAt, (std::vector<CVTime>{first, chosen}));
    }
    // The display without a request meanwhile took the time it reached.
    EXPECT_EQ(play.GetPlayStartTime(), CVTime(739000, 3607000));
    EXPECT_EQ(play.IsPlayFirst(), 1);
    play.Exit();
}

// Deleting a thread whose step still waits in its reader (as after an Exit that timed out)
// ends and joins the loop first; the step needs the stop asked more than once to notice.
TEST(PlayThread, DeleteEndsAndJoinsTheLoopFirst) {
    std::atomic<int> finished{0};
    auto play = std::make_unique<ScriptedPlay>();
    play->SetReader(true);
    play->waitForStops = 3;
    play->finished = &finished;
    ASSERT_TRUE(play->CreateVThread());
    play->SetPlayStatus(PLAY_FORWARD);
    ASSERT_TRUE(play->WaitSteps(PLAY_FORWARD, 1));
    EXPECT_EQ(finished.load(), 0);
    play.reset(); // the step still waits on the object: the sanitizer would see any use after free
    EXPECT_EQ(finished.load(), 1);
}
