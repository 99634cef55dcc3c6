// Putting the playback at a given moment, ready to be watched: the time-jump text of the local
// command port names a date, a time and a camera; a backup's description names a moment and its
// cameras. Both bring up the search layout when it is not shown, stop a running playback, set the
// play time in the site's own zone, choose the cameras and position the thread on the exact second.
#include "libs/playengine/VThreadPlay.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSearch.h"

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
bool PrepareJump(CDizudeDlg& dlg, bool searchLayout, const std::function<void()>& search,
                 const std::function<void()>& stop) {
    if (!searchLayout)
        search();
    if (!dlg.Playback().Thread())
        return false;
    if (dlg.Playback().Thread()->IsPlaying())
        stop();
    return true;
}

} // namespace

void CMainSearch::JumpToBackupMoment(const std::string& history, int thousandths) {
    if (!PrepareJump(
            m_dlg, m_dlg.m_bSearchLayout != 0, [this] { OnSearch(); },
            [this] { OnPlayButton(IDC_PLAY_STOP); }))
        return;
    if (history.empty())
        return;
    const std::optional<searchplay::JumpMoment> moment = searchplay::ParseJumpText(history);
    if (!moment)
        return;
    const TIME_ZONE_INFORMATION* tz = m_dlg.m_Playback.TimeZone();
    CVTime time;
    if (!MomentTime(*moment, tz, time))
        return;
    m_dlg.m_Playback.SetPlayTime(time);
    m_dlg.m_Playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();

    // The cameras the backup's record lists, or else those its store holds (the recording's camera
    // list, which the source dialog's choice filled), on the panel's time line as on the search
    // camera buttons.
    uint16_t mask = searchplay::ParseCameraList(m_strBackupCameras);
    if (mask == 0)
        mask = searchplay::ParseCameraList(m_dlg.m_strRecordCameras);
    m_dlg.m_Playback.SetSearchCameras(0);
    SetSearchCameras(static_cast<int16_t>(mask));

    PositionOnSecond(m_dlg.m_Playback, time, moment->second, thousandths);
    OnPlayButton(IDC_PLAY_FIRST_FRAME);
    OnPlayButton(IDC_PLAY);
}

bool CMainSearch::JumpTo(const std::string& text, int thousandths) {
    if (!PrepareJump(
            m_dlg, m_dlg.m_bSearchLayout != 0, [this] { OnSearch(); },
            [this] { OnPlayButton(IDC_PLAY_STOP); }) ||
        !m_dlg.m_bSearchLayout)
        return false;
    CVThreadPlay* thread = m_dlg.m_Playback.Thread();
    // 30 characters are read at fixed places: a shorter text is refused before any is read.
    const std::optional<searchplay::JumpMoment> moment = searchplay::ParseJumpText(text);
    if (!moment || moment->camera == 0)
        return false;
    if (!m_dlg.IsCameraAllowed(moment->camera - 1))
        return false;
    const TIME_ZONE_INFORMATION* tz = m_dlg.m_Playback.TimeZone();
    CVTime time;
    if (!MomentTime(*moment, tz, time))
        return false;
    m_dlg.m_Playback.SetPlayTime(time);
    m_dlg.m_Playback.AskMonthDays(time);
    RefreshPlayDateTime();
    InvalidatePlayTimeAreas();

    const uint16_t bit = static_cast<uint16_t>(1u << (moment->camera - 1));
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg()) {
        CQuillaSearchCtrl& ctrl = panel->GetSearchCtrl();
        ctrl.SetSelectedCamera(bit, TRUE);
        m_dlg.m_Playback.SelectCameras(static_cast<uint16_t>(ctrl.GetSelectedCamera()));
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
        m_dlg.m_Playback.SetSearchCameras(0);
        SetSearchCameras(static_cast<int16_t>(bit));
    }
    if (m_dlg.m_ClientConfig.GetRenderMode() != 0)
        m_dlg.LiveCalls().ViewersShow(true);

    // The exact moment: the named second and the hundredths of the thousandths.
    PositionOnSecond(m_dlg.m_Playback, time, moment->second, thousandths);
    OnPlayButton(IDC_STEP_FORWARD);
    return true;
}
