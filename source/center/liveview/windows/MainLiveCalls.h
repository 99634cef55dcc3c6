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

class CMainLiveCalls {
public:
    explicit CMainLiveCalls(CLiveViewPart& live) : m_live(&live) {}
    virtual ~CMainLiveCalls() = default;
    CMainLiveCalls(const CMainLiveCalls&) = delete;
    CMainLiveCalls& operator=(const CMainLiveCalls&) = delete;

    // The multi-site control: the mosaic's mask, a site slot's picture name, a camera's removal.
    virtual uint16_t MultiSiteGetMask();
    virtual void MultiSiteSetMask(uint16_t mask);
    virtual std::string MultiSitePictureName(int site, int slot);
    virtual void MultiSiteRemoveCamera(int camera);
    // The viewers.
    virtual void ViewerShowOneCamera(int cell, const CRect& rect);
    virtual void ViewerRedrawAll();
    virtual void ViewerSetCameras(uint16_t mask);
    // Popup-viewer mode: the picture of the popup cell goes from the screen.
    virtual void ViewerHide(int cell);
    // The display window's picture size of a cell; 320 x 240 without one or for an empty cell.
    virtual CSize ViewerPictureSize(int cell);
    // The viewers' close (popup-viewer mode: every cell's picture goes) and show.
    virtual void ViewersCloseAll();
    virtual void ViewersShow(bool show);
    // The popup frame's selected cell; -1 without a frame.
    virtual int PopupFrameSelectedCell();
    // The video window (the display window, else the popup frame) takes input or not.
    virtual void EnableVideoWindow(bool enable);
    // The live view's picture global for a dial-up receipt: the overlay mode, or in popup-viewer
    // mode the image source; answers the value it replaced.
    virtual int SwitchPictureSource(bool popupViewer, int value);

    // The display window and the popup frame as the search layout's sliders reach them; without
    // the one of the mode nothing happens and no picture has a size.
    virtual void DisplaySetSmoothSharp(int level);
    virtual CSize DisplayCellImageSize(int cell);
    virtual void PopupFrameSetCellAdjustLevel(int cell, int level);
    virtual CSize PopupFrameCellImageSize(int cell);
    virtual void PopupFrameZoomSelectedCell(bool in);
    virtual void PopupFrameRedraw();

protected:
    // A recorder that answers every call it is asked has no live view behind it.
    CMainLiveCalls() = default;

private:
    CLiveViewPart* m_live = nullptr;
};
