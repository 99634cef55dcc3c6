// CPopupViewerManager: the one object through which the main window shows video. By the client
// options it shows pictures either in popup mode (one CPopupViewerFrame painting 16 cell holders)
// or in single-window mode (the display window). Every decoded picture enters through ShowFrame,
// live ones on the live decode workers: there the manager only picks the cell and hands the
// picture straight to it (the frame's cell holder, or the display window's cell), which keeps it
// under its own lock and hands it to its video surface's cell (converted on that thread, repainted
// once per cell at the next screen refresh); no widget is touched there.
#pragma once

#include "platform/ui/Geometry.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/LiveViewOwner.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/session/SiteContext.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

class IPopupViewerHost;

class CVideoDisplayDlg;

// The display window of single-window mode as the manager lays it out; the display window's class
// answers it (through the main window until the two meet). Pictures go to the window itself.
class ISingleWindowDisplay {
public:
    virtual ~ISingleWindowDisplay() = default;
    // The display window, whose cells take the pictures.
    virtual CVideoDisplayDlg& Window() = 0;
    // The window is shown (its "shown state").
    virtual bool IsShownState() const = 0;
    // Makes the window ready for the first picture of cell.
    virtual void Prepare(int cell) = 0;
    virtual void SetCameraMask(WORD mask) = 0;
    virtual void SetDivisionForCameras(int flag) = 0;
    virtual void SetLiveDivision(int division) = 0;
    virtual void HideVideo() = 0;
    virtual int GetSelectedCell() const = 0;
    virtual void ClearSelection(int cell) = 0;
    // The height of the cells' overlay texts.
    virtual void SetTextHeight(int height) = 0;
    virtual void ShowCell(int cell, const RECT& rect) = 0;
    virtual void Show(int showCommand) = 0;
    virtual void Redraw() = 0;
};

// The popup viewer frame while one exists is g_pPopupFrame (MosaicState.h).

class CPopupViewerManager : public ILivePictureSink, public ILiveMosaicViewers, private ICurrentSlotWatcher {
public:
    static constexpr int kCells = popupview::kCells;
    // The display window's text height once a new camera set has ended its zoomed cell.
    static constexpr int kUnzoomedTextHeight = 12;

    // owner: the main window's live-view side; host: its popup side; both outlive the manager.
    CPopupViewerManager(ILiveViewOwner* owner, IPopupViewerHost* host);
    ~CPopupViewerManager() override;

    // What the main window tells the viewers; both viewers, made now or later, paint from it. The
    // current site comes in by itself: the manager watches the site contexts' current slot.
    CViewerNotices& Notices() { return m_notices; }
    // The running playback, whose movement the popup frame's played cells follow (null: none; UI
    // thread).
    void UsePlayback(const IPlaybackControl* playback);

    // Single-window mode makes its display window with this (the main window supplies it).
    void SetDisplayFactory(std::function<std::unique_ptr<ISingleWindowDisplay>()> factory);

    void CreateViewers();
    void DestroyViewers();
    void SetVideoRects(int left, int top, int right, int bottom, int searchLeft, int searchTop,
                       int searchRight, int searchBottom);

    // ILivePictureSink: hands one picture to the cell that shows it (live: the site and mosaic
    // cell slots; playback: no site, the camera as the cell). Any thread.
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override;

    // ILiveMosaicViewers
    void SetCameras(uint16_t mask) override;
    void AddCamera(int camera) override;
    void RemoveCamera(int camera) override;
    void ShowOneCamera(int camera, const RECT& rect) override;

    void SetDivision(int division);
    int GetDivision() const { return m_division; }
    void ShowViewers(int showCommand);
    void RedrawAll();
    void ResetFrame();
    // Cell holders have no windows of their own: a cell's place is the frame's to lay out, so
    // moving a viewer changes nothing on screen.
    void MoveViewer(int, const RECT&, BOOL) {}
    // Popup mode: every cell's picture goes (the holders stay, ready for the next pictures).
    void CloseAllViewers();
    // Popup mode: the picture of cell goes, unless the frame has that cell zoomed.
    void HideViewer(int cell);
    void AddViewerText(int, const char*) {}
    void TileImageWindows() {}

    bool IsPopupMode() const { return m_popupMode; }
    uint16_t GetCameraMask() const { return m_cameraMask; }
    const RECT& GetCellRect(int cell) const { return m_rects[static_cast<size_t>(cell & 15)]; }
    CPopupImageViewer* GetHolder(int cell) const;
    CPopupViewerFrame* GetFrame() const { return m_frame.get(); }
    ISingleWindowDisplay* GetDisplay() const { return m_display.get(); }
    // Makes the display window ready for cell on the user-interface thread (posted from others).
    void PrepareDisplay(int cell);

private:
    void OnCurrentSlot(int slot) override;
    void Relayout();
    void ShowInPopup(LiveCellSlot slot, const CLivePicture& picture);
    void ShowInSingleWindow(LiveCellSlot slot, const CLivePicture& picture);

    ILiveViewOwner* m_owner;
    IPopupViewerHost* m_host;
    CViewerNotices m_notices;
    const IPlaybackControl* m_playback = nullptr;
    // Held shared while a picture is routed (the cells' pictures pass side by side) and alone
    // while the viewers are made or destroyed, so a picture on its way never meets a holder or
    // window being deleted.
    mutable std::shared_mutex m_viewersLock;
    std::atomic<bool> m_popupMode{false};
    std::atomic<uint16_t> m_cameraMask{0};
    std::atomic<int> m_division{4};
    CPopupViewerFrame::CellRects m_rects{};
    CRect m_videoArea{0, 0, 800, 600};
    CRect m_searchArea{0, 0, 640, 480};
    std::array<std::unique_ptr<CPopupImageViewer>, kCells> m_holders;
    std::unique_ptr<CPopupViewerFrame> m_frame;
    std::shared_ptr<ISingleWindowDisplay> m_display;
    // The display window, whose cells the pictures go to; set and cleared with m_display.
    CVideoDisplayDlg* m_window = nullptr;
    std::atomic<bool> m_preparePosted{false};
    std::function<std::unique_ptr<ISingleWindowDisplay>()> m_displayFactory;
};
