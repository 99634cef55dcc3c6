/*
 * Holds one playback thread at a time and the state that the search panel and the viewers' cells
 * share with it. A thread is made here, handed to Take and ended by End; with none running, calls
 * meant for it are skipped or answered with a default. Both sides move the play time: a user's
 * change goes through PutPlayTime or ChangeTimeOfDay, a shown frame comes back through
 * ReportFrameTime, and these paths set the time and the thread's start under one lock. Connect has
 * to come before the first thread is made, because Outlets() is built from the pointers it stores.
 */
#include "source/center/playback/PlaybackPart.h"

#include "libs/playengine/VThreadPlay.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/VUtil.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/session/DizudeIndexAdapter.h"
#include "source/center/session/ServiceManager.h"

namespace {

constexpr char kDefaultCacheDrive = 'C';

} // namespace

CPlaybackPart::CPlaybackPart(RunPumping pump) : m_pump(std::move(pump)) {}

CPlaybackPart::~CPlaybackPart() {
    // The owner is going: its loop is not turned any more.
    m_pump = nullptr;
    // Members are destroyed in reverse order of declaration, so the index adapter would go before
    // the thread that was given a pointer to it. Ending the thread here keeps that order right.
    End();
}

void CPlaybackPart::Connect(CDizudeDlgPlayback* window, ILivePictureSink* pictures, FrameTimeNotice notice) {
    m_pWindow = window;
    m_pPictures = pictures;
    m_frameTimeNotice = std::move(notice);
}

std::unique_ptr<CVThreadPlay> CPlaybackPart::MakeRemote(CServiceManager* session, char drive) {
    if (!session)
        return nullptr;
    // The adapter is kept from one search to the next and only pointed at the new session's
    // client.
    if (!m_pIndexAdapter)
        m_pIndexAdapter = std::make_unique<CDizudeIndexAdapter>();
    m_pIndexAdapter->SetIndexClient(session->GetIndexClient());
    // The cache is the site's by the SUID its login gave.
    GUID suid{};
    session->GetSiteSuid(suid);
    const std::string cache = CThreadPlayCenterDizude::CacheFolder(drive ? drive : kDefaultCacheDrive, suid);
    m_pSearchSession = session;
    return CPlaybackController::MakeRemoteThread(Outlets(), m_pIndexAdapter.get(), session->GetVIFManager(),
                                                 cache);
}

std::unique_ptr<CVThreadPlay> CPlaybackPart::MakeLocal(int kind, const std::string& folder, const GUID& site,
                                                       const CVIFManager& info) {
    return CPlaybackController::MakeLocalThread(Outlets(), kind, folder, site, info);
}

CVThreadPlay* CPlaybackPart::Take(std::unique_ptr<CVThreadPlay> thread) {
    // EndThread and not End: MakeRemote has already set the searched session and the adapter's
    // client for the thread being taken, and End would clear both.
    EndThread();
    m_pPlayThread = std::move(thread);
    return m_pPlayThread.get();
}

// Without a pump, as during destruction, only Exit runs before the thread is deleted.
void CPlaybackPart::EndThread() {
    CVThreadPlay* thread = m_pPlayThread.get();
    if (!thread)
        return;
    // The thread's last calls reach the owner: its pointer stays while the thread ends. The body
    // is joined within the pumped call as well: its loop signals the end a little before the body
    // returns, and the delete below must find it returned rather than wait for it on the
    // owner's thread.
    if (m_pump)
        m_pump([thread] {
            thread->Exit();
            thread->EndThread();
        });
    else
        thread->Exit();
    m_pPlayThread.reset();
}

void CPlaybackPart::End() {
    // The thread goes first, since it may read through the adapter until it has ended. The adapter
    // stays, without a client, for the next MakeRemote.
    EndThread();
    m_pSearchSession = nullptr;
    m_pSearchVif = nullptr;
    if (m_pIndexAdapter)
        m_pIndexAdapter->SetIndexClient(nullptr);
}

const TIME_ZONE_INFORMATION* CPlaybackPart::TimeZone() const {
    CVIFManager* site = m_pPlayThread ? m_pPlayThread->GetVSiteInformation() : nullptr;
    return site ? site->GetTimeZoneInfo() : nullptr;
}

bool CPlaybackPart::CanChangeTime() const {
    return m_pPlayThread && m_pPlayThread->IsPossibleTimeChange();
}

bool CPlaybackPart::IsPlaying() const {
    return m_pPlayThread && m_pPlayThread->IsPlaying();
}

bool CPlaybackPart::CanPlaybackChangeTime() const {
    // Differs from CanChangeTime only when no thread runs: true here, false there.
    return !m_pPlayThread || m_pPlayThread->IsPossibleTimeChange();
}

int CPlaybackPart::GetPlayStatus() const {
    return m_pPlayThread ? m_pPlayThread->GetCurrPlayStatus() : PLAY_STOPPED;
}

void CPlaybackPart::SetPlayStatus(int status) {
    if (m_pPlayThread)
        m_pPlayThread->SetPlayStatus(status);
}

void CPlaybackPart::EnablePlaybackAudio(bool on) {
    if (m_pPlayThread)
        m_pPlayThread->EnableAudio(on);
}

void CPlaybackPart::SelectPlaybackCameras(WORD mask) {
    if (m_pPlayThread)
        m_pPlayThread->SetCameraSelect(mask);
}

void CPlaybackPart::RestorePlaybackCameras() {
    // SelectPlaybackCameras leaves m_wSearchCameras alone, so the stored selection can be sent
    // again here.
    SelectPlaybackCameras(SearchCameras());
}

void CPlaybackPart::SetAudioPlayback(int on, int camera) {
    // A negative value leaves the switch as it is and sends its stored state to the thread with
    // the new camera; 0 or more is stored first and then sent.
    if (on >= 0)
        *m_pAudioSwitch = on;
    if (m_pPlayThread)
        m_pPlayThread->SetAudioPlayback(on < 0 ? m_pAudioSwitch->load() : on, camera);
}

CVTime CPlaybackPart::PlayTime() const {
    std::lock_guard lock(m_csPlayTime);
    return m_timePlay;
}

void CPlaybackPart::SetPlayTime(const CVTime& time) {
    std::lock_guard lock(m_csPlayTime);
    m_timePlay = time;
}

bool CPlaybackPart::MoveTo(const CVTime& time) {
    // This check also proves that a thread runs, so the pointer is used below without a test.
    if (!CanChangeTime())
        return false;
    m_pPlayThread->SetPlayFirst();
    PutPlayTime(time);
    return true;
}

// m_csPlayTime is not recursive and stays held across the call into the thread, so
// SetPlayStartTime must not come back on the same thread to PlayTime() or another method that
// locks it.
void CPlaybackPart::PutPlayTime(const CVTime& time) {
    // The play time and the thread's start change together: a frame the thread reports meanwhile
    // finds both at the time asked for.
    std::lock_guard lock(m_csPlayTime);
    m_timePlay = time;
    if (m_pPlayThread)
        m_pPlayThread->SetPlayStartTime(time);
}

CPlaybackPart::FrameTime CPlaybackPart::FollowFrame(const CVTime& time, int mode) {
    CVThreadPlay* thread = m_pPlayThread.get();
    const TIME_ZONE_INFORMATION* tz = TimeZone();
    CVTime shown;
    {
        std::lock_guard lock(m_csPlayTime);
        // The time already shown answers 1 with nothing moved, which also spares the thread a new
        // start.
        if (time == m_timePlay && mode == 0)
            return {};
        SYSTEMTIME a{}, b{};
        // Both times are compared as dates in the site's zone. With the play time on 10 May, a
        // report of 00:00 on 11 May answers 0 and leaves everything as it was.
        if (!time.GetLocalSystemTime(tz, &a, nullptr) || !m_timePlay.GetLocalSystemTime(tz, &b, nullptr) ||
            a.wYear != b.wYear || a.wMonth != b.wMonth || a.wDay != b.wDay)
            return {0, false, false};
        shown = time;
        if (mode != 0) {
            // The day's edges: 23:59 after its end, 00:00 before its start.
            const int hour = mode == 1 ? 23 : 0, minute = mode == 1 ? 59 : 0;
            // The date is the reported time's own: mode 1 with 14:20 on 10 May shows 23:59 of 10
            // May, mode 2 shows 00:00 of it.
            shown.SetLocalTime(a.wYear, a.wMonth, a.wDay, hour, minute, 0, 0, tz, 1);
        }
        // A frame of a step that a new time overtook (a minute chosen while the step showed the
        // one before) leaves the play time at the time chosen, where the thread goes on from.
        if (thread && !thread->SetPlayStartTime(shown))
            return {1, false, false};
        m_timePlay = shown;
    }
    // The panel's time line follows, except while the thread shows a searched frame.
    const bool panelTime = PanelExists() && thread && thread->GetCurrPlayStatus() != PLAY_SEARCH_DISPLAY;
    return {1, true, panelTime};
}

int CPlaybackPart::ReportFrameTime(const CVTime& time, int mode) {
    const FrameTime follow = FollowFrame(time, mode);
    // The lock is already released here, so the notice may read PlayTime().
    if (m_frameTimeNotice && (follow.moved || follow.panelTime))
        m_frameTimeNotice(follow);
    return follow.answer;
}

bool CPlaybackPart::SetHour(int hour) {
    if (hour < 0 || hour > 23)
        return false;
    return ChangeTimeOfDay([hour](SYSTEMTIME& st) {
        // The same hour counts as no change, so the thread is not given a new start. Minutes and
        // seconds stay: hour 14 on 10:15:40 gives 14:15:40.
        if (st.wHour == hour)
            return false;
        st.wHour = static_cast<WORD>(hour);
        return true;
    });
}

bool CPlaybackPart::SetMinute(int minute) {
    if (minute < 0 || minute > 59)
        return false;
    return ChangeTimeOfDay([minute](SYSTEMTIME& st) {
        if (st.wMinute == minute)
            return false;
        st.wMinute = static_cast<WORD>(minute);
        // A chosen minute starts at its first second: minute 20 on 10:15:40 gives 10:20:00.
        st.wSecond = 0;
        return true;
    });
}

bool CPlaybackPart::ChangeTimeOfDay(const std::function<bool(SYSTEMTIME&)>& change) {
    const TIME_ZONE_INFORMATION* tz = TimeZone();
    CVTime next;
    {
        // The lock spans reading, changing and storing, so a frame reported meanwhile cannot slip
        // in between and be overwritten. The new time is built in next and stored only once both
        // conversions succeed; a failure leaves the play time and the thread untouched.
        std::lock_guard lock(m_csPlayTime);
        SYSTEMTIME st{};
        if (!m_timePlay.GetLocalSystemTime(tz, &st, nullptr) || !change(st))
            return false;
        if (!next.SetLocalTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0, tz, 1))
            return false;
        m_timePlay = next;
        if (m_pPlayThread)
            m_pPlayThread->SetPlayStartTime(next);
    }
    return true;
}

void CPlaybackPart::StepSpeed(bool up, bool connected) {
    // SetSpeed stores the step first, so the thread receives the same count that FrameSkip()
    // answers.
    SetSpeed(searchplay::StepSpeed(m_nPlaySpeed, up, connected));
    if (m_pPlayThread)
        m_pPlayThread->SetFrameSkipCnt(m_nPlaySpeed);
}

void CPlaybackPart::StepDelay(bool up) {
    m_nPlayDelayIndex = searchplay::StepDelayIndex(m_nPlayDelayIndex, up);
    m_nPlayDelay = static_cast<uint32_t>(CVUtil::GetDelay(m_nPlayDelayIndex));
}

void CPlaybackPart::SetSpeed(int count) {
    // The plain value is the window's, the atomic one is what the threads read. ClearFrameSkip
    // changes only the second, and the two agree again after TakeFrameSkip.
    m_nPlaySpeed = count;
    m_nFrameSkipShared = count;
}

void CPlaybackPart::SetDelay(int position, long delayMs) {
    m_nPlayDelayIndex = position;
    // A negative delay becomes 0, as the unsigned conversion would turn -1 into a pause of
    // 4294967295 ms.
    m_nPlayDelay = static_cast<uint32_t>(delayMs < 0 ? 0 : delayMs);
}

void CPlaybackPart::SelectCameras(uint16_t mask) {
    // The mask is kept even when no thread runs.
    m_wSearchCameras = mask;
    if (m_pPlayThread)
        m_pPlayThread->SetCameraSelect(mask);
}

long CPlaybackPart::AskMonthDays(const CVTime& time) {
    return m_Controller.MonthDays(time, m_dwMonthDays);
}

bool CPlaybackPart::RefreshCalendar() {
    // The builder works on a copy, so the selected cell is unchanged when it fails.
    int selected = m_nSelectedDayCell;
    if (!searchplay::BuildCalendar(PlayTime(), TimeZone(), m_dwMonthDays, m_aCalendarDays, m_nCalendarCell,
                                   selected))
        return false;
    m_nSelectedDayCell = selected;
    return true;
}

void CPlaybackPart::MarkRecordedDays(const CVTime& date) {
    SYSTEMTIME local{};
    if (!date.GetLocalSystemTime(TimeZone(), &local, nullptr))
        return;
    for (int i = 0; i < searchplay::kCalendarCells; ++i) {
        searchplay::CALENDAR_DAY& cell = m_aCalendarDays[static_cast<size_t>(i)];
        // Bit 0 stands for day 1, so day 5 tests bit 4. Marks are only added here, none is
        // cleared, and a date without recordings does not become the selected cell.
        if (!cell.inMonth || !(m_dwMonthDays >> (cell.day - 1) & 1u))
            continue;
        cell.hasRecordings = 1;
        if (cell.day == local.wDay) {
            cell.selected = 1;
            m_nSelectedDayCell = i;
        }
    }
}

std::optional<CVTime> CPlaybackPart::PickDay(int cell) {
    if (!CanChangeTime())
        return std::nullopt;
    if (cell < 0 || cell >= searchplay::kCalendarCells || m_aCalendarDays[static_cast<size_t>(cell)].selected)
        return std::nullopt;
    // The new time is worked out before anything changes, so a cell that gives none leaves the
    // play time and the selection as they were.
    const std::optional<CVTime> next =
        searchplay::CalendarDayTime(PlayTime(), m_aCalendarDays, cell, TimeZone());
    if (!next)
        return std::nullopt;
    MoveTo(*next);
    // The index is -1 until a day has been selected, so it is checked before the old mark is
    // cleared.
    if (m_nSelectedDayCell >= 0 && m_nSelectedDayCell < searchplay::kCalendarCells)
        m_aCalendarDays[static_cast<size_t>(m_nSelectedDayCell)].selected = 0;
    m_aCalendarDays[static_cast<size_t>(cell)].selected = 1;
    m_nSelectedDayCell = cell;
    return next;
}

void CPlaybackPart::BeginSearch(const CVTime& now) {
    PutPlayTime(now);
    SetSpeed(0);
    // Cleared before asking, so that an earlier search's days cannot remain if the call leaves the
    // mask untouched.
    m_dwMonthDays = 0;
    AskMonthDays(now);
}
