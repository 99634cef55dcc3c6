// CMotionDetect's mouse and painting: the areas and gates under the cursor, pressed, moved and
// drawn anew, and the picture with the shapes and the detectors' objects over it.
#include "source/center/setup/windows/MotionDetect.h"

#include "platform/base/MessageTarget.h"
#include "platform/ui/PaintDC.h"
#include "source/center/setup/windows/StillPreviewPaint.h"

#include <QPainter>

#include <cstdlib>
#include <mutex>

namespace {

using analytics::Point;
using analytics::Rect;

// Measured in page coordinates, the ones the trackers hold, not in pixels of the camera's picture.
constexpr int kDrawMin = 8; // the least width and height of an area, the least extent of a gate

CRect ToCRect(const Rect& r) {
    return CRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

// The area tracker (first) or gate line under a point of the page.
void CMotionDetect::AreaUnder(CPoint point, int& area, int& gate) const {
    // Both results start at -1 and the first hit returns, so at most one of them ends up set.
    // Where shapes overlap, the lowest index wins and an area hides a gate beneath it.
    area = gate = -1;
    // A right edge of 0 marks an unused area slot; the cursor test and the painting use the same
    // mark.
    for (int i = 0; i < kAreas; ++i)
        if (m_areas[i].m_rect.right != 0 && m_areas[i].HitTest(point) != CRectTracker::hitNothing) {
            area = i;
            return;
        }
    for (int i = 0; i < kGates; ++i)
        if (m_gates[i].HitTest(point.x, point.y) != analytics::kHitNothing) {
            gate = i;
            return;
        }
}

// Searches in the same order as AreaUnder and remembers what it found. Returning TRUE keeps the
// base class from replacing the cursor the tracker has just set.
BOOL CMotionDetect::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // Over a child control the remembered indices stay as they were.
    if (wnd == this) {
        for (int i = 0; i < kAreas; ++i)
            if (m_areas[i].m_rect.right != 0 && m_areas[i].SetCursor(this, hitTest)) {
                m_nAreaUnder = i;
                m_nGateUnder = -1;
                return TRUE;
            }
        for (int i = 0; i < kGates; ++i)
            if (m_gates[i].SetCursor(this, hitTest)) {
                m_nAreaUnder = -1;
                m_nGateUnder = i;
                return TRUE;
            }
        m_nAreaUnder = m_nGateUnder = -1;
    }
    return CSetupPage::OnSetCursor(wnd, hitTest, message);
}

void CMotionDetect::OnLButtonDown(UINT flags, CPoint point) {
    // Has to run while m_nSelArea and m_nSelGate still name the old selection, which the lines
    // below replace.
    StoreName();
    // The press point decides what lies under the cursor, as the cursor message before it did.
    AreaUnder(point, m_nAreaUnder, m_nGateUnder);
    // Selecting one kind drops the other, since the index that missed is -1. A press on empty
    // ground clears both and calls neither SetMode, so the mode stays as it was for the shape that
    // may be drawn next.
    m_nSelArea = m_nAreaUnder;
    if (m_nSelArea >= 0)
        SetMode(0);
    m_nSelGate = m_nGateUnder;
    if (m_nSelGate >= 0)
        SetMode(1);
    SetControls();
    // A press outside the picture, or with no camera chosen, still changes the selection above but
    // neither moves a shape nor arms a new drawing.
    if (!ToCRect(m_geometry.PictureBox()).PtInRect(point) || m_nCamera < 1) {
        CSetupPage::OnLButtonDown(flags, point);
        return;
    }
    m_press = point;
    // Stays set only when the press hit no shape. The drawing itself waits for the first mouse
    // move, so a plain click creates nothing.
    m_bArmed = true;
    if (m_nAreaUnder >= 0) {
        m_bArmed = false;
        for (CRectTracker& area : m_areas)
            if (area.m_rect.right != 0 && area.Track(this, point, FALSE)) {
                HoldAreas();
                break;
            }
    } else if (m_nGateUnder >= 0) {
        m_bArmed = false;
        for (CLineTracker& gate : m_gates)
            if (gate.Track(this, point.x, point.y)) {
                HoldGates();
                break;
            }
    }
    Invalidate();
}

void CMotionDetect::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bArmed || m_nAreaUnder >= 0 || m_nGateUnder >= 0) {
        CSetupPage::OnMouseMove(flags, point);
        return;
    }
    // Cleared before the tracking loop inside DrawNewShape starts, so one press begins at most one
    // drawing.
    m_bArmed = false;
    // Starts from the stored press, not from the current point, so the shape begins where the
    // button went down.
    DrawNewShape(m_press);
}

// A new gate (count mode) or area (surveillance) drawn from the press into the first free slot;
// with all slots in use nothing is drawn.
void CMotionDetect::DrawNewShape(CPoint press) {
    if (m_nMode == 1) {
        for (int i = 0; i < kGates; ++i) {
            CLineTracker& gate = m_gates[i];
            if (!gate.IsEmpty())
                continue;
            // The far end is put 8 right and 8 down of the press and then tracked from that very
            // spot, so the drag takes hold of that end. A press at (100, 60) gives a line to (108,
            // 68), tracked from (108, 68).
            gate.SetPoints(press, CPoint(press.x + kDrawMin, press.y + kDrawMin));
            // While drawn, the line follows the mouse to any length; one that ends shorter than
            // 8 both ways is then emptied, so a drawing that never left the press leaves nothing.
            gate.SetMinSize(1, 1);
            if (gate.Track(this, press.x + kDrawMin, press.y + kDrawMin))
                HoldGates();
            gate.SetMinSize(kDrawMin, kDrawMin);
            const CPoint a = gate.GetStart(), b = gate.GetEnd();
            // One long extent is enough for a gate: a line of 40 by 3 stays, one of 7 by 7 is
            // emptied.
            if (std::abs(b.x - a.x) < kDrawMin && std::abs(b.y - a.y) < kDrawMin)
                gate.Clear();
            if (!gate.IsEmpty()) {
                m_nSelGate = i;
                m_nSelArea = -1;
                SetControls();
            }
            // Only the first free slot is tried, whether or not its drawing survived.
            break;
        }
    } else {
        for (int i = 0; i < kAreas; ++i) {
            CRectTracker& area = m_areas[i];
            if (!area.m_rect.IsRectEmpty())
                continue;
            // The seed is 4 by 4 and is tracked from one pixel inside its bottom right corner, so
            // the drag resizes it instead of moving it. A press at (100, 60) gives (100, 60, 104,
            // 64), tracked from (103, 63).
            area.m_rect = CRect(press.x, press.y, press.x + 4, press.y + 4);
            area.m_sizeMin = CSize(4, 4);
            if (area.Track(this, area.m_rect.BottomRight() - CSize(1, 1), TRUE))
                HoldAreas();
            area.m_sizeMin = CSize(kDrawMin, kDrawMin);
            // The TRUE passed to Track lets the corner cross the press point, which can leave left
            // beyond right. Without this the width or height would be negative and a valid area
            // would fail the size test.
            area.m_rect.NormalizeRect();
            // Unlike a gate, an area needs 8 both ways, so 40 by 5 is emptied. Emptying also sets
            // the right edge to 0, which frees the slot for the hit tests and the painting.
            if (area.m_rect.Width() < kDrawMin || area.m_rect.Height() < kDrawMin)
                area.m_rect.SetRectEmpty();
            if (!area.m_rect.IsRectEmpty()) {
                m_nSelArea = i;
                m_nSelGate = -1;
                SetControls();
            }
            break;
        }
    }
    Invalidate();
}

void CMotionDetect::OnLButtonUp(UINT flags, CPoint point) {
    if (CWnd::GetCapture() == this) {
        m_bArmed = false;
        m_nAreaUnder = m_nGateUnder = -1;
        plat::PumpMessages(0);
    }
    // After a click without movement this stops later mouse moves from starting a drawing.
    m_bArmed = false;
    Invalidate();
    CSetupPage::OnLButtonUp(flags, point);
}

// The order is the stacking: picture first, then areas, gates and the detectors' objects on top.
void CMotionDetect::OnPaint() {
    CPaintDC dc(this);
    PaintStillPreview(&dc, m_preview, POINT{m_geometry.origin.x, m_geometry.origin.y}, m_bUnit360);
    QPainter* p = dc.Painter();
    for (const CRectTracker& area : m_areas) {
        if (area.m_rect.right == 0)
            continue;
        area.Draw(&dc);
        CRect outline;
        area.GetTrueRect(&outline);
        if (p) {
            p->save();
            p->setPen(QPen(QColor(0, 255, 0), 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRect(outline.left, outline.top, outline.Width(), outline.Height()));
            p->restore();
        }
    }
    for (const CLineTracker& gate : m_gates)
        gate.Draw(&dc);
    if (!m_bHideObjects && m_nCamera >= 1)
        PaintObjects(dc);
}

// The object lists of the camera's detectors, each read under its detector's lock, and the
// gates' counts.
void CMotionDetect::PaintObjects(CDC& dc) {
    QPainter* p = dc.Painter();
    if (!p)
        return;
    // Cameras count from 1 and the array from 0; OnPaint calls this only with a camera chosen.
    CCameraAnalytics& camera = m_cameras[m_nCamera - 1];
    p->save();
    p->setBrush(Qt::NoBrush);
    auto drawList = [&](CAreaDetector& detector, bool gate) {
        // Held for the whole list, so the count and the boxes read by index belong together, and
        // released before the next detector is locked.
        std::lock_guard<std::mutex> hold(detector.Lock());
        // One cell of the object list spans two blocks each way.
        const int bw = detector.GetBlockWidth() * 2;
        const int bh = detector.GetBlockHeight() * 2;
        const Rect at = detector.GetRect();
        for (int k = 0; k < detector.GetObjectCount(); ++k) {
            const Rect box = detector.GetBox(k);
            // Box edges are inclusive cell numbers, hence the + 1 and - 1. With bw 8 and at.left
            // 100, cells 3 to 5 cover pixels 124 to 147.
            const Rect pixels{box.left * bw + at.left, box.top * bh + at.top,
                              (box.right + 1) * bw - 1 + at.left, (box.bottom + 1) * bh - 1 + at.top};
            const Rect page = m_geometry.ToPage(pixels);
            p->setPen(QPen(QColor(0, 255, 0), 1));
            p->drawRect(QRect(QPoint(page.left, page.top), QPoint(page.right, page.bottom)));
            const Point c = detector.GetCentroid(k);
            // A gate's object has its size written over the middle of its box, an area's object
            // over its centroid; for gates the centroid gets a small square of its own below.
            const Point centre = gate ? Point{(page.left + page.right) / 2, (page.top + page.bottom) / 2}
                                      : m_geometry.ToPage(Point{c.x * bw + at.left, c.y * bh + at.top});
            p->setPen(QColor(255, 255, 0));
            p->drawText(QRect(centre.x - 30, centre.y - 8 - 14, 60, 14), Qt::AlignCenter,
                        QString::number(detector.GetObjectSize(k)));
            if (gate) {
                const Point mark = m_geometry.ToPage(Point{c.x * bw + at.left, c.y * bh + at.top});
                p->drawRect(QRect(mark.x - 2, mark.y - 2, 4, 4));
            }
        }
    };
    // These are the detectors already applied to the camera, so a shape just drawn on the page
    // shows no objects yet.
    for (int i = 0; i < camera.GetAreaCount(); ++i)
        drawList(camera.Area(i), false);
    for (int i = 0; i < camera.GetGateCount(); ++i)
        drawList(camera.Gate(i), true);
    p->setPen(QColor(255, 0, 0));
    for (int i = 0; i < camera.GetGateCount(); ++i) {
        // The count comes from the camera's gate but is placed at the middle of the page's line
        // with the same index, so a gate emptied on the page shows none.
        if (m_gates[i].IsEmpty())
            continue;
        const CPoint a = m_gates[i].GetStart(), b = m_gates[i].GetEnd();
        const int x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
        p->drawText(QRect(x - 30, y - 8 - 14, 60, 14), Qt::AlignCenter,
                    QString::number(camera.Gate(i).GetCount()));
    }
    p->restore();
}
