#include "source/center/setup/windows/StillPreviewPaint.h"

#include "platform/ui/DC.h"
#include "source/center/setup/StillPreview.h"

#include <algorithm>

bool PaintStillPreview(CDC* dc, const CStillPreview& preview, POINT origin, bool unit360, SIZE box) {
    const CDibEx* dib = preview.GetCurrent();
    if (!dc || !dib || dib->GetDimensions().cx == 0)
        return false;
    SIZE size = dib->GetDimensions();
    if (unit360)
        size.cx -= 20;
    if (box.cx > 0)
        size.cx = std::min(size.cx, box.cx);
    if (box.cy > 0)
        size.cy = std::min(size.cy, box.cy);
    return dib->DrawEx(dc, origin, size, POINT{0, 0}, SIZE{2 * size.cx, 2 * size.cy}, SRCCOPY) != FALSE;
}
