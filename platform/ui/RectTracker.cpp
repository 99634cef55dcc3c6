// CRectTracker: handles, hit test, drawing, and the tracking loop with its overlay.
#include "platform/ui/RectTracker.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/MouseTrack.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

std::optional<CRect> g_clip; // the cursor clip, in screen coordinates

// The edges a handle moves: -1 left/top, +1 right/bottom, 0 none; both for the body.
struct HandleEdges {
    int x;
    int y;
};
// Indexed by the hit codes from hitTopLeft to hitLeft, so the order of the entries must match
// them. The bits of GetHandleMask follow the same numbering.
constexpr HandleEdges kEdges[] = {
    {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, // corners: top-left, top-right, bottom-right, bottom-left
    {0, -1},  {1, 0},  {0, 1}, {-1, 0}, // sides: top, right, bottom, left
};

// The system cursor of a handle, for WM_SETCURSOR: shown through the window layer's cursor, so
// the window's own comes back when the mouse leaves the tracker.
const char* CursorIdOf(int handle) {
    switch (handle) {
    case CRectTracker::hitTopLeft:
    case CRectTracker::hitBottomRight:
        return IDC_SIZENWSE;
    case CRectTracker::hitTopRight:
    case CRectTracker::hitBottomLeft:
        return IDC_SIZENESW;
    case CRectTracker::hitTop:
    case CRectTracker::hitBottom:
        return IDC_SIZENS;
    case CRectTracker::hitLeft:
    case CRectTracker::hitRight:
        return IDC_SIZEWE;
    default:
        return IDC_SIZEALL;
    }
}

// The right and bottom of a CRect lie just outside it, while QRect's second corner belongs to it:
// 10 to 20 becomes pixels 10 to 19, still 10 wide.
QRect ToQRect(const CRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The outline of the rectangle being tracked, drawn over the window and its children.
class TrackOverlay : public QWidget {
public:
    explicit TrackOverlay(QWidget* over) : QWidget(over) {
        // Mouse events must pass through to the window below, which the overlay covers completely.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(over->rect());
        raise();
        show();
    }
    void Show(const CRect& rect, const QPoint& origin) {
        // The rectangle may be inverted during a drag, so it is put in order first; origin then
        // moves it from client coordinates to those of the widget.
        m_rect = ToQRect(rect).normalized().translated(origin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The outline lies on the rectangle's own outer pixels.
        painter.drawRect(m_rect.adjusted(0, 0, -1, -1));
    }

private:
    QRect m_rect;
};

} // namespace

CRectTracker::CRectTracker(LPCRECT rect, UINT style)
    : m_rect(rect ? CRect(*rect) : CRect()), m_nStyle(style) {}

int CRectTracker::GetHandleSize(LPCRECT rect) const {
    // A handle is never more than a third of the rectangle's shorter side.
    const CRect r = rect ? CRect(*rect) : m_rect;
    const int shorter = std::min(std::abs(r.Width()), std::abs(r.Height()));
    int size = m_nHandleSize;
    // With a handle size of 6, a 40 by 12 rectangle gets handles of min(6, 12 / 3) = 4 pixels.
    // Outside handles do not cover the rectangle and keep their full size, as do those of an empty
    // one.
    if (!(m_nStyle & resizeOutside) && shorter > 0)
        size = std::min(size, std::max(1, shorter / 3));
    return std::max(1, size);
}

UINT CRectTracker::GetHandleMask() const {
    // Bits 0 to 3 are the corners, which are present at any size. The side handles sit in the
    // middle of an edge and appear only when it is longer than three handles: at a size of 6, top
    // and bottom need a width above 18.
    UINT mask = 0x0F;
    const int size = m_nHandleSize * 3;
    if (std::abs(m_rect.Width()) > size)
        mask |= 0x50; // top and bottom
    if (std::abs(m_rect.Height()) > size)
        mask |= 0xA0; // right and left
    return mask;
}

void CRectTracker::GetHandleRect(int handle, CRect* rect) const {
    if (!rect)
        return;
    *rect = CRect(0, 0, 0, 0);
    if (handle < hitTopLeft || handle > hitLeft)
        return;
    CRect r = m_rect;
    r.NormalizeRect();
    const int size = GetHandleSize(&r);
    // Inside handles sit within the rectangle's corners, outside ones just beyond them.
    const int in = (m_nStyle & resizeOutside) ? 0 : 1;
    const HandleEdges e = kEdges[handle];
    // Places a handle along one axis. For an extent of 10 to 50 and a size of 6, an inside handle
    // starts at 10 or 44, an outside one at 4 or 50, and a middle one at 10 + 34 / 2 = 27.
    auto place = [&](int edge, int low, int high) {
        if (edge < 0)
            return in ? low : low - size;
        if (edge > 0)
            return in ? high - size : high;
        return low + (high - low - size) / 2;
    };
    const int x = place(e.x, r.left, r.right);
    const int y = place(e.y, r.top, r.bottom);
    *rect = CRect(x, y, x + size, y + size);
}

void CRectTracker::GetTrueRect(LPRECT rect) const {
    if (!rect)
        return;
    CRect r = m_rect;
    r.NormalizeRect();
    int grow = 0;
    // Outside handles and the hatched border both reach one handle size beyond the rectangle, so
    // 10 to 50 grows to 4 to 56 at a size of 6. Without either style the result is the ordered
    // rectangle itself.
    if (m_nStyle & (resizeOutside | hatchedBorder))
        grow = GetHandleSize(&r);
    r.InflateRect(grow, grow);
    *rect = r;
}

int CRectTracker::HitTest(CPoint point) const {
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        // Handles are tested before the body because inside handles overlap it. The mask is the
        // one Draw uses, so a handle that is not drawn cannot be hit.
        for (int h = hitTopLeft; h <= hitLeft; ++h) {
            if (!(mask & (1u << h)))
                continue;
            CRect handle;
            GetHandleRect(h, &handle);
            if (handle.PtInRect(point))
                return NormalizeHit(h);
        }
    }
    CRect r = m_rect;
    r.NormalizeRect();
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

int CRectTracker::NormalizeHit(int handle) const {
    // On a rectangle whose sides are swapped, a handle acts on the other side.
    if (handle < hitTopLeft || handle > hitLeft)
        return handle;
    // GetHandleRect places handles on the ordered rectangle, but dragging changes the stored
    // sides. When the width is negative, the handle seen at the top left, {-1, -1}, becomes {1,
    // -1}, the top right one, because m_rect.right is the side lying there.
    HandleEdges e = kEdges[handle];
    if (m_rect.Width() < 0)
        e.x = -e.x;
    if (m_rect.Height() < 0)
        e.y = -e.y;
    for (int h = hitTopLeft; h <= hitLeft; ++h)
        if (kEdges[h].x == e.x && kEdges[h].y == e.y)
            return h;
    return handle;
}

void CRectTracker::Draw(CDC* dc) const {
    QPainter* p = dc ? dc->Painter() : nullptr;
    if (!p)
        return;
    p->save();
    CRect r = m_rect;
    r.NormalizeRect();
    const QRect q = ToQRect(r);
    if (m_nStyle & (solidLine | dottedLine)) {
        QPen pen(Qt::black);
        pen.setStyle(m_nStyle & dottedLine ? Qt::DotLine : Qt::SolidLine);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        // Qt draws a one-pixel outline one pixel past the rectangle's right and bottom, so both
        // are pulled in by one.
        p->drawRect(q.adjusted(0, 0, -1, -1));
    }
    if (m_nStyle & hatchInside) {
        p->setPen(Qt::NoPen);
        p->setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        p->drawRect(q.adjusted(1, 1, -1, -1));
    }
    if (m_nStyle & hatchedBorder) {
        CRect outer;
        GetTrueRect(&outer);
        // Under the path's default odd-even fill, the inner rectangle cuts a hole in the outer
        // one, and only the band between them is hatched.
        QPainterPath band;
        band.addRect(ToQRect(outer));
        band.addRect(q);
        p->setPen(Qt::NoPen);
        p->setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        p->drawPath(band);
    }
    // Handles come last so that they lie on top of the border and the hatching.
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        for (int h = hitTopLeft; h <= hitLeft; ++h) {
            if (!(mask & (1u << h)))
                continue;
            CRect handle;
            GetHandleRect(h, &handle);
            p->fillRect(ToQRect(handle), Qt::black);
        }
    }
    p->restore();
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
    // FALSE tells the caller that no cursor was set, so it can go on to the window's own; that
    // covers the non-client area and points off the tracker.
    if (!wnd || hitTest != HTCLIENT)
        return FALSE;
    return ui::OnUiThread([&]() -> BOOL {
        QWidget* w = wnd->GetWidget();
        if (!w)
            return FALSE;
        const QPoint global = ui::EventBridge::LastMousePosition();
        CPoint point(global.x(), global.y());
        wnd->ScreenToClient(&point);
        const int hit = HitTest(point);
        if (hit == hitNothing)
            return FALSE;
        ::SetCursor(::LoadCursor(nullptr, CursorIdOf(hit)));
        return TRUE;
    });
}

void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::AdjustRect(int handle, LPRECT rect) {
    if (!rect || handle == hitMiddle)
        return;
    const HandleEdges e = kEdges[handle];
    CRect& r = *reinterpret_cast<CRect*>(rect);
    // The moving side gives way so that the rectangle keeps its minimum size; with inversion
    // allowed, the size's sign is kept.
    auto keep = [this](LONG& moving, LONG fixed, int min, int towards) {
        // Multiplying by towards gives right or bottom sides and left or top ones the same sign.
        // With the left at 10 and a minimum of 8, a right side dragged to 13 has size 3 and is put
        // at 18. With inversion allowed, a right side at 7 has size -3 and goes to 2, while one at
        // -5 is already 15 wide and stays.
        LONG size = (moving - fixed) * towards;
        if (size >= min)
            return;
        if (m_allowInvert && size < 0 && -size >= min)
            return;
        const int sign = m_allowInvert && size < 0 ? -1 : 1;
        moving = fixed + sign * min * towards;
    };
    if (e.x > 0)
        keep(r.right, r.left, m_sizeMin.cx, 1);
    else if (e.x < 0)
        keep(r.left, r.right, m_sizeMin.cx, -1);
    if (e.y > 0)
        keep(r.bottom, r.top, m_sizeMin.cy, 1);
    else if (e.y < 0)
        keep(r.top, r.bottom, m_sizeMin.cy, -1);
}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo) {
    const int hit = HitTest(point);
    if (hit == hitNothing)
        return FALSE;
    m_allowInvert = allowInvert != FALSE;
    return TrackHandle(hit, wnd, point, clipTo);
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) {
    m_allowInvert = allowInvert != FALSE;
    // The band starts empty at the press point, and the drag moves its bottom right corner.
    m_rect = CRect(point.x, point.y, point.x, point.y);
    TrackHandle(hitBottomRight, wnd, point, nullptr);
    // The result comes from the rectangle, not from TrackHandle: a cancelled run restores the
    // empty one, and a band without width or height also answers FALSE. Only the copy is ordered,
    // so m_rect may stay inverted for the caller.
    CRect r = m_rect;
    r.NormalizeRect();
    return !r.IsRectEmpty();
}

BOOL CRectTracker::TrackHandle(int handle, CWnd* wnd, CPoint start, CWnd* clipTo) {
    if (!wnd || !ui::IsUiThread() || !QApplication::instance())
        return FALSE;
    QWidget* target = wnd->GetWidget();
    if (!target)
        return FALSE;
    // Kept because the window may be destroyed during the loop; the handle is tested before wnd is
    // used again.
    const HWND hwnd = wnd->m_hWnd;
    const CRect original = m_rect;
    // The rectangle follows the mouse by the distance from the press.
    const CRect from = m_rect;
    const HandleEdges e = handle == hitMiddle ? HandleEdges{0, 0} : kEdges[handle];

    // The overlay is a child of the target and dies with it. The QPointer then turns null, which
    // makes both the later Show test and the final delete harmless.
    QPointer<TrackOverlay> overlay = new TrackOverlay(target);
    const QPoint origin = ui::EventBridge::ClientOrigin(target);
    overlay->Show(m_rect, origin);

    const ui::TrackEnd end = ui::TrackMouse(*wnd, false, [&](CPoint screen) {
        CPoint p = screen;
        // The clip is in screen coordinates and so is applied before the conversion. Its right and
        // bottom are exclusive, hence the - 1.
        if (g_clip)
            p = CPoint(std::clamp(p.x, g_clip->left, g_clip->right - 1),
                       std::clamp(p.y, g_clip->top, g_clip->bottom - 1));
        wnd->ScreenToClient(&p);
        if (clipTo && clipTo->m_hWnd) {
            CRect limit;
            clipTo->GetClientRect(&limit);
            // The limit passes through screen coordinates because clipTo and wnd may have
            // different client origins.
            clipTo->ClientToScreen(&limit);
            wnd->ScreenToClient(&limit);
            p = CPoint(std::clamp(p.x, limit.left, limit.right - 1),
                       std::clamp(p.y, limit.top, limit.bottom - 1));
        }
        // An edge value of 0 adds nothing, so a side handle follows one axis only: pressing
        // hitRight at (50, 50) and dragging to (60, 45) moves the right side by 10 and ignores the
        // -5.
        const int dx = p.x - start.x;
        const int dy = p.y - start.y;
        CRect next = from;
        if (handle == hitMiddle) {
            next.OffsetRect(dx, dy);
        } else {
            (e.x < 0 ? next.left : next.right) += e.x ? dx : 0;
            (e.y < 0 ? next.top : next.bottom) += e.y ? dy : 0;
            AdjustRect(handle, &next);
            // This runs after AdjustRect and so has the last word on the moving sides.
            if (!m_allowInvert) {
                // Without inversion a side stops at the other.
                next.right = std::max(next.right, next.left);
                next.bottom = std::max(next.bottom, next.top);
            }
        }
        // Mouse moves that leave the rectangle as it was, such as those beyond a limit, cause
        // neither a repaint nor a call of OnChangedRect.
        if (next == m_rect)
            return;
        // OnChangedRect receives the previous rectangle, while m_rect already holds the new one.
        const CRect old = m_rect;
        m_rect = next;
        if (overlay)
            overlay->Show(m_rect, origin);
        OnChangedRect(old);
    });
    delete overlay.data();
    const bool kept = end == ui::TrackEnd::Released;
    // Any end other than releasing the button restores the rectangle from before the drag, without
    // a further OnChangedRect.
    if (!kept) {
        m_rect = original;
        return FALSE;
    }
    if (IsWindow(hwnd))
        wnd->Invalidate();
    // A press released without a net change answers FALSE, just as a cancelled drag does.
    return m_rect != original;
}

// Only stores the rectangle; TrackHandle applies it to the points it receives, and null lifts the
// limit.
BOOL ClipCursor(const RECT* rect) {
    if (rect)
        g_clip = CRect(*rect);
    else
        g_clip.reset();
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
    // Without a clip the answer spans half the integer range each way, so that its width,
    // 2147483647, still fits in 32 bits.
    if (!rect)
        return FALSE;
    *rect = g_clip ? *g_clip : CRect(INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2);
    return TRUE;
}
