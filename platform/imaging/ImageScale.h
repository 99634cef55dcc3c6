// Making bitmaps from decoded pictures: the still-picture previews of the setup pages hand their
// thinned picture over and get a bitmap that owns it.
#pragma once

#include "platform/imaging/DibEx.h"

#include <memory>

class CImageScale {
public:
    // A new bitmap of the packed 24-bit rows in buffer (size.cx x size.cy pixels, 3 bytes each,
    // bottom row first, no padding). The bitmap takes the buffer over: it is released here, or
    // with the bitmap, never by the caller. Null for an empty buffer or a size the bitmap refuses.
    static std::unique_ptr<CDibEx> DibExCompose(std::unique_ptr<BYTE[]> buffer, SIZE size);
};
