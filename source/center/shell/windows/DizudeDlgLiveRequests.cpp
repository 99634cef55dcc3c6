// The current-screen requests and camera picks of the main window: every site is asked for exactly
// the live cameras the visible cells need, a single zoomed camera goes back to the mosaic, the
// division buttons, a camera of the site tree dropped on the video area or taken out with a right
// click, and the per-camera rights test of every camera button.
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/ui/EventLoop.h"
#include "source/center/common/AppUtil.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/windows/SetupCamera.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

namespace {

constexpr UINT kMosaicReturnMs = 1000;

constexpr int kCameras = 16;
// What the camera tree window is told (lparam of its update message).
constexpr LPARAM kTreeCameraChanged = 3;
constexpr LPARAM kTreeShow = 4;
// A tile camera taken out of a full mosaic has this long to leave before the dropped one joins.
constexpr uint32_t kTileLeaveMs = 100;
constexpr int kSiteKeyFactor = 1000;
// The display window's texts at their grid size.
constexpr int kGridTextHeight = 10;

} // namespace

void CDizudeDlg::PostCameraTreeUpdate(LPARAM what) {
    if (m_hCameraWnd)
        ::PostMessage(m_hCameraWnd, WM_CAMERA_TREE_UPDATE, 0, what);
}

void CDizudeDlg::ArmMosaicReturn() {
    if (m_bCameraClickPending)
        return;
    SetTimer(mainwnd::kMosaicReturnTimer, kMosaicReturnMs);
    m_bCameraClickPending = 1;
}

void CDizudeDlg::RequestCurrentScreenVideo(int count) {
    m_LiveView.RequestCurrentScreenVideo(count);
}

bool CDizudeDlg::RestoreCurrentScreenLayout() {
    if (m_ClientConfig.GetRenderMode() != 0)
        return true;
    CVideoDisplayDlg* display = m_LiveView.DisplayWindow();
    const int selected = display ? display->GetSelectedCell() : 0;
    if (selected == 0)
        return false;
    const int cell = selected - 1;
    const int site = display->GetCellSite(cell);
    const int camera = display->GetCellCamera(cell);
    display->ClearSelection(selected);
    display->SetTextHeight(kGridTextHeight);
    // The search panel locked its playback controls for the zoomed cell: the grid frees them.
    if (CSearchPanelDlg* panel = GetSearchPanelDlg())
        panel->LockForPlayback(0);
    if (!g_bCurrentScreen)
        return false;
    // The zoomed camera's site becomes the current one (the session keeps its own index).
    g_SiteContexts.MakeCurrent(site);
    if (currentsite::IsSessionConnected() && camera >= 0 && camera < kCameras) {
        if (g_nCurrentScreenCell == -1)
            g_MosaicState.SaveMosaicMask(LiveCalls().MultiSiteGetMask());
        LiveCalls().MultiSiteSetMask(static_cast<uint16_t>(1u << camera));
    }
    if (g_nCurrentScreenCell != -1) {
        if (g_bCurrentScreen && currentsite::IsSessionConnected())
            LiveCalls().MultiSiteSetMask(g_wSavedMosaicMask);
        g_MosaicState.ClearEnlargedCell();
        LiveCalls().ViewerSetCameras(g_wSavedMosaicMask);
    }
    LiveCalls().ViewerRedrawAll();
    return true;
}

void CDizudeDlg::SelectFirstCameras(int count) {
    const SiteHandle site = CurrentSiteHandle();
    if (g_bCurrentScreen || !site.store)
        return;
    int chosen = 0;
    for (int camera = 0; camera < kCameras; ++camera) {
        if (!site.store || !site.store->m_abHwSetup[camera] || !IsCameraAllowed(camera))
            continue;
        SetCameraButton(chosen < count, camera);
        ++chosen;
    }
}

void CDizudeDlg::OnDivision(int count) {
    if (m_ClientConfig.GetRenderMode() != 0) {
        SelectFirstCameras(count);
        if (g_pPopupFrame)
            g_pPopupFrame->SetGrid(count == 4 ? 2 : count == 9 ? 3 : 4);
        return;
    }
    RestoreCurrentScreenLayout();
    SelectFirstCameras(count);
    RequestCurrentScreenVideo(count);
    m_LiveView.Viewers().SetDivision(count);
    g_MosaicState.SetDivision(count);
}

bool CDizudeDlg::StepToSite(int slot) {
    if (slot < 0 || slot >= kMaxSiteContexts || slot > g_nSiteTop || !g_apSiteStore[slot])
        return false;
    const CSiteSetupStore* wanted = g_apSiteStore[slot];
    // Each press moves one slot down; a refused press (one site, a connection under way) moves
    // nothing, so the presses stop after one round of the slots at the latest.
    // Each press changes the current site: it is taken afresh after every one.
    for (int press = 0; press < mainwnd::kMaxSiteStepPresses && CurrentSiteHandle().store != wanted; ++press)
        RunCommand(IDC_SITE_DOWN);
    return CurrentSiteHandle().store == wanted;
}

void CDizudeDlg::ShowCameraAtPoint(int slot, int camera, CPoint point) {
    g_MosaicState.ClearDroppedCamera();
    if (m_bSearchLayout) {
        SelectSearchCamera(slot * kSiteKeyFactor + camera);
        return;
    }
    if (camera < 0 || camera >= kCameras)
        return;
    const bool popup = m_ClientConfig.GetRenderMode() != 0;
    if (g_wCurrentScreenMask == 0xFFFF) {
        // A full mosaic: the dropped camera takes the place of the tile's camera.
        const int tile = CLiveViewPart::MosaicTileAt(point);
        int tileSite = -1, tileCamera = -1;
        if (popup) {
            if (const CPopupImageViewer* holder = m_LiveView.Viewers().GetHolder(tile)) {
                tileSite = holder->GetSite();
                tileCamera = holder->GetCamera();
            }
        } else if (CVideoDisplayDlg* display = m_LiveView.DisplayWindow(); display && tile >= 0) {
            tileSite = display->GetCellSite(tile);
            tileCamera = display->GetCellCamera(tile);
        }
        if (tileSite < 0 || tileCamera < 0 || tileCamera >= kCameras || !StepToSite(tileSite))
            return;
        LatchButton(IDC_CAMERA_FIRST + tileCamera, false);
        RunCommand(IDC_CAMERA_FIRST + tileCamera);
        PumpMessages(kTileLeaveMs);
    }
    if (!StepToSite(slot))
        return;
    // The site the steps made current.
    const SiteHandle site = CurrentSiteHandle();
    if (site.store && site.store->m_abHwSetup[camera]) {
        LatchButton(IDC_CAMERA_FIRST + camera, true);
        RunCommand(IDC_CAMERA_FIRST + camera);
        g_MosaicState.SetDroppedCamera(popup ? slot * kCameras + camera : camera);
    }
    PostCameraTreeUpdate(kTreeCameraChanged);
    ArmMosaicReturn();
}

void CDizudeDlg::RemoveSiteCamera(int slot, int camera) {
    if (camera < 0 || camera >= kCameras)
        return;
    if (g_bCurrentScreen)
        RunCommand(IDC_CURRENT_SCREEN);
    if (!StepToSite(slot))
        return;
    LatchButton(IDC_CAMERA_FIRST + camera, false);
    RunCommand(IDC_CAMERA_FIRST + camera);
    ArmMosaicReturn();
}

void CDizudeDlg::SelectSearchCamera(int key) {
    const int camera = key % kSiteKeyFactor;
    if (camera < 0 || camera >= kCameras)
        return;
    LatchButton(IDC_SEARCH_CAMERA_FIRST + camera, true);
    RunCommand(IDC_SEARCH_CAMERA_FIRST + camera);
    PostCameraTreeUpdate(kTreeCameraChanged);
}

bool CDizudeDlg::IsCameraAllowed(int camera) {
    if (!currentsite::IsSessionConnected())
        return true;
    PostCameraTreeUpdate(kTreeCameraChanged);
    const int camState = GetSiteCamState();
    return camera >= 0 && camera < kCameras && camState > 0 && ((camState >> camera) & 1);
}

void CDizudeDlg::OnShowTree() {
    PostCameraTreeUpdate(kTreeShow);
}
