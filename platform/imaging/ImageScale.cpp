#include "platform/imaging/ImageScale.h"

std::unique_ptr<CDibEx> CImageScale::DibExCompose(std::unique_ptr<BYTE[]> buffer, SIZE size) {
    if (!buffer)
        return nullptr;
    auto dib = std::make_unique<CDibEx>();
    // The rows are padded into the bitmap's own store; the packed buffer goes with this call.
    if (!dib->Compose(buffer.get(), size.cx, size.cy))
        return nullptr;
    return dib;
}
