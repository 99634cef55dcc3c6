/*
 * Draws a horizontal slider and turns presses, drags, held track clicks and arrow keys into
 * positions within its range. These all end in MoveTo, which clamps, repaints and tells the
 * parent, while SetPos sets the position without a message. ThumbLeft and PosFromX convert between
 * positions and client pixels and have to stay matched: painting and hit testing use the first,
 * dragging and paging the second.
 */
#include "platform/controls/ImageSlider.h"

#include "platform/controls/Image.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PaintDC.h"

#include <algorithm>

namespace {
constexpr UINT_PTR kPageTimer = 1;
} // namespace

CImageSlider::CImageSlider() = default;

CImageSlider::~CImageSlider() = default;

BOOL CImageSlider::Create(const RECT& rect, CImage* image, const CVRect& thumbCell, const CVRect& trackCell,
                          int minimum, int maximum, UINT keepDownMs, int kind, CWnd* parent, UINT id) {
    // A reversed range is refused because std::clamp in SetPos and MoveTo requires that m_min is
    // not above m_max.
    if (m_hWnd || !parent || maximum < minimum)
        return FALSE;
    m_image = image;
    m_thumb = thumbCell;
    m_track = trackCell;
    m_min = minimum;
    m_max = maximum;
    m_pos = minimum;
    m_keepDownMs = keepDownMs;
    m_kind = kind;
    return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

BOOL CImageSlider::GetPos(int* pos) const {
    if (!m_hWnd || !pos)
        return FALSE;
    *pos = m_pos;
    return TRUE;
}

void CImageSlider::SetPos(int pos, BOOL redraw) {
    m_pos = std::clamp(pos, m_min, m_max);
    if (redraw && m_hWnd)
        Invalidate(FALSE);
}

// Scales the position to the pixels the thumb can travel, rounding down: with range 0 to 100, a
// client 110 wide and a thumb 8 wide, travel is 102 and position 50 gives 50 * 102 / 100 = 51. A
// range of one value returns 0, as it would divide by zero.
int CImageSlider::ThumbLeft(int pos) const {
    CRect client;
    GetClientRect(&client);
    const int travel = std::max(client.Width() - m_thumb.Width(), 0);
    if (m_max == m_min)
        return 0;
    return (pos - m_min) * travel / (m_max - m_min);
}

// Takes x as the thumb's centre and adds half of travel to round to the nearest position: in the
// same slider x 55 gives offset 51 and (51 * 100 + 51) / 102 = 50. Travel is at least 1 because it
// is the divisor.
int CImageSlider::PosFromX(int x) const {
    CRect client;
    GetClientRect(&client);
    const int travel = std::max(client.Width() - m_thumb.Width(), 1);
    const int offset = std::clamp(x - m_thumb.Width() / 2, 0, travel);
    return m_min + (offset * (m_max - m_min) + travel / 2) / travel;
}

void CImageSlider::MoveTo(int pos) {
    pos = std::clamp(pos, m_min, m_max);
    // An arrow key at the end of the range stops here, so the parent gets no message without a
    // change.
    if (pos == m_pos)
        return;
    m_pos = pos;
    Invalidate(FALSE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_IMAGESLIDER_MOVED, 1, reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CImageSlider::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CImageSlider::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int thumbX = ThumbLeft(m_pos);
    const int thumbY = std::max((client.Height() - m_thumb.Height()) / 2, 0);
    if (m_image && !m_image->IsEmpty()) {
        m_image->Draw(&dc, 0, 0, m_track.left, m_track.top, std::min(client.Width(), m_track.Width()),
                      std::min(client.Height(), m_track.Height()));
        // The thumb's disabled face lies one cell width to the right of its normal one.
        const int face = IsWindowEnabled() ? 0 : 1;
        m_image->Draw(&dc, thumbX, thumbY, m_thumb.left + face * m_thumb.Width(), m_thumb.top,
                      m_thumb.Width(), m_thumb.Height());
        return;
    }
    dc.FillSolidRect(&client, RGB(24, 28, 34));
    dc.FillSolidRect(0, client.Height() / 2 - 1, client.Width(), 3, RGB(90, 96, 108));
    dc.FillSolidRect(thumbX, thumbY, m_thumb.Width(), m_thumb.Height(),
                     IsWindowEnabled() ? RGB(210, 214, 222) : RGB(110, 110, 110));
}

void CImageSlider::OnLButtonDown(UINT, CPoint point) {
    if (!IsWindowEnabled())
        return;
    SetFocus();
    const int left = ThumbLeft(m_pos);
    if (point.x >= left && point.x < left + m_thumb.Width()) {
        m_dragging = true;
        SetCapture();
        return;
    }
    // Beside the thumb: one page towards the click now, and more while the button is held.
    m_pageTarget = PosFromX(point.x);
    const int page = std::max((m_max - m_min) / 10, 1);
    // The step ends at the target instead of passing it: with range 0 to 100, position 35 and
    // target 52, the press moves to 45 and the first timer tick to 52.
    MoveTo(m_pageTarget > m_pos ? std::min(m_pos + page, m_pageTarget)
                                : std::max(m_pos - page, m_pageTarget));
    if (m_keepDownMs)
        SetTimer(kPageTimer, m_keepDownMs);
}

void CImageSlider::OnTimer(UINT_PTR id) {
    if (id != kPageTimer)
        return CWnd::OnTimer(id);
    const int page = std::max((m_max - m_min) / 10, 1);
    if (m_pageTarget == m_pos) {
        KillTimer(kPageTimer);
        return;
    }
    MoveTo(m_pageTarget > m_pos ? std::min(m_pos + page, m_pageTarget)
                                : std::max(m_pos - page, m_pageTarget));
}

void CImageSlider::OnMouseMove(UINT, CPoint point) {
    if (m_dragging)
        MoveTo(PosFromX(point.x));
}

void CImageSlider::OnLButtonUp(UINT, CPoint point) {
    KillTimer(kPageTimer);
    if (m_dragging) {
        m_dragging = false;
        ::ReleaseCapture();
        MoveTo(PosFromX(point.x));
    }
}

void CImageSlider::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_LEFT || ch == VK_DOWN)
        MoveTo(m_pos - 1);
    else if (ch == VK_RIGHT || ch == VK_UP)
        MoveTo(m_pos + 1);
    else
        CWnd::OnKeyDown(ch, repeat, flags);
}
