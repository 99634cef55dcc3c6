// The live view the main window owns: the live frame queue the sessions fill, the multi-site
// control, the live decode thread, the viewers (the display window of single-window mode or the
// popup viewer frame with its cell holders) and the camera drop target over the video area. They
// are made with the window and go with it: the thread ends first (it hands pictures to the viewers
// and reads the sites), then the control stops the sites' live video, then the viewers go, all
// before the window closes its sites.
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/base/CriticalSection.h"
#include "platform/ui/EventLoop.h"
#include "source/center/liveview/LiveDecodeThread.h"
#include "source/center/liveview/windows/CameraDropTarget.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeLiveLink.h"

#include <mutex>

void CDizudeDlg::MapLiveHandlers() {
    m_pLiveLink = std::make_unique<CDizudeLiveLink>(*this);
    m_pMultiSite = std::make_unique<CMultiSiteControl>(m_pLiveLink.get());
    m_pLiveDecode = std::make_unique<CLiveDecodeThread>(m_LiveFrameQueue, GetLiveFrameEvent());
    m_pViewers = std::make_unique<CPopupViewerManager>(m_pLiveLink.get(), m_pLiveLink.get());
    CDizudeLiveLink* link = m_pLiveLink.get();
    // The display window lies inside this window, over its video area.
    m_pViewers->SetDisplayFactory([this, link]() -> std::unique_ptr<ISingleWindowDisplay> {
        return CSingleWindowDisplay::Make(link, m_hWnd ? this : nullptr);
    });

    MapCommand(IDC_CURRENT_SCREEN, &CDizudeDlg::OnCurrentScreen);
    MapCommand(IDC_SITE_UP, &CDizudeDlg::OnSiteUp);
    MapCommand(IDC_SITE_DOWN, &CDizudeDlg::OnSiteDown);
    MapCommand(IDC_DIVISION_4, [this] { OnDivision(4); });
    MapCommand(IDC_DIVISION_9, [this] { OnDivision(9); });
    MapCommand(IDC_DIVISION_16, [this] { OnDivision(16); });
    MapCommand(IDC_SHOW_TREE, &CDizudeDlg::OnShowTree);
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { OnCameraButton(static_cast<int>(id) - IDC_CAMERA_FIRST); });
    MapCommandRange(IDC_OUTPUT_FIRST, IDC_OUTPUT_FIRST + 15,
                    [this](UINT id) { OnOutputButton(static_cast<int>(id) - IDC_OUTPUT_FIRST + 1); });
}

void CDizudeDlg::CreateLiveViewers() {
    if (!m_pViewers)
        return;
    const RECT live = m_pLiveLink->GetLiveArea();
    const RECT search = m_pLiveLink->GetSearchArea();
    m_pViewers->SetVideoRects(live.left, live.top, live.right, live.bottom, search.left, search.top,
                              search.right, search.bottom);
    m_pViewers->CreateViewers();
}

void CDizudeDlg::ExitLiveDecodeThread() {
    if (!m_pLiveDecode)
        return;
    // The thread ends within one frame; the wait keeps the window served meanwhile.
    CLiveDecodeThread* thread = m_pLiveDecode.get();
    if (!thread->IsThreadRunning())
        return;
    CallPumping([thread] { thread->Exit(); });
}

void CDizudeDlg::RunLiveCall(const std::function<void()>& call) {
    CallPumping([&call] {
        std::lock_guard contexts(SiteContextLock());
        call();
    });
}

void CDizudeDlg::DestroyLiveView() {
    if (m_pDropTarget)
        m_pDropTarget->Revoke();
    if (m_pLiveDecode) {
        ExitLiveDecodeThread();
        m_pLiveDecode->Stop();
    }
    if (m_pMultiSite && m_pMultiSite->IsActive()) {
        CMultiSiteControl* control = m_pMultiSite.get();
        RunLiveCall([control] { control->Stop(); });
    }
    if (m_pMultiSite)
        m_pMultiSite->Stop();
    if (m_pViewers)
        m_pViewers->DestroyViewers();
}

bool CDizudeDlg::RegisterDropTarget() {
    if (!m_hWnd)
        return false;
    if (!m_pDropTarget)
        m_pDropTarget = std::make_unique<CCameraDropTarget>(m_pLiveLink.get());
    if (m_pDropTarget->IsRegistered())
        return true;
    return m_pDropTarget->Register(this, CF_TEXT) == 1;
}

// --- the calls of the window's handlers into the live view ---

uint16_t CDizudeDlg::MultiSiteGetMask() {
    return m_pMultiSite ? m_pMultiSite->GetMask() : 0;
}

void CDizudeDlg::MultiSiteSetMask(uint16_t mask) {
    if (m_pMultiSite)
        m_pMultiSite->SetMask(mask);
}

std::string CDizudeDlg::MultiSitePictureName(int site, int slot) {
    return m_pMultiSite ? m_pMultiSite->PictureNames().Get(site, slot) : std::string();
}

void CDizudeDlg::MultiSiteRemoveCamera(int camera) {
    if (m_pMultiSite)
        m_pMultiSite->RemoveCamera(camera);
}

void CDizudeDlg::ViewerShowOneCamera(int cell, const CRect& rect) {
    if (m_pViewers)
        m_pViewers->ShowOneCamera(cell, rect);
}

void CDizudeDlg::ViewerMoveViewer(int cell, const CRect& rect, int repaint) {
    if (m_pViewers)
        m_pViewers->MoveViewer(cell, rect, repaint);
}

void CDizudeDlg::ViewerHide(int cell) {
    if (m_pViewers)
        m_pViewers->HideViewer(cell);
}

void CDizudeDlg::ViewerRedrawAll() {
    if (m_pViewers)
        m_pViewers->RedrawAll();
}

void CDizudeDlg::ViewerSetCameras(uint16_t mask) {
    if (m_pViewers)
        m_pViewers->SetCameras(mask);
}

CSize CDizudeDlg::ViewerPictureSize(int cell) {
    auto* display = m_pViewers ? dynamic_cast<CSingleWindowDisplay*>(m_pViewers->GetDisplay()) : nullptr;
    if (!display || cell < 0 || cell > 15)
        return CSize(320, 240);
    const SIZE size = display->Window().GetPictureSize(cell);
    return size.cx > 0 && size.cy > 0 ? CSize(size.cx, size.cy) : CSize(320, 240);
}

int CDizudeDlg::PopupFrameSelectedCell() {
    return g_pPopupFrame ? g_pPopupFrame->GetSelectedCell() : -1;
}

bool CDizudeDlg::HasDisplayWindow() {
    return m_pViewers && m_pViewers->GetDisplay();
}

bool CDizudeDlg::SetDisplayRect(const CRect& rect) {
    auto* display = m_pViewers ? dynamic_cast<CSingleWindowDisplay*>(m_pViewers->GetDisplay()) : nullptr;
    return display && display->Window().SetDisplayRect(rect);
}

void CDizudeDlg::EnableVideoWindow(bool enable) {
    if (auto* display = m_pViewers ? dynamic_cast<CSingleWindowDisplay*>(m_pViewers->GetDisplay()) : nullptr)
        display->Window().EnableWindow(enable ? TRUE : FALSE);
    else if (g_pPopupFrame && g_pPopupFrame->m_hWnd)
        g_pPopupFrame->EnableWindow(enable ? TRUE : FALSE);
}

int CDizudeDlg::SwitchPictureSource(bool popupViewer, int value) {
    return popupViewer ? SetImageSource(value) : CVideoDisplayDlg::SetOverlayMode(value);
}

void CDizudeDlg::ViewersCloseAll() {
    if (m_pViewers)
        m_pViewers->CloseAllViewers();
}

void CDizudeDlg::ViewersShow(bool show) {
    if (m_pViewers)
        m_pViewers->ShowViewers(show ? SW_SHOW : SW_HIDE);
}
