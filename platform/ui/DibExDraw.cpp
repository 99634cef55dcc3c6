// The drawing half of the imaging library's bitmap: the pixels live in platform/imaging, the
// painting goes through the device context.
#include "platform/imaging/DibEx.h"
#include "platform/ui/DC.h"

#include <algorithm>

BOOL CDibEx::DrawEx(CDC* dc, POINT dest, SIZE size, POINT src, SIZE srcSize, DWORD rop) const {
    const SIZE picture = GetDimensions();
    if (!dc || picture.cx <= 0 || src.x < 0 || src.y < 0)
        return FALSE;
    const int width = std::min({size.cx, srcSize.cx, picture.cx - src.x});
    const int height = std::min({size.cy, srcSize.cy, picture.cy - src.y});
    if (width <= 0 || height <= 0)
        return FALSE;
    return dc->StretchDib(dest.x, dest.y, width, height, *this, src.x, src.y, width, height, rop);
}

BOOL CDibEx::DrawArea(CDC* dc, POINT dest, POINT src, SIZE size, DWORD rop) const {
    if (!dc || IsEmpty() || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    return dc->StretchDib(dest.x, dest.y, size.cx, size.cy, *this, src.x, src.y, size.cx, size.cy, rop);
}
