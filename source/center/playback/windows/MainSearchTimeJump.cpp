// Putting the playback at a given moment, ready to be watched: the time-jump text of the local
// command port names a date, a time and a camera; a backup's description names a moment and its
// cameras. Both bring up the search layout when it is not shown, stop a running playback, set the
// play time in the site's own zone, choose the cameras and position the thread on the exact second.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/playback/windows/SearchPanelDlg.h"

namespace {

// Reads the moment's fields as the site's wall clock; false for fields that make no time.
bool MomentTime(const searchplay::JumpMoment& m, const TIME_ZONE_INFORMATION* tz, CVTime& out) {
    return out.SetLocalTime(m.year, m.month, m.day, m.hour, m.minute, m.second, 0, tz, 1);
}

// The play time and the thread's start at the named second and the hundredths of the thousandths,
// the thread restarting from its first frame there.
void PositionOnSecond(CPlaybackPart& play, const CVTime& time, int second, int thousandths) {
    CVTime exact = time;
    CVTime::ClearSecond(exact);
    exact.OffsetCSecond(searchplay::JumpOffsetCSec(second, thousandths));
    play.SetPlayTime(exact);
    play.Thread()->SetPlayStartTime(exact);
    play.Thread()->SetPlayFirst();
}

// The steps both jumps share before they read their text: the search layout up (the Search
// command runs to its end before it returns), a running playback stopped. false when the layout
// did not come.
bool PrepareJump(CPlaybackPart& play, bool searchLayout, const std::function<void()>& search,
                 const std::function<void()>& stop) {
    if (!searchLayout)
        search();
    if (!play.Thread())
        return false;
    if (play.Thread()->IsPlaying())
        stop();
    return true;
}

} // namespace

void CMainSearch::JumpToBackupMoment(const std::string& history, int thousandths) {
    if (!PrepareJump(
            m_parts.playback, m_window.IsSearchLayout(), [this] { OnSearch(); },
            [this] { OnPlayButton(IDC_PLAY_STOP); }))
        return;
    if (history.empty())
        return;
    const std::optional<searchplay::JumpMoment> moment = searchplay::ParseJumpText(history);
    if (!moment)
        return;
    const TIME_ZONE_INFORMATION* tz = m_parts.playback.TimeZone();
    CVTime time;
    if (!MomentTime(*moment, tz, time))
        return;
    m_parts.playback.SetPlayTime(time);
    m_parts.playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();

    // The cameras the backup's record lists, or else those its store holds (the recording's camera
    // list, which the source dialog's choice filled), on the panel's time line as on the search
    // camera buttons.
    uint16_t mask = searchplay::ParseCameraList(m_strBackupCameras);
    if (mask == 0)
        mask = searchplay::ParseCameraList(m_parts.recordCameras);
    m_parts.playback.SetSearchCameras(0);
    SetSearchCameras(static_cast<int16_t>(mask));

    PositionOnSecond(m_parts.playback, time, moment->second, thousandths);
    OnPlayButton(IDC_PLAY_FIRST_FRAME);
    OnPlayButton(IDC_PLAY);
}

bool CMainSearch::JumpTo(const std::string& text, int thousandths) {
    if (!PrepareJump(
            m_parts.playback, m_window.IsSearchLayout(), [this] { OnSearch(); },
            [this] { OnPlayButton(IDC_PLAY_STOP); }) ||
        !m_window.IsSearchLayout())
        return false;
    CVThreadPlay* thread = m_parts.playback.Thread();
    // 30 characters are read at fixed places: a shorter text is refused before any is read.
    const std::optional<searchplay::JumpMoment> moment = searchplay::ParseJumpText(text);
    if (!moment || moment->camera == 0)
        return false;
    if (!m_window.IsCameraAllowed(moment->camera - 1))
        return false;
    const TIME_ZONE_INFORMATION* tz = m_parts.playback.TimeZone();
    CVTime time;
    if (!MomentTime(*moment, tz, time))
        return false;
    m_parts.playback.SetPlayTime(time);
    m_parts.playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();

    const uint16_t bit = static_cast<uint16_t>(1u << (moment->camera - 1));
    if (CSearchPanelDlg* panel = Panel()) {
        CQuillaSearchCtrl& ctrl = panel->GetSearchCtrl();
        ctrl.SetSelectedCamera(bit, TRUE);
        m_parts.playback.SelectCameras(static_cast<uint16_t>(ctrl.GetSelectedCamera()));
        SYSTEMTIME shown{}, wanted{};
        const bool known = ctrl.GetSelectedTime().GetLocalSystemTime(tz, &shown, nullptr);
        time.GetLocalSystemTime(tz, &wanted, nullptr);
        if (!known || shown.wYear != wanted.wYear || shown.wMonth != wanted.wMonth ||
            shown.wDay != wanted.wDay)
            panel->LoadDay(time);
        thread->SetPlayStartTime(time);
        panel->SetCurrentTime(time, 1);
        panel->UpdatePlayCameras();
    } else {
        m_parts.playback.SetSearchCameras(0);
        SetSearchCameras(static_cast<int16_t>(bit));
    }
    if (m_parts.config.GetRenderMode() != 0)
        m_window.LiveCalls().ViewersShow(true);

    // The exact moment: the named second and the hundredths of the thousandths.
    PositionOnSecond(m_parts.playback, time, moment->second, thousandths);
    OnPlayButton(IDC_STEP_FORWARD);
    return true;
}
