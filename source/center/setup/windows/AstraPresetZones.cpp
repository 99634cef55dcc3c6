// CAstraPreset: the zones over the still picture: choosing, moving and drawing them with the
// mouse, fitting them into the picture, and painting the picture, the zones and their names.
#include "source/center/setup/windows/AstraPreset.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Pen.h"
#include "source/center/common/windows/TextDrawing.h"
#include "source/center/setup/windows/StillPreviewPaint.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr uint32_t IDS_ZONE_FONT = 62025; // "MS Sans Serif"

// The pieces of AstraZone.bmp behind the keypad: the panel always, each label with its capability
// (-1: always; 0 pan/tilt, 1 zoom, 2 focus, 3 presets).
struct PanelPiece {
    POINT dest;
    POINT src;
    SIZE size;
    int cap;
};
// The panel comes first because pieces are drawn in array order and the labels go on top of it: it
// covers x 447 to 775 and y 100 to 269, and the label pieces below it all land inside that area.
constexpr PanelPiece kPanelPieces[] = {
    {{447, 100}, {457, 174}, {328, 169}, -1}, {{520, 112}, {457, 536}, {42, 20}, 1},
    {{520, 154}, {509, 537}, {37, 17}, 2},    {{657, 142}, {557, 537}, {28, 28}, 0},
    {{487, 224}, {597, 491}, {72, 12}, 3},    {{671, 224}, {597, 515}, {54, 13}, 3},
};

analytics::Rect ToRect(const CRect& r) {
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

// Fits the trackers' rectangles into the box through a plain copy in the analytics Rect type. The
// copy goes back into the trackers whatever the call returns; a true result also drops the
// selection, so a caller must test m_nSelected again before using it.
void CAstraPreset::ClampZones(CPoint origin, CSize box) {
    if (!HasCamera())
        return;
    analytics::Rect rects[analytics::kZones];
    for (int i = 0; i < analytics::kZones; ++i)
        rects[i] = ToRect(m_trackers[i].m_rect);
    // The first tracker's minimum serves for every zone, so changing m_sizeMin of that one tracker
    // changes how all of them are fitted.
    const CSize minimum = m_trackers[0].m_sizeMin;
    if (analytics::ClampZones(rects, Record(), {origin.x, origin.y}, {box.cx, box.cy},
                              {m_capture.cx, m_capture.cy}, {minimum.cx, minimum.cy}))
        m_nSelected = m_nPrevious = -1;
    for (int i = 0; i < analytics::kZones; ++i)
        m_trackers[i].m_rect = CRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    Invalidate();
}

// Inside the picture, a press on a zone selects and drags it here, while a press on an empty spot
// only notes the point for OnMouseMove to draw from. A press outside the box can still select a
// zone but starts neither.
void CAstraPreset::OnLButtonDown(UINT flags, CPoint point) {
    if (!HasCamera()) {
        CSetupPage::OnLButtonDown(flags, point);
        return;
    }
    int hit = -1;
    // A right edge of 0 marks an unused slot. Where zones overlap, the lowest index wins.
    for (int i = 0; i < analytics::kZones && hit < 0; ++i)
        if (m_trackers[i].m_rect.right != 0 && m_trackers[i].HitTest(point) != CRectTracker::hitNothing)
            hit = i;
    if (hit >= 0) {
        m_nSelected = hit;
        m_bHit = true;
        SetStyles();
    }
    // The controls are stored while m_nPrevious still has its old value and loaded after it has
    // moved to the new zone. In another order the store would run with the new zone already in
    // both members.
    if (m_nSelected >= 0) {
        StoreZoneControls();
        m_nPrevious = m_nSelected;
        LoadZoneControls();
    } else {
        m_nPrevious = -1;
    }
    const CRect box = PictureBox();
    if (!box.PtInRect(point))
        return;
    m_ptDown = point;
    m_bDrawing = true;
    if (hit >= 0) {
        m_bDrawing = false;
        for (int i = 0; i < analytics::kZones; ++i) {
            if (m_trackers[i].m_rect.right == 0)
                continue;
            if (m_trackers[i].Track(this, point, TRUE)) {
                // Fitting comes before storing so that the record takes the fitted rectangles.
                // ClampZones may have cleared the selection, hence the test before the controls
                // are loaded.
                ClampZones(m_ptOrigin, box.Size());
                StoreTrackers();
                CRect grown = box;
                grown.InflateRect(4, 4);
                InvalidateRect(&grown);
                if (m_nSelected >= 0)
                    LoadZoneControls();
                break;
            }
        }
    }
    m_bHit = false;
    CSetupPage::OnLButtonDown(flags, point);
}

// Turns the first move after a press on an empty spot into a new zone in the lowest free slot.
// Clearing m_bDrawing before tracking makes this happen once per press.
void CAstraPreset::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bDrawing || m_bHit || !HasCamera()) {
        CSetupPage::OnMouseMove(flags, point);
        return;
    }
    m_bDrawing = false;
    int slot = -1;
    for (int i = 0; i < analytics::kZones && slot < 0; ++i)
        if (m_trackers[i].m_rect.right == 0)
            slot = i;
    if (slot < 0)
        return; // all ten zones are drawn
    CRectTracker& tracker = m_trackers[slot];
    tracker.m_sizeMin = CSize(4, 4);
    // The new zone's corner follows the mouse from the press, as a rubber band: the same drag as
    // taking the corner of a 4 x 4 rectangle at the press.
    if (tracker.TrackRubberBand(this, m_ptDown, TRUE)) {
        ClampZones(m_ptOrigin, m_capture);
        Invalidate();
    }
    tracker.m_sizeMin = CSize(8, 8);
    // The drag may also go up or to the left, which leaves the edges swapped and the width or
    // height negative; the size test below needs them in order.
    tracker.m_rect.NormalizeRect();
    tagZONE_SETUP& r = Record();
    // Both sides must reach 8: a zone of 8 x 8 is kept, one of 7 x 100 is dropped.
    if (tracker.m_rect.Width() < 8 || tracker.m_rect.Height() < 8) {
        // Too small to keep: the slot is emptied; its percent, output and reserved value stay.
        tracker.m_rect = CRect();
        std::fill(std::begin(r.rect[slot]), std::end(r.rect[slot]), 0);
        r.dwell[slot] = analytics::kDefaultDwell;
        r.gotoPreset[slot] = 0;
        r.camera[slot] = 0;
        r.cameraPreset[slot] = 0;
        analytics::SetZoneName(r, slot, {});
    }
    const CRect box = PictureBox();
    if (tracker.m_rect.right > box.right - m_ptOrigin.x || tracker.m_rect.bottom > 240)
        ClampZones(m_ptOrigin, box.Size());
    if (tracker.m_rect.right != 0) {
        m_nSelected = m_nPrevious = slot;
        StoreTrackers();
        char name[16];
        // Slots count from 0 and names from 1, so slot 2 becomes "Area 03".
        std::snprintf(name, sizeof name, "Area %02d", slot + 1);
        analytics::SetZoneName(r, slot, name);
        SetStyles();
        // The change handlers wait while this is set, so the half-filled controls are not taken
        // for the operator's input. Entry 0 selected in each list goes with the 0 stored for it
        // below.
        m_bShowing = true;
        for (int id : {IDC_GOTO_PRESET, IDC_OUTPUT, IDC_CAMERA_ID, IDC_CAMERA_PRESET})
            static_cast<CComboBox*>(GetDlgItem(id))->SetCurSel(0);
        r.gotoPreset[slot] = 0;
        r.output[slot] = 0;
        r.camera[slot] = 0;
        r.cameraPreset[slot] = 0;
        r.dwell[slot] = analytics::kDefaultDwell;
        // A slot used before keeps its old percent; only a slot without one gets the default.
        if (r.percent[slot] == 0)
            r.percent[slot] = analytics::kDefaultPercent;
        SetDlgItemText(IDC_DWELL, std::to_string(r.dwell[slot]));
        SetDlgItemText(IDC_PERCENT, std::to_string(r.percent[slot]));
        SetDlgItemBytes(IDC_AREA_NAME, name);
        ShowBlockCount(slot);
        m_bShowing = false;
        EnableZoneControls(true);
    }
    Invalidate();
}

void CAstraPreset::OnLButtonUp(UINT flags, CPoint point) {
    if (GetCapture() == this) {
        m_bDrawing = false;
        m_bHit = false;
        ReleaseCapture();
    }
    CSetupPage::OnLButtonUp(flags, point);
}

// Unused slots are skipped, and the first zone that sets a cursor ends the search, so overlapping
// zones are tried in the same order as for a press.
BOOL CAstraPreset::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    for (const CRectTracker& tracker : m_trackers)
        if (tracker.m_rect.right != 0 && tracker.SetCursor(this, hitTest))
            return TRUE;
    return CSetupPage::OnSetCursor(wnd, hitTest, message);
}

void CAstraPreset::PaintKeypadPanel(CDC* dc) const {
    if (!m_pBackground || m_pBackground->GetDimensions().cx == 0 || !UserRight())
        return;
    for (const PanelPiece& piece : kPanelPieces)
        if (piece.cap < 0 || m_anCaps[piece.cap])
            m_pBackground->DrawArea(dc, piece.dest, piece.src, piece.size, SRCCOPY);
}

void CAstraPreset::OnPaint() {
    CPaintDC dc(this);
    // The picture stays inside the zones' box, clear of the camera column and the buttons below.
    PaintStillPreview(&dc, m_preview, m_ptOrigin, IsUnit360(), PictureBox().Size());
    if (HasCamera())
        PaintZones(&dc);
    PaintKeypadPanel(&dc);
}

void CAstraPreset::PaintZones(CDC* dcp) {
    CDC& dc = *dcp;
    const tagZONE_SETUP& r = Record();
    CPen green(PS_SOLID, 2, RGB(0, 255, 0));
    std::string face = LoadResString(IDS_ZONE_FONT);
    if (face.empty())
        face = "MS Sans Serif";
    for (int i = 0; i < analytics::kZones; ++i) {
        const CRectTracker& tracker = m_trackers[i];
        if (tracker.m_rect.right == 0)
            continue;
        tracker.Draw(&dc);
        CRect outline;
        tracker.GetTrueRect(&outline);
        // The old pen goes back each time because a pen must not be destroyed while it is
        // selected. The null brush keeps Rectangle from filling over the picture.
        CPen* old = dc.SelectObject(&green);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(&outline);
        dc.SelectObject(old);
        const std::string_view name = analytics::ZoneName(r, i);
        if (!name.empty()) {
            const std::string text(name);
            const CRect& z = tracker.m_rect;
            // Centres the name by estimate, at 5 pixels a character: "Area 01" has 7 characters, 7
            // / 2 gives 3, so the text starts 15 pixels left of the middle. In a zone from 100 to
            // 200 that is x = 135.
            const int x = (z.left + z.right) / 2 - static_cast<int>(text.size() / 2) * 5;
            const int y = (z.top + z.bottom) / 2 - 4;
            DrawOutlinedText(&dc, x, y, text.c_str(), 12, 0, FW_NORMAL, RGB(0, 0, 0), RGB(64, 255, 64),
                             face.c_str(), TRANSPARENT);
        }
    }
}
