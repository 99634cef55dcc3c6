// The live layout: the button column, the top tools, the PTZ panel in place of the column and of
// the rows under the video area, and the three rows of cameras, sensors and control outputs.
#include "source/center/shell/windows/DizudeSkinDlg.h"

#include "source/center/common/StationFlags.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>

namespace {

constexpr UINT kRepaintTimerMs = 200;

constexpr int kPtzPeriodMs = 100;
constexpr const char* kAuxSetCaption = "AUX / SET"; // C4's caption when it opens the AUX window

bool IsFourCameraModel(int model) {
    return model == 1004 || model == 4000;
}

// How far a row of the live layout goes for a site model, by edition.
enum class LiveLimit {
    Always,
    NotFourCamera, // hidden for models 1004 and 4000
    Above1006,     // hidden for models up to 1006
    Above1010,     // hidden for models up to 1010
};
struct LiveCameraLimit {
    int firstCamera; // 0-based, inclusive
    int lastCamera;
    LiveLimit full;
    LiveLimit lite;
};
constexpr LiveCameraLimit kLiveCameraLimits[] = {
    {0, 3, LiveLimit::Always, LiveLimit::Always},
    {4, 5, LiveLimit::NotFourCamera, LiveLimit::Always},
    {6, 9, LiveLimit::NotFourCamera, LiveLimit::Above1006},
    {10, 15, LiveLimit::NotFourCamera, LiveLimit::Above1010},
};

bool Allows(LiveLimit limit, int model) {
    switch (limit) {
    case LiveLimit::Always:
        return true;
    case LiveLimit::NotFourCamera:
        return !IsFourCameraModel(model);
    case LiveLimit::Above1006:
        return model > 1006;
    case LiveLimit::Above1010:
        return model > 1010;
    }
    return true;
}

bool LiveCameraAllowed(int camera, int model, bool lite) {
    for (const LiveCameraLimit& limit : kLiveCameraLimits)
        if (camera >= limit.firstCamera && camera <= limit.lastCamera)
            return Allows(lite ? limit.lite : limit.full, model);
    return false;
}

// Where "All" stands: at the place of the first camera a limit cuts off, or past camera 16.
struct AllButtonPlace {
    bool lite;
    LiveLimit cutBy; // the first row whose limit holds for the model places "All"
    int camera;      // 0-based camera whose place "All" takes
};
constexpr AllButtonPlace kAllButtonPlaces[] = {
    {false, LiveLimit::NotFourCamera, 4},
    {true, LiveLimit::Above1006, 6},
    {true, LiveLimit::Above1010, 10},
};

// Sites of these models keep only outputs and sensors 1 to 4.
constexpr int kFourCameraRowLength = 4;

} // namespace

void CDizudeSkinDlg::CreateSkinControls(BOOL ptzOn) {
    if (!g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const bool live = !ptzOn;
    const bool ptz = ptzOn != 0;
    const int oem = GetOemType();
    const bool lanMode = IsLanMode();
    const SKIN_PLACE progress = {skin.m_rcProgress.left, skin.m_rcProgress.top,
                                 skin.m_rcProgress.right - skin.m_rcProgress.left,
                                 skin.m_rcProgress.bottom - skin.m_rcProgress.top};

    // 1. The column and the top tools.
    if (m_bRunFromCd) {
        PlaceControl(IDC_PROGRESS, progress.x, progress.y, progress.cx, progress.cy, false);
        PlaceGroup(IDC_CURRENT_SCREEN, skin.m_CurrentScreen, false);
        PlaceGroup(IDC_SETUP, skin.m_Setup, false);
        PlaceGroup(IDC_SHOW_LOG, skin.m_ShowLog, false);
        for (int n = 0; n < SKIN_TOP_TOOLS; ++n)
            PlaceGroup(IDC_TOP_TOOL_FIRST + n, skin.m_aTopTool[n], false);
    } else {
        if (oem == OEM_202) {
            PlaceControl(IDC_PROGRESS, progress.x, progress.y - skin.m_nProgressLiftOem202, progress.cx,
                         progress.cy, live);
            PlaceGroup(IDC_SHOW_LOG, skin.m_ShowLog, live);
        } else {
            PlaceControl(IDC_PROGRESS, progress.x, progress.y, progress.cx, progress.cy, live && lanMode);
        }
        PlaceGroup(IDC_CURRENT_SCREEN, skin.m_CurrentScreen, live);
        PlaceGroup(IDC_SEARCH, skin.m_Search, live);
        PlaceGroup(IDC_SETUP, skin.m_Setup, live);
        for (int n = 0; n < SKIN_TOP_CENTRAL_WORK; ++n)
            PlaceGroup(IDC_TOP_TOOL_FIRST + n, skin.m_aTopTool[n], live);
        PlaceGroup(IDC_TOP_TOOL_FIRST + SKIN_TOP_CENTRAL_WORK, skin.m_aTopTool[SKIN_TOP_CENTRAL_WORK],
                   live && IsCentralStation());
    }

    // 2. The site list.
    const SKIN_PLACE& list = skin.m_rcLogList;
    if (lanMode)
        PlaceControl(IDC_SITE_LIST, list.x, oem == OEM_202 ? skin.m_nLogListYOem202 : list.y, list.cx,
                     list.cy, live);
    else
        PlaceControl(IDC_SITE_LIST, skin.m_ptLogListSearch.x, list.y, list.cx, list.cy, false);

    // 3. and 4. The tree button, the disconnect and the site steps.
    PlaceGroup(IDC_SHOW_TREE, skin.m_ShowTree, live);
    const bool siteSteps = !m_bRunFromCd && g_bLanMode && lanMode;
    PlaceGroup(IDC_DISCONNECT, skin.m_Disconnect, siteSteps && live);
    PlaceGroup(IDC_SITE_UP, skin.m_SiteUp, siteSteps && live);
    PlaceGroup(IDC_SITE_DOWN, skin.m_SiteDown, siteSteps && live);

    // 5. and 6. Full screen while a site is connected; "Connect".
    PlaceGroup(IDC_FULL_SCREEN, skin.m_FullScreen,
               currentsite::IsSessionConnected() && !g_bCommandLineConnect);
    if (!IsConnectHeld())
        PlaceGroup(IDC_CONNECT, skin.m_Connect, !m_bRunFromCd && live && !g_bCommandLineConnect);
    if (g_bCommandLineConnect)
        PlaceGroup(IDC_DISCONNECT, skin.m_Disconnect, false);

    // 7. The division buttons, stacked and hidden.
    for (int n = 0; n < 3; ++n)
        PlaceControl(IDC_DIVISION_4 + n, skin.m_ptDivision.x, skin.m_ptDivision.y, skin.m_szDivision.cx,
                     skin.m_szDivision.cy, false);

    // 8. and 9. The PTZ pad and the aux buttons; "Close" in the face of the layout.
    for (int n = 0; n < SKIN_PTZ_BUTTONS; ++n)
        PlaceGroup(IDC_PTZ_FIRST + n, skin.m_aPtzButton[n], ptz);
    for (int n = 0; n < 4; ++n)
        PlaceGroup(IDC_AUX_FIRST + n, skin.m_aAuxButton[n], ptz);
    const SKIN_GROUP& close = ptz ? skin.m_ClosePtz : skin.m_CloseLive;
    SetButtonFace(IDC_MAIN_CLOSE, close.bx, close.by, close.cx, close.cy);
    PlaceGroup(IDC_MAIN_CLOSE, close, true);

    // 10. and 11. The cameras of the site; without a PTZ camera the layout ends here.
    const WORD cameras = currentsite::PresentCameraMask();
    const int camera = GetPtzCamera();
    if (camera < 0)
        return;

    PlacePtzPanel(ptz, camera);

    // 14. to 16.
    m_comboPreset.SetOption(0);
    ShowCameraButtons(!ptzOn, cameras, 0);
    Invalidate(FALSE);
    SetTimer(mainwnd::kRepaintTimer, kRepaintTimerMs);
}

void CDizudeSkinDlg::PlacePtzPanel(bool ptzOn, int camera) {
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    // 12. The site's PTZ table for the camera; a site without one takes the defaults.
    if (ptzOn) {
        if (const SiteHandle site = CurrentSiteHandle(); site.store && site.session)
            LoadCameraPtzSpec(*site.store, site.session->GetSiteFolder(), camera, *m_pPtzSpec);
        else
            m_pPtzSpec->ResetSpec();
    }
    // 13. What the camera has.
    CPtzPanelState* state = m_pPtzSpec->GetPanelState(camera);
    m_pPtzState = state;
    if (!state)
        return;
    const struct {
        int32_t has;
        int firstId, count;
        const SKIN_GROUP* groups;
    } pads[] = {
        {state->HasPanTilt(), IDC_PTZ_FIRST, 4, &skin.m_aPtzButton[SKIN_PTZ_UP]},
        {state->HasZoom(), IDC_PTZ_FIRST + SKIN_PTZ_ZOOM_IN, 2, &skin.m_aPtzButton[SKIN_PTZ_ZOOM_IN]},
        {state->HasFocus(), IDC_PTZ_FIRST + SKIN_PTZ_FOCUS_IN, 2, &skin.m_aPtzButton[SKIN_PTZ_FOCUS_IN]},
    };
    for (const auto& pad : pads)
        for (int n = 0; n < pad.count; ++n)
            PlaceGroup(pad.firstId + n, pad.groups[n], ptzOn && pad.has);
    PlaceGroup(IDC_IRIS_OPEN, skin.m_IrisOpen, ptzOn && state->HasIris());
    PlaceGroup(IDC_IRIS_CLOSE, skin.m_IrisClose, ptzOn && state->HasIris());

    // The aux buttons: each one the camera has, with its own face or with its caption on the
    // blank face; auto-repeat becomes one-shot.
    for (int n = 0; n < 4; ++n)
        PlaceGroup(IDC_AUX_FIRST + n, skin.m_aAuxButton[n], false);
    if (ptzOn && state->HasAux()) {
        int32_t standard[4] = {};
        const int32_t inUse[4] = {state->GetAux1(standard[0]), state->GetAux2(standard[1]),
                                  state->GetAux3(standard[2]), state->GetAux4(standard[3])};
        const char* captions[4] = {state->GetAux1Caption(), state->GetAux2Caption(), state->GetAux3Caption(),
                                   state->GetAux4Caption()};
        const int32_t kinds[4] = {state->GetAux1Kind(), state->GetAux2Kind(), state->GetAux3Kind(),
                                  state->GetAux4Kind()};
        for (int n = 0; n < 4; ++n) {
            if (!inUse[n])
                continue;
            const SKIN_GROUP& aux = skin.m_aAuxButton[n];
            CSkinButton* button = GetSkinButton(IDC_AUX_FIRST + n);
            PlaceGroup(IDC_AUX_FIRST + n, aux, true);
            if (standard[n]) {
                SetButtonFace(IDC_AUX_FIRST + n, aux.bx, aux.by, aux.cx, aux.cy);
                button->SetCaption("", 12, 6, -1, "System", CRect());
            } else {
                SetButtonFace(IDC_AUX_FIRST + n, skin.m_ptAuxBlankCell.x, skin.m_ptAuxBlankCell.y, aux.cx,
                              aux.cy);
                button->SetTextColor(RGB(255, 255, 255));
                button->SetCaption(captions[n], 12, 6, -1, "Arial", CRect());
            }
            button->SetKindOneShot(kinds[n], kPtzPeriodMs);
        }
        if (std::strcmp(state->GetAux4Caption(), kAuxSetCaption) != 0 && m_pAuxCommandWnd &&
            m_pAuxCommandWnd->m_hWnd)
            m_pAuxCommandWnd->ShowWindow(SW_HIDE);
    }

    // The presets and the pattern.
    int32_t presetCount = 0;
    const bool presets = ptzOn && state->HasPresets(presetCount);
    PlaceGroup(IDC_PRESET_MODE, skin.m_PresetMode, presets);
    for (int k = 0; k < kSkinPresets; ++k)
        PlaceGroup(IDC_PRESET_FIRST + k + (k >= 5 ? 1 : 0), skin.m_aPresetButton[k], presets);
    PlaceGroup(IDC_PATTERN_PRESET, skin.m_PatternPreset, presets);
    ShowControl(IDC_PATTERN_COMBO, presets);
}

void CDizudeSkinDlg::ShowCameraButtons(BOOL show, WORD cameraMask, WORD extraMask) {
    if (!g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const bool on = show != 0;
    const int model = currentsite::SiteModel();
    const bool lite = IsLiteType() != 0;

    // 1. The cameras the model and the edition allow.
    for (int n = 0; n < kSkinCameras; ++n)
        PlaceGroup(IDC_CAMERA_FIRST + n, skin.m_aCameraButton[n],
                   on && (cameraMask & (1u << n)) && LiveCameraAllowed(n, model, lite));

    // 2. "All" after the last camera allowed.
    POINT all = {skin.m_aCameraButton[15].x + skin.m_aCameraButton[15].cx + skin.m_nAllCameraGap,
                 skin.m_aCameraButton[15].y};
    for (const AllButtonPlace& place : kAllButtonPlaces)
        if (place.lite == lite && !Allows(place.cutBy, model)) {
            all = {skin.m_aCameraButton[place.camera].x, skin.m_aCameraButton[place.camera].y};
            break;
        }
    PlaceControl(IDC_ALL_CAMERAS, all.x, all.y, skin.m_szAllCamera.cx, skin.m_szAllCamera.cy,
                 on && cameraMask != 0);

    // 3. and 4. Sensors and outputs: the ones the site's hardware setup installs. The extra mask
    // the callers pass is the camera buttons' (8 or 16 whatever the site has): showing outputs and
    // sensors for it made the rows change length with whichever call placed them last, so the rows
    // follow the site alone, as the status-bar option's ShowStatusBars does.
    (void)extraMask;
    const bool connected = IsSiteConnected();
    const bool outputRow = on && m_ClientConfig.GetControlStatusBar() && connected;
    const bool sensorRow = on && m_ClientConfig.GetSensorStatusBar() && connected;
    const int rowLength = IsFourCameraModel(model) ? kFourCameraRowLength : kSkinCameras;
    for (int n = 0; n < kSkinCameras; ++n) {
        const bool kept = n < rowLength;
        PlaceGroup(IDC_OUTPUT_FIRST + n, skin.m_aOutputButton[n],
                   outputRow && kept && currentsite::IsOutputInstalled(n));
        PlaceGroup(IDC_SENSOR_FIRST + n, skin.m_aSensorButton[n],
                   sensorRow && kept && currentsite::IsSensorInstalled(n));
    }

    // 5. Full screen and the divisions, only for a connected site.
    const SKIN_GROUP& full = skin.m_FullScreen;
    if (g_bCommandLineConnect || !currentsite::IsSessionConnected()) {
        PlaceGroup(IDC_FULL_SCREEN, full, false);
        for (int n = 0; n < 3; ++n)
            PlaceControl(IDC_DIVISION_4 + n, skin.m_ptDivision.x, skin.m_ptDivision.y, skin.m_szDivision.cx,
                         skin.m_szDivision.cy, false);
    } else {
        if (on) {
            PlaceGroup(IDC_FULL_SCREEN, full, true);
        } else if (CWnd* w = GetDlgItem(IDC_FULL_SCREEN)) {
            // Moved without changing whether it shows.
            w->SetWindowPos(&wndBottom, full.x, full.y, full.cx, full.cy, SWP_NOREDRAW);
        }
        for (int n = 0; n < 3; ++n)
            PlaceControl(IDC_DIVISION_4 + n, skin.m_ptDivision.x + skin.m_nDivisionPitch * n,
                         skin.m_ptDivision.y, skin.m_szDivision.cx, skin.m_szDivision.cy, on);
    }

    // 6.
    if (on) {
        const RECT& rows = skin.m_rcCameraRows;
        InvalidateRect(&rows, TRUE);
    }
}
