/*
 * Plays recorded video, with sound when it is on, from an IPlayReader, one step of the play thread
 * at a time. A step moves the reader, which leaves a frame in m_pCurFrame; DisplayFrame then skips
 * it, brings the camera's decoder up to it, holds it to its recorded time or passes it through the
 * sound queue, and ShowCurrent draws it. While m_bPlayFirst is set a step positions from
 * m_timeStart, otherwise it goes on from the reader's place. With sound on, the reader runs ahead
 * of the picture on show, so changes of direction and single steps first go back to that picture.
 * SetReader must have supplied a reader before a step runs.
 */
#include "source/center/playback/ThreadPlayLocal.h"

#include "libs/engine/BufferCodes.h"
#include "libs/engine/BufferPlay2.h"
#include "libs/engine/PlayCodes.h"
#include "libs/playengine/DizudeDlgPlayback.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/VUtil.h"
#include "source/center/playback/PlayAudioOut.h"
#include "source/center/playback/PlaybackTime.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <thread>

namespace {

// The reader's flag words of the steps (bits in ReadController2.h).
constexpr long kForwardFirst = 0xE30000;
// Equals kForwardFirst without 0xA10000; the backward pair differs by the same bits. Forward and
// backward words differ in 0x020000 against 0x040000.
constexpr long kForwardNext = 0x420000;
constexpr long kBackwardFirst = 0xE50000;
constexpr long kBackwardNext = 0x440000;
constexpr long kMoveFirst = 0xE30010;
constexpr long kMoveLastDayEnd = 0x650000;
// The catch-up words belong to different arguments: this one goes with the key frame's id,
// kCatchUpNext with no id, and kCatchUpBack with the id of the frame first wanted.
constexpr long kCatchUpKey = 0x5C0010;
constexpr long kCatchUpNext = 0x4A0000;
constexpr long kCatchUpBack = 0x5A0000;
constexpr long kReposition = 0xDC0000;

constexpr uint8_t kTypeDependent = 3;
constexpr uint8_t kCodecOwn = 101;
constexpr uint8_t kCodecOwnKeyed = 121;

// PutFrame results after which the queue holds the frame. A full queue counts too; after a result
// not listed here the caller still owns the frame and must delete it.
bool IsQueueOwned(long rc) {
    return rc == BUF_OK || rc == BUF_ERR_FULL || rc == PLAY_ERR_AUDIO_FULL || rc == PLAY_ERR_OUTPUT_STOPPED;
}

// The comparison ignores case, and a name must be longer than the extension: "a.BIX" matches
// ".bix", a file called just ".bix" does not. A folder that cannot be opened counts as having no
// match.
bool FolderHas(const std::string& folder, const char* extension) {
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(vdb::LocalPath(folder), ec)) {
        const std::string name = item.path().filename().string();
        const size_t n = std::strlen(extension);
        if (name.size() > n && strcasecmp(name.c_str() + name.size() - n, extension) == 0)
            return true;
    }
    return false;
}

} // namespace

CThreadPlayLocal::CThreadPlayLocal(const PlayOutlets& outlets, const LocalSourceTraits& traits,
                                   const std::string& folder, const GUID& siteSuid,
                                   const CVIFManager* siteInfo)
    : CThreadPlayPictures(outlets), m_traits(traits), m_folder(folder) {
    if (siteInfo)
        *m_pSiteInfo = *siteInfo;
    FillPlayData(siteSuid);
}

// A reader whose creation failed is still kept, so the destructor can call Destroy on it;
// m_bReadController stays 0 to mark it unusable.
void CThreadPlayLocal::SetReader(std::unique_ptr<IPlayReader> reader, long createResult) {
    m_pReader = std::move(reader);
    m_bReadController = m_pReader && createResult == 0 ? 1 : 0;
}

// The thread ends first because its steps use the frame and the reader released after it.
CThreadPlayLocal::~CThreadPlayLocal() {
    EndThread();
    DestroyFrame();
    if (m_pReader)
        m_pReader->Destroy();
}

long CThreadPlayLocal::FillPlayData(const GUID& siteSuid) {
    tagPLAYSOURCEINFO info{};
    info.siteSuid = siteSuid;
    // A folder path longer than the field is cut and still terminated. The copy below needs
    // bySource to be at least as large as tagPLAYSOURCEINFO.
    std::snprintf(info.szFolder, sizeof info.szFolder, "%s", m_folder.c_str());
    std::memcpy(m_PlayData.bySource, &info, sizeof info);
    m_PlayData.dwLast = m_traits.kindCode;
    return 0;
}

// --- small helpers ---

bool CThreadPlayLocal::SoundSwitch() const {
    return m_pOwner && m_pOwner->GetAudioPlaySwitch() != 0;
}

// Stricter than SoundSwitch: the owner's switch and this thread's own audio state must both be on.
// Resets and repositioning ask for the switch alone, so they also act when sound is not active
// here.
bool CThreadPlayLocal::IsAudioActive() const {
    return SoundSwitch() && IsAudioEnabled();
}

void CThreadPlayLocal::ResetAudio() {
    if (SoundSwitch() && m_pAudioPlay)
        m_pAudioPlay->Reset();
}

// The old frame is freed before the reader is asked, so after a failed move there is no previous
// picture to fall back on, and callers test the result before using m_pCurFrame. The lock keeps
// out the window's thread, which queries the same reader.
long CThreadPlayLocal::Move(long flags, CVTime& time, long camera, CSIBoxFrameID* id) {
    DestroyFrame();
    std::lock_guard lock(m_readerLock);
    return m_pReader->MoveFrame(flags, time, camera, id, &m_pCurFrame);
}

void CThreadPlayLocal::SleepMs(uint32_t ms) {
    if (ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// --- the virtual operations ---

long CThreadPlayLocal::GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames) {
    // Without both file types the call succeeds with the output arguments untouched, so the caller
    // must have set them beforehand.
    if (m_traits.timeZoneNeedsBox && (!FolderHas(m_folder, ".bix") || !FolderHas(m_folder, ".box")))
        return 0;
    std::lock_guard lock(m_readerLock);
    return m_pReader->GetTimeZone(first, last, boxes, frames);
}

// Takes no m_readerLock on purpose: Move holds it for the whole read, and a stop that waited for
// it would arrive after the read it should cut short.
long CThreadPlayLocal::SearchStop(bool stop) {
    if (m_pReader)
        m_pReader->SearchStop(stop ? 1 : 0);
    return 0;
}

long CThreadPlayLocal::AttachAudioOutput(IAudioOutputWindow* window) {
    if (!window)
        return PLAY_ERR_NO_AUDIO_WINDOW;
    auto audio = std::make_unique<CPlayAudioOut>();
    audio->AttachOutput(window);
    m_pAudioPlay = std::move(audio);
    return 0;
}

// The result is 0 both when no camera was found and when the reader is missing or fails; callers
// cannot tell these apart.
uint16_t CThreadPlayLocal::RecordedCameras(const CVTime& from) const {
    if (!m_pReader)
        return 0;
    CVTime time = from;
    long mask = 0;
    std::lock_guard lock(m_readerLock);
    if (m_pReader->GetRecordedCameras(time, kRecordedCameraFrames, &mask) != VDB_OK)
        return 0;
    return static_cast<uint16_t>(mask & 0xFFFF);
}

long CThreadPlayLocal::GetMonthInDay(CVTime& day, long kind, int* mask) {
    if (!mask)
        return VDB_ERR_BAD_ARGUMENT;
    // Asked from the window's thread while the play thread may be moving the same reader.
    std::lock_guard lock(m_readerLock);
    if (m_traits.monthFromIndex) {
        // A failed index search is reported as a month without marks and still returns 0, while
        // the other path passes the reader's code on.
        if (m_pReader->SearchMonthInDate(day, kind, mask) != VDB_OK)
            *mask = 0;
        return 0;
    }
    const long rc = m_pReader->GetMonthInDay(day, mask);
    if (rc != VDB_OK)
        *mask = 0;
    return rc;
}

// Uses the old mask until the end: repositioning checks the shown camera against it, and the
// cameras outside it are marked as first so that newly chosen ones catch up their decoder. Going
// from 0x0003 to 0x0007 marks 0xFFFC, which includes camera 2. Backward play needs no marking,
// since it marks all cameras at each picture.
long CThreadPlayLocal::SetCameraSelect(uint32_t mask) {
    if (mask == m_dwCameraMask)
        return 0;
    if (SoundSwitch() && m_pAudioPlay && m_pAudioPlay->GetCurVideoPlayBoxFrameID())
        RepositionToVideoFrame();
    if (m_nCurStatus == PLAY_BACKWARD)
        SearchStop(true);
    else
        SetCameraFirst(~m_dwCameraMask & 0xFFFF);
    // Audio play mode is 1 for exactly one camera: 0x0004 & 0x0003 is 0, so the mode is 1; 0x0006
    // & 0x0005 is 0x0004, so it is 0.
    SetAudioPlayMode(mask != 0 && (mask & (mask - 1)) == 0 ? 1 : 0);
    const long rc = m_pReader->SetCameraSelect(static_cast<long>(mask));
    m_dwCameraMask = mask;
    return rc;
}

// --- the steps ---

long CThreadPlayLocal::PlayForward() {
    PostPlayButtons(1, 0);
    // Read once so that the flags and the choice of branch below agree even if the sound is
    // switched during the step.
    const bool sound = IsAudioActive();
    long flags = 0;
    if (!sound) {
        flags = SkipBit();
    } else if (m_pOwner && m_pOwner->GetFrameSkipSelection() != 0) {
        // No key-frame-only reading while sound plays.
        m_pOwner->ClearFrameSkipSelection();
        SetFrameSkipCnt(0);
    }
    long result = 0;
    CVTime empty;
    if (m_bPlayFirst) {
        m_pace.Restart();
        result = Move(flags | kForwardFirst, m_timeStart, -1, nullptr);
        if (result == 0)
            result = DisplayFrame(1, Paced::Forward);
    } else if (sound && m_pAudioPlay && m_pAudioPlay->IsAudioBufferFull() &&
               m_pAudioPlay->GetState() == CPlayAudio2::kStatePlaying) {
        // A full sound queue means nothing more may be read yet; this turn shows a queued frame
        // instead, which makes room.
        result = PlayFromAudioBuffer();
    } else {
        result = Move(flags | kForwardNext, empty, -1, nullptr);
        if (result == 0) {
            if (sound) {
                // Not paced: the sound decides when the frame is shown. While no sound is playing,
                // the delay below takes its place.
                result = DisplayFrame(0);
                if (!m_pAudioPlay || m_pAudioPlay->GetState() != CPlayAudio2::kStatePlaying)
                    SleepMs(PlayDelay());
            } else {
                // When play goes on without the sound, this frame's camera is marked as first, so
                // a dependent frame rebuilds its reference through CatchUp.
                if (m_pAudioPlay && m_pAudioPlay->IsAudioStopFirstPlay() && m_pCurFrame &&
                    m_pCurFrame->GetIndex())
                    SetCameraFirst(1u << (m_pCurFrame->GetIndex()->FrameID.GetCamera() & 15));
                SleepDelay(PlayDelay());
                result = DisplayFrame(0, Paced::Forward);
            }
        }
    }
    CheckPlayReturnValue(result);
    return 0;
}

long CThreadPlayLocal::PlayBackward() {
    PostPlayButtons(0, 1);
    // PLAY_RESULT_NOT_SELECTED means there is no shown picture to go back to, and the ordinary
    // backward step runs in this turn. After any other result the reposition was the whole turn.
    long result = PLAY_RESULT_NOT_SELECTED;
    if (SoundSwitch() && m_pAudioPlay && m_pAudioPlay->GetCurVideoPlayBoxFrameID())
        result = RepositionToVideoFrame();
    if (result == PLAY_RESULT_NOT_SELECTED) {
        const long flags = m_traits.backwardKeyOnly ? RC_KEY_ONLY : SkipBit();
        CVTime empty;
        if (m_bPlayFirst) {
            m_pace.Restart();
            result = Move(flags | kBackwardFirst, m_timeStart, -1, nullptr);
            if (result == 0)
                result = DisplayFrame(1, Paced::Backward);
        } else {
            result = Move(flags | kBackwardNext, empty, -1, nullptr);
            if (result == 0) {
                SleepDelay(PlayDelay());
                // Going backward, the decoder holds a later picture, which is no reference for
                // this one, so all cameras are marked as first and a dependent frame is caught up
                // from its key frame.
                result = DisplayFrame(1, Paced::Backward);
            }
        }
    }
    ResetAudio();
    CheckPlayReturnValue(result);
    return 0;
}

long CThreadPlayLocal::MoveFirst() {
    CVTime dayStart, dayEnd;
    playback::GetLocalDayZone(m_timeStart, m_pSiteInfo->GetTimeZoneInfo(), dayStart, dayEnd);
    m_timeStart = dayStart;
    ResetAudio();
    long result = Move(kMoveFirst, m_timeStart, -1, nullptr);
    if (result == 0)
        result = DisplayFrame(1);
    CheckPlayReturnValue(result);
    // Tested after CheckPlayReturnValue, like the same test in MoveLast and StepCommon; the status
    // becomes paused only if m_bPlayFirst is clear by then.
    if (!m_bPlayFirst)
        SetPlayStatus(PLAY_PAUSED);
    return 0;
}

long CThreadPlayLocal::MoveLast() {
    CVTime dayStart, dayEnd;
    playback::GetLocalDayZone(m_timeStart, m_pSiteInfo->GetTimeZoneInfo(), dayStart, dayEnd);
    long flags = 0;
    // Sources differ in how the last frame is found: either with a flag word of its own from the
    // exact day end, or with an ordinary backward start from the day end with its seconds cleared.
    // m_timeStart takes whichever time was used.
    if (m_traits.lastAtDayEnd) {
        flags = kMoveLastDayEnd;
    } else {
        CVTime::ClearSecond(dayEnd);
        flags = kBackwardFirst;
    }
    m_timeStart = dayEnd;
    ResetAudio();
    long result = Move(flags | SkipBit(), m_timeStart, -1, nullptr);
    if (result == 0)
        result = DisplayFrame(1);
    CheckPlayReturnValue(result);
    if (!m_bPlayFirst)
        SetPlayStatus(PLAY_PAUSED);
    return 0;
}

long CThreadPlayLocal::StepBackward() {
    return StepCommon(false);
}

long CThreadPlayLocal::StepForward() {
    return StepCommon(true);
}

// One step and then a pause. With a picture still noted by the sound player, the first turn only
// returns the reader to it, because queued frames have carried the reader further.
long CThreadPlayLocal::StepCommon(bool forward) {
    if (SoundSwitch() && m_pAudioPlay && m_pAudioPlay->GetCurVideoPlayBoxFrameID()) {
        const long r = RepositionToVideoFrame();
        if (r != PLAY_RESULT_NOT_SELECTED) {
            // The status stays: the step itself runs at the next turn.
            ResetAudio();
            return 0;
        }
    }
    long flags = SkipBit();
    // Replaces the skip bit rather than adding to it.
    if (!forward && m_traits.backwardKeyOnly)
        flags = RC_KEY_ONLY;
    CVTime empty;
    long result = 0;
    if (m_bPlayFirst) {
        result = Move(flags | (forward ? kForwardFirst : kBackwardFirst), m_timeStart, -1, nullptr);
        if (result == 0)
            result = DisplayFrame(1);
    } else {
        result = Move(flags | (forward ? kForwardNext : kBackwardNext), empty, -1, nullptr);
        // A forward step follows the decoder's last picture and can build on it; a backward one
        // cannot, so it marks the cameras as first.
        if (result == 0)
            result = DisplayFrame(forward ? 0 : 1);
    }
    CheckPlayReturnValue(result);
    // A skipped frame showed nothing, so the status stays and the next turn steps again until a
    // picture appears.
    if (!m_bPlayFirst && result != PLAY_RESULT_SKIPPED)
        SetPlayStatus(PLAY_PAUSED);
    ResetAudio();
    return 0;
}

long CThreadPlayLocal::IdleStopped() {
    // Play after a pause or a stop paces from its first frame again.
    m_pace.Restart();
    PostPlayButtons(0, 0);
    ResetAudio();
    SleepMs(kIdleSleepMs);
    return 0;
}

// Pauses the sound instead of resetting it as IdleStopped does, so its queue can go on:
// AudioHandOff and PlayFromAudioBuffer resume a paused player.
long CThreadPlayLocal::IdlePaused() {
    m_pace.Restart();
    PostPlayButtons(0, 0);
    if (m_pAudioPlay)
        m_pAudioPlay->Pause();
    SleepMs(kIdleSleepMs);
    return 0;
}

long CThreadPlayLocal::DisplayFrameQuillaSearch() {
    ResetAudio();
    long result = Move(kForwardFirst, m_timeStart, -1, nullptr);
    if (result == 0)
        result = DisplayFrame(1);
    // The next Play starts again from the time shown.
    m_bPlayFirst = 1;
    (void)result;
    return 0;
}

// --- showing a frame ---

long CThreadPlayLocal::DisplayFrame(int first, Paced paced) {
    // Remembered for CatchUp, which can read many frames and gives up when the requested status no
    // longer equals this one. On return the frame has been shown, queued or dropped, and the
    // result says which failures occurred.
    const int noted = m_nCurStatus;
    int camera = 0;
    if (const long rc = CheckCurrentFrame(camera))
        return rc;
    if (IsFrameSkip(camera) && !IsAudioActive()) {
        DestroyFrame();
        return PLAY_RESULT_SKIPPED;
    }
    if (first)
        SetCameraFirst(0xFFFF);
    // Must precede the catch-up, which feeds reference frames to this camera's decoder.
    MatchDecoder(camera, m_pCurFrame->GetIndex()->byCodecType);
    if (IsCameraFirst(camera) && m_pCurFrame->GetIndex()->byFrameType == kTypeDependent) {
        const long rc = CatchUp(camera, noted);
        if (rc != 0)
            return rc;
        if (!m_pCurFrame)
            return PLAY_RESULT_NO_FRAME;
    }
    if (m_bExit) {
        DestroyFrame();
        return PLAY_RESULT_EXIT;
    }
    // Held to its recorded time; a frame not yet due when a new status is asked for is not shown
    // (the next Play starts again from the last frame shown).
    const int asked = m_nNextStatus.load();
    // Pacing applies only without sound. A change of the requested status or the thread's exit
    // ends the wait early, and the frame is dropped as cancelled.
    if (paced != Paced::No && !IsAudioActive() &&
        !HoldToPace(m_pCurFrame->GetIndex()->GetFrameTime(), paced == Paced::Forward,
                    [this, asked] { return m_nNextStatus.load() != asked || m_bExit; })) {
        DestroyFrame();
        return PLAY_RESULT_CANCELLED;
    }
    // A camera's first picture bypasses the queue and is shown at once; later ones go through it.
    if (IsAudioActive() && !IsCameraFirst(camera) && m_pAudioPlay) {
        bool queued = false;
        const long rc = AudioHandOff(camera, queued);
        if (queued || rc != 0)
            return rc;
    }
    return ShowCurrent();
}

// Gives the decoder the pictures a dependent frame builds on. It moves to the key frame, then
// walks forward handing over each frame until the wanted one is reached, which is left in
// m_pCurFrame for the caller to show. With the key at 100 and the wanted frame at 103, frames 100,
// 101 and 102 become references and 103 stays in the slot.
long CThreadPlayLocal::CatchUp(int camera, int noted) {
    const CSIBoxIndex* h = m_pCurFrame->GetIndex();
    const uint8_t codec = h->byCodecType;
    if (m_traits.catchUp == CatchUpKind::ByCodec && codec != kCodecOwn && codec != kCodecOwnKeyed)
        return 0;
    // Copied before the first Move, which frees the frame h points into.
    CSIBoxFrameID wanted = h->FrameID;
    CSIBoxFrameID key = h->IFrameID;
    const long wantedCamera = wanted.GetCamera();
    CVTime empty;
    long rc = Move(kCatchUpKey, empty, camera, &key);
    // Without its key frame the wanted frame is loaded again and shown without a rebuilt
    // reference; an error is returned only if that move fails too.
    if (rc != 0) {
        CVTime again;
        rc = Move(kCatchUpBack, again, wantedCamera, &wanted);
        return rc;
    }
    if (m_traits.catchUp == CatchUpKind::ByCodec && codec == kCodecOwnKeyed) {
        // The keyed codec needs only its key frame as the reference.
        BYTE* data = nullptr;
        long length = 0;
        m_pCurFrame->GetVideoBuffer(&data, &length);
        m_Decoder[camera].SetReferenceFrame(data, length);
        CVTime again;
        return Move(kCatchUpBack, again, wantedCamera, &wanted);
    }
    for (;;) {
        if (noted == PLAY_BACKWARD)
            SleepMs(1);
        BYTE* data = nullptr;
        long length = 0;
        m_pCurFrame->GetVideoBuffer(&data, &length);
        if (m_Decoder[camera].SetReferenceFrame(data, length) != 0)
            break; // the frame stays in the slot and is shown as it is
        CVTime next;
        rc = Move(kCatchUpNext, next, camera, nullptr);
        if (rc != 0) {
            // The walk broke off: the stop state is cleared so the reader can return to the wanted
            // frame, and the next step continues from there. The frame itself is discarded and the
            // first error returned.
            DestroyFrame();
            m_pReader->SearchStop(0);
            CVTime back;
            Move(kCatchUpBack, back, wantedCamera, &wanted);
            DestroyFrame();
            return rc;
        }
        // On exit or a new request the walk ends early, and the frame reached so far stays in the
        // slot.
        if (m_bExit || m_nNextStatus != noted)
            break;
        if (CVUtil::FrameIDCompareTime(&m_pCurFrame->GetIndex()->FrameID, &wanted) == 0)
            break;
    }
    return 0;
}

// Holds m_pCurFrame until the sound reaches it. Stopped sound, a status other than forward, or
// sound that ceases to play ends the wait with 0, and the frame is shown at once. On exit the
// frame is freed.
long CThreadPlayLocal::WaitForSound() {
    if (m_pAudioPlay->GetState() == CPlayAudio2::kStateStopped) {
        if (!m_pAudioPlay->IsBufferCreated())
            m_pAudioPlay->AudioSyncInit();
        return 0;
    }
    CSIBoxFrameID id = m_pCurFrame->GetIndex()->FrameID;
    m_pAudioPlay->CompareFrameRange(&id);
    for (;;) {
        if (m_pAudioPlay->IsFrameDisplay(id))
            break;
        if (m_bExit) {
            m_pAudioPlay->Stop();
            DestroyFrame();
            return PLAY_RESULT_EXIT;
        }
        if (m_nNextStatus != PLAY_FORWARD || m_pAudioPlay->GetState() != CPlayAudio2::kStatePlaying)
            break;
        m_pAudioPlay->CompareFrameRange(&id);
        SleepMs(kAudioWaitPollMs);
    }
    return 0;
}

// Puts the new frame into the sound queue and, when due, takes one out to show, which may be a
// different frame. With queued set there is nothing to show in this turn; with queued clear and
// result 0, m_pCurFrame is the frame to draw.
long CThreadPlayLocal::AudioHandOff(int camera, bool& queued) {
    if (m_pAudioPlay->GetState() == CPlayAudio2::kStatePaused)
        m_pAudioPlay->Resume();
    CVFrame2* frame = m_pCurFrame;
    // Cleared before PutFrame so that a later DestroyFrame cannot free a frame the queue now owns.
    m_pCurFrame = nullptr;
    const long r = m_pAudioPlay->PutFrame(frame, camera == GetAudioPlayingCamera());
    if (!IsQueueOwned(r))
        delete frame;
    if (m_pAudioPlay->IsBufferCreated()) {
        // The window still collects its first sound: the frame waits in the queue.
        queued = true;
        return 0;
    }
    // A frame is taken out only when the queue is full or the result lies between the two audio
    // codes; otherwise the new frame just waits.
    if (r != BUF_ERR_FULL && (r < PLAY_ERR_NO_AUDIO_QUEUED || r > PLAY_ERR_OUTPUT_STOPPED)) {
        queued = true;
        return 0;
    }
    if (m_pAudioPlay->GetFrame(&m_pCurFrame) != BUF_OK || !m_pCurFrame) {
        queued = true;
        return 0;
    }
    return WaitForSound();
}

long CThreadPlayLocal::PlayFromAudioBuffer() {
    if (m_pAudioPlay->GetState() == CPlayAudio2::kStatePaused)
        m_pAudioPlay->Resume();
    DestroyFrame();
    if (m_pAudioPlay->GetFrame(&m_pCurFrame) != BUF_OK || !m_pCurFrame)
        return PLAY_RESULT_NO_FRAME;
    const long rc = WaitForSound();
    if (rc != 0)
        return rc;
    return ShowCurrent();
}

// Notes the picture's id with the sound player only if it was really drawn; RepositionToVideoFrame
// later returns the reader to that id.
long CThreadPlayLocal::ShowCurrent() {
    CSIBoxIndex shown;
    const long result = ShowPicture(shown);
    // The sound follows the picture shown last.
    if (result == 0 && IsAudioActive() && m_pAudioPlay)
        m_pAudioPlay->SetCurVideoPlayBoxFrameID(&shown.FrameID);
    return result;
}

long CThreadPlayLocal::RepositionToVideoFrame() {
    const tagBOX_FRAMEID2* shown = m_pAudioPlay ? m_pAudioPlay->GetCurVideoPlayBoxFrameID() : nullptr;
    if (!shown)
        return PLAY_RESULT_NOT_SELECTED;
    // Copied before Stop acts on the player that supplied the pointer.
    CSIBoxFrameID id = *shown;
    const int camera = id.GetCamera();
    m_pAudioPlay->Stop();
    // The range test comes first so the shift stays within the mask. A camera no longer selected
    // has no picture to return to, though the sound has been stopped by then.
    if (camera >= kCameras || !(m_dwCameraMask & (1u << camera)))
        return PLAY_RESULT_NOT_SELECTED;
    CVTime empty;
    long result = Move(kReposition, empty, camera, &id);
    if (result == 0)
        result = DisplayFrame(1);
    // Released only after success, and after DisplayFrame, since ShowCurrent can note the id again
    // while drawing.
    if (result == 0)
        m_pAudioPlay->ReleaseCurVideoPlayBoxFrameID();
    return result;
}
