// The remote playback thread: its move loop against a scripted cache controller (what it asks
// the site for each answer, the cache's free-space rule), and whole plays against the fake site's
// recorded store with the real cache, played again from the cache and then without the site.
#include "platform/storerecords/VIFManager.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/ThreadPlayCenterLocal.h"
#include "source/center/playback/tests/PlaybackFixtures.h"
#include "source/center/playback/tests/RemoteSiteFakes.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

namespace {

using playtest::FrameBytes;
using playtest::RecordingOwner;

const CVTime kStart{2024, 5, 6, 10, 0, 0, 0};

// A cache controller whose moves answer from a script and whose cache calls are counted.
class ScriptedCache : public CRCCenterDizudeSearch2 {
public:
    struct Answer {
        long code = 0;
        int32_t outBox = 0;
        long outSubId = 0;
        std::vector<uint8_t> frame; // with code 0
    };

    long Create(const char*, CVIFManager*) override { return 0; }
    long MoveFrame(long flags, long, CSIBoxFrameID*, unsigned long, tagIDENTIFY*, long, tagIDENTIFY* outBox,
                   long* outSubId, CVFrame2** frame) override {
        moves.push_back(flags);
        *frame = nullptr;
        if (answers.empty())
            return 2404;
        const Answer a = answers.front();
        answers.pop_front();
        outBox->lBoxID = a.outBox;
        *outSubId = a.outSubId;
        if (a.code == 0)
            *frame = playtest::MakeFrame(a.frame);
        return a.code;
    }
    long IsBoxExist(const tagIDENTIFY*) override { return cachedCount >= 0 ? 0 : 2805; }
    long GetItemCount(const tagIDENTIFY*, unsigned long* count) override {
        *count = static_cast<unsigned long>(cachedCount);
        return 0;
    }
    long AddBox(const CSIhBoxFileIndex*) override {
        ++addedBoxes;
        return 0;
    }
    long IsSubIDExist(const tagIDENTIFY*, long) override { return 0; }
    long AddIndex(const tagIDENTIFY*, long, const CSIBoxIndex*, long) override {
        ++addedBlocks;
        return 0;
    }
    long AddIndex(long, const CSIBoxIndex*, long) override {
        ++addedBlocks;
        return 0;
    }
    long WriteFrame(CVFrame2*) override {
        ++written;
        return 0;
    }
    long RemoveFirstBox() override {
        ++removed;
        return 0;
    }

    std::deque<Answer> answers;
    std::vector<long> moves;
    long cachedCount = -1; // -1: the header is not cached
    int addedBoxes = 0, addedBlocks = 0, written = 0, removed = 0;
};

// Index record of a frame as the cache hands it out: no picture, its number in the first word.
std::vector<uint8_t> IndexOnly(int camera, const CVTime& time, int type, uint32_t number) {
    auto bytes = FrameBytes(camera, time, type == 1 ? 0 : 1, time);
    CSIBoxIndex h;
    std::memcpy(static_cast<void*>(&h), bytes.data(), sizeof h);
    h.dwLead = number;
    h.dwDataLen = 0;
    h.byFrameType = static_cast<uint8_t>(type);
    bytes.assign(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
    return bytes;
}

// The index record n of a box of the store as the cache hands it out.
std::vector<uint8_t> StoredIndexOnly(const fakesite::RecordedStore& store, int32_t box, uint32_t n) {
    CSIBoxIndex h = store.Headers(box).at(n);
    h.dwLead = n;
    h.dwDataLen = 0;
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&h), reinterpret_cast<uint8_t*>(&h) + sizeof h);
}

// Numbers of the key frames of a box of the store.
std::vector<uint32_t> KeyRecords(const fakesite::RecordedStore& store, int32_t box) {
    std::vector<uint32_t> keys;
    const auto headers = store.Headers(box);
    for (uint32_t i = 0; i < headers.size(); ++i)
        if (headers[i].byFrameType == 1)
            keys.push_back(i);
    return keys;
}

struct Rig {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    RecordingOwner owner;
    std::unique_ptr<playtest::StoreSite> site;
    ScriptedCache* cache = nullptr;
    std::unique_ptr<CThreadPlayCenterDizude> thread;
    int freeAsked = 0;

    explicit Rig(int64_t freeMB = 1 << 20) {
        fakesite::RecordedStore::Plan plan;
        plan.folder = station.Root() / "site";
        plan.minutes = 2;
        EXPECT_TRUE(store.Build(plan));
        site = std::make_unique<playtest::StoreSite>(store);
        auto scripted = std::make_unique<ScriptedCache>();
        cache = scripted.get();
        CVIFManager info;
        thread = std::make_unique<CThreadPlayCenterDizude>(
            owner.Outlets(), site.get(), &info, (station.Root() / "cache").string(), std::move(scripted));
        thread->SetPaceClock(playtest::InstantPaceClock());
        thread->SetFreeSpace([this, freeMB](const std::string&) {
            ++freeAsked;
            return freeMB;
        });
    }
    long Move(long flags) {
        CVTime empty;
        CVFrame2* frame = nullptr;
        const long rc = thread->MoveFrame(flags, &empty, -1, nullptr, &frame);
        if (frame)
            shownFrames.push_back(*frame->GetIndex());
        delete frame;
        return rc;
    }
    std::vector<CSIBoxIndex> shownFrames;
};

TEST(RemoteThreadTest, MissingHeaderAndBlockAreFetchedAndTheMoveRepeated) {
    Rig rig;
    rig.cache->answers.push_back({2805, 1, 0, {}});
    rig.cache->answers.push_back({2705, 1, 0, {}});
    rig.cache->answers.push_back({0, 1, 0, IndexOnly(0, kStart, 1, 0)});
    EXPECT_EQ(rig.Move(0x420000), 0);
    const std::vector<long> flags = {0x420000, 0x420021, 0xC20000};
    EXPECT_EQ(rig.cache->moves, flags);
    EXPECT_EQ(rig.site->headers, 1);
    EXPECT_EQ(rig.cache->addedBoxes, 1);
    EXPECT_EQ(rig.site->blocks, 1);
    EXPECT_EQ(rig.cache->addedBlocks, 1);
    EXPECT_EQ(rig.site->frames, 1);
    ASSERT_EQ(rig.shownFrames.size(), 1u);
    EXPECT_GT(rig.shownFrames[0].dwDataLen, 0u) << "the picture was fetched";
    EXPECT_EQ(rig.cache->written, 1);
}

TEST(RemoteThreadTest, DependentFrameWithoutItsKeyFrameIsDroppedAndTheMoveGoesOn) {
    Rig rig;
    // Camera 5 records nothing at the site: the key frame a pending camera asks for is refused.
    rig.cache->answers.push_back({0, 1, 0, IndexOnly(5, kStart, 3, 3)});
    rig.cache->answers.push_back({0, 1, 0, IndexOnly(0, kStart, 1, 0)});
    EXPECT_EQ(rig.Move(0x420000), 0);
    ASSERT_EQ(rig.cache->moves.size(), 2u);
    EXPECT_EQ(rig.cache->moves[1], 0x420000);
    EXPECT_EQ(rig.site->frames, 2);
    ASSERT_EQ(rig.shownFrames.size(), 1u);
    EXPECT_EQ(rig.shownFrames[0].FrameID.GetCamera(), 0);
    EXPECT_EQ(rig.cache->written, 1) << "a key frame fetched for a pending camera is not cached";
}

TEST(RemoteThreadTest, GrownBoxHeaderIsFetchedAgain) {
    struct Case {
        long cached;
        int fetched;
    };
    // The store's first box has 32 records on the site.
    for (const Case c : {Case{-1, 1}, Case{20, 1}, Case{32, 0}, Case{40, 0}}) {
        SCOPED_TRACE(c.cached);
        Rig rig;
        rig.cache->cachedCount = c.cached;
        rig.cache->answers.push_back({2404, 0, 0, {}});
        CVTime at = kStart;
        CVFrame2* frame = nullptr;
        EXPECT_EQ(rig.thread->MoveFrame(0xE30000, &at, -1, nullptr, &frame), 2404);
        EXPECT_EQ(rig.site->lookups, 1);
        EXPECT_EQ(rig.site->headers, c.fetched);
        EXPECT_EQ(rig.cache->addedBoxes, c.fetched);
    }
}

TEST(RemoteThreadTest, SmallDiskLosesOneBoxPerHundredCachedFrames) {
    Rig rig(5); // 5 MB free: below the reserve
    const auto keys = KeyRecords(rig.store, 1);
    ASSERT_FALSE(keys.empty());
    for (uint32_t i = 0; i < 250; ++i)
        rig.cache->answers.push_back({0, 1, 0, StoredIndexOnly(rig.store, 1, keys[i % keys.size()])});
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(rig.Move(0x420000), 0) << i;
    EXPECT_EQ(rig.cache->written, 250);
    EXPECT_EQ(rig.freeAsked, 3);
    EXPECT_EQ(rig.cache->removed, 3);
}

TEST(RemoteThreadTest, RecordingSwitchOffWritesNothing) {
    Rig rig(5);
    rig.owner.recording = 0;
    const auto keys = KeyRecords(rig.store, 1);
    ASSERT_FALSE(keys.empty());
    for (uint32_t i = 0; i < 3; ++i)
        rig.cache->answers.push_back({0, 1, 0, StoredIndexOnly(rig.store, 1, keys[0])});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.Move(0x420000), 0);
    EXPECT_EQ(rig.shownFrames.size(), 3u);
    EXPECT_EQ(rig.cache->written, 0);
    EXPECT_EQ(rig.freeAsked, 0);
    EXPECT_EQ(rig.cache->removed, 0);
}

TEST(RemoteThreadTest, UnusableSiteAnswersStopPlayback) {
    Rig rig;
    rig.site->refuse = true;
    rig.thread->SetPlayStatus(PLAY_FORWARD);
    rig.thread->PlayForward();
    EXPECT_EQ(rig.thread->GetNextPlayStatus(), PLAY_STOPPED);
    EXPECT_EQ(rig.owner.ShownCount(), 0u);
    EXPECT_TRUE(rig.cache->moves.empty()) << "nothing is moved on a refused time look-up";
}

// A read whose site request fails: on its own it stops playback and starts afresh next time;
// when a stop asked meanwhile cut the request short it was cancelled, so the thread pauses where
// it stood and a step goes on from there.
TEST(RemoteThreadTest, ASiteRequestCutShortByAStopPausesWhereItStood) {
    struct Case {
        const char* what;
        bool stopAsked;
        int next;
        int first;
    };
    const Case cases[] = {
        {"the site fails", false, PLAY_STOPPED, 1},
        {"a stop cuts the request short", true, PLAY_PAUSED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.thread->SetPlayStatus(PLAY_FORWARD);
        if (c.stopAsked)
            rig.thread->SearchStop(true);
        rig.site->refuse = true; // a stopped request answers as a refused one does
        rig.thread->PlayForward();
        EXPECT_EQ(rig.thread->GetNextPlayStatus(), c.next);
        EXPECT_EQ(rig.thread->IsPlayFirst(), c.first);
    }
}

TEST(RemoteThreadTest, SkipCountZeroWhilePlayingMakesEveryCameraPendingAgain) {
    Rig rig;
    rig.cache->answers.push_back({0, 1, 0, IndexOnly(0, kStart, 1, 0)});
    rig.thread->SetPlayStatus(PLAY_FORWARD);
    rig.thread->CheckPlayReturnValue(0);
    rig.thread->PlayForward();
    EXPECT_EQ(rig.owner.ShownCount(), 1u);
    EXPECT_EQ(rig.thread->GetPendingCameras() & 1u, 0u);
}

TEST(RemoteThreadTest, APictureOfADayTheWindowRefusesIsNotShownAndStopsPlay) {
    Rig rig;
    rig.owner.acceptTime = [](const CVTime&) { return 0; };
    rig.cache->answers.push_back({0, 1, 0, IndexOnly(0, kStart, 1, 0)});
    rig.thread->SetPlayStatus(PLAY_FORWARD);
    rig.thread->CheckPlayReturnValue(0);
    rig.thread->PlayForward();
    EXPECT_EQ(rig.owner.ShownCount(), 0u);
    EXPECT_EQ(rig.thread->GetNextPlayStatus(), PLAY_STOPPED);
    EXPECT_NE(rig.thread->GetPendingCameras() & 1u, 0u) << "the camera still waits for its first picture";
}

TEST(RemoteThreadTest, CacheReserveFollowsTheStationFileSystem) {
    Rig rig;
    EXPECT_EQ(rig.thread->GetReserveMB(), CThreadPlayCenterDizude::kReserveStationMB);
    EXPECT_EQ(CThreadPlayCenterDizude::CacheFolder(
                  'D', GUID{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}}),
              "D:\\vdb\\DizudeSearch\\01020304-0506-0708-090A-0B0C0D0E0F10");
}

// --- whole plays over the recorded store and the real cache ---

struct Played {
    CVTime time;
    int camera;
};

std::vector<Played> PlayToTheEnd(CVThreadPlay& thread, RecordingOwner& owner, const CVTime& from) {
    // Every picture thread holds its frames to the recorded pace: here on a clock that passes at once.
    if (auto* pictures = dynamic_cast<CThreadPlayPictures*>(&thread))
        pictures->SetPaceClock(playtest::InstantPaceClock());
    thread.SetPlayStartTime(from);
    thread.SetPlayFirst();
    thread.SetPlayStatus(PLAY_FORWARD);
    for (int turn = 0; turn < 400 && thread.GetNextPlayStatus() == PLAY_FORWARD; ++turn)
        thread.PlayForward();
    std::vector<Played> out;
    for (const auto& s : owner.TakeShown())
        out.push_back({s.time, s.camera});
    return out;
}

// A site whose next picture request meets what the window asks for while it waits (Stop, another
// time): the request ends with 3001, as a stopped request does.
class StopDuringPicture : public playtest::StoreSite {
public:
    using StoreSite::StoreSite;
    long GetFrame(const tagIDENTIFY* box, long selector1, long selector2, CVFrame2** frame) override {
        if (stopNext) {
            stopNext();
            stopNext = nullptr;
            return kFailed;
        }
        return StoreSite::GetFrame(box, selector1, selector2, frame);
    }
    std::function<void()> stopNext;
};

// Stop pressed while the next frame's picture comes from the site: the move is cancelled, the
// thread pauses, and -1 then shows the frame before the one on show, not the one on show again.
TEST(RemoteThreadTest, AStopDuringAPictureFetchLeavesTheReaderAtTheFrameShown) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "site";
    plan.minutes = 2;
    ASSERT_TRUE(store.Build(plan));
    CVIFManager info;
    RecordingOwner owner;
    StopDuringPicture site(store);
    CThreadPlayCenterDizude thread(owner.Outlets(), &site, &info, (station.Root() / "cache").string());
    thread.SetPaceClock(playtest::InstantPaceClock());
    thread.SetPlayStartTime(kStart);
    thread.SetPlayFirst();
    thread.SetPlayStatus(PLAY_FORWARD);
    for (int n = 0; n < 3; ++n)
        thread.PlayForward();
    const auto shown = owner.TakeShown();
    ASSERT_EQ(shown.size(), 3u);

    site.stopNext = [&] { thread.SetPlayStatus(PLAY_PAUSED); };
    thread.PlayForward();
    EXPECT_EQ(thread.GetNextPlayStatus(), PLAY_PAUSED);
    EXPECT_EQ(thread.IsPlayFirst(), 0) << "the next step goes on from where it stood";
    EXPECT_TRUE(owner.TakeShown().empty());

    thread.SearchStop(false); // the loop's next turn
    thread.SetPlayStatus(PLAY_STEP_BACKWARD);
    thread.StepBackward();
    const auto back = owner.TakeShown();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].time, shown[1].time);
    EXPECT_EQ(back[0].camera, shown[1].camera);
}

// Another minute clicked on the time line while the frame of the minute clicked before comes from
// the site: the thread's loop ends that display without a picture and shows the new minute, not
// the one before it again, and pauses there.
TEST(RemoteThreadTest, AMinuteChosenWhileTheLastOneLoadsIsTheOneShown) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "site";
    plan.minutes = 2;
    plan.fixedCameraPictures = true; // key frames only: each minute starts with its own picture
    ASSERT_TRUE(store.Build(plan));
    CVIFManager info;
    RecordingOwner owner;
    StopDuringPicture site(store);
    CThreadPlayCenterDizude thread(owner.Outlets(), &site, &info, (station.Root() / "cache").string());
    ASSERT_TRUE(thread.IsReadControllerCreate());
    const CVTime next = kStart + 60 * 100;
    // What the search panel asks of the thread for a click on a recorded minute.
    auto choose = [&](const CVTime& minute) {
        thread.SetPlayStatus(PLAY_STOPPED);
        thread.SetPlayStartTime(minute);
        thread.SetPlayFirst();
        thread.SetPlayStartTime(minute);
        thread.SetPlayStatus(PLAY_SEARCH_DISPLAY);
    };
    // The click on the next minute comes from the window's thread while the loop waits for the
    // first minute's picture.
    site.stopNext = [&] { std::thread([&] { choose(next); }).join(); };
    ASSERT_TRUE(thread.CreateVThread());
    choose(kStart);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(owner.ShownCount() > 0 && thread.GetCurrPlayStatus() == PLAY_PAUSED) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto shown = owner.TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].time, next);
    EXPECT_EQ(thread.GetCurrPlayStatus(), PLAY_PAUSED);
    EXPECT_EQ(thread.GetPlayStartTime(), next);
}

TEST(RemoteThreadTest, SecondPlayOfADayComesFromTheCacheAndPlaysWithoutTheSite) {
    testing_support::TempStation station;
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = station.Root() / "site";
    plan.minutes = 2;
    ASSERT_TRUE(store.Build(plan));
    const std::string cache = (station.Root() / "cache").string();
    CVIFManager info;
    RecordingOwner owner;
    const size_t recorded = store.Headers(1).size() + store.Headers(2).size();

    playtest::StoreSite first(store);
    std::vector<Played> once;
    {
        CThreadPlayCenterDizude thread(owner.Outlets(), &first, &info, cache);
        ASSERT_TRUE(thread.IsReadControllerCreate());
        once = PlayToTheEnd(thread, owner, kStart);
    }
    ASSERT_EQ(once.size(), recorded);
    EXPECT_EQ(once.front().time, kStart);
    EXPECT_EQ(first.frames, int(recorded));

    playtest::StoreSite second(store);
    std::vector<Played> twice;
    {
        CThreadPlayCenterDizude thread(owner.Outlets(), &second, &info, cache);
        twice = PlayToTheEnd(thread, owner, kStart);
    }
    ASSERT_EQ(twice.size(), once.size());
    for (size_t i = 0; i < once.size(); ++i) {
        EXPECT_EQ(twice[i].time, once[i].time) << i;
        EXPECT_EQ(twice[i].camera, once[i].camera) << i;
    }
    EXPECT_EQ(second.frames, 0) << "every picture came from the cache";
    EXPECT_EQ(second.blocks, 0);

    // The search-data thread plays the same frames from the cache folder alone.
    CThreadPlayCenterLocal local(owner.Outlets(), cache, GUID{}, &info);
    ASSERT_TRUE(local.IsReadControllerCreate());
    const auto offline = PlayToTheEnd(local, owner, kStart);
    ASSERT_EQ(offline.size(), once.size());
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(offline[i].time, once[i].time) << i;
}

TEST(RemoteThreadTest, DayRecordMapIsEnumeratedPerMinuteAndCamera) {
    Rig rig;
    struct Seen {
        long kind;
        int camera;
        CVTime minute;
        long value;
    };
    std::vector<Seen> seen;
    CVTime day = kStart;
    CVTime::ClearLCSecPDay(day, nullptr);
    day = CVTime(kStart.GetTotalDay(), 0);
    ASSERT_EQ(rig.thread->EnumDayRecordMap(
                  day,
                  [](long kind, int camera, const CVTime& minute, long value, void* user) {
                      static_cast<std::vector<Seen>*>(user)->push_back({kind, camera, minute, value});
                  },
                  &seen),
              0);
    // Two minutes of cameras 0 and 1, six frames each.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].minute, kStart);
    EXPECT_EQ(seen[0].camera, 0);
    EXPECT_EQ(seen[1].camera, 1);
    EXPECT_EQ(seen[2].minute, kStart + 6000);
    EXPECT_EQ(seen[0].value, 6);
    rig.site->refuse = true;
    EXPECT_EQ(rig.thread->EnumDayRecordMap(
                  day, [](long, int, const CVTime&, long, void*) {}, nullptr),
              3001);
}

} // namespace
