// The window that live and played pictures are shown on: up to 16 cells, each with a slot that
// holds the latest picture handed over by any thread (a decoder, a receive or playback thread).
// The thread that hands a picture over converts and scales it into its cell's size while the
// picture is still in its caches (a picture handed over on the UI thread, and one whose cell
// changes size, is converted by a worker of the surface instead), so the UI thread only copies
// finished pictures to the screen. Repaints are paced at the screen's rate: a cell with a new
// picture is marked, and each tick repaints all marked cells in one paint; a picture that arrives
// before the one before it was painted replaces it (both are counted). The first picture after a
// quiet spell is painted at once, and the ticks stop when a tick finds nothing new.
// After painting a cell the surface lets its parent draw the captions through the paint's device
// context with WM_DRAWITEM (itemID the cell, rcItem its rectangle, itemData 1 when the cell shows
// a picture); a surface without a parent hands the item to its own DrawItem.
#pragma once

#include "platform/ui/Wnd.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ui {

// The picture forms the decoders and stores hand over. Rows run top-down.
enum class PictureFormat {
    Yuv420, // planar Y, U, V; chroma planes (width + 1) / 2 x (height + 1) / 2
    Yuy2,   // packed YUV 4:2:2, Y0 U Y1 V per pixel pair; even widths
    Bgr24,  // 24-bit colour, bytes blue, green, red per pixel
};

// A picture held by its producer; planes[1] and planes[2] are used by Yuv420 only. Strides are in
// bytes and at least a row long.
struct PictureView {
    PictureFormat format = PictureFormat::Yuy2;
    int width = 0;
    int height = 0;
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
};

// A picture packed without padding (a decoder's output buffer): its view, or an empty view when
// bytes is too short for a picture of that form and size.
PictureView PackedPicture(PictureFormat format, const void* bits, size_t bytes, int width, int height);

struct VideoSurfaceStats {
    uint64_t handed = 0;   // pictures accepted by SetPicture
    uint64_t painted = 0;  // pictures that reached the screen
    uint64_t replaced = 0; // pictures replaced by a newer one, or cleared, before being painted
    // Pictures copied as they came, to be converted later (handed over on the UI thread, or to a
    // hidden cell), instead of being converted at once from the producer's memory.
    uint64_t copied = 0;
    // CPU time of the stages, in nanoseconds of the threads that ran them: copies of pictures kept
    // as they came, the scaling step, the colour step, drawing the pictures, the captions (the
    // parent's WM_DRAWITEM).
    uint64_t copyNs = 0, scaleNs = 0, colourNs = 0, drawNs = 0, captionNs = 0;
};

class VideoSurface : public CWnd {
public:
    static constexpr int kMaxCells = 16;
    static constexpr int kMaxPictureSide = 4096;
    // Time between repaints while pictures keep coming: about the screen's refresh rate.
    static constexpr uint32_t kPaintPeriodMs = 16;
    // The pacing timer's id on the surface's window.
    static constexpr UINT_PTR kPaintTimerId = 0x5653;

    VideoSurface();
    ~VideoSurface() override;

    using CWnd::Create;
    // A child (WS_CHILD) or popup surface; starts with one cell over the whole client area.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // --- layout (calls from other threads are carried to the UI thread) ---
    // Lays the cells out as a grid for the division: 1 (1 x 1), 4 (2 x 2), 9 (3 x 3), or 6, 10,
    // 13 and 16 (4 x 4). The n-th cell of the mask, in cell order, takes grid position n; cells
    // outside the mask or past the grid are not shown. The grid follows the window's size.
    // FALSE for another division.
    BOOL SetDivision(int division, WORD cellMask = 0xFFFF);
    // Places one cell anywhere in the client area (a zoomed cell over the whole area); an empty
    // or null rectangle hides it. The grid stops following the window's size until SetDivision.
    BOOL SetCellRect(int cell, LPCRECT rect);
    // Puts the cell's picture in a part of the cell (client coordinates; null or empty: the whole
    // cell, as at start); the rest of the cell shows the background. Any thread; the part stays
    // until it is set again.
    BOOL SetCellPictureRect(int cell, LPCRECT rect);
    // The cell's rectangle in client coordinates; empty for a hidden cell or a bad index.
    CRect GetCellRect(int cell) const;
    // Colour of cells without a picture and of the area outside the cells (black at start).
    void SetBackgroundColor(COLORREF color);

    // --- pictures (any thread) ---
    // Converts the picture into the cell's slot (or copies it there for the worker, on the UI
    // thread), replacing one not yet painted; FALSE (nothing kept) for a bad cell, form, size,
    // plane or stride.
    BOOL SetPicture(int cell, const ui::PictureView& picture);
    BOOL SetPicture(int cell, ui::PictureFormat format, const void* bits, size_t bytes, int width,
                    int height);
    // Drops the cell's picture; the cell shows the background again.
    void ClearCell(int cell);
    // Waits until every picture handed over so far has been converted and marked for the next
    // repaint, or ms have passed; on the UI thread the event loop keeps turning. TRUE when done.
    BOOL WaitConverted(uint32_t ms);
    VideoSurfaceStats GetStats() const;

    // Draws a cell's captions when the surface has no parent, or when the parent hands the item
    // back (reflection); the base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    struct Core; // the slots and the worker, shared with the repaint requests it posts

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Relayout();
    void ApplyCellRects(const CRect (&rects)[kMaxCells]);
    // Asks for a repaint of every cell marked since the last tick; FALSE when none was.
    bool RepaintMarked();
    // Paints what is marked now and ticks on; started from any thread through the core.
    void StartPacing();

    std::shared_ptr<Core> m_core;
    int m_division = 1;
    WORD m_mask = 0xFFFF;
    bool m_followGrid = true;
    COLORREF m_background = RGB(0, 0, 0);
    CRect m_cells[kMaxCells];
};

} // namespace ui
