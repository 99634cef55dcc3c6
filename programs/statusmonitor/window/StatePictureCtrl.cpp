/*
 * Paints its window in one solid colour, looked up by picture id in a table. ShowBitmap accepts
 * only ids from that table and stores the id; OnPaint turns it into a colour later, so a state can
 * be set before the window exists.
 */
#include "programs/statusmonitor/window/StatePictureCtrl.h"

#include "platform/ui/PaintDC.h"

namespace {

struct PictureColour {
    int id;
    COLORREF colour;
};

// Green for working, red for faults, grey for what is off or missing, dark for unknown.
constexpr PictureColour kColours[] = {
    {CStatePictureCtrl::kCameraOn, RGB(40, 200, 60)},
    {CStatePictureCtrl::kCameraVideoLoss, RGB(220, 40, 40)},
    {CStatePictureCtrl::kCameraDisabled, RGB(120, 120, 120)},
    {CStatePictureCtrl::kControlOn, RGB(40, 200, 60)},
    {CStatePictureCtrl::kControlOff, RGB(200, 160, 40)},
    {CStatePictureCtrl::kControlNone, RGB(120, 120, 120)},
    {CStatePictureCtrl::kRecording, RGB(220, 40, 40)},
    {CStatePictureCtrl::kNotRecording, RGB(90, 90, 90)},
    {CStatePictureCtrl::kUnknown, RGB(40, 50, 70)},
};

} // namespace

COLORREF CStatePictureCtrl::ColourOf(int resourceId) {
    for (const PictureColour& entry : kColours)
        if (entry.id == resourceId)
            return entry.colour;
    // Also the colour before the first ShowBitmap, as m_shown starts at 0, which no entry has.
    return RGB(0, 0, 0);
}

bool CStatePictureCtrl::ShowBitmap(int resourceId) {
    bool known = false;
    for (const PictureColour& entry : kColours)
        known = known || entry.id == resourceId;
    if (!known)
        return false;
    m_shown = resourceId;
    // Without a window there is nothing to repaint; the stored id takes effect at the first paint.
    if (m_hWnd)
        Invalidate();
    return true;
}

void CStatePictureCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, ColourOf(m_shown));
}
