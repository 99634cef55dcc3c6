// The image slider of the maker's controls: a horizontal track with a thumb, both cut from an
// image strip. A move by the mouse or the arrow keys tells the notify window with message 5028
// (wParam 1, lParam the slider's window handle); the owner reads the new position with GetPos.
#pragma once

#include "platform/controls/VRect.h"
#include "platform/ui/Wnd.h"

class CImage;

// The message a moved image slider sends to its notify window.
inline constexpr UINT WM_IMAGESLIDER_MOVED = 5028;

class CImageSlider : public CWnd {
public:
    CImageSlider();
    ~CImageSlider() override;

    // Creates the slider at rect (the track's place and size) with its range and position 0.
    // keepDownMs: while the mouse is held on the track beside the thumb, the thumb steps one
    // page (a tenth of the range) towards it every keepDownMs. The strip must outlive the slider;
    // without a picture the track and thumb are drawn plain. kind is kept for the caller.
    BOOL Create(const RECT& rect, CImage* image, const CVRect& thumbCell, const CVRect& trackCell,
                int minimum, int maximum, UINT keepDownMs, int kind, CWnd* parent, UINT id);
    // FALSE while the slider has no window.
    BOOL GetPos(int* pos) const;
    void SetPos(int pos, BOOL redraw = TRUE);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    // The thumb's left edge in the slider's client area for a position.
    int ThumbLeft(int pos) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    void OnTimer(UINT_PTR id) override;

private:
    int PosFromX(int x) const;
    // Moves the thumb and tells the notify window when the position changed.
    void MoveTo(int pos);

    CImage* m_image = nullptr;
    CVRect m_thumb;
    CVRect m_track;
    int m_min = 0;
    int m_max = 0;
    int m_pos = 0;
    UINT m_keepDownMs = 0;
    int m_kind = 0;
    bool m_dragging = false;
    int m_pageTarget = 0; // where a held click on the track pages to
};
