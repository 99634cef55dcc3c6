// The search layout's date, time, speed and picture controls, and the members the playback
// threads call to keep the time fields in step with the frames they show. Times are the searched
// site's wall clock; a new play time always goes to the thread as its start time. The threads'
// calls run on their own threads: the play time is written under the play-time lock and every
// change of the window is posted to it.
#include "libs/playengine/VThreadPlay.h"
#include "platform/base/DriveMap.h"
#include "platform/strings/ResString.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/DateListDlg.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/windows/MainSearch.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/playback/windows/SearchSliderState.h"
#include "source/center/session/ServiceManager.h"

#include <cstdlib>
#include <string>

namespace {

// The copy error text opens the message for a drive that cannot be used and is followed by the CD
// or floppy text. It stands alone for results CheckFreeSpace does not know, and the no-space text
// is never joined to it.
constexpr UINT IDS_COPY_ERROR = 63055;
constexpr UINT IDS_INSERT_FLOPPY = 63056;
constexpr UINT IDS_NO_FREE_SPACE = 63057;
constexpr UINT IDS_INSERT_CD = 63069;

} // namespace

// Without a skin the field rectangles are unknown, so the whole window is repainted. FALSE leaves
// the background unerased, here and in the other repaints.
void CMainSearch::InvalidatePlayTimeAreas() {
    if (!g_pSkinInfo) {
        m_window.Frame().Invalidate(FALSE);
        return;
    }
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    for (const RECT* r : {&skin.m_rcYear, &skin.m_rcMonth, &skin.m_rcDay, &skin.m_rcHour, &skin.m_rcMinute})
        m_window.Frame().InvalidateRect(r, FALSE);
}

// The control id is cast straight to ClockButton, so the button ids and the enum values must stay
// equal. The step is worked out from the current play time in the searched site's time zone.
void CMainSearch::OnClockButton(int id) {
    if (!m_parts.playback.CanChangeTime())
        return;
    const auto button = static_cast<searchplay::ClockButton>(id);
    const std::optional<CVTime> next =
        searchplay::StepPlayTime(m_parts.playback.PlayTime(), button, m_parts.playback.TimeZone());
    // MoveTo has to accept the time before anything on screen follows it. If the step gives no
    // time or the move is refused, the fields, the calendar and the panel all keep the old one.
    if (!next || !m_parts.playback.MoveTo(*next))
        return;
    // A new year or month has other recorded days.
    if (button != searchplay::ClockButton::HourUp && button != searchplay::ClockButton::HourDown &&
        button != searchplay::ClockButton::MinuteUp && button != searchplay::ClockButton::MinuteDown) {
        // Every button but the four hour and minute ones gets here, and the month is asked for the
        // new time, not the one before the step.
        m_parts.playback.AskMonthDays(*next);
        RefreshPlayDateTime();
    }
    InvalidatePlayTimeAreas();
    if (CSearchPanelDlg* panel = Panel())
        panel->SetCurrentTime(*next, 1);
}

// The modal list keeps dispatching messages, so the button could be pressed again while it is
// open; m_bDateListOpen turns that second press away. Any return added after the flag is set must
// clear it first.
void CMainSearch::OnDateList() {
    if (!m_parts.playback.CanChangeTime() || m_bDateListOpen)
        return;
    const TIME_ZONE_INFORMATION* tz = m_parts.playback.TimeZone();
    SYSTEMTIME now{};
    // The site's wall clock is kept because the list yields only a date: 14:35:20 moved to another
    // day becomes 14:35:00 there, with hour and minute kept and seconds dropped.
    if (!m_parts.playback.PlayTime().GetLocalSystemTime(tz, &now, nullptr))
        return;
    m_bDateListOpen = true;
    CDateListDlg list(&m_window.Frame());
    if (g_pSkinInfo) {
        // The skin holds a client position, which is converted in a copy so that the skin itself
        // stays unchanged.
        POINT at = g_pSkinInfo->m_ptDateList;
        m_window.Frame().ClientToScreen(&at);
        list.SetPosition(at.x, at.y);
    }
    // The chosen text is "yyyy-mm-dd" with blanks padding the fields.
    const std::string& text = list.GetResult();
    CVTime next;
    // The order of this chain matters. The text is read only after the list closes with OK, and
    // the length test comes before the cuts, since substr throws when its start lies past the end.
    // For "2024- 3- 7" the pieces are "2024", " 3" and " 7"; atoi skips the blanks and gives 2024,
    // 3 and 7.
    if (list.DoModalForMonth(now.wYear, now.wMonth, m_parts.playback.MonthDays()) == IDOK &&
        text.size() >= 10 &&
        next.SetLocalTime(std::atoi(text.substr(0, 4).c_str()), std::atoi(text.substr(5, 2).c_str()),
                          std::atoi(text.substr(text.size() - 2).c_str()), now.wHour, now.wMinute, 0, 0, tz,
                          1) &&
        m_parts.playback.MoveTo(next)) {
        RefreshPlayDateTime();
        InvalidatePlayTimeAreas();
    }
    m_bDateListOpen = false;
}

void CMainSearch::OnSpeedButton(bool up) {
    CServiceManager* session = m_window.CurrentSite().session;
    // A site without a session counts as not connected.
    m_parts.playback.StepSpeed(up, session && session->IsConnected());
    if (g_pSkinInfo)
        m_window.Frame().InvalidateRect(&g_pSkinInfo->m_rcSpeedStep, FALSE);
}

void CMainSearch::OnDelayButton(bool up) {
    m_parts.playback.StepDelay(up);
    if (g_pSkinInfo)
        m_window.Frame().InvalidateRect(&g_pSkinInfo->m_rcDelayStep, FALSE);
}

// Puts the smooth/sharp level back to 100 and its knob to the middle of the track. Playback start,
// single steps and a new camera choice all pass through here, so an adjustment does not carry over
// to other pictures.
void CMainSearch::OnResetPicture() {
    if (g_pSkinInfo) {
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        // The unskinned knob is placed by its left edge, so half its width is taken off. With a
        // track at 200, 100 wide, and a knob of 10, x is 245; in a skinned window it is 250.
        const int knobHalf = m_window.IsSkinned() ? 0 : skin.m_szSliderKnob.cx / 2;
        m_parts.sliders.m_ptSharpKnob =
            CPoint(skin.m_ptSharpSlider.x + skin.m_nSliderWidth / 2 - knobHalf, skin.m_ptSharpSlider.y);
        const CRect strip(skin.m_ptSharpSlider.x, skin.m_ptSharpSlider.y,
                          skin.m_ptSharpSlider.x + skin.m_nSliderWidth + 8,
                          skin.m_ptSharpSlider.y + skin.m_szSliderKnob.cy);
        m_window.Frame().InvalidateRect(&strip, FALSE);
    }
    m_parts.sliders.m_nSharpLevel = 100;
    // The level reaches a picture only if there is one to adjust: the enlarged cell in the single
    // window, or the popup frame's selected cell. With neither (-1) it is only stored.
    if (m_parts.config.GetRenderMode() == 0) {
        if (m_window.EnlargedPlaybackCell() != -1 && m_parts.live.Viewers().GetDisplay())
            m_window.LiveCalls().DisplaySetSmoothSharp(m_parts.sliders.m_nSharpLevel);
    } else if (const int cell = m_window.LiveCalls().PopupFrameSelectedCell(); cell != -1) {
        m_window.LiveCalls().PopupFrameSetCellAdjustLevel(cell, m_parts.sliders.m_nSharpLevel);
    }
}

void CMainSearch::OnOwnSize() {
    if (m_parts.config.GetRenderMode() != 0 || !g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    m_parts.sliders.m_ptSizeKnob = CPoint(skin.m_ptSizeKnob.x, skin.m_ptSizeKnob.y);
    const CRect strip(skin.m_ptSizeSlider.x, skin.m_ptSizeSlider.y,
                      skin.m_ptSizeSlider.x + skin.m_nSliderWidth + 8,
                      skin.m_ptSizeSlider.y + skin.m_szSliderKnob.cy);
    m_window.Frame().InvalidateRect(&strip, FALSE);
    const int cell = m_window.EnlargedPlaybackCell();
    // With no enlarged cell the width passed on is 0. The stored picture size still changes, but
    // no camera is placed.
    const CSize picture = cell != -1 ? m_window.LiveCalls().DisplayCellImageSize(cell) : CSize(0, 0);
    const searchplay::PictureSize size = searchplay::OwnPictureSize(picture.cx);
    m_parts.sliders.m_sizePicture = CSize(size.cx, size.cy);
    if (cell != -1) {
        const SKIN_PLACE& area = skin.m_rcSearchVideo;
        // Centres the picture in the video area: an area at 100, 800 wide, with a picture of 640
        // gives 100 + 400 - 320 = 420. A picture larger than the area starts left of or above it,
        // as nothing is clipped here.
        const int left = area.x + area.cx / 2 - size.cx / 2;
        const int top = area.y + area.cy / 2 - size.cy / 2;
        m_window.LiveCalls().ViewerShowOneCamera(cell, CRect(left, top, left + size.cx, top + size.cy));
    }
}

// Returns true only when the file fits. Every other result has already been shown to the user in
// an error box, so a caller just stops on false.
bool CMainSearch::CheckFreeSpace(char drive, const std::filesystem::path& file) {
    const std::string caption = ProductTitle();
    const int room = searchplay::FreeSpaceFor(drive, file);
    std::string text;
    switch (room) {
    case 1:
        return true;
    case 0:
        text = LoadResString(IDS_NO_FREE_SPACE);
        break;
    case -1:
        // Only a CD-ROM drive asks for a CD; any other drive type gets the floppy text.
        text =
            LoadResString(IDS_COPY_ERROR) +
            LoadResString(plat::GetDriveType(drive) == plat::kDriveCdRom ? IDS_INSERT_CD : IDS_INSERT_FLOPPY);
        break;
    default:
        text = LoadResString(IDS_COPY_ERROR);
        break;
    }
    m_window.Frame().MessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    return false;
}
