// The calls of the main window's handlers into the live view's objects and windows: the multi-site
// control (with the picture-name tables the LAN command link fills), the viewers, the display
// window of single-window mode and the popup frame (where the search layout's sliders reach them),
// and the live view's picture global of a dial-up receipt. The window makes every such call through
// one of these, made over its live view part; its methods are virtual so that tests can record them
// (a test window puts its own in with CDizudeDlg::UseLiveCalls).
#pragma once

#include "platform/ui/Geometry.h"

#include <cstdint>
#include <string>

class CLiveViewPart;

// What the search layout and its sliders ask of the live view: the viewers' cameras, a cell's
// picture place, their show and close, and the filter level, picture size and zoom of a cell of the
// display window (single-window mode) or of the popup frame; without the window of the mode nothing
// happens and no picture has a size.
class CViewerCalls {
public:
    virtual ~CViewerCalls() = default;
    virtual void ViewerShowOneCamera(int cell, const CRect& rect) = 0;
    virtual void ViewerRedrawAll() = 0;
    virtual void ViewerSetCameras(uint16_t mask) = 0;
    virtual void ViewersCloseAll() = 0;
    virtual void ViewersShow(bool show) = 0;
    // The popup frame's selected cell; -1 without a frame.
    virtual int PopupFrameSelectedCell() = 0;
    virtual void DisplaySetSmoothSharp(int level) = 0;
    // The display window's brightness as its spinner value (100 neutral).
    virtual void DisplaySetBrightnessLevel(int value) = 0;
    virtual CSize DisplayCellImageSize(int cell) = 0;
    virtual void PopupFrameSetCellAdjustLevel(int cell, int level) = 0;
    virtual CSize PopupFrameCellImageSize(int cell) = 0;
    virtual void PopupFrameZoomSelectedCell(bool in) = 0;
    virtual void PopupFrameRedraw() = 0;
};

class CMainLiveCalls : public CViewerCalls {
public:
    explicit CMainLiveCalls(CLiveViewPart& live) : m_live(&live) {}
    ~CMainLiveCalls() override = default;
    CMainLiveCalls(const CMainLiveCalls&) = delete;
    CMainLiveCalls& operator=(const CMainLiveCalls&) = delete;

    // The multi-site control: the mosaic's mask, a site slot's picture name, a camera's removal.
    virtual uint16_t MultiSiteGetMask();
    virtual void MultiSiteSetMask(uint16_t mask);
    virtual std::string MultiSitePictureName(int site, int slot);
    virtual void MultiSiteRemoveCamera(int camera);
    // The viewers.
    virtual void ViewerShowOneCamera(int cell, const CRect& rect) override;
    virtual void ViewerRedrawAll() override;
    virtual void ViewerSetCameras(uint16_t mask) override;
    // Popup-viewer mode: the picture of the popup cell goes from the screen.
    virtual void ViewerHide(int cell);
    // The display window's picture size of a cell; 320 x 240 without one or for an empty cell.
    virtual CSize ViewerPictureSize(int cell);
    // The viewers' close (popup-viewer mode: every cell's picture goes) and show.
    virtual void ViewersCloseAll() override;
    virtual void ViewersShow(bool show) override;
    // The popup frame's selected cell; -1 without a frame.
    virtual int PopupFrameSelectedCell() override;
    // The video window (the display window, else the popup frame) takes input or not.
    virtual void EnableVideoWindow(bool enable);
    // The live view's picture global for a dial-up receipt: the overlay mode, or in popup-viewer
    // mode the image source; answers the value it replaced.
    virtual int SwitchPictureSource(bool popupViewer, int value);

    // The display window and the popup frame as the search layout's sliders reach them; without
    // the one of the mode nothing happens and no picture has a size.
    virtual void DisplaySetSmoothSharp(int level) override;
    virtual void DisplaySetBrightnessLevel(int value) override;
    virtual CSize DisplayCellImageSize(int cell) override;
    virtual void PopupFrameSetCellAdjustLevel(int cell, int level) override;
    virtual CSize PopupFrameCellImageSize(int cell) override;
    virtual void PopupFrameZoomSelectedCell(bool in) override;
    virtual void PopupFrameRedraw() override;

protected:
    // A recorder that answers every call it is asked has no live view behind it.
    CMainLiveCalls() = default;

private:
    CLiveViewPart* m_live = nullptr;
};
