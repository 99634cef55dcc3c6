// Where the search layout's sliders reach the live view's windows: the display window of
// single-window mode or the popup frame, whichever the options chose.
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/shell/windows/DizudeDlg.h"

namespace {

// Passes slider levels, zoom, redraw and picture-size queries from the main window to the live
// view's windows. Two lookups, one for the display window and one for the popup frame, give null
// unless both the object and its window handle exist. Each method looks its target up afresh and
// keeps no pointer. With no window, commands do nothing and size queries answer 0 x 0.
CVideoDisplayDlg* DisplayWindow(const CLiveViewPart& live) {
    CVideoDisplayDlg* display = live.DisplayWindow();
    return display && display->m_hWnd ? display : nullptr;
}

CPopupViewerFrame* PopupFrame() {
    return g_pPopupFrame && g_pPopupFrame->m_hWnd ? g_pPopupFrame : nullptr;
}

} // namespace

void CDizudeDlg::DisplaySetSmoothSharp(int level) {
    if (CVideoDisplayDlg* display = DisplayWindow(m_LiveView))
        display->SetSmoothSharp(level);
}

CSize CDizudeDlg::DisplayCellImageSize(int cell) {
    CVideoDisplayDlg* display = DisplayWindow(m_LiveView);
    return display ? CSize(display->GetPictureSize(cell)) : CSize(0, 0);
}

void CDizudeDlg::PopupFrameSetCellAdjustLevel(int cell, int level) {
    if (CPopupViewerFrame* frame = PopupFrame())
        frame->SetCellSmoothSharp(cell, level);
}

CSize CDizudeDlg::PopupFrameCellImageSize(int cell) {
    CPopupViewerFrame* frame = PopupFrame();
    // 0 x 0 also stands for no frame, so a caller must test the size before dividing by it.
    return frame ? CSize(frame->GetCellImageSize(cell)) : CSize(0, 0);
}

void CDizudeDlg::PopupFrameZoomSelectedCell(bool in) {
    if (CPopupViewerFrame* frame = PopupFrame())
        frame->ZoomSelectedCell(in, false);
}

void CDizudeDlg::PopupFrameRedraw() {
    if (CPopupViewerFrame* frame = PopupFrame())
        frame->InvalidateFrame(true);
}
