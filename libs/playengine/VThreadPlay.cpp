#include "libs/playengine/VThreadPlay.h"

#include "libs/engine/PlayAudio2.h"
#include "platform/storerecords/VIFManager.h"

#include <cstring>

namespace {

// What the loop does at each status: the step, and how the previous status follows it.
enum class StepKind {
    Move,    // statuses 0-5: the status becomes the previous one
    Stopped, // 6: SearchStop(1) first; previous status kept
    Paused,  // 7: previous status kept
    Display, // 8, 9: a display step that ends in a pause
};
struct StatusStep {
    int status;
    long (CVThreadPlay::*step)();
    StepKind kind;
};
const StatusStep kSteps[] = {
    {PLAY_FORWARD, &CVThreadPlay::PlayForward, StepKind::Move},
    {PLAY_BACKWARD, &CVThreadPlay::PlayBackward, StepKind::Move},
    {PLAY_MOVE_FIRST, &CVThreadPlay::MoveFirst, StepKind::Move},
    {PLAY_STEP_BACKWARD, &CVThreadPlay::StepBackward, StepKind::Move},
    {PLAY_STEP_FORWARD, &CVThreadPlay::StepForward, StepKind::Move},
    {PLAY_MOVE_LAST, &CVThreadPlay::MoveLast, StepKind::Move},
    {PLAY_STOPPED, &CVThreadPlay::IdleStopped, StepKind::Stopped},
    {PLAY_PAUSED, &CVThreadPlay::IdlePaused, StepKind::Paused},
    {PLAY_SEARCH_DISPLAY, &CVThreadPlay::DisplayFrameQuillaSearch, StepKind::Display},
    {PLAY_INDEX_DISPLAY, &CVThreadPlay::DisplayFrameIndexSearch, StepKind::Display},
};
// A status outside the table is run as a stop.
const StatusStep& StepOf(int status) {
    for (const StatusStep& s : kSteps)
        if (s.status == status)
            return s;
    return kSteps[PLAY_STOPPED];
}

// Requests that go on in the direction of the running status: the read in progress is not
// interrupted (SearchStop(0)); every other change interrupts it (SearchStop(1)).
struct Continuation {
    int request;
    int current;
};
constexpr Continuation kContinuations[] = {
    {PLAY_FORWARD, PLAY_FORWARD},
    {PLAY_FORWARD, PLAY_STEP_FORWARD},
    {PLAY_STEP_FORWARD, PLAY_STEP_FORWARD},
    {PLAY_STEP_FORWARD, PLAY_FORWARD},
    {PLAY_BACKWARD, PLAY_BACKWARD},
    {PLAY_BACKWARD, PLAY_STEP_BACKWARD},
    {PLAY_STEP_BACKWARD, PLAY_STEP_BACKWARD},
    {PLAY_STEP_BACKWARD, PLAY_BACKWARD},
};

// How the loop reacts to a reader's result.
enum class ResultAction {
    Continue,  // the read went well: the next read goes on from where it stands
    EndOfData, // stop (and the sound with it); the play-first flag is left
    Pause,     // pause; the next read starts afresh at the play start time
    Cancelled, // a read ended by a request: pause unless a one-off move was asked for
    Other,     // any other failure stops playback; the next read starts afresh
};
struct ResultRule {
    long result;
    ResultAction action;
};
constexpr ResultRule kResultRules[] = {
    {PLAY_RESULT_OK, ResultAction::Continue},      {PLAY_RESULT_SKIPPED, ResultAction::Continue},
    {PLAY_RESULT_END, ResultAction::EndOfData},    {PLAY_RESULT_NONE, ResultAction::EndOfData},
    {PLAY_RESULT_NO_CAMERA, ResultAction::Pause},  {PLAY_RESULT_NO_FRAME, ResultAction::Pause},
    {PLAY_RESULT_BAD_CAMERA, ResultAction::Pause}, {PLAY_RESULT_CANCELLED, ResultAction::Cancelled},
};
// Statuses that a cancelled read leaves alone when they have just been entered.
constexpr int kOneOffStatuses[] = {PLAY_SEARCH_DISPLAY, PLAY_INDEX_DISPLAY, PLAY_MOVE_FIRST, PLAY_MOVE_LAST};

ResultAction ActionOf(long result) {
    for (const ResultRule& r : kResultRules)
        if (r.result == result)
            return r.action;
    return ResultAction::Other;
}

} // namespace

CVThreadPlay::CVThreadPlay() : m_pSiteInfo(std::make_unique<CVIFManager>()) {
    std::memset(&m_PlayData, 0, sizeof(m_PlayData));
    m_PlayData.dwLast = 1001;
    _InitMember();
}

CVThreadPlay::~CVThreadPlay() {
    // A subclass has ended the loop already (EndThread); this only makes sure that nothing of
    // the base is freed under a body that is still returning.
    CVThread::Exit();
    ThreadWait(plat::kInfinite);
    for (CDecodeManager& d : m_Decoder)
        d.Destroy();
    m_pAudioPlay.reset();
    m_pSiteInfo.reset();
}

void CVThreadPlay::_InitMember() {
    m_timeStart = CVTime::GetTickCount();
    m_nCurStatus = m_nPrevStatus = m_nNextStatus = PLAY_STOPPED;
    m_nSearchMode = 0;
    m_bPlayFirst = 1;
    m_bWaterMarkCheck.store(false);
    m_dwCameraMask = 0;
    for (int c = 0; c < kCameras; ++c) {
        m_nFrameSkip[c] = 0;
        m_bCameraFirst[c] = true;
        m_nWaterMark[c].store(kWaterMarkOff);
    }
    m_nFrameSkipCount = 0;
    m_pCurFrame = nullptr;
    m_bOneCameraPlay = 0;
    for (CDecodeManager& d : m_Decoder)
        d.Create(kDefaultDecoder, kDefaultOutput);
}

unsigned CVThreadPlay::ThreadProc(void*) {
    m_loopThread = std::this_thread::get_id();
    m_nCurStatus = PLAY_STOPPED;
    while (!m_bExit && m_bReadController) {
        {
            // The stop cleared, the status taken and the requests seen so far, all at once: a
            // request counted after this is one the step's follow-up must leave alone, and its
            // stop is meant for this step, never for the next one that takes its status.
            std::lock_guard guard(m_requestLock);
            SearchStop(false);
            m_nTurnStatusRequests = m_nStatusRequests;
            m_nTurnPositionRequests = m_nPositionRequests;
            m_nCurStatus = m_nNextStatus.load();
        }
        RunStep(m_nCurStatus);
    }
    m_hEndEvent.Set();
    return 0;
}

void CVThreadPlay::RunStep(int status) {
    const StatusStep& s = StepOf(status);
    switch (s.kind) {
    case StepKind::Move:
        (this->*s.step)();
        m_nPrevStatus = status;
        break;
    case StepKind::Stopped:
        SearchStop(true);
        (this->*s.step)();
        break;
    case StepKind::Paused:
        (this->*s.step)();
        break;
    case StepKind::Display:
        if ((this->*s.step)() == 0 || m_nCurStatus != status) {
            std::lock_guard guard(m_requestLock);
            if (m_nStatusRequests == m_nTurnStatusRequests) {
                m_nNextStatus = PLAY_PAUSED;
                m_nPrevStatus = PLAY_PAUSED;
            }
        }
        break;
    }
}

void CVThreadPlay::Exit() {
    SetVThreadPriority(kPriorityHighest);
    CVThread::Exit();
    // The loop clears the stop at the start of each turn, so the request is repeated until the
    // loop has seen the exit flag.
    for (uint32_t waited = 0; waited < kExitWaitMs; waited += kStopRepeatMs) {
        SearchStop(true);
        if (m_hEndEvent.Wait(kStopRepeatMs) == plat::kWaitObject0)
            return;
    }
}

void CVThreadPlay::EndThread() {
    CVThread::Exit();
    while (ThreadWait(kStopRepeatMs) != plat::kWaitObject0)
        SearchStop(true);
}

long CVThreadPlay::GetTimeZone(CVTime&, CVTime&, long*, long*) {
    return PLAY_ERR_NOT_SUPPORTED;
}

long CVThreadPlay::GetMonthInDay(CVTime&, long, int*) {
    return 0;
}

void CVThreadPlay::SetAudioPlayback(int value, int camera) {
    m_nAudioPlayback = value;
    m_nAudioPlayingCamera = camera;
}

void CVThreadPlay::ISearchSetSelectedMask(int kind, uint32_t mask) {
    if (kind < 0 || kind >= kIndexMaskKinds)
        return;
    std::lock_guard guard(m_indexLock);
    m_dwIndexMask[kind] = mask;
}

void CVThreadPlay::ISearchSetActiveMinute(const CActiveMinutes& minutes) {
    std::lock_guard guard(m_indexLock);
    m_indexMinutes = minutes;
}

uint32_t CVThreadPlay::GetISearchSelectedMask(int kind) const {
    if (kind < 0 || kind >= kIndexMaskKinds)
        return 0;
    std::lock_guard guard(m_indexLock);
    return m_dwIndexMask[kind];
}

CActiveMinutes CVThreadPlay::GetISearchActiveMinutes() const {
    std::lock_guard guard(m_indexLock);
    return m_indexMinutes;
}

long CVThreadPlay::DisplayFrameIndexSearch() {
    return DisplayFrameQuillaSearch();
}

void CVThreadPlay::SetFrameSkipCnt(long count) {
    m_nFrameSkipCount = count;
    for (int& c : m_nFrameSkip)
        c = static_cast<int>(count);
}

void CVThreadPlay::SetPlayStatus(int status, void*) {
    // The request and the stop that goes with it are made under the loop's lock: the loop takes
    // the new status either before the stop (which then interrupts the step running now) or
    // after it (and clears it), so the step the request starts is never stopped by it.
    std::lock_guard guard(m_requestLock);
    const int current = m_nCurStatus;
    if ((current == PLAY_FORWARD || current == PLAY_BACKWARD) &&
        (status == PLAY_SEARCH_DISPLAY || status == PLAY_INDEX_DISPLAY))
        return;
    if (!OnLoopThread())
        ++m_nStatusRequests;
    else if (m_nStatusRequests != m_nTurnStatusRequests)
        return; // the request made during the step stands
    m_nNextStatus = status;
    if (current == PLAY_STOPPED || current == PLAY_PAUSED) {
        SearchStop(status == PLAY_STOPPED || status == PLAY_PAUSED || status == PLAY_SEARCH_DISPLAY ||
                   status == PLAY_INDEX_DISPLAY);
        return;
    }
    for (const Continuation& c : kContinuations) {
        if (c.request == status && c.current == current) {
            SearchStop(false);
            return;
        }
    }
    SearchStop(true);
}

void CVThreadPlay::StopAudio() {
    if (m_pAudioPlay)
        m_pAudioPlay->Stop();
}

void CVThreadPlay::CheckPlayReturnValue(long result, int) {
    switch (ActionOf(result)) {
    case ResultAction::Continue:
        SetPlayFirstFlag(0);
        break;
    case ResultAction::EndOfData:
        StopAudio();
        SetPlayStatus(PLAY_STOPPED);
        break;
    case ResultAction::Pause:
        SetPlayStatus(PLAY_PAUSED);
        SetPlayFirstFlag(1);
        m_pCurFrame = nullptr;
        break;
    case ResultAction::Cancelled:
        for (int s : kOneOffStatuses)
            if (m_nCurStatus == s && m_nPrevStatus != s)
                return;
        SetPlayStatus(PLAY_PAUSED);
        SetPlayFirstFlag(0);
        break;
    case ResultAction::Other:
        StopAudio();
        SetPlayStatus(PLAY_STOPPED);
        SetPlayFirstFlag(1);
        break;
    }
}

int CVThreadPlay::IsPossibleTimeChange() const {
    const int s = m_nCurStatus;
    return s == PLAY_STOPPED || s == PLAY_PAUSED || s == PLAY_SEARCH_DISPLAY || s == PLAY_INDEX_DISPLAY;
}

void CVThreadPlay::SetPlayFirst() {
    SetPlayStatus(PLAY_STOPPED);
    SetPlayFirstFlag(1);
}

void CVThreadPlay::SetPlayFirstFlag(int value) {
    std::lock_guard guard(m_requestLock);
    if (!OnLoopThread())
        ++m_nPositionRequests;
    else if (m_nPositionRequests != m_nTurnPositionRequests)
        return; // a new position was asked for during the step
    m_bPlayFirst = value;
}

bool CVThreadPlay::SetPlayStartTime(const CVTime& time) {
    std::lock_guard guard(m_requestLock);
    if (!OnLoopThread())
        ++m_nPositionRequests;
    else if (m_nPositionRequests != m_nTurnPositionRequests)
        return false; // the time reached by the step yields to the one asked for meanwhile
    if (time != m_timeStart)
        m_timeStart.SetTime(time.GetTotalDay(), time.GetCSecPDay());
    return true;
}

int CVThreadPlay::IsFrameSkip(int camera) {
    if (!m_pCurFrame)
        return 1;
    const int s = m_nCurStatus;
    // A frame shown on its own (first, last, the time line's or the index's choice) is never
    // skipped.
    if (s == PLAY_MOVE_FIRST || s == PLAY_MOVE_LAST || s == PLAY_SEARCH_DISPLAY || s == PLAY_INDEX_DISPLAY ||
        m_nFrameSkipCount <= 0)
        return 0;
    const CSIBoxIndex* h = m_pCurFrame->GetIndex();
    if (!h || h->byFrameType != 1)
        return 1;
    if (camera < 0 || camera >= kCameras)
        return 1;
    if (--m_nFrameSkip[camera] > 0)
        return 1;
    m_nFrameSkip[camera] = static_cast<int>(m_nFrameSkipCount);
    return 0;
}

int CVThreadPlay::ChangeDecompressType(long decoderType, long outputType) {
    for (CDecodeManager& d : m_Decoder)
        d.Destroy();
    for (CDecodeManager& d : m_Decoder)
        d.Create(decoderType, outputType);
    return 1;
}

void CVThreadPlay::SetCameraFirst(uint32_t mask) {
    for (int c = 0; c < kCameras; ++c)
        if (mask & (1u << c))
            m_bCameraFirst[c] = true;
}

bool CVThreadPlay::IsCameraFirst(int camera) const {
    return camera >= 0 && camera < kCameras && m_bCameraFirst[camera];
}

int CVThreadPlay::GetWaterMarkStatus(int camera) const {
    if (camera < 0 || camera >= kCameras)
        return kWaterMarkNoCamera;
    return m_nWaterMark[camera].load();
}

int CVThreadPlay::IsAudioPlaying() {
    if (!m_pAudioPlay)
        return 0;
    const long state = m_pAudioPlay->GetState();
    return state != CPlayAudio2::kStateStopped && state != CPlayAudio2::kStatePaused;
}
