// Remote playback: one minute of 16 CIF cameras (30 pictures a second each, 480 a second in all)
// played through the remote playback thread from the fake site's recorded store with an empty
// search cache, again with the cache warm, and the same frames through the box-unit reader from
// the local store. Each pass decodes and hands on every picture as playback does. Prints the
// frames per second of each (goal: warm cache within 1.5 times the local reader; a cold cache
// at least real time, 480 frames a second).
//
// The site is answered in memory from the recorded store (the requests and checks of the
// thread and the cache are all there; the socket is not).
#include "bench/BenchSupport.h"
#include "libs/playengine/DizudeDlgPlayback.h"
#include "platform/storerecords/VIFManager.h"
#include "source/center/playback/ThreadPlayBoxUnit.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/tests/RemoteSiteFakes.h"

#include <chrono>
#include <cstdio>

namespace {

constexpr int kPerSecond = 30;
const CVTime kStart{2024, 5, 6, 10, 0, 0, 0};

// A main window that only counts what it is shown.
class CountingOwner : public CDizudeDlgPlayback {
public:
    int UpdatePlayTime(CVTime&, int) override { return 1; }
    void SetPlayHour(int) override {}
    void SetPlayMinute(int) override {}
    void SetPlayButtonState(int, int) override {}
    bool PostMessage(uint32_t, uintptr_t, intptr_t) override { return true; }
    void ShowPlaybackFrame(const CPlaybackPicture&, int) override { ++shown; }
    uint32_t GetPlaybackDelay() override { return 0; }
    int GetFrameSkipSelection() override { return 0; }
    void ClearFrameSkipSelection() override {}
    int GetAudioPlaySwitch() override { return 0; }
    int IsSearchRecording() override { return 1; }
    void EnableSearchCameraButtons(int) override {}
    bool HasSearchPanel() override { return false; }
    void CheckPlayButton(int, int) override {}
    void IndexSearchProgress(int, int) override {}
    long shown = 0;
};

// Plays from the start to the end of the data on the calling thread; frames a second.
double Play(CVThreadPlay& thread, CountingOwner& owner, long& frames) {
    owner.shown = 0;
    thread.SetCameraSelect(0xFFFF);
    thread.SetPlayStartTime(kStart);
    thread.SetPlayFirst();
    thread.SetPlayStatus(PLAY_FORWARD);
    const auto begin = std::chrono::steady_clock::now();
    while (thread.GetNextPlayStatus() == PLAY_FORWARD)
        thread.PlayForward();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    frames = owner.shown;
    return seconds > 0 ? frames / seconds : 0;
}

} // namespace

int main() {
    bench::Scratch scratch("remote_play_bench");
    fakesite::RecordedStore store;
    fakesite::RecordedStore::Plan plan;
    plan.folder = scratch.Path() / "site";
    plan.minutes = 1;
    plan.cameras = 0xFFFF;
    plan.framesPerMinute = 60 * kPerSecond;
    plan.framesPerBox = 4096;
    plan.width = 352;
    plan.height = 288;
    if (!store.Build(plan)) {
        std::printf("the recorded store could not be built\n");
        return 1;
    }
    CVIFManager info;
    CountingOwner owner;
    const std::string cache = (scratch.Path() / "cache").string();
    long cold = 0, warm = 0, local = 0;
    double coldRate = 0, warmRate = 0, localRate = 0;
    {
        playtest::StoreSite site(store);
        CThreadPlayCenterDizude thread(&owner, &site, &info, cache);
        coldRate = Play(thread, owner, cold);
    }
    {
        playtest::StoreSite site(store);
        CThreadPlayCenterDizude thread(&owner, &site, &info, cache);
        warmRate = Play(thread, owner, warm);
    }
    {
        CThreadPlayBoxUnit thread(&owner, plan.folder.string(), GUID{}, &info);
        localRate = Play(thread, owner, local);
    }
    std::printf("one minute of 16 CIF cameras at %d pictures a second (%d frames a second in all)\n",
                kPerSecond, 16 * kPerSecond);
    std::printf("box-unit reader, local store (baseline): %8.0f frames/s  (%ld frames)\n", localRate, local);
    std::printf("remote thread, cold cache:               %8.0f frames/s  (%ld frames; goal >= %d)\n",
                coldRate, cold, 16 * kPerSecond);
    std::printf("remote thread, warm cache:               %8.0f frames/s  (%ld frames; %.2f x the baseline's "
                "time, goal <= 1.5)\n",
                warmRate, warm, warmRate > 0 ? localRate / warmRate : 0.0);
    return 0;
}
