// The main window's timers: one table of ids, each with the branch that serves it. Every timer
// runs on the UI thread; after its branch each WM_TIMER also gets the default handling.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/shell/windows/MainSiteLoss.h"
#include "source/center/tools/backup/windows/MainBackup.h"

#include "source/center/shell/windows/MainCommandPort.h"

#include "platform/base/Clock.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ClientDC.h"
#include "platform/ui/Font.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/TextDrawing.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

namespace {

// One entry of the window's timers: the ids it serves and its branch.
struct MainTimer {
    UINT_PTR first, last;
    void (CDizudeDlg::*handler)(UINT_PTR);
};

// The clock's digit strips by OEM variant: the search layout's strip, then the live layout's.
struct ClockStrips {
    int oem;
    UINT search, live;
};
constexpr ClockStrips kClockStrips[] = {{OEM_202, 4086, 4088}, {OEM_204, 181, 182}};
constexpr ClockStrips kDefaultClockStrips = {0, 141, 4087};
constexpr UINT kPlainClockStrip = 138;
constexpr UINT kBrannocClockStrip = 156;
constexpr const char* kBrannoc = "Brannoc";

// Cells of a strip: a digit's width, the colon's x and width, and how far the pen moves on.
struct ClockCells {
    int digit, colonX, colon, digitAdvance, colonAdvance;
};
constexpr ClockCells kLiveCells = {10, 100, 5, 10, 5};
constexpr ClockCells kWideCells = {12, 120, 8, 12, 8};
constexpr int kClockCellHeight = 18;
constexpr int kLayoutKind10 = 10;
constexpr int kLayoutKind30 = 30;
constexpr int kLayoutKind49 = 49;

constexpr const char* kDateFormats[] = {"%Y/%m/%d", "%m/%d/%Y", "%d/%m/%Y"};
constexpr int kDateAreaWidth = 100;
constexpr int kDateAreaHeight = 15;

// The PTZ speed gauges' cells by layout kind: left of cell 0, the pitch, and the two rows (top,
// bottom) of the pan/tilt and zoom/focus gauges.
struct GaugeCells {
    int kind;
    int left, pitch, width;
    int ptTop, ptBottom, zfTop, zfBottom, zfBottomAfterDown;
};
constexpr GaugeCells kGauges[] = {
    {100, 930, 8, 8, 412, 422, 553, 563, 563},
    {50, 930, 8, 8, 412, 422, 553, 563, 563},
    {68, 937, 9, 9, 513, 523, 542, 552, 552},
    {64, 939, 9, 9, 722, 733, 747, 757, 758},
};

// The four held PTZ speed buttons.
struct PtzSpeedStep {
    int button;
    bool zoomFocus;
    bool up;
};
constexpr PtzSpeedStep kPtzSpeedSteps[] = {
    {IDC_PTZ_SPEED_FIRST, false, true},
    {IDC_PTZ_SPEED_FIRST + 1, false, false},
    {IDC_PTZ_SPEED_FIRST + 2, true, true},
    {IDC_PTZ_SPEED_FIRST + 3, true, false},
};
constexpr UINT kPtzSpeedRepeatMs = 300;

constexpr int kSensorButtonBase = IDC_SENSOR_FIRST - 1; // timer 216 + n unlatches 1067 + n

constexpr const char* kUserExpiryFile = "UExpired.Dat";
constexpr int32_t kSetupFileKind = 4096;

// The sixteen-output report needs a site of this version.
constexpr const char* kSixteenOutputVersion = "4.030";

} // namespace

void CDizudeDlg::OnTimer(UINT_PTR id) {
    // The window's timers: the ids each branch serves.
    static constexpr std::array<MainTimer, 12> kMainTimers = {{
        {mainwnd::kClockTimer, mainwnd::kClockTimer, &CDizudeDlg::OnClockTimer},
        {mainwnd::kRepaintTimer, mainwnd::kRepaintTimer, &CDizudeDlg::OnRepaintTimer},
        {mainwnd::kAlarmSoundTimer, mainwnd::kAlarmSoundTimer, &CDizudeDlg::OnAlarmSoundTimer},
        {mainwnd::kUserValidityTimer, mainwnd::kUserValidityTimer, &CDizudeDlg::OnUserCheckTimer},
        {mainwnd::kCenterConnectTimer, mainwnd::kCenterConnectTimer, &CDizudeDlg::OnDeferredConnectTimer},
        {mainwnd::kWebConnectTimer, mainwnd::kWebConnectTimer, &CDizudeDlg::OnWebConnectTimer},
        {mainwnd::kSlideTimer, mainwnd::kSlideTimer, &CDizudeDlg::OnSlideTimer},
        {mainwnd::kEmergencyEndTimer, mainwnd::kEmergencyEndTimer, &CDizudeDlg::OnEmergencyEndTimer},
        {mainwnd::kSensorTimerFirst, mainwnd::kSensorTimerFirst + 15, &CDizudeDlg::OnSensorTimer},
        {mainwnd::kPtSpeedUpTimer, mainwnd::kPtSpeedUpTimer + 3, &CDizudeDlg::OnPtzSpeedTimer},
        {mainwnd::kOutputStateTimer, mainwnd::kOutputStateTimer, &CDizudeDlg::OnOutputStateTimer},
        {mainwnd::kMosaicReturnTimer, mainwnd::kMosaicReturnTimer, &CDizudeDlg::OnMosaicReturnTimer},
    }};

    const auto entry = std::find_if(kMainTimers.begin(), kMainTimers.end(),
                                    [id](const MainTimer& t) { return id >= t.first && id <= t.last; });
    if (entry != kMainTimers.end())
        (this->*entry->handler)(id);
    else if (id == mainwnd::kSessionClosedRetryTimer)
        m_pSiteLoss->OnRetryTimer(id);
    else if (CMainCommandPort::IsIdleTimer(id))
        m_pCommandPort->OnIdleTimer(id);
    else if (CMainCommandPort::IsLineTimer(id))
        m_pCommandPort->OnLineTimer(id);
    CDialog::OnTimer(id);
}

// --- timer 100: the clock ---

void CDizudeDlg::OnClockTimer(UINT_PTR) {
    RepaintClock();
    // A site's backup that passed a deadline is told as failed.
    m_pBackup->ShowSiteBackup(m_pBackup->SiteWatch().Tick(plat::GetTickCount()), true);
}

void CDizudeDlg::RepaintClock() {
    // In full screen the picture fills the window: the clock has no place of its own there.
    if (!g_pSkinInfo || !m_hWnd || m_bFullScreen)
        return;
    // The window's paint draws the clock (DrawClockFace): its area is painted afresh with the
    // background under it, so a new day or a changed format leaves nothing of the old date.
    const CRect area = ClockArea();
    InvalidateRect(&area, FALSE);
    m_bClockFormatChanged = 0;
}

CRect CDizudeDlg::ClockArea() {
    const CSkinInfo& skin = *g_pSkinInfo;
    const bool search = m_bSearchLayout != 0;
    const POINT date = search ? skin.m_ptDateSearch : skin.m_ptDate;
    CRect area(date.x, date.y, date.x + kDateAreaWidth, date.y + kDateAreaHeight);
    // The unskinned face writes its date under the clock, and one layout has a second date line.
    if (!IsSkinned() || skin.m_nSkinStyle == kLayoutKind30)
        area.UnionRect(area, CRect(skin.m_ptClock.x + 3, 99, skin.m_ptClock.x + 108, 114));
    const POINT clock = search ? skin.m_ptClockSearch : skin.m_ptClock;
    const int widest = std::max<int>(kWideCells.digitAdvance, skin.m_szClockDigit.cx);
    const CRect digits(clock.x, clock.y,
                       clock.x + 6 * widest + 2 * kWideCells.colonAdvance + skin.m_szClockDigit.cx,
                       clock.y + std::max<int>(skin.m_szClockDigit.cy, skin.m_szClockColon.cy));
    area.UnionRect(area, digits);
    return area;
}

void CDizudeDlg::DrawClockFace(CDC* dc, time_t now) {
    if (!g_pSkinInfo || !m_hWnd || m_bFullScreen || !dc || !dc->GetSafeHdc())
        return;
    const CSkinInfo& skin = *g_pSkinInfo;
    const bool skinned = IsSkinned() != 0;
    const bool search = m_bSearchLayout != 0;
    const bool brannoc = !skinned && skin.GetCompanyName() == kBrannoc;

    // 1. The digit strip of the variant and layout.
    UINT strip = 0;
    if (!skinned) {
        strip = brannoc ? kBrannocClockStrip : kPlainClockStrip;
    } else {
        const int oem = GetOemType();
        const auto it = std::find_if(std::begin(kClockStrips), std::end(kClockStrips),
                                     [oem](const ClockStrips& s) { return s.oem == oem; });
        const ClockStrips& strips = it == std::end(kClockStrips) ? kDefaultClockStrips : *it;
        strip = search ? strips.search : strips.live;
    }
    CBitmap digits;
    if (!digits.LoadBitmap(strip))
        return;
    // 2. The date text.
    struct tm local {};
    localtime_r(&now, &local);
    const char* format = m_nClockFormat >= 0 && m_nClockFormat < static_cast<int>(std::size(kDateFormats))
                             ? kDateFormats[m_nClockFormat]
                             : kDateFormats[0];
    char date[32] = {};
    std::strftime(date, sizeof date, format, &local);

    // 3. The font height.
    const LONG kind = skin.m_nSkinStyle;
    const bool small = kind == kLayoutKind10 || kind == kLayoutKind49 || UsesSmallClockFont();
    const int fontHeight = small ? 14 : 15;

    // 4. The six digits.
    const int six[6] = {local.tm_hour / 10, local.tm_hour % 10, local.tm_min / 10,
                        local.tm_min % 10,  local.tm_sec / 10,  local.tm_sec % 10};
    const POINT datePos = search ? skin.m_ptDateSearch : skin.m_ptDate;
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    memory.SelectObject(&digits);

    // 5. The date in the variant's colour.
    COLORREF color = RGB(255, 255, 255);
    if (brannoc)
        color = RGB(250, 0, 0);
    else if (GetOemType() == OEM_202)
        color = 0xDC00;
    const int dateX = brannoc ? skin.m_ptClock.x + 8 : datePos.x;
    const int dateY = brannoc ? 99 : datePos.y;
    DrawTextCached(dc, dateX, dateY, date, fontHeight, 0, 400, color, "Arial", TRANSPARENT);

    // 6. HH:MM:SS from the strip, each cell stretched to the skin's sizes.
    const ClockCells& cells = skinned && !search ? kLiveCells : kWideCells;
    const int digitAdvance = !(skinned && !search) && kind == kLayoutKind10 ? 11 : cells.digitAdvance;
    int x = search ? skin.m_ptClockSearch.x : skin.m_ptClock.x;
    const int y = search ? skin.m_ptClockSearch.y : skin.m_ptClock.y;
    for (int i = 0; i < 6; ++i) {
        if (i == 2 || i == 4) {
            dc->StretchBlt(x, y, skin.m_szClockColon.cx, skin.m_szClockColon.cy, &memory, cells.colonX, 0,
                           cells.colon, kClockCellHeight, SRCCOPY);
            x += cells.colonAdvance;
        }
        dc->StretchBlt(x, y, skin.m_szClockDigit.cx, skin.m_szClockDigit.cy, &memory, six[i] * cells.digit, 0,
                       cells.digit, kClockCellHeight, SRCCOPY);
        x += digitAdvance;
    }
}

// --- timer 123123112: the one repaint after a layout ---

void CDizudeDlg::OnRepaintTimer(UINT_PTR) {
    KillTimer(mainwnd::kRepaintTimer);
    Invalidate(TRUE);
}

// --- timer 324: the end of the alarm sound ---

void CDizudeDlg::OnAlarmSoundTimer(UINT_PTR) {
    KillTimer(mainwnd::kAlarmSoundTimer);
    m_Emergency.StopSound();
}

// --- timer 12345: the users' validity on the connected sites ---

void CDizudeDlg::OnUserCheckTimer(UINT_PTR) {
    if (!m_bCheckUserExpiry)
        return;
    KillTimer(mainwnd::kUserValidityTimer);
    for (int slot = 0; slot <= g_nSiteTop && slot < kMaxSiteContexts; ++slot) {
        // A disconnect examines the same slot again; it is then no longer connected.
        for (;;) {
            CServiceManager* session = g_apSiteSession[slot];
            if (g_anSiteExpiryState[slot] != 1 || g_SiteContexts.IsAlarmSlot(slot) || !session ||
                !session->IsConnected())
                break;
            // The download waits on the site: off this thread, while the window keeps painting.
            CallPumping([session] { session->DownloadSetupFile(kUserExpiryFile, kSetupFileKind); });
            const std::string user = GetAutoLinkUserName(session->GetSiteName());
            if (user.empty())
                break;
            const int reason = UserExpiryReason(slot, user);
            if (reason == 0)
                break;
            CallPumping([session, reason] { session->Disconnect(reason); });
        }
    }
    SetTimer(mainwnd::kUserValidityTimer, mainwnd::kUserValidityTimerMs);
}

// --- timer 301: the deferred activation of a " /D" start ---

void CDizudeDlg::OnDeferredConnectTimer(UINT_PTR) {
    KillTimer(mainwnd::kCenterConnectTimer);
    PostMessage(WM_ACTIVATE_PROGRAM, 0, 0);
}

// --- timer 1006: the command-line connect mode's Connect, five seconds after the start ---

void CDizudeDlg::OnWebConnectTimer(UINT_PTR) {
    KillTimer(mainwnd::kWebConnectTimer);
    PostMessage(WM_COMMAND, IDC_CONNECT, reinterpret_cast<LPARAM>(m_hWnd));
}

// --- timer 1412: the status panel's slide ---

void CDizudeDlg::OnSlideTimer(UINT_PTR) {
    if (!IsSkinned() || !g_pSkinInfo) {
        KillTimer(mainwnd::kSlideTimer);
        return;
    }
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    // Layout kinds 101 and 68 place the arrow hidden.
    const bool showArrow = skin.m_nSkinStyle != 101 && skin.m_nSkinStyle != 68;
    if (!m_bPanelOpen) {
        if (m_nPanelSlide + skin.m_nSlideStep < skin.m_nSlideDistance) {
            m_nPanelSlide += skin.m_nSlideStep;
        } else {
            m_nPanelSlide = skin.m_nSlideDistance;
            const SKIN_GROUP& close = skin.m_SlideClose;
            if (showArrow)
                PlaceControl(IDC_SLIDE_CLOSE, close.x, close.y, close.cx, close.cy, true);
            ShowStatusPanel(TRUE);
            KillTimer(mainwnd::kSlideTimer);
            m_bPanelOpen = 1;
            m_bPanelShown = 1;
        }
    } else {
        if (m_nPanelSlide - skin.m_nSlideStep > 0) {
            m_nPanelSlide -= skin.m_nSlideStep;
        } else {
            m_nPanelSlide = 0;
            const SKIN_GROUP& open = skin.m_SlideOpen;
            if (showArrow)
                PlaceControl(IDC_SLIDE_OPEN, open.x, open.y, open.cx, open.cy, true);
            KillTimer(mainwnd::kSlideTimer);
            m_bPanelOpen = 0;
            m_bPanelShown = 0;
        }
    }
    const CRect panel(skin.m_ptStatusPanel.x, skin.m_ptStatusPanel.y,
                      skin.m_ptStatusPanel.x + skin.m_nStatusPanelWidth,
                      skin.m_ptStatusPanel.y + skin.m_nStatusPanelClosedHeight + skin.m_nSlideDistance);
    InvalidateRect(&panel, FALSE);
}

// --- timer 300: the end of an emergency display ---

void CDizudeDlg::OnEmergencyEndTimer(UINT_PTR) {
    KillTimer(mainwnd::kEmergencyEndTimer);
    if (g_bCurrentScreen)
        RunCommand(IDC_CURRENT_SCREEN);
    SetFullScreen(false);
    if (g_bSearchLayout) {
        if (m_pSearchPanel) {
            m_pSearchPanel->EnableWindow(TRUE);
            LiveCalls().EnableVideoWindow(true);
        }
        RunCommand(IDC_PLAY_STOP);
        PumpMessages(1000);
        RunCommand(IDC_MAIN_CLOSE); // closes the search panel
    }
    if (g_bSetupSheetOpen)
        CloseSetupSheet();
    if (m_bPtzPanel)
        RunCommand(IDC_MAIN_CLOSE); // closes the PTZ panel
    EnableWindow(TRUE);
    LiveCalls().EnableVideoWindow(true);
    Invalidate(TRUE);
    RunCommand(IDC_DISCONNECT);
    PumpMessages(100);
    m_Emergency.DisplayEnded();
}

// --- timers 217-232: a flashed sensor button goes back ---

void CDizudeDlg::OnSensorTimer(UINT_PTR id) {
    KillTimer(id);
    LatchButton(kSensorButtonBase + static_cast<int>(id - mainwnd::kSensorTimerFirst + 1), false);
}

// --- timers 320-323: a PTZ speed button held ---

void CDizudeDlg::OnPtzSpeedTimer(UINT_PTR id) {
    const PtzSpeedStep& step = kPtzSpeedSteps[id - mainwnd::kPtSpeedUpTimer];
    CSkinButton* button = GetSkinButton(step.button);
    const bool held = button && button->IsLatched();
    if (held) {
        KillTimer(id);
        SetTimer(id, kPtzSpeedRepeatMs);
    } else {
        KillTimer(id);
    }
    const int camera = GetPtzCamera();
    CPtzPanelState* state = camera >= 0 && m_pPtzSpec ? m_pPtzSpec->GetPanelState(camera) : nullptr;
    m_pPtzState = state;
    if (!state)
        return;
    int32_t speed = m_PtzPanel.Speed(step.zoomFocus);
    if (held) {
        if (step.zoomFocus)
            speed = step.up ? state->ZoomFocusSpeedUp() : state->ZoomFocusSpeedDown();
        else
            speed = step.up ? state->PanTiltSpeedUp() : state->PanTiltSpeedDown();
        m_PtzPanel.SetSpeed(step.zoomFocus, speed);
        if (CServiceManager* session = CurrentSiteHandle().session) {
            const auto cam = static_cast<uint16_t>(camera);
            const bool up = step.up;
            const bool zf = step.zoomFocus;
            CallPumping([session, cam, up, zf] {
                if (zf)
                    session->StepCameraLevelB(cam, up);
                else
                    session->StepCameraLevelA(cam, up);
            });
        }
    }
    // The gauge cell of the new step (up) or of the step just left (down).
    const LONG kind = g_pSkinInfo ? g_pSkinInfo->m_nSkinStyle : 0;
    const auto gauge = std::find_if(std::begin(kGauges), std::end(kGauges),
                                    [kind](const GaugeCells& g) { return g.kind == kind; });
    if (gauge == std::end(kGauges))
        return;
    const int cell = step.up ? speed : speed + 1;
    const int left = gauge->left + gauge->pitch * cell;
    const int top = step.zoomFocus ? gauge->zfTop : gauge->ptTop;
    const int bottom =
        step.zoomFocus ? (step.up ? gauge->zfBottom : gauge->zfBottomAfterDown) : gauge->ptBottom;
    const CRect rc(left, top, left + gauge->width, bottom);
    InvalidateRect(&rc, TRUE);
}

// --- timer 400: the site's control outputs on the output buttons ---

void CDizudeDlg::OnOutputStateTimer(UINT_PTR) {
    const SiteHandle site = CurrentSiteHandle();
    CSiteSetupStore* store = site.store;
    if (!store)
        return;
    {
        // A word the site reported since the last tick becomes the store's; the site session only
        // stores it here and never touches the store.
        // Without a loaded control setup the word is dropped.
        std::lock_guard lock(m_csLock);
        if (m_bOutputStatePosted && store->m_bAcLoaded)
            store->m_nState = m_nOutputState;
        m_bOutputStatePosted = false;
    }
    const uint32_t word = static_cast<uint32_t>(store->m_nState);
    for (int n = 0; n < 8; ++n)
        LatchButton(IDC_OUTPUT_FIRST + n, (word >> n) & 1u);
    if (store->m_nCcValue == 1 && site.session && site.session->IsVersionAtLeast(kSixteenOutputVersion))
        for (int n = 8; n < 16; ++n)
            LatchButton(IDC_OUTPUT_FIRST + n, (word >> n) & 1u);
}

// --- timer 512: back to the current-screen mosaic ---

void CDizudeDlg::OnMosaicReturnTimer(UINT_PTR) {
    if (!g_bCurrentScreen && g_wCurrentScreenMask != 0) {
        LatchButton(IDC_CURRENT_SCREEN, true);
        RunCommand(IDC_CURRENT_SCREEN);
    }
    KillTimer(mainwnd::kMosaicReturnTimer);
    m_bCameraClickPending = 0;
    std::lock_guard lock(m_csLock);
    KillTimer(mainwnd::kOutputStateTimer);
}

void CDizudeDlg::LatchButton(int id, bool latched) {
    if (CSkinButton* button = GetSkinButton(id))
        button->SetLatched(latched);
}
