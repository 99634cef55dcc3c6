// The base of every thread that plays recorded video. Its loop runs one play step per turn by
// the play status the user interface requests; subclasses (the playback sources) supply the
// steps over their reader and hand every read's result to CheckPlayReturnValue, which turns it
// into a status change. The base owns 16 decoders, the site information, the audio player a
// subclass attaches, and per-camera skip counters, watermark results and first-frame marks.
//
// Two threads meet here: the user interface sets statuses and flags, the play thread runs the
// loop. Statuses and flags are single words; a request takes effect at the loop's next turn, and
// SearchStop(1) interrupts a read that is waiting. A step ends by choosing what follows it (a
// pause after a step, a stop after a failed read, the time it reached, whether the next read
// starts afresh); a request the user interface made while the step ran wins over that choice, so
// a Stop or a new time given during a slow read is never overwritten by the read's outcome.
//
// Ending: Exit asks the loop to end and waits at most 6 s. Before the object is deleted its
// loop must have ended and been joined, since the loop calls the subclass: every subclass's
// destructor calls EndThread first (it waits as long as it takes, repeating SearchStop(1)).
#pragma once

#include "libs/videostore/DecodeManager.h"
#include "platform/base/Event.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/ActiveMinutes.h"
#include "platform/tools/VThread.h"
#include "platform/tools/VTime.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CPlayAudio2;
class CVIFManager;
class IAudioOutputWindow;

// The current play data of a playback source; its layout belongs to the subclasses.
struct tagPLAYDATAINFO {
    uint8_t bySource[284];
    uint32_t dwLast; // 1001 in a new thread
};
static_assert(sizeof(tagPLAYDATAINFO) == 288);
static_assert(offsetof(tagPLAYDATAINFO, dwLast) == 284);

// Play statuses.
inline constexpr int PLAY_FORWARD = 0;
inline constexpr int PLAY_BACKWARD = 1;
inline constexpr int PLAY_MOVE_FIRST = 2;
inline constexpr int PLAY_STEP_BACKWARD = 3;
inline constexpr int PLAY_STEP_FORWARD = 4;
inline constexpr int PLAY_MOVE_LAST = 5;
inline constexpr int PLAY_STOPPED = 6;
inline constexpr int PLAY_PAUSED = 7;
inline constexpr int PLAY_SEARCH_DISPLAY = 8;
inline constexpr int PLAY_INDEX_DISPLAY = 9;

// Reader results the base reacts to (anything else stops playback).
inline constexpr long PLAY_RESULT_OK = 0;
inline constexpr long PLAY_RESULT_SKIPPED = 3203;
inline constexpr long PLAY_RESULT_END = 2404;
inline constexpr long PLAY_RESULT_NONE = 2405;
inline constexpr long PLAY_RESULT_NO_CAMERA = 2501;
inline constexpr long PLAY_RESULT_NO_FRAME = 3201;
inline constexpr long PLAY_RESULT_BAD_CAMERA = 3202;
inline constexpr long PLAY_RESULT_CANCELLED = 3101;
inline constexpr long PLAY_ERR_NOT_SUPPORTED = 1002;

class CVThreadPlay : public CVThread {
public:
    static constexpr int kCameras = 16;
    static constexpr uint32_t kExitWaitMs = 6000;
    static constexpr uint32_t kStopRepeatMs = 100; // SearchStop(1) is repeated this often while ending
    static constexpr int kWaterMarkOff = 2;        // watermark result while checking is off
    static constexpr int kWaterMarkNoCamera = 4;   // watermark result of a camera outside 0-15
    static constexpr long kDefaultDecoder = 101;
    static constexpr long kDefaultOutput = 202;

    CVThreadPlay();
    ~CVThreadPlay() override;

    unsigned ThreadProc(void* param) override;
    void* ThreadParam() override { return nullptr; }
    // Raises the thread, asks the loop to end, interrupts a waiting read and waits up to 6 s for
    // the loop's end. The object must still not be deleted before EndThread.
    void Exit() override;
    virtual long GetTimeZone(CVTime& first, CVTime& last, long* boxes, long* frames);
    virtual long SearchStop(bool stop) = 0;
    virtual long AttachAudioOutput(IAudioOutputWindow* window) = 0;
    virtual long PlayForward() = 0;
    virtual long PlayBackward() = 0;
    virtual long MoveFirst() = 0;
    virtual long MoveLast() = 0;
    virtual long StepBackward() = 0;
    virtual long StepForward() = 0;
    virtual long IdleStopped() = 0;
    virtual long IdlePaused() = 0;
    virtual void SetAudioPlayback(int value, int camera);
    virtual int GetAudioPlayingCamera() { return m_nAudioPlayingCamera; }
    virtual long SetCameraSelect(uint32_t mask) = 0;
    virtual long GetMonthInDay(CVTime& month, long reserved, int* mask);
    // The index search of the search panel hands the thread the index list's selected masks
    // (kinds 2 and 3) and the search control's active minutes before it asks for status 9; the
    // thread keeps them (GetISearchSelectedMask, GetISearchActiveMinutes).
    virtual void ISearchSetSelectedMask(int kind, uint32_t mask);
    virtual void ISearchSetActiveMinute(const CActiveMinutes& minutes);
    virtual void SetFrameSkipCnt(long count);
    // Status 8 (time-line display): the frame at the play start time is shown; 0 then pauses.
    virtual long DisplayFrameQuillaSearch() = 0;
    // Status 9 (index display): the index row chosen has made its time the play start time, and
    // the frame there is shown as the time-line display shows it.
    virtual long DisplayFrameIndexSearch();
    virtual void SetPlayStatus(int status, void* reserved = nullptr);
    virtual int GetCurrPlayStatus() { return m_nCurStatus; }
    virtual CVIFManager* GetVSiteInformation() { return m_pSiteInfo.get(); }
    virtual void CheckPlayReturnValue(long result, int reserved = 0);
    virtual int ReportPlayTime(CVTime& time, int mode) = 0;
    virtual void _InitMember();

    // Ends the loop and joins it, however long a step takes to notice.
    void EndThread();

    int IsPlaying() const { return m_nCurStatus == PLAY_FORWARD; }
    int IsBackPlaying() const { return m_nCurStatus == PLAY_BACKWARD; }
    // A new play time may be chosen while stopped or paused, and while one frame is being shown
    // for the time chosen last (that display ends in a pause anyway; the new time replaces it).
    int IsPossibleTimeChange() const;
    int GetPrevPlayStatus() const { return m_nPrevStatus; }
    int GetNextPlayStatus() const { return m_nNextStatus; }
    // Stops, and the next read starts at the play start time.
    void SetPlayFirst();
    int IsPlayFirst() const { return m_bPlayFirst; }
    // The time the next read starts at. Set by the loop's step, it yields to a time asked for
    // meanwhile: false then, and the time asked for stands.
    bool SetPlayStartTime(const CVTime& time);
    CVTime GetPlayStartTime() const {
        std::lock_guard guard(m_requestLock);
        return m_timeStart;
    }
    CVFrame2* GetVFrame() const { return m_pCurFrame; }
    // 1 skip, 0 show: with a skip count set only every skip-count-th key frame of a camera shows.
    int IsFrameSkip(int camera);
    // Every decoder anew with these types. 1.
    int ChangeDecompressType(long decoderType, long outputType);
    void SetCameraFirst(uint32_t mask);
    bool IsCameraFirst(int camera) const;
    void SetWaterMarkCheck(bool on) { m_bWaterMarkCheck.store(on); }
    bool IsWaterMarkCheck() const { return m_bWaterMarkCheck.load(); }
    // The watermark result of the camera's last shown picture. The play thread sets it and the
    // window reads it while it paints, so each camera's result is one atomic word.
    int GetWaterMarkStatus(int camera) const;
    int IsAudioPlaying();
    void EnableAudio(bool on) { m_bAudioEnabled = on; }
    bool IsAudioEnabled() const { return m_bAudioEnabled; }
    void SetAudioPlayMode(int oneCamera) { m_bOneCameraPlay = oneCamera; }
    int IsOneCameraPlay() const { return m_bOneCameraPlay; }
    void SetSearchMode(int mode) { m_nSearchMode = mode; }
    int GetSearchMode() const { return m_nSearchMode; }
    int IsReadControllerCreate() const { return m_bReadController; }
    void SetCurrentPlayDataInfo(tagPLAYDATAINFO info) { m_PlayData = info; }
    tagPLAYDATAINFO* GetCurrentPlayDataInfo() { return &m_PlayData; }
    CPlayAudio2* GetAudioPlayer() const { return m_pAudioPlay.get(); }
    // What the index search handed over last; 0 and no minutes before it did.
    uint32_t GetISearchSelectedMask(int kind) const;
    CActiveMinutes GetISearchActiveMinutes() const;
    // Set by the loop when it ends; Exit waits on it.
    plat::Event& GetThreadEndEvent() { return m_hEndEvent; }

protected:
    CDecodeManager m_Decoder[kCameras];
    CVTime m_timeStart;
    std::atomic<int> m_nCurStatus{PLAY_STOPPED};
    plat::Event m_hEndEvent{false, false};
    std::atomic<int> m_bPlayFirst{1};
    int m_nFrameSkip[kCameras] = {};
    long m_nFrameSkipCount = 0;
    CVFrame2* m_pCurFrame = nullptr; // the frame being shown; the subclass sets and frees it
    std::atomic<bool> m_bWaterMarkCheck{false};
    std::atomic<int> m_nWaterMark[kCameras] = {};
    bool m_bCameraFirst[kCameras] = {};
    uint32_t m_dwCameraMask = 0;
    std::atomic<int> m_bReadController{0};
    std::atomic<int> m_nPrevStatus{PLAY_STOPPED};
    std::atomic<int> m_nNextStatus{PLAY_STOPPED};
    int m_bOneCameraPlay = 0;
    std::unique_ptr<CPlayAudio2> m_pAudioPlay; // made by AttachAudioOutput
    tagPLAYDATAINFO m_PlayData{};
    int m_nSearchMode = 0;
    std::unique_ptr<CVIFManager> m_pSiteInfo;
    int m_nAudioPlayback = 0;
    int m_nAudioPlayingCamera = 0;
    bool m_bAudioEnabled = true;

private:
    // One turn of the loop at the status taken.
    void RunStep(int status);
    void StopAudio();
    // True on the loop's own thread: a status, flag or time set there is the running step's
    // follow-up, anything else is a request.
    bool OnLoopThread() const { return std::this_thread::get_id() == m_loopThread.load(); }
    // The play-first flag as a step's outcome or a request would set it.
    void SetPlayFirstFlag(int value);

    std::atomic<std::thread::id> m_loopThread{};
    // Guards the requested status, the play-first flag and the start time against the race
    // between a request and a step's follow-up; counts the requests so that the loop can tell
    // whether one came during the turn it runs.
    mutable std::mutex m_requestLock;
    unsigned m_nStatusRequests = 0;   // requests of a play status (a move or a pause, a stop)
    unsigned m_nPositionRequests = 0; // requests of a start time or of a fresh start there
    unsigned m_nTurnStatusRequests = 0;
    unsigned m_nTurnPositionRequests = 0;
    // The index search's hand-over: set on the user-interface thread, read on any.
    static constexpr int kIndexMaskKinds = 4;
    mutable std::mutex m_indexLock;
    uint32_t m_dwIndexMask[kIndexMaskKinds] = {};
    CActiveMinutes m_indexMinutes;
};
