// The main window's notifications from other objects of the client: events of the older command
// links, a current-screen picture received over the LAN link, and mouse actions in a video cell.
// Each handler answers 0; what a message names outside the sixteen site slots and cameras changes
// nothing.
#include "source/center/shell/windows/DizudeDlg.h"
#include "source/center/tools/ptz/windows/MainPtzButtons.h"

#include "source/center/liveview/PictureNameTables.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/shell/windows/ModemImageLink.h"

#include "source/center/liveview/MosaicMasks.h"
#include "source/center/liveview/VideoCellClick.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/legacy/LegacyLinkHost.h"

#include <cctype>
#include <cstdio>
#include <string>

int g_nPlaybackCell = -1;
uint8_t g_bSetupSheetOpen = 0;

namespace {

// Events of the command links (lparam of WM_COMM_EVENT).
constexpr LPARAM kCommFilesComing = 1;
constexpr LPARAM kCommConnecting = 2;
constexpr LPARAM kCommLinkLost = 3;

// Kinds of WM_VIDEO_CELL_CLICK.
constexpr int kClickDouble = 2;
constexpr int kClickRight = 3;
constexpr int kPopupAllKey = 0xFFFF;

constexpr int kCameras = 16;
constexpr int kPictureGrowX = 80;
constexpr int kPictureGrowY = 60;
constexpr int kSharpLevelDefault = 100;
constexpr int32_t kSetupFileKind = 4096;

// The PTZ area: the strip under the live video and the panel on the right.
constexpr RECT kPtzPanelArea = {895, 102, 1079, 692};

} // namespace

LRESULT CDizudeDlg::OnCommEvent(WPARAM, LPARAM lParam) {
    switch (lParam) {
    case kCommFilesComing:
        ReceiveModemImages();
        break;
    case kCommConnecting:
        Title().Set("Connecting from " +
                    (g_pModemImageLink ? g_pModemImageLink->GetSiteCode() : std::string()) + "...");
        break;
    case kCommLinkLost:
        ResetIdleView();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CDizudeDlg::OnNowScreenPicture(WPARAM wParam, LPARAM lParam) {
    if (lParam != 2 || !g_bCurrentScreen)
        return 0;
    const ScreenPictureSlot picture = ScreenPictureSlot::FromWord(wParam);
    const int site = picture.site, slot = picture.picture;
    if (site >= kMaxSiteContexts || site > g_nSiteTop || !g_apSiteStore[site])
        return 0;
    const int camera = CameraOfPictureName(LiveCalls().MultiSitePictureName(site, slot));
    if (camera < 0 || camera >= kCameras)
        return 0;
    const CSiteSetupStore& store = *g_apSiteStore[site];
    const int cell = liveview::CellOfCamera(camera, store.m_wCameraMask1, store.m_wCameraMask2);
    // A zoomed cell stays alone on screen: the others' pictures go.
    if (m_ClientConfig.GetRenderMode() && g_nCurrentScreenCell != -1 && cell != liveview::kNoCell &&
        cell != g_nCurrentScreenCell)
        LiveCalls().ViewerHide(cell);
    return 0;
}

bool CDizudeDlg::MakeSiteCurrent(int slot) {
    // Only an open slot that holds a session becomes current (its session carries the slot as its
    // index already).
    if (slot < 0 || slot >= kMaxSiteContexts || !g_apSiteSession[slot])
        return false;
    return g_SiteContexts.MakeCurrent(slot);
}

void CDizudeDlg::RepaintPtzArea() {
    const LONG videoBottom = g_pSkinInfo ? g_pSkinInfo->m_rcLiveVideo.y + g_pSkinInfo->m_rcLiveVideo.cy : 0;
    const CRect strip(1, videoBottom, 1023, 768);
    InvalidateRect(&strip, FALSE);
    const CRect panel(kPtzPanelArea);
    InvalidateRect(&panel, FALSE);
}

bool CDizudeDlg::PassesPtzTest(int camera) {
    const SiteHandle site = CurrentSiteHandle();
    if (!site.store || camera < 0 || camera >= kCameras)
        return false;
    const uint8_t use = site.store->m_abHwSetup[camera];
    return (use & 0xF0) && (use & 0x0F) && CheckPsa1Right(camera);
}

void CDizudeDlg::OpenPtzPanel(int camera, bool fetchEtc) {
    const SiteHandle site = CurrentSiteHandle();
    // A motion held on the camera shown before stops there.
    m_pPtzButtons->StopHeldMotion();
    // The panel stands complete before the site is asked anything: the asks below turn the event
    // loop, and a click that arrives meanwhile (the panel's Close, a double click on the cell) must
    // meet the panel as it is shown. Such a click may close it; the opening then ends there.
    const uint32_t opening = ++m_nPtzPanelOpening;
    m_bPtzPanel = 1;
    m_szPtzCamera[0] = static_cast<char>('0' + (camera + 1) / 10);
    m_szPtzCamera[1] = static_cast<char>('0' + (camera + 1) % 10);
    m_szPtzCamera[2] = 0;
    CreateSkinControls(TRUE);
    m_PtzPanel.SetAuxStateKnown(false);
    RepaintPtzArea();
    const auto closedMeanwhile = [&] { return m_bPtzPanel != 1 || m_nPtzPanelOpening != opening; };
    CServiceManager* session = site.session;
    if (fetchEtc && session) {
        CallPumping([session] { session->DownloadSetupFile("etc.dat", kSetupFileKind); });
        if (closedMeanwhile())
            return;
        if (site.store)
            site.store->LoadEtcSetup(session->GetSiteFolder() + "Etc.dat");
    }
    if (session) {
        CallPumping([session, camera] { session->SelectPtzCamera(camera + 1); });
        if (closedMeanwhile())
            return;
    }
    if (fetchEtc)
        m_pPtzButtons->FillPatternPresets();
    if (session)
        CallPumping([session, camera] { session->SelectPtzCameraEx(camera + 1); });
    if (!closedMeanwhile())
        RepaintPtzArea();
}

void CDizudeDlg::ClosePtzPanel() {
    if (m_bPtzPanel != 1)
        return;
    ++m_nPtzPanelOpening;
    m_pPtzButtons->StopHeldMotion();
    m_bPtzPanel = 0;
    CreateSkinControls(FALSE);
    RepaintPtzArea();
}

CRect CDizudeDlg::CenteredPicture(const SKIN_PLACE& area) const {
    const LONG left = area.x + area.cx / 2 - Sliders().m_sizePicture.cx / 2;
    const LONG top = area.y + area.cy / 2 - Sliders().m_sizePicture.cy / 2;
    return CRect(left, top, left + Sliders().m_sizePicture.cx, top + Sliders().m_sizePicture.cy);
}

LRESULT CDizudeDlg::OnVideoCellClick(WPARAM wParam, LPARAM lParam) {
    const VideoCellClick click = VideoCellClick::Unpack(lParam);
    const int kind = click.kind, key = click.picture;
    const int site = click.Site(), camera = click.Camera();
    if ((kind != kClickDouble && kind != kClickRight) || !g_pSkinInfo)
        return 0;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const bool popup = m_ClientConfig.GetRenderMode() != 0;

    // Back from the enlarged cell to the whole mosaic. The PTZ panel served the enlarged camera
    // alone and closes with it: opened again for a PTZ camera it would stay for good where every
    // camera is one.
    auto leaveEnlargedCell = [&] {
        ClosePtzPanel();
        if (g_nCurrentScreenCell == -1)
            return;
        if (currentsite::IsSessionConnected())
            LiveCalls().MultiSiteSetMask(g_wSavedMosaicMask);
        g_MosaicState.ClearEnlargedCell();
        // The popup frame zooms and restores its cells itself; the single window is given the
        // mosaic's cameras again.
        if (!popup) {
            LiveCalls().ViewerSetCameras(g_wSavedMosaicMask);
            RequestCurrentScreenVideo(g_nDivision);
        }
    };

    // Narrows the mosaic to the clicked camera; answers whether the site is there to narrow it.
    auto narrowToCamera = [&] {
        if (!currentsite::IsSessionConnected())
            return false;
        if (g_nCurrentScreenCell == -1)
            g_MosaicState.SaveMosaicMask(LiveCalls().MultiSiteGetMask());
        LiveCalls().MultiSiteSetMask(static_cast<uint16_t>(1u << camera));
        EnableOutputButtons();
        return true;
    };
    // Opens or closes the PTZ panel for the narrowed camera. It comes last, once the zoom is
    // recorded: opening the panel asks the site and turns the event loop, and whatever leaves the
    // zoom meanwhile (the panel's Close) must find it to leave.
    auto offerPtzPanel = [&] {
        if (PassesPtzTest(camera))
            OpenPtzPanel(camera, true);
        else
            ClosePtzPanel();
    };

    if (kind == kClickDouble && !popup) {
        if (m_bSearchLayout) {
            if (g_nPlaybackCell == -1) {
                g_nPlaybackCell = key;
                LiveCalls().ViewerShowOneCamera(key, CenteredPicture(skin.m_rcSearchVideo));
                LiveCalls().ViewerRedrawAll();
            } else {
                Sliders().m_ptSharpKnob =
                    CPoint(skin.m_ptSharpSlider.x + skin.m_nSliderWidth / 2 - skin.m_szSliderKnob.cx / 2,
                           skin.m_ptSharpSlider.y);
                Sliders().m_ptSizeKnob = CPoint(skin.m_ptSizeKnob);
                Sliders().m_nSharpLevel = kSharpLevelDefault;
                const CRect sliders(skin.m_ptSharpSlider.x, skin.m_ptSharpSlider.y,
                                    skin.m_ptSharpSlider.x + skin.m_nSliderWidth,
                                    skin.m_ptSharpSlider.y + skin.m_szSliderKnob.cy);
                InvalidateRect(&sliders, FALSE);
                m_Playback.SetSearchCameras(0);
                g_nPlaybackCell = -1;
                m_pSearch->ApplySearchCameraSelection();
            }
        }
        if (!g_bCurrentScreen || m_bConnecting || !g_bConnectDlgClosed)
            return 0;
        if (camera >= kCameras || !MakeSiteCurrent(site))
            return 0;
        const CRect live(skin.m_rcLiveVideo.x, skin.m_rcLiveVideo.y,
                         skin.m_rcLiveVideo.x + skin.m_rcLiveVideo.cx,
                         skin.m_rcLiveVideo.y + skin.m_rcLiveVideo.cy);
        if (g_nCurrentScreenCell != -1) {
            if (currentsite::IsSessionConnected())
                EnableOutputButtons();
            leaveEnlargedCell();
        } else {
            const bool narrowed = narrowToCamera();
            const CSiteSetupStore* store = CurrentSiteHandle().store; // the site made current above
            const int cell =
                store ? liveview::CellOfCamera(camera, store->m_wCameraMask1, store->m_wCameraMask2)
                      : liveview::kNoCell;
            // A camera without a mosaic cell has nothing to enlarge.
            if (cell == liveview::kNoCell) {
                if (narrowed)
                    offerPtzPanel();
                return 0;
            }
            g_MosaicState.SetEnlargedCell(cell);
            LiveCalls().ViewerShowOneCamera(cell, live);
            m_LiveView.Viewers().MoveViewer(cell, live, 1);
            UpdateConnectionView();
            RequestCurrentScreenVideo(1);
            if (narrowed)
                offerPtzPanel();
        }
        LiveCalls().ViewerRedrawAll();
        return 0;
    }

    if (kind == kClickDouble) { // popup-viewer mode
        if (!g_bCurrentScreen || m_bConnecting || !g_bConnectDlgClosed)
            return 0;
        // The frame left its zoomed cell (-1): the mosaic comes back whole and the PTZ panel of
        // the enlarged camera closes, as in the single window.
        if (static_cast<int>(static_cast<intptr_t>(wParam)) < 0) {
            leaveEnlargedCell();
            return 0;
        }
        if (key == kPopupAllKey)
            return 0;
        if (camera >= kCameras || !MakeSiteCurrent(site))
            return 0;
        const bool narrowed = narrowToCamera();
        g_MosaicState.SetEnlargedCell(static_cast<int>(static_cast<intptr_t>(wParam)));
        if (narrowed)
            offerPtzPanel();
        return 0;
    }

    // A right click.
    if (m_bSearchLayout || camera >= kCameras)
        return 0;
    const bool changed = site < kMaxSiteContexts && CurrentSiteHandle().session != g_apSiteSession[site];
    if (!MakeSiteCurrent(site))
        return 0;
    EnableOutputButtons();
    if (popup && LiveCalls().PopupFrameSelectedCell() != -1)
        return 0;
    if (g_nCurrentScreenCell == -1 || popup) {
        if (PassesPtzTest(camera))
            OpenPtzPanel(camera, false);
        else
            ClosePtzPanel();
        if (changed)
            UpdateConnectionView();
        return 0;
    }
    if (Sliders().m_sizePicture.cx + kPictureGrowX <= skin.m_rcLiveVideo.cx)
        Sliders().m_sizePicture =
            CSize(Sliders().m_sizePicture.cx + kPictureGrowX, Sliders().m_sizePicture.cy + kPictureGrowY);
    else
        Sliders().m_sizePicture = LiveCalls().ViewerPictureSize(g_nCurrentScreenCell);
    LiveCalls().ViewerShowOneCamera(g_nCurrentScreenCell, CenteredPicture(skin.m_rcLiveVideo));
    return 0;
}
