// CDizudeMotionSetup, the area editor: the trackers loaded from and stored into the motion
// record, drawn, moved and resized with the mouse, clamped into the preview, the cursor over
// them, and the area buttons.
#include "source/center/setup/windows/DizudeMotionSetup.h"

#include "platform/ui/PaintDC.h"
#include "source/center/setup/windows/StillPreviewPaint.h"

namespace {

// The trackers' style: solid line, resize handles inside, hatched inside.
constexpr UINT kTrackerStyle =
    CRectTracker::solidLine | CRectTracker::resizeInside | CRectTracker::hatchInside;

} // namespace

// m_nCamera counts cameras from 1, with 0 for no camera, while the motion record counts them from
// 0. With no camera shown the trackers stay as they are.
void CDizudeMotionSetup::LoadTrackers() {
    if (m_nCamera)
        LoadAreaTrackers(m_data.motion, m_nCamera - 1, m_geometry, m_trackers);
}

void CDizudeMotionSetup::StoreTrackers() {
    if (m_nCamera)
        StoreTrackers(m_nCamera - 1);
}

// Each slot is written, unused ones too, so an area that was removed on the page is overwritten in
// the record as well. The scale comes from the image width in adjustLoaded, not from the adjust
// record that a new capture size is applied to.
void CDizudeMotionSetup::StoreTrackers(int c) {
    const int siteWidth = m_data.adjustLoaded.anImageSizeX[c];
    for (int k = 0; k < kAreaTrackers; ++k) {
        const RECT area = TrackerToArea(m_trackers[k], m_geometry, siteWidth);
        const IMGRECT r{area.left, area.top, area.right, area.bottom};
        m_data.motion.SetArea(c, k, &r);
    }
}

// Needs a camera: with m_nCamera at 0 the index handed to DeleteElement would be -1. Its callers
// in OnLButtonDown run only after that check. The final store brings the record in line with the
// clamped trackers.
void CDizudeMotionSetup::ClampTrackers() {
    const CDibEx* dib = m_preview.GetCurrent();
    const RECT box = AreaDrawBox(m_geometry, dib ? dib->GetDimensions() : SIZE{0, 0});
    const int c = m_nCamera - 1;
    ClampAreaTrackers(m_trackers, box, m_geometry, kAreaMinSize,
                      [&](int k) { m_data.motion.DeleteElement(c, k); });
    StoreTrackers();
}

void CDizudeMotionSetup::OnLButtonDown(UINT flags, CPoint point) {
    if (!m_bLoaded || m_bSending || !m_nCamera) {
        CSetupPage::OnLButtonDown(flags, point);
        return;
    }
    // A press on an area moves or resizes it.
    for (int k = 0; k < kAreaTrackers; ++k) {
        // Trackers in use are packed at the front, so the first unused one ends the search.
        // Painting and the cursor rely on the same order.
        if (!TrackerInUse(m_trackers[k]))
            break;
        CRectTracker tracker(&m_trackers[k], kTrackerStyle);
        tracker.m_sizeMin = CSize(kAreaMinSize, kAreaMinSize);
        if (tracker.HitTest(point) == CRectTracker::hitNothing)
            continue;
        // Track runs its own mouse loop and returns nonzero only when the rectangle changed; a
        // cancelled drag leaves the tracker and the record alone.
        if (tracker.Track(this, point, FALSE)) {
            tracker.m_rect.NormalizeRect();
            m_trackers[k] = tracker.m_rect;
            ClampTrackers();
        }
        Invalidate();
        return;
    }
    // A press in the preview starts a new area while fewer than five are drawn.
    const RECT press = AreaPressBox(m_geometry);
    // The count doubles as the index of the next free slot, because the used ones are packed: with
    // two areas in slots 0 and 1 the new one goes to slot 2.
    const int used = CountTrackersInUse(m_trackers);
    if (!CRect(press).PtInRect(point) || used >= kAreaTrackers) {
        CSetupPage::OnLButtonDown(flags, point);
        return;
    }
    CRectTracker band;
    band.m_nStyle = kTrackerStyle;
    // TRUE lets the band be drawn up or to the left of the press, which can swap its edges. It is
    // normalized before its width and height are measured.
    if (band.TrackRubberBand(this, point, TRUE)) {
        band.m_rect.NormalizeRect();
        // A band too small in either direction is dropped, so a plain click adds no area.
        if (band.m_rect.Width() >= kAreaMinSize && band.m_rect.Height() >= kAreaMinSize) {
            m_trackers[used] = band.m_rect;
            ClampTrackers();
        }
    }
    Invalidate();
}

void CDizudeMotionSetup::OnPaint() {
    CPaintDC dc(this);
    PaintStillPreview(&dc, m_preview, m_geometry.origin, m_geometry.unit360);
    for (const RECT& r : m_trackers) {
        if (!TrackerInUse(r))
            break;
        CRectTracker tracker(&r, kTrackerStyle);
        tracker.Draw(&dc);
    }
}

BOOL CDizudeMotionSetup::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // Over a child control wnd is that control, and the base class picks the cursor.
    if (wnd == this)
        for (const RECT& r : m_trackers) {
            if (!TrackerInUse(r))
                break;
            const CRectTracker tracker(&r, kTrackerStyle);
            if (tracker.SetCursor(this, hitTest))
                return TRUE;
        }
    return CSetupPage::OnSetCursor(wnd, hitTest, message);
}

// Empties the areas of the shown camera only.
void CDizudeMotionSetup::OnAreaClear() {
    m_trackers = {};
    StoreTrackers();
    Invalidate();
}

// Replaces the shown camera's areas by a single one in slot 0, leaving the other slots empty.
void CDizudeMotionSetup::OnAreaDraw() {
    const CDibEx* dib = m_preview.GetCurrent();
    const SIZE box = AreaButtonBox(m_geometry, dib ? dib->GetDimensions() : SIZE{0, 0});
    m_trackers = {};
    m_trackers[0] = AreaDrawAll(m_geometry, box);
    StoreTrackers();
    Invalidate();
}

// Sets the trackers through the button for one camera, then stores the same trackers for all 16,
// each converted with its own image width. Clearing marks the cameras in use just as drawing does.
void CDizudeMotionSetup::OnAreaAll(bool draw) {
    if (draw)
        OnAreaDraw();
    else
        OnAreaClear();
    MDSetupEx* md = m_data.motion.GetData();
    for (int c = 0; c < 16; ++c) {
        StoreTrackers(c);
        md->byIsUse[c] = 1;
    }
}
