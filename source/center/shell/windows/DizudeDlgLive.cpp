// The main window's share of its live view: the live view part (LiveViewPart.h) owns the live
// frame queue, the multi-site control, the live decode thread, the viewers and the camera drop
// target, made with the window and ended before its sites close; the window maps the live view's
// commands and makes the calls of its handlers into the part's objects here.
#include "source/center/shell/windows/DizudeDlg.h"

#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeLiveLink.h"

CLiveViewPart::Owners CDizudeDlg::LiveViewOwners() {
    CDizudeLiveLink& link = *m_pLiveLink;
    return CLiveViewPart::Owners{.host = link, .live = link, .display = link, .popup = link, .drop = link};
}

void CDizudeDlg::MapLiveHandlers() {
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

// --- the calls of the window's handlers into the live view ---

uint16_t CDizudeDlg::MultiSiteGetMask() {
    return m_LiveView.MultiSite().GetMask();
}

void CDizudeDlg::MultiSiteSetMask(uint16_t mask) {
    m_LiveView.MultiSite().SetMask(mask);
}

std::string CDizudeDlg::MultiSitePictureName(int site, int slot) {
    return m_LiveView.MultiSite().PictureNames().Get(site, slot);
}

void CDizudeDlg::MultiSiteRemoveCamera(int camera) {
    m_LiveView.MultiSite().RemoveCamera(camera);
}

void CDizudeDlg::ViewerShowOneCamera(int cell, const CRect& rect) {
    m_LiveView.Viewers().ShowOneCamera(cell, rect);
}

void CDizudeDlg::ViewerHide(int cell) {
    m_LiveView.Viewers().HideViewer(cell);
}

void CDizudeDlg::ViewerRedrawAll() {
    m_LiveView.Viewers().RedrawAll();
}

void CDizudeDlg::ViewerSetCameras(uint16_t mask) {
    m_LiveView.Viewers().SetCameras(mask);
}

CSize CDizudeDlg::ViewerPictureSize(int cell) {
    CVideoDisplayDlg* display = m_LiveView.DisplayWindow();
    if (!display || cell < 0 || cell > 15)
        return CSize(320, 240);
    const SIZE size = display->GetPictureSize(cell);
    return size.cx > 0 && size.cy > 0 ? CSize(size.cx, size.cy) : CSize(320, 240);
}

int CDizudeDlg::PopupFrameSelectedCell() {
    return g_pPopupFrame ? g_pPopupFrame->GetSelectedCell() : -1;
}

void CDizudeDlg::EnableVideoWindow(bool enable) {
    if (CVideoDisplayDlg* display = m_LiveView.DisplayWindow())
        display->EnableWindow(enable ? TRUE : FALSE);
    else if (g_pPopupFrame && g_pPopupFrame->m_hWnd)
        g_pPopupFrame->EnableWindow(enable ? TRUE : FALSE);
}

int CDizudeDlg::SwitchPictureSource(bool popupViewer, int value) {
    return popupViewer ? SetImageSource(value) : CVideoDisplayDlg::SetOverlayMode(value);
}

void CDizudeDlg::ViewersCloseAll() {
    m_LiveView.Viewers().CloseAllViewers();
}

void CDizudeDlg::ViewersShow(bool show) {
    m_LiveView.Viewers().ShowViewers(show ? SW_SHOW : SW_HIDE);
}
