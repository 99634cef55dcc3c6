/*
 * Adapts the display window to the interface through which the manager drives single-window mode.
 * Make creates the window and hands it to the adapter, which owns it; each later call goes
 * straight to it.
 */
#include "source/center/liveview/windows/SingleWindowDisplay.h"

#include "source/center/liveview/windows/VideoDisplayDlg.h"

// Returns null when the window cannot be created. An adapter made here therefore holds a created
// window, which is why the methods below use m_dlg without a check.
std::unique_ptr<CSingleWindowDisplay> CSingleWindowDisplay::Make(const VideoDisplayOwners& owners,
                                                                 CWnd* mainWindow) {
    auto dlg = std::make_unique<CVideoDisplayDlg>(owners);
    if (!dlg->Create(mainWindow))
        return nullptr;
    return std::unique_ptr<CSingleWindowDisplay>(new CSingleWindowDisplay(std::move(dlg)));
}

CSingleWindowDisplay::CSingleWindowDisplay(std::unique_ptr<CVideoDisplayDlg> dlg) : m_dlg(std::move(dlg)) {}

CSingleWindowDisplay::~CSingleWindowDisplay() = default;

bool CSingleWindowDisplay::IsShownState() const {
    return m_dlg->IsShownState();
}

// The cell is ignored because the window is set up as a whole.
void CSingleWindowDisplay::Prepare(int) {
    m_dlg->Prepare();
}

void CSingleWindowDisplay::SetCameraMask(WORD mask) {
    m_dlg->SetCameraMask(mask);
}

void CSingleWindowDisplay::SetDivisionForCameras(int flag) {
    m_dlg->SetDivisionForCameras(flag);
}

void CSingleWindowDisplay::SetLiveDivision(int division) {
    m_dlg->SetLiveDivision(division);
}

void CSingleWindowDisplay::HideVideo() {
    m_dlg->HideVideo();
}

int CSingleWindowDisplay::GetSelectedCell() const {
    return m_dlg->GetSelectedCell();
}

void CSingleWindowDisplay::ClearSelection(int cell) {
    m_dlg->ClearSelection(cell);
}

void CSingleWindowDisplay::SetTextHeight(int height) {
    m_dlg->SetTextHeight(height);
}

void CSingleWindowDisplay::ShowCell(int cell, const RECT& rect) {
    m_dlg->ShowCell(cell, rect);
}

void CSingleWindowDisplay::Show(int showCommand) {
    m_dlg->ShowWindow(showCommand);
}

void CSingleWindowDisplay::Redraw() {
    // FALSE leaves the background unerased before the repaint, which avoids a flash between
    // pictures.
    m_dlg->Invalidate(FALSE);
}
