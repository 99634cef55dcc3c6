// The main window's side of the search layout's sliders (MainSliders.h): what the part reaches of
// the window, and the window's mouse handlers, which hand the search layout's mouse to it.
#include "source/center/shell/windows/DizudeDlgPartWindow.h"
#include "source/center/shell/windows/MainSliders.h"

// Joins the main window to the search layout's sliders: mouse handlers pass events to the part,
// which calls back through this adapter for state, repainting and capture. MakeSliders has to run
// first, because the handlers and Sliders() dereference m_pSliders.
class CDizudeDlg::SliderWindow : public CDizudeDlg::PartWindow<CMainSliders::Window> {
public:
    using PartWindow::PartWindow;

    bool IsPopupMode() override { return m_dlg.m_ClientConfig.GetRenderMode() != 0; }
    bool IsSkinned() override { return m_dlg.IsSkinned() != FALSE; }
    bool IsPlaybackHeld() override { return m_dlg.m_Playback.Thread() && !m_dlg.m_Playback.CanChangeTime(); }
    int EnlargedPlaybackCell() override { return g_nPlaybackCell; }
    CViewerCalls& LiveCalls() override { return m_dlg.LiveCalls(); }
    void Invalidate(const CRect& rect) override { m_dlg.InvalidateRect(&rect, FALSE); }
    void CaptureMouse(bool capture) override {
        if (capture)
            m_dlg.SetCapture();
        else
            ReleaseCapture();
    }
    // Takes the full press path, so in the search layout the point reaches the part's OnPress
    // again.
    void PressAt(UINT flags, CPoint point) override { m_dlg.OnLButtonDown(flags, point); }
};

void CDizudeDlg::MakeSliders() {
    auto& window = KeepPartWindow(std::make_unique<SliderWindow>(*this));
    m_pSliders = std::make_unique<CMainSliders>(window);
}

CMainSliders& CDizudeDlg::Sliders() const {
    return *m_pSliders;
}

void CDizudeDlg::OnLButtonDown(UINT flags, CPoint point) {
    // Outside the search layout the short circuit skips OnPress and the dialog handles the press;
    // inside it, false from OnPress ends the handling here.
    if (!m_bSearchLayout || m_pSliders->OnPress(point))
        CDialog::OnLButtonDown(flags, point);
}

void CDizudeDlg::OnMouseMove(UINT flags, CPoint point) {
    if (m_pSliders->OnMove(flags, point))
        CDialog::OnMouseMove(flags, point);
}

void CDizudeDlg::OnLButtonUp(UINT flags, CPoint point) {
    m_pSliders->OnRelease();
    CDialog::OnLButtonUp(flags, point);
}
