/*
 * Loads a strip through the base class's DIB reader and copies cells of it, unscaled, to a device
 * context.
 */
#include "platform/controls/Image.h"

#include "platform/ui/DC.h"

CImage::CImage() = default;

CImage::~CImage() = default;

BOOL CImage::Open(std::string_view fileName) {
    return ReadDib(fileName) ? TRUE : FALSE;
}

BOOL CImage::Draw(CDC* dc, int x, int y, int srcX, int srcY, int width, int height) const {
    if (!dc || IsEmpty())
        return FALSE;
    return dc->StretchDib(x, y, width, height, *this, srcX, srcY, width, height, SRCCOPY);
}
