#include "source/center/playback/ThreadPlayCenterDizude.h"

#include "libs/playengine/DizudeDlgPlayback.h"
#include "platform/base/StationRoot.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/ReadController2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "source/center/playback/PlaybackTime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr long kForwardFirst = 0xE30000;
constexpr long kForwardNext = 0x420000;
constexpr long kBackwardFirst = 0xE50000;
constexpr long kBackwardNext = 0x440000;
constexpr long kMoveFirst = 0xE30010;
constexpr long kMoveLast = 0x650000 | RC_KEY_ONLY;

// True when both paths lie on one file system.
bool SameFileSystem(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

int64_t DiskFreeMB(const std::string& folder) {
    long total = 0;
    long freeMB = 0;
    if (CVUtil::GetDiskFreeSpaceA(folder.c_str(), &total, &freeMB) != 0)
        return -1;
    return freeMB;
}

} // namespace

std::string CThreadPlayCenterDizude::CacheFolder(char drive, const GUID& siteSuid) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%c:\\vdb\\DizudeSearch\\", drive);
    return prefix + CVUtil::SUIDToString(&siteSuid);
}

CThreadPlayCenterDizude::CThreadPlayCenterDizude(const PlayOutlets& outlets, ISiteIndexRequests* site,
                                                 const CVIFManager* siteInfo, const std::string& cacheFolder,
                                                 std::unique_ptr<CRCCenterDizudeSearch2> controller)
    : CThreadPlayPictures(outlets), m_pSite(site),
      m_pController(controller ? std::move(controller) : std::make_unique<CRCCenterDizudeSearch2>()),
      m_folder(cacheFolder), m_freeSpace(DiskFreeMB) {
    if (siteInfo)
        *m_pSiteInfo = *siteInfo;
    CVUtil::MakeDirectory(m_folder.c_str());
    // The reserve keeps the station's own file system from filling up with cached video.
    m_nReserveMB =
        SameFileSystem(vdb::LocalPath(m_folder), plat::StationRoot()) ? kReserveStationMB : kReserveOtherMB;
    CVIFManager copy = *m_pSiteInfo;
    copy.WriteVIF(vdb::LocalPath(m_folder + "\\vsInfo.vif").c_str(), copy.GetVIFInfo());
    if (m_pSite && m_pController->Create(m_folder.c_str(), m_pSiteInfo.get()) == 0)
        m_bReadController = 1;
    m_PlayData.dwLast = kPlaySourceRemote;
}

CThreadPlayCenterDizude::~CThreadPlayCenterDizude() {
    EndThread();
    DestroyFrame();
    m_pController->Destroy();
}

uint32_t CThreadPlayCenterDizude::Delay() const {
    return PlayDelay();
}

void CThreadPlayCenterDizude::Progress(int phase, int kind) {
    if (!m_pOwner)
        return;
    if (m_pOwner->HasSearchPanel())
        m_pOwner->IndexSearchProgress(phase, kind);
    else if (kind == kProgressIdle)
        PostCameraButtons(1);
}

long CThreadPlayCenterDizude::SearchStop(bool stop) {
    m_bStopAsked = stop;
    m_pController->SearchStop(stop ? 1 : 0);
    if (!m_pSite)
        return 0;
    std::lock_guard guard(m_stopLock);
    if (m_bUiRequest)
        m_nPendingStop = stop ? 1 : 0;
    else
        m_pSite->SetRequestStop(stop ? 1 : 0);
    return 0;
}

long CThreadPlayCenterDizude::SetCameraSelect(uint32_t mask) {
    if (m_nCurStatus == PLAY_BACKWARD)
        SearchStop(true);
    const long rc = m_pController->SetCameraSelect(static_cast<long>(mask));
    m_dwCameraMask = mask;
    return rc;
}

void CThreadPlayCenterDizude::SetFrameSkipCnt(long count) {
    CVThreadPlay::SetFrameSkipCnt(count);
    if (IsPlaying() && count == 0)
        ResetPendingCameras();
}

long CThreadPlayCenterDizude::MoveInto(long flags, CVTime* time) {
    DestroyFrame();
    m_cursorBeforeMove = m_pController->GetCursor();
    return MoveFrameTo(flags, time, -1, nullptr, &m_pCurFrame, &m_timeMoved);
}

long CThreadPlayCenterDizude::PlayForward() {
    return PlayOneWay(true);
}

long CThreadPlayCenterDizude::PlayBackward() {
    return PlayOneWay(false);
}

// One step of play either way: the first step moves to the start time and shows its frame at
// once; each later step moves on, waits the play delay and shows the next frame (going back, each
// frame is shown as a still). Every frame is held to the pace at which it was recorded (the play
// delay adds to it), so the picture and the play time move with recorded time.
long CThreadPlayCenterDizude::PlayOneWay(bool forward) {
    const long flags = m_nFrameSkipCount > 0 ? RC_KEY_ONLY : 0;
    if (m_pOwner) {
        if (m_pOwner->HasSearchPanel())
            PostPanelPlayButton(forward ? 1 : 0, 1);
        PostCameraButtons(0);
    }
    long result = 0;
    m_bPaceForward = forward;
    if (m_bPlayFirst) {
        ResetPendingCameras();
        m_pace.Restart();
        result = MoveInto(flags | (forward ? kForwardFirst : kBackwardFirst), &m_timeStart);
        if (result == 0)
            result = DisplayFrame(1, true);
    } else {
        CVTime next;
        if (!forward)
            next.SetTime(0, 0);
        result = MoveInto(flags | (forward ? kForwardNext : kBackwardNext), &next);
        if (result == 0) {
            SleepDelay(Delay());
            result = DisplayFrame(forward ? 0 : 1, true);
        }
    }
    CheckPlayReturnValue(result);
    return 0;
}

long CThreadPlayCenterDizude::MoveFirst() {
    return MoveToDayEnd(false);
}

long CThreadPlayCenterDizude::MoveLast() {
    return MoveToDayEnd(true);
}

// First or last frame of the site's local day around the start time, shown, then paused unless
// playing goes on from it.
long CThreadPlayCenterDizude::MoveToDayEnd(bool last) {
    const int progress = last ? kProgressLast : kProgressFirst;
    Progress(0, progress);
    ResetPendingCameras();
    CVTime dayStart, dayEnd;
    playback::GetLocalDayZone(m_timeStart, m_pSiteInfo->GetTimeZoneInfo(), dayStart, dayEnd);
    m_timeStart = last ? dayEnd : dayStart;
    long result = MoveInto(last ? kMoveLast : kMoveFirst, &m_timeStart);
    if (result == 0)
        result = DisplayFrame(1);
    CheckPlayReturnValue(result);
    if (!m_bPlayFirst)
        SetPlayStatus(PLAY_PAUSED);
    Progress(1, progress);
    return 0;
}

long CThreadPlayCenterDizude::StepBackward() {
    Progress(0, kProgressStepBackward);
    long result = 0;
    if (m_bPlayFirst) {
        ResetPendingCameras();
        result = MoveInto(kBackwardFirst, &m_timeStart);
    } else {
        CVTime zero;
        zero.SetTime(0, 0);
        result = MoveInto(kBackwardNext, &zero);
    }
    if (result == 0)
        result = DisplayFrame(1);
    CheckPlayReturnValue(result);
    if (!m_bPlayFirst)
        SetPlayStatus(PLAY_PAUSED);
    Progress(1, kProgressStepBackward);
    return 0;
}

long CThreadPlayCenterDizude::StepForward() {
    Progress(0, kProgressStepForward);
    const long flags = m_nFrameSkipCount > 0 ? RC_KEY_ONLY : 0;
    long result = 0;
    if (m_bPlayFirst) {
        ResetPendingCameras();
        result = MoveInto(flags | kForwardFirst, &m_timeStart);
        if (result == 0)
            result = DisplayFrame(1);
    } else {
        CVTime empty;
        result = MoveInto(flags | kForwardNext, &empty);
        if (result == 0)
            result = DisplayFrame(0);
    }
    CheckPlayReturnValue(result);
    // A step that lands on a skipped frame pauses like any other.
    if (!m_bPlayFirst)
        SetPlayStatus(PLAY_PAUSED);
    Progress(1, kProgressStepForward);
    return 0;
}

long CThreadPlayCenterDizude::IdleStopped() {
    // Play after a pause or a stop paces from its first frame again.
    m_pace.Restart();
    PostPlayButtons(0, 0);
    Progress(1, kProgressIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    return 0;
}

long CThreadPlayCenterDizude::IdlePaused() {
    return IdleStopped();
}

long CThreadPlayCenterDizude::DisplayFrameQuillaSearch() {
    ResetPendingCameras();
    CVTime at = GetPlayStartTime();
    int shown = -1;
    if (MoveInto(kForwardFirst, &at) == 0) {
        if (m_pCurFrame && m_pCurFrame->GetIndex())
            shown = m_pCurFrame->GetIndex()->FrameID.GetCamera();
        DisplayFrame(1);
    }
    // The other chosen cameras recorded in that minute (as the day's map tells) show their frame
    // of the minute too: a grid stopped at a time shows each of its cameras there, not only the
    // first one found. A camera without a recording then is not looked for.
    const SYSTEMTIME local = playback::LocalTimeOf(at, m_pSiteInfo->GetTimeZoneInfo());
    const uint16_t active = GetISearchActiveMinutes().GetActive(local.wHour * 60 + local.wMinute);
    const uint32_t others = m_pController->GetCameraSelect() & active & ~(shown >= 0 ? 1u << shown : 0u);
    for (int camera = 0; camera < kCameras && !m_bStopAsked && !IsExitRequested(); ++camera) {
        if (!(others & (1u << camera)))
            continue;
        CVTime from = at;
        DestroyFrame();
        m_cursorBeforeMove = m_pController->GetCursor();
        if (MoveFrameTo(kForwardFirst | RC_ONE_CAMERA, &from, camera, nullptr, &m_pCurFrame, &m_timeMoved) ==
            0)
            DisplayFrame(0);
    }
    // The next Play starts again from the time chosen, not from the last picture's. A time the
    // window chose meanwhile (another minute clicked while this one's frame came from the site)
    // stands instead: the next turn shows it.
    SetPlayStartTime(at);
    m_bPlayFirst = 1;
    return 0;
}

// Holds the frame the last move reached until its recorded time's pace lets it be shown: true.
// false when a stop (every new status but going on asks for one) or the thread's end is asked for
// meanwhile. A frame skip count of n plays n + 1 times faster than recorded.
bool CThreadPlayCenterDizude::HoldToPace() {
    return CThreadPlayPictures::HoldToPace(m_timeMoved, m_bPaceForward,
                                           [this] { return m_bStopAsked.load(); });
}

long CThreadPlayCenterDizude::DisplayFrame(int first, bool paced) {
    int camera = 0;
    if (const long rc = CheckCurrentFrame(camera))
        return rc;
    if (IsFrameSkip(camera)) {
        DestroyFrame();
        return PLAY_RESULT_SKIPPED;
    }
    if (paced && !HoldToPace()) {
        // Not yet due when the play was stopped: it is not shown, and the next play reads it
        // again.
        m_pController->SetCursor(m_cursorBeforeMove);
        DestroyFrame();
        return PLAY_RESULT_CANCELLED;
    }
    if (first)
        SetCameraFirst(0xFFFF);
    MatchDecoder(camera, m_pCurFrame->GetIndex()->byCodecType);
    CSIBoxIndex shown;
    const long result = ShowPicture(shown);
    if (result == 0)
        m_dwPending &= ~(1u << camera);
    return result;
}
