// The display window as the popup viewer manager lays it out in single-window mode: the manager's
// layout calls passed on to CVideoDisplayDlg, which this object makes and owns (the pictures go to
// the window's cells directly).
#pragma once

#include "source/center/liveview/windows/PopupViewerManager.h"

#include <memory>

class CVideoDisplayDlg;
class CWnd;
struct VideoDisplayOwners;

class CSingleWindowDisplay : public ISingleWindowDisplay {
public:
    // Makes the display window (hidden, as it starts) inside the main window, or a window of its
    // own without one; null when it cannot be made.
    static std::unique_ptr<CSingleWindowDisplay> Make(const VideoDisplayOwners& owners,
                                                      CWnd* mainWindow = nullptr);
    ~CSingleWindowDisplay() override;

    bool IsShownState() const override;
    void Prepare(int cell) override;
    void SetCameraMask(WORD mask) override;
    void SetDivisionForCameras(int flag) override;
    void SetLiveDivision(int division) override;
    void HideVideo() override;
    int GetSelectedCell() const override;
    void ClearSelection(int cell) override;
    void SetTextHeight(int height) override;
    void ShowCell(int cell, const RECT& rect) override;
    void Show(int showCommand) override;
    void Redraw() override;

    CVideoDisplayDlg& Window() override { return *m_dlg; }

private:
    explicit CSingleWindowDisplay(std::unique_ptr<CVideoDisplayDlg> dlg);
    std::unique_ptr<CVideoDisplayDlg> m_dlg;
};
