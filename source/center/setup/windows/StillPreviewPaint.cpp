#include "source/center/setup/windows/StillPreviewPaint.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "source/center/setup/StillPreview.h"

#include <algorithm>
#include <string>

namespace {

constexpr COLORREF kLoadingBack = RGB(0, 0, 0);
constexpr COLORREF kLoadingText = RGB(255, 255, 255);

// The preview's size before the page knows its site's pictures (it learns them with its files).
constexpr SIZE kFirstPreview{320, 240};

// The area the picture takes: the box, else the shown picture's, else the size the page expects,
// else the first preview's.
SIZE PictureArea(const CStillPreview& preview, bool unit360, SIZE box) {
    SIZE size = preview.GetPreviewSize();
    if (size.cx == 0) {
        size = preview.GetPictureSize();
        if (size.cx > kStillThinWidth)
            size.cx /= 2;
    }
    if (size.cx <= 0 || size.cy <= 0)
        size = kFirstPreview;
    if (unit360 && size.cx > 20)
        size.cx -= 20;
    if (box.cx > 0)
        size.cx = std::min(size.cx, box.cx);
    if (box.cy > 0)
        size.cy = std::min(size.cy, box.cy);
    return size;
}

// The text the picture area says instead of a picture, or nothing: what it waits for, or why the
// chosen camera's picture is missing.
std::string AreaText(const CStillPreview& preview, bool pictureShown) {
    if (preview.LoadingCamera() >= 0)
        return LoadResStringWith(IDS_STILL_LOADING, {std::to_string(preview.LoadingCamera() + 1)});
    if (preview.WaitsForSettings())
        return LoadResString(IDS_SETTINGS_LOADING);
    if (pictureShown || preview.MissedCamera() < 0)
        return {};
    const std::string camera = std::to_string(preview.MissedCamera() + 1);
    return LoadResStringWith(preview.Missed() == CStillPreview::Miss::NotShown ? IDS_STILL_NOT_SHOWN
                                                                               : IDS_STILL_NOT_SENT,
                             {camera});
}

} // namespace

bool PaintStillPreview(CDC* dc, const CStillPreview& preview, POINT origin, bool unit360, SIZE box) {
    const CDibEx* dib = preview.GetCurrent();
    const bool hasPicture = dib && dib->GetDimensions().cx != 0;
    if (const std::string text = AreaText(preview, hasPicture); dc && !text.empty()) {
        const SIZE size = PictureArea(preview, unit360, box);
        CRect area(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
        dc->FillSolidRect(&area, kLoadingBack);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kLoadingText);
        dc->DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return false;
    }
    if (!dc || !hasPicture)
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
