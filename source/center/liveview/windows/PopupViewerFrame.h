// CPopupViewerFrame: the window that shows video in popup mode (template 182, modeless). It lays
// the 16 cell holders out in a grid of 1, 4, 9 or 16 cells over one video surface, zooms a cell to
// fill the frame, switches to full screen, fills empty cells with the logo, steers a PTZ camera
// with the mouse inside a zoomed live cell and tells the main window about clicks. In playback
// it also offers a fixed division that fills the cells in turn with successive pictures.
//
// The holders hand their pictures to the surface cells the frame gives them, on whatever thread
// the picture arrives; the surface converts them there and repaints each cell once per screen
// refresh at most. The frame draws the cells' texts and the logos when the surface asks
// (WM_DRAWITEM).
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/VideoSurface.h"
#include "source/center/common/PlaybackControl.h"
#include "source/center/liveview/windows/PopupImageViewer.h"

#include <array>
#include <atomic>
#include <memory>

class CDibEx;
class CImageExport;
class ILiveViewOwner;
class IPopupViewerHost;

class CPopupViewerFrame : public CDialog {
public:
    enum { IDD = 182 };
    static constexpr int IDC_POPUP_VIEW = 1001; // the video surface over the whole client area
    static constexpr UINT WM_VIDEO_CELL_CLICK = 9424;
    static constexpr UINT WM_VIEWER_CELL_SELECTED = 5684;
    static constexpr UINT_PTR kStopTimer = 42123;
    static constexpr UINT_PTR kPtzTimer = 43425;
    static constexpr UINT_PTR kSettleTimer = 43426;
    static constexpr uint32_t kPressDebounceMs = 40;
    static constexpr int kCells = popupview::kCells;

    using Holders = std::array<CPopupImageViewer*, kCells>;
    using CellRects = std::array<RECT, kCells>;

    // holders and rects: the manager's, kept by pointer for the frame's life.
    CPopupViewerFrame(const Holders& holders, CellRects& rects, ILiveViewOwner* owner, IPopupViewerHost* host,
                      CWnd* parent);
    ~CPopupViewerFrame() override;

    BOOL Create(CWnd* parent = nullptr) override;

    // --- queries and settings of the main window, the manager and the search panel ---
    // The zoomed cell, -1 when none. Any thread.
    int GetSelectedCell() const { return m_zoomed; }
    void SelectCell(int n);
    void SetGrid(int side);
    void AutoGrid();
    void SetCellVisible(int cell, bool on);
    // Empties the visible mask: no holder takes a place of its own until cameras are set again.
    void ClearMask();
    void SetFixedDivision(bool on);
    bool IsFixedDivision() const { return m_fixedDivision; }
    int GetRotationCell() const { return m_rotation; }
    void ResetRotation() { m_rotation = 0; }
    void SetLiveMode(bool on) { m_liveMode = on; }
    bool IsLiveMode() const { return m_liveMode; }
    void SetPlaying(bool on) { m_playing = on; }
    void SetCurrentChannel(int channel);
    int GetCurrentChannel() const { return m_currentChannel; }
    int GetViewerChannel(int n) const;
    bool IsPainted() const { return m_painted; }
    // What the main window told the viewers (the manager's, for the frame's life; null: nothing
    // told) and the running playback (null: none); the cells paint from them. UI thread.
    void UseNotices(const CViewerNotices* notices) { m_notices = notices; }
    void UsePlayback(const IPlaybackControl* playback) { m_playback = playback; }
    bool IsFullScreenSettling() const { return m_settling; }
    void SetFullScreen(bool on);
    bool IsFullScreen() const { return m_fullScreen; }
    void MoveFrame(const RECT& rect);
    // Asks for the place that shows holder n to be shown anew; any thread.
    void RefreshCell(int n, int unused = 1);
    void ResetCells(bool erase);
    void ResetOtherCells(int n, bool erase);
    void ResetLayout();
    void InvalidateFrame(bool erase);
    int AdjustSelectedCell(int command);
    void SetCellAdjustLevel(int n, int value);
    // The search layout's smooth/sharp slider (100 neutral, 5 a step) on cell n: each step below
    // 100 smooths the picture one filter step more, each step above sharpens it.
    void SetCellSmoothSharp(int n, int value);
    void RestoreCell(int n);
    void ZoomSelectedCell(bool in, bool reset);
    bool HasCellImage(int n) const;
    std::string GetCellCaption(int n) const;
    std::string GetCellTimeText(int n) const;
    int GetCellSequenceNumber(int n) const;
    SIZE GetCellImageSize(int n) const;
    // The cell's zoom box scaled to the size the cell shows (returned in size), rows bottom-up, in
    // a buffer the caller frees with free(); 0 for n outside 0..15 (nothing returned), else 1.
    int GetCellImage(int n, BYTE** buffer, SIZE* size, const CImageExport* exporter) const;

    // --- what tests and the manager read ---
    uint32_t GetVisibleMask() const { return m_visible; }
    int GetGridSide() const { return m_side; }
    RECT GetZoomRectangle() const { return m_zoomRect; }
    RECT GetCellRectangle(int n) const;
    int HitTestCell(CPoint point) const;
    bool CanMousePtz(int n) const;
    ui::VideoSurface* GetSurface();

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    class Surface;
    friend class Surface;
    // What a surface cell shows: a holder's picture, the logo, or nothing.
    enum class Role { None, Holder, Logo };

    CRect Area() const;
    void LayoutCells(const CRect& area);
    void LoadEmptyCellLogo();
    // Hands each surface cell its place and its holder (or the logo) after any change of layout.
    void ApplyLayout();
    void NotifyMainWindow(int n, int code);
    void SendPtzCommand(int n, int command, int value, int parameter);
    void CheckZoomRequest();
    LRESULT OnCheckZoomRequest(WPARAM, LPARAM);
    void PtzTick();
    CPopupImageViewer* Holder(int n) const { return n >= 0 && n < kCells ? m_holders[n] : nullptr; }

    Holders m_holders;
    CellRects& m_rects; // the manager's rectangles
    ILiveViewOwner* m_owner;
    IPopupViewerHost* m_host;
    // The window wears a skin (asked once when the frame is made: it never changes).
    const bool m_skinned;
    const CViewerNotices* m_notices = nullptr;
    const IPlaybackControl* m_playback = nullptr;
    std::unique_ptr<Surface> m_surface;
    std::array<CRect, kCells> m_cellRects{};
    std::array<Role, kCells> m_roles{};
    std::array<int, kCells> m_roleHolder{};
    std::atomic<uint32_t> m_visible{0};
    std::atomic<int> m_zoomed{-1};
    int m_side = 1;
    std::atomic<int> m_currentChannel{0};
    std::atomic<int> m_rotation{0};
    std::atomic<int> m_lastRefreshed{-1};
    std::atomic<bool> m_zoomCheckPosted{false};
    std::atomic<bool> m_liveMode{true};
    std::atomic<bool> m_playing{false};
    bool m_fullScreen = false;
    bool m_ptzActive = false;
    bool m_stopPending = false;
    std::atomic<bool> m_fixedDivision{false};
    bool m_painted = false;
    bool m_panning = false;
    std::atomic<bool> m_settling{false};
    uint32_t m_lastPress = 0;
    bool m_hasPressed = false;
    std::unique_ptr<CDibEx> m_logo;
    CRect m_normalArea{0, 0, 0, 0};
    CRect m_fullArea{0, 0, 1024, 768};
    CRect m_zoomRect{};
    CPoint m_panPoint{};
    CPoint m_lastMouse{};
};
