// The playback threads of video on this computer's own disks (backup data, a removable drive or
// the now-screen store, and the search cache played without the site) share all their logic:
// this one implementation, with a table of the few points where the sources differ. Each step
// moves the reader to one frame, catches its camera up from its key frame when it must, passes
// the frame through the playback audio when sound is on (the video waits for the sound), decodes
// it and hands the picture and its site-local time to the main window through the picture step
// it shares with the remote thread (CThreadPlayPictures). Played without sound, the frames keep
// the pace they were recorded at, as the remote thread's do.
#pragma once

#include "source/center/playback/PlayReader.h"
#include "source/center/playback/ThreadPlayPictures.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CVIFManager;

// The play data information of a playback source (the base leaves its layout to us).
struct tagPLAYSOURCEINFO {
    uint32_t dwConstitution; // non-zero when the reader has a store's box list
    uint32_t dwIndexManager; // non-zero when the reader has the store's time index
    GUID siteSuid;
    char szFolder[260];
};
static_assert(sizeof(tagPLAYSOURCEINFO) == sizeof(tagPLAYDATAINFO::bySource));

// How the key frame a dependent frame needs is caught up.
enum class CatchUpKind {
    Full,    // fetch the key frame, decode forward to the wanted frame
    ByCodec, // codec 101: Full; 121: decode the key frame only; others: none
};

// The points where the local sources differ.
struct LocalSourceTraits {
    uint32_t kindCode;
    CatchUpKind catchUp;
    bool backwardKeyOnly;  // backward play and steps read key frames only
    bool lastAtDayEnd;     // Move last: the end of the local day (0x650000), else its last minute
    bool monthFromIndex;   // the month mask from the store's index manager
    bool timeZoneNeedsBox; // the recorded range only for a folder with box files
};

class CThreadPlayLocal : public CThreadPlayPictures {
public:
    // Frames the audio hand-off waits at most in 1 ms polls for the sound to reach a frame.
    static constexpr uint32_t kAudioWaitPollMs = 1;
    static constexpr uint32_t kIdleSleepMs = 2;
    // Frames RecordedCameras looks at at most: a minute of sixteen cameras at 30 frames a second.
    static constexpr long kRecordedCameraFrames = 16 * 30 * 60;

    ~CThreadPlayLocal() override;

    long GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames) override;
    long SearchStop(bool stop) override;
    long AttachAudioOutput(IAudioOutputWindow* window) override;
    long PlayForward() override;
    long PlayBackward() override;
    long MoveFirst() override;
    long MoveLast() override;
    long StepBackward() override;
    long StepForward() override;
    long IdleStopped() override;
    long IdlePaused() override;
    long SetCameraSelect(uint32_t mask) override;
    long GetMonthInDay(CVTime& day, long kind, int* mask) override;
    // Status 8 (time-line display): the frame at the play start time is shown, then the thread
    // pauses (the base's loop turns a 0 into a pause).
    long DisplayFrameQuillaSearch() override;

    // The cameras the source recorded from a time on (bit n for camera n; 0 when it has nothing
    // there). Asked of the reader before the thread runs, while nothing else reads it.
    uint16_t RecordedCameras(const CVTime& from) const;

    const LocalSourceTraits& Traits() const { return m_traits; }
    IPlayReader* Reader() const { return m_pReader.get(); }
    const std::string& Folder() const { return m_folder; }

protected:
    CThreadPlayLocal(const PlayOutlets& outlets, const LocalSourceTraits& traits, const std::string& folder,
                     const GUID& siteSuid, const CVIFManager* siteInfo);
    // Takes the reader; createResult is its Create answer (0: the loop may run).
    void SetReader(std::unique_ptr<IPlayReader> reader, long createResult);

private:
    bool SoundSwitch() const;
    bool IsAudioActive() const;
    void ResetAudio();
    long Move(long flags, CVTime& time, long camera, CSIBoxFrameID* id);
    long SkipBit() const { return m_nFrameSkipCount > 0 ? RC_KEY_ONLY : 0; }
    void SleepMs(uint32_t ms);
    // Play and Reverse without sound hold the frame to its recorded pace in their direction (the
    // sound paces the pictures while it plays); the steps show theirs at once.
    enum class Paced { No, Forward, Backward };
    long DisplayFrame(int first, Paced paced = Paced::No);
    long CatchUp(int camera, int noted);
    long AudioHandOff(int camera, bool& queued);
    long WaitForSound();
    long ShowCurrent();
    long PlayFromAudioBuffer();
    long RepositionToVideoFrame();
    long StepCommon(bool forward);
    long FillPlayData(const GUID& siteSuid);

    LocalSourceTraits m_traits;
    // Held around every call that reads the store's position or box list: the play thread moves
    // the reader while the window asks it for a month's days or the recorded range. SearchStop
    // stays outside, so that it can end a long move that holds the lock.
    mutable std::mutex m_readerLock;
    std::unique_ptr<IPlayReader> m_pReader;
    std::string m_folder;
};
