// The calls of the main window's handlers into the live view's objects and windows: the display
// window of single-window mode or the popup frame, whichever the options chose, the viewers and
// the multi-site control of the live view part.
#include "source/center/liveview/windows/MainLiveCalls.h"

#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"

namespace {

// The part can hold a display window object whose window does not exist yet or any more, so the
// handle is checked too. Callers get either a window they can use or null, and test only for null.
CVideoDisplayDlg* DisplayWindow(const CLiveViewPart& live) {
    CVideoDisplayDlg* display = live.DisplayWindow();
    return display && display->m_hWnd ? display : nullptr;
}

// The same test for the popup frame, which is reached through its global pointer and not through
// the live view part.
CPopupViewerFrame* PopupFrame() {
    return g_pPopupFrame && g_pPopupFrame->m_hWnd ? g_pPopupFrame : nullptr;
}

} // namespace

uint16_t CMainLiveCalls::MultiSiteGetMask() {
    return m_live->MultiSite().GetMask();
}

void CMainLiveCalls::MultiSiteSetMask(uint16_t mask) {
    m_live->MultiSite().SetMask(mask);
}

std::string CMainLiveCalls::MultiSitePictureName(int site, int slot) {
    return m_live->MultiSite().PictureNames().Get(site, slot);
}

// The store of the current site goes along with the camera number, so the site must still be the
// current one when this is called.
void CMainLiveCalls::MultiSiteRemoveCamera(int camera) {
    // The connections close a site camera by camera while it is current.
    m_live->MultiSite().RemoveCamera(CurrentSiteHandle().store, camera);
}

void CMainLiveCalls::ViewerShowOneCamera(int cell, const CRect& rect) {
    m_live->Viewers().ShowOneCamera(cell, rect);
}

void CMainLiveCalls::ViewerHide(int cell) {
    m_live->Viewers().HideViewer(cell);
}

void CMainLiveCalls::ViewerRedrawAll() {
    m_live->Viewers().RedrawAll();
}

void CMainLiveCalls::ViewerSetCameras(uint16_t mask) {
    m_live->Viewers().SetCameras(mask);
}

// The cell must be 0 to 15. Another cell, a missing display window, or a picture with either side
// zero answers 320 x 240, so a caller can divide by the result.
CSize CMainLiveCalls::ViewerPictureSize(int cell) {
    CVideoDisplayDlg* display = m_live->DisplayWindow();
    if (!display || cell < 0 || cell > 15)
        return CSize(320, 240);
    const SIZE size = display->GetPictureSize(cell);
    return size.cx > 0 && size.cy > 0 ? CSize(size.cx, size.cy) : CSize(320, 240);
}

// Needs only the frame object, not its window, unlike the calls that go through PopupFrame().
int CMainLiveCalls::PopupFrameSelectedCell() {
    return g_pPopupFrame ? g_pPopupFrame->GetSelectedCell() : -1;
}

// The display window comes first; the popup frame is asked only when the part has no display
// window object.
void CMainLiveCalls::EnableVideoWindow(bool enable) {
    if (CVideoDisplayDlg* display = m_live->DisplayWindow())
        display->EnableWindow(enable ? TRUE : FALSE);
    else if (g_pPopupFrame && g_pPopupFrame->m_hWnd)
        g_pPopupFrame->EnableWindow(enable ? TRUE : FALSE);
}

// The flag picks which of two globals is exchanged. SetImageSource hands back the old value, so a
// caller can later pass that answer in again to undo the switch.
int CMainLiveCalls::SwitchPictureSource(bool popupViewer, int value) {
    return popupViewer ? SetImageSource(value) : CVideoDisplayDlg::SetOverlayMode(value);
}

void CMainLiveCalls::ViewersCloseAll() {
    m_live->Viewers().CloseAllViewers();
}

void CMainLiveCalls::ViewersShow(bool show) {
    m_live->Viewers().ShowViewers(show ? SW_SHOW : SW_HIDE);
}

void CMainLiveCalls::DisplaySetSmoothSharp(int level) {
    if (CVideoDisplayDlg* display = DisplayWindow(*m_live))
        display->SetSmoothSharp(level);
}

void CMainLiveCalls::DisplaySetBrightnessLevel(int value) {
    if (CVideoDisplayDlg* display = DisplayWindow(*m_live))
        display->SetBrightnessLevel(value);
}

// Without a usable window the size is 0 x 0, not the 320 x 240 of ViewerPictureSize, so callers
// must test it before scaling by it. The cell number goes on unchecked.
CSize CMainLiveCalls::DisplayCellImageSize(int cell) {
    CVideoDisplayDlg* display = DisplayWindow(*m_live);
    return display ? CSize(display->GetPictureSize(cell)) : CSize(0, 0);
}

void CMainLiveCalls::PopupFrameSetCellAdjustLevel(int cell, int level) {
    if (CPopupViewerFrame* frame = PopupFrame())
        frame->SetCellSmoothSharp(cell, level);
}

// As for the display window, 0 x 0 means that there is no popup frame to ask.
CSize CMainLiveCalls::PopupFrameCellImageSize(int cell) {
    CPopupViewerFrame* frame = PopupFrame();
    return frame ? CSize(frame->GetCellImageSize(cell)) : CSize(0, 0);
}

void CMainLiveCalls::PopupFrameZoomSelectedCell(bool in) {
    if (CPopupViewerFrame* frame = PopupFrame())
        frame->ZoomSelectedCell(in, false);
}

void CMainLiveCalls::PopupFrameRedraw() {
    if (CPopupViewerFrame* frame = PopupFrame())
        frame->InvalidateFrame(true);
}
