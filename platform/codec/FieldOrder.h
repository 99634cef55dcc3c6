// Row order of interlaced pictures: a woven frame (rows 0, 1, 2, ...) against its two fields one
// after the other (rows 0, 2, 4, ... then 1, 3, 5, ...).
#pragma once

#include <cstdint>
#include <cstring>

namespace plat::codec {

// Row of the woven frame that lands at position r of the field order of a picture of h rows.
inline int FieldOrderSourceRow(int r, int h) {
    const int firstField = (h + 1) / 2;
    return r < firstField ? 2 * r : 2 * (r - firstField) + 1;
}

// Woven rows into field order (toFields) or back.
inline void ReorderRows(const uint8_t* src, uint8_t* dst, int rowBytes, int h, bool toFields) {
    for (int r = 0; r < h; ++r) {
        const int woven = FieldOrderSourceRow(r, h);
        const uint8_t* from = src + static_cast<long>(toFields ? woven : r) * rowBytes;
        uint8_t* to = dst + static_cast<long>(toFields ? r : woven) * rowBytes;
        std::memcpy(to, from, static_cast<size_t>(rowBytes));
    }
}

} // namespace plat::codec
