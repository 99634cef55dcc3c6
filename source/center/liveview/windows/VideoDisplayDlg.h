// The client's single video window in single-window mode: a borderless dialog over the main
// window's video area (made inside the main window, above its other controls there) that shows up
// to 16 camera pictures in a division of 1, 4, 9 or 16 cells with each cell's caption, time and
// PAN/TILT mark, logos in the empty cells, one cell zoomed to the whole area, mouse PTZ of a
// zoomed dome camera, and picture adjustment.
//
// Pictures go into the cells' buffers, and from there into the window's video surface, which
// scales each cell's shown part into its cell; the window draws texts and logos over it. The
// overlay (OverlayRenderer.h) lays the tiles out and bounds them, but holds no picture: each
// surface cell takes the part of its own cell's picture that its view of the tiles shows (the
// mosaic's cut, a small picture doubled, a wide one halved, the zoomed cell's shown columns, a
// panorama slot) with its own source rectangle. A live picture comes from the popup viewer
// manager on the live decode workers (ShowCellPicture), with its site, masks and camera titles,
// goes into its cell's buffer by a swap, and is handed to the surface's cell outside the window's
// lock. The picture entries only write the window's own state under its lock and the surface's
// picture slots, and post to the user-interface thread any relayout or zoom the picture calls
// for; the surface repaints a cell once per screen tick however many pictures came.
#pragma once

#include "platform/imaging/DibEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/VideoSurface.h"
#include "source/center/liveview/LivePictureSink.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/SiteCameraTitles.h"
#include "source/center/liveview/windows/CellTextPainter.h"
#include "source/center/liveview/windows/PictureAdjust.h"
#include "source/center/liveview/windows/VideoDisplayGeometry.h"
#include "source/center/liveview/windows/VideoDisplayOwner.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CVFrame2;
class CThreadBehindSearch;

// g_nOverlayMode (MosaicState.h): 1 live view, 2 search playback (SetOverlayMode).

class CVideoDisplayDlg : public CDialog {
public:
    enum { IDD = 141 };
    // The video surface under the texts (our own id: the template has only its two buttons).
    static constexpr int IDC_VIDEO_SURFACE = 1000;
    // Posted to the main window: wParam a code word, lParam kind << 16 | cell info.
    static constexpr UINT WM_VIDEO_CELL_INFO = 9424;
    static constexpr int kCellInfoZoomed = 2;
    static constexpr int kCellInfoPtzRightClick = 3;
    // Sent to the main window when a full-screen playback picture is restored.
    static constexpr UINT kFullScreenRestoredCommand = 1227;
    // Posted to itself: a picture asked for a relayout, a dropped camera's zoom, the first
    // picture's selection from the search camera text, the behind-click worker's end, the main
    // window's work a picture from another thread asked for.
    static constexpr UINT WM_DISPLAY_RELAYOUT = WM_USER + 0x141;
    static constexpr UINT WM_DISPLAY_ZOOM_CELL = WM_USER + 0x142;
    static constexpr UINT WM_DISPLAY_SELECT_TEXT = WM_USER + 0x143;
    static constexpr UINT WM_DISPLAY_BEHIND_DONE = WM_USER + 0x144;
    static constexpr UINT WM_DISPLAY_OWNER_WORK = WM_USER + 0x145;
    // Mouse PTZ: repeats every 10 ms while the button is held; one-shot stop.
    static constexpr UINT_PTR kPtzRepeatTimer = 43425;
    static constexpr UINT_PTR kPtzStopTimer = 42123;
    static constexpr uint32_t kPtzRepeatMs = 10;
    static constexpr uint32_t kPtzDebounceMs = 40;
    // The playback must stop within this time for a double-click to select.
    static constexpr uint32_t kBehindClickWaitMs = 10000;
    static constexpr int kPlayStop = 6;
    static constexpr int kPlayStopped = 7;
    // Adjust commands beyond those of CPictureAdjust.
    static constexpr int kZoomInCommand = videodisplay::kZoomIn;

    // The camera titles and the connection a caption or a PTZ check reads when a picture brings
    // none come from titles: the sites' own stores unless a test gives another source.
    explicit CVideoDisplayDlg(const VideoDisplayOwners& owners,
                              const ICameraTitleSource& titles = CSiteCameraTitles::Instance());
    ~CVideoDisplayDlg() override;

    // Creates the window from its template, hidden at 0,0 size 0 x 0: inside the given main window
    // (a child over its video area, above the other controls there), or a window of its own
    // without one.
    BOOL Create(CWnd* parent = nullptr) override;
    bool IsInsideMainWindow() const;

    // ---- layout, pictures and painting ----
    // First-picture set-up; false after the overlay failed (the user has been told).
    BOOL Prepare();
    void HideVideo();
    // Clears the whole video surface to black (the cells' pictures are kept).
    void ClearSurface();
    // The per-picture entry, on any thread: a width x height YUY2 picture of cell 0..15 (the
    // frame gives camera, sequence and recorded size; null: none), the cameras that own cells.
    // buffer, when given, holds the picture at its start: the cell takes it by a swap, leaving
    // its old buffer there, instead of copying the picture.
    BOOL ShowPicture(const BYTE* picture, int width, int height, const CVFrame2* frame, int cell,
                     WORD cameraMask, const SYSTEMTIME& time, bool timeValid = true,
                     std::vector<BYTE>* buffer = nullptr);
    // The popup viewer manager's entry, on any thread: the picture of cell slot.cell, of the site
    // in slot.site for a live picture of the mosaic (-1: none, the cell keeps its site), taken by a
    // swap when it brings its buffer; a live picture's texts take the titles it brings. A picture
    // shorter than width x height x 2 bytes is not shown (FALSE).
    BOOL ShowCellPicture(LiveCellSlot slot, const CLivePicture& picture, WORD cameraMask);
    // The popup viewer manager's current site and cell before a live picture.
    void SetCurrentSite(int site, int cell);
    // What the main window told the viewers, kept by the popup viewer manager (null: nothing told);
    // the cells paint from it.
    void UseNotices(const CViewerNotices* notices);
    BOOL SetCameraMask(WORD mask);
    BOOL SetCameras(WORD mask);
    BOOL SetDisplayRect(const RECT& rect);
    // The live division from the mosaic's cells (the flag is not used).
    void SetDivisionForCameras(int flag = 1);
    // The live division the popup viewer manager chose (g_nDivision); the next picture relays
    // the cells out in it.
    void SetLiveDivision(int division);
    int GetLiveDivision() const;
    static int SetOverlayMode(int mode);
    int GetGridSide() const;
    CRect GetCellRect(int position) const;
    void ComputeCellRects();
    void SetTileOrigins(int divisorX, int divisorY, int cellWidth, int cellHeight);
    int HitTestCell(int x, int y) const;
    BOOL IsCellVisible(int cell) const;
    void ClearCells(BOOL flag);
    void SetPackedMode(bool packed);
    // 1 until a picture was drawn; the search panel reads and clears it.
    int GetNoPictureFlag() const;
    void ClearNoPictureFlag();

    // ---- what the search panel sets for playback ----
    // The panel's division (4, 9 or 16): the cells are laid out in it at once; the next camera
    // mask lays them out again by its count.
    void SetPlaybackDivision(int division);
    // Panorama: the played camera's pictures fill the cells in arrival order (packed mode).
    bool IsPackedMode() const;
    // The next panorama picture goes into the first cell.
    void ResetPackedSlot();
    // The next picture lays the cells out anew.
    void MarkRelayout();
    // A new search: every cell's picture size goes back to 0 x 0, so that the first played
    // picture of each cell lays the cells out anew. The cell's picture goes with its size.
    void ForgetPictureSizes();
    // Set when a new picture replaced the zoomed cell's adjusted one: the next adjustment starts
    // from the picture now shown. Answers whether it was set, and clears it.
    bool TakeRestorePending();
    // The zoomed cell shows its unadjusted picture again and the adjustment starts afresh.
    void RestoreOriginalImage();
    // The zoomed cell's picture has been adjusted (a picture from before the adjustment is kept).
    bool IsImageAdjusted() const;

    // ---- cell zoom, mouse PTZ and picture adjustment ----
    void ConfigureOverlay(int cell);
    BOOL ShowCell(int cell, const RECT& rect);
    BOOL SelectCellAt(UINT flags, int x, int y);
    BOOL SelectCellFromText();
    void ClearSelection(int cell);
    void PostCellInfo(WPARAM code, int kind);
    void SetBrightnessLevel(int value);
    // The search layout's smooth/sharp slider (50..200, 100 neutral): 90, 95, 100, 105 and 110
    // give the zoomed cell's filter levels -2..2 (below 90 -2, above 110 2: smoother below 100,
    // sharper above), and its picture is filtered again at once. Brightness stays as it is.
    void SetSmoothSharp(int level);
    BOOL ApplyImageAdjust(int command);
    BOOL CommitImageAdjust();
    BOOL AdjustImage(int cell, int command);
    // The shown part of the cell's picture for saving and printing (the window keeps it until the
    // next cut of that cell): its size, and the point turned from picture into recorded pixels.
    const BYTE* CopyCellImage(int cell, SIZE* size, POINT* point, BOOL adjusted);
    bool IsPtzCell(int index) const;

    // ---- what the window holds, for its owner and its tests ----
    int GetSelectedCell() const;
    int GetClickedCell() const;
    int GetDivision() const;
    WORD GetCameraMask() const;
    WORD GetUpdatedMask() const;
    int GetTextHeight() const;
    // The height of a zoomed cell's texts; full screen makes them large.
    void SetTextHeight(int height);
    CRect GetDisplayRect() const;
    RECT GetSourceRect() const;
    int GetBrightnessLevel() const;
    int GetSmoothSharpLevel() const;
    std::string GetCaption(int cell) const;
    std::string GetTimeLine(int cell) const;
    std::string GetPtzText(int cell) const;
    SIZE GetPictureSize(int cell) const;
    SIZE GetRecordedSize(int camera) const;
    int GetCellSite(int cell) const;
    int GetCellCamera(int cell) const;
    AdjustValues GetAdjustValues(int cell) const;
    // A copy of the cell's picture buffer (empty when none).
    std::vector<BYTE> GetCellPicture(int cell) const;
    bool IsShownState() const;
    ui::VideoSurface& Surface() { return m_surface; }
    // The empty-cell logo's folder ("Image" of the program folder); tests point it elsewhere.
    void SetImageFolder(const std::string& folder);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override {}
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;

private:
    struct Cell {
        std::vector<BYTE> picture;  // YUY2 at `size`
        std::vector<BYTE> adjusted; // brightness-adjusted copy, same size
        std::vector<BYTE> exported; // the last cut for saving and printing
        SIZE size{0, 0};
        bool shown = false;
        int camera = -1;
        int site = -1;
        std::string caption, timeLine, ptzText;
        // The marks the cell's last played picture brought (none for a live one).
        PlayedMarks played;
        CPictureAdjust adjust;
        // The picture arrived after the adjustment saved its start: it is unadjusted.
        bool newerThanAdjust = false;
        // The surface shows `adjusted` (the zoomed cell's brightness or smooth/sharp levels)
        // rather than `picture`; a new picture shows unadjusted.
        bool showsAdjusted = false;
    };
    // What the surface's cell i shows: the part of cell i's picture under its view of the tiles,
    // or the logo.
    struct SurfaceCell {
        CRect rect;
        bool picture = false;
        RECT source{0, 0, 0, 0};          // the view, in the tiles' pixels
        videodisplay::TilePlacement tile; // how the picture lies on the tiles (shift: its width's)
        bool logo = false;
    };

    // The two entries' work: site >= 0 makes it the cell's (and the window's current) site.
    BOOL TakePicture(const BYTE* picture, int width, int height, const CVFrame2* frame, int cell,
                     WORD cameraMask, const SYSTEMTIME& time, bool timeValid, std::vector<BYTE>* buffer,
                     int site, const LiveCameraTitles* titles, const PlayedMarks& played);
    // 7.103 helpers (the lock held).
    // handOver, when given: a cell whose picture the caller hands to the surface after letting go
    // of the lock (set only off the UI thread).
    // titles: the site's camera titles the picture brings (null: the owner is asked).
    bool DrawPictureLocked(const BYTE* picture, const CVFrame2* frame, int cell, const SYSTEMTIME& time,
                           bool timeValid, const LiveCameraTitles* titles, bool overlayNow,
                           std::vector<BYTE>* buffer = nullptr, int* handOver = nullptr);
    void SetTextsLocked(int cell, int camera, const CVFrame2* frame, const SYSTEMTIME& time, bool timeValid,
                        const LiveCameraTitles* titles);
    void RelayoutLocked(bool sizeChanged);
    bool SetCamerasLocked(WORD mask);
    void LoadLogoLocked(int side, bool divisionChanged);
    RECT VideoAreaLocked() const;
    void MoveToDisplayRect();
    // Surface: which view of the tiles each cell shows, and the hand-over of one cell's part.
    void RefreshSurfaceLocked();
    void ClearSurfaceLocked();
    void PushTileLocked(int surfaceCell);
    // The part of the cell's shown picture (its buffer, or the adjusted copy) that its view
    // shows, and the part of the surface cell it fills; false when nothing of it shows. The
    // caller holds the cell's picture lock.
    struct DirectPart {
        ui::PictureView view;
        CRect place;
    };
    bool DirectPartLocked(int cell, DirectPart& part) const;
    // Hands the part to the surface; the caller holds the cell's picture lock.
    void HandOverDirect(int cell, const DirectPart& part);
    // The zoomed cell shows its picture with the levels applied (when any is set); the caller
    // holds the window's lock, not the cell's picture lock.
    void ShowAdjustedLocked(Cell& c, size_t index);
    // A cell's texts in the grid, the zoomed cell's over the whole window: where they go, painted
    // by the cell's painter (the lock held).
    void DrawCellTexts(CDC* dc, const RECT& cell, int index);
    void DrawZoomedTexts(CDC* dc);
    void PaintTextsLocked(CDC* dc, CellTextPlaces& places, size_t index);
    int CurrentSiteLocked() const;

    // 7.104 helpers.
    void ConfigureOverlayLocked(int cell);
    void DeselectLocked();
    void ShowZoomedTileLocked();
    // The cell's picture as it is shown: brightness and smooth/sharp applied into its adjusted
    // buffer when either level is set, else the picture itself.
    const BYTE* AdjustedPictureLocked(Cell& c);
    // Shows the zoomed cell's picture again after a level changed.
    void RedrawZoomedAdjustedLocked();
    void SendDomePacket(BYTE command, BYTE value, BYTE parameter);
    void StartStopTimer(uint32_t ms);
    void OnPtzTimer();
    POINT PtzPoint() const;
    void SetZoneCursor(POINT p);
    bool ZoomedIsPtz() const;
    void RunSelection(UINT flags, CPoint point, bool byText);
    static void BehindClickProc(void* self, unsigned flags, struct BehindPoint point);
    LRESULT OnRelayoutPosted(WPARAM, LPARAM);
    LRESULT OnZoomCellPosted(WPARAM, LPARAM);
    LRESULT OnSelectTextPosted(WPARAM, LPARAM);
    LRESULT OnBehindDone(WPARAM, LPARAM);
    LRESULT OnOwnerWorkPosted(WPARAM, LPARAM);
    void PostOwnerWorkLocked(unsigned work);

    IVideoDisplayFrame* m_frame;
    IVideoDisplaySites* m_sites;
    IVideoDisplaySearch* m_search;
    IPlaybackControl* m_playback;
    const ICameraTitleSource& m_titles;
    mutable std::recursive_mutex m_lock;
    ui::VideoSurface m_surface;
    std::array<Cell, videodisplay::kCells> m_cells;
    std::array<SurfaceCell, videodisplay::kCells> m_view;
    std::array<SIZE, videodisplay::kCells> m_recorded{};
    // Each cell's texts, kept as drawn images until a text changes (UI thread).
    std::array<CCellTextPainter, videodisplay::kCells> m_textPainters;
    // Held by whoever changes a cell's picture buffer, and by the thread that hands the cell's
    // picture to the surface from that buffer after it has let go of m_lock (taken after m_lock,
    // never the other way round): a cell's hand-over runs beside the other cells' without the
    // window's lock.
    mutable std::array<std::mutex, videodisplay::kCells> m_pictureLocks;
    RECT m_cellRects[videodisplay::kCells] = {};
    POINT m_origins[videodisplay::kCells] = {};
    std::unique_ptr<CThreadBehindSearch> m_behind;
    std::unique_ptr<CDibEx> m_logo;
    std::string m_imageFolder;

    int m_shownState = 0;
    int m_brightnessLevel = 0;
    int m_smoothSharpLevel = 0; // -2 smoothest .. 2 sharpest
    std::vector<BYTE> m_filterWork;
    int m_lastPlaybackCell = -1;
    const CViewerNotices* m_notices = nullptr;
    int m_currentSite = -1;
    int m_currentCell = -1;
    // The site each cell's last live picture was handed over for: cells are handed over on
    // several threads at once, so the site goes with its cell, not with the window.
    std::array<int, videodisplay::kCells> m_cellSites{-1, -1, -1, -1, -1, -1, -1, -1,
                                                      -1, -1, -1, -1, -1, -1, -1, -1};
    int m_clickedCell = 0;
    CRect m_display;
    SIZE m_sourceSize{0, 0};
    bool m_overlayShown = false;
    WORD m_cameraMask = 0;
    WORD m_updatedMask = 0;
    int m_selected = 0;
    int m_textHeight = 10;
    int m_division = 0;
    int m_liveDivision = 1;
    bool m_firstPicture = true;
    bool m_logosOn = false;
    bool m_textsOn = false;
    int m_noPicture = 1;
    bool m_packed = false;
    int m_nextSlot = 0;
    int m_lastDrawnCell = -1;
    RECT m_source{0, 0, 0, 0};
    POINT m_dragPoint{0, 0};
    bool m_relayoutFlag = false;
    bool m_restorePending = false;
    bool m_relayoutPosted = false;
    bool m_dropZoomPosted = false;
    // The main window's work waiting for the user-interface thread (kOwnerFit, kOwnerSpinners).
    unsigned m_ownerWork = 0;
    bool m_pendingSizeChange = false;
    bool m_firstEver = true;
    bool m_overlayInitialised = false;
    int m_sequence = 0;

    // Mouse PTZ and drag (user-interface thread).
    bool m_ptzActive = false;
    bool m_stopPending = false;
    bool m_dragging = false;
    uint32_t m_lastPtzTick = 0;
    bool m_ptzPressed = false; // a press has been taken (the debounce measures from it)
    int m_cursor = 0;
    // Double-click hand-over to the behind-click worker.
    int m_savedPlayStatus = 0;
    UINT m_behindFlags = 0;
    // When the click was handed to the worker: its wait counts from the click, not from when the
    // worker first runs.
    std::atomic<uint32_t> m_behindClickTick{0};
    std::atomic<bool> m_behindBusy{false};
};
