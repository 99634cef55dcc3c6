// Brightness steps of the live display: a packed YUV 4:2:2 picture (YUY2 order Y U Y V, top-down
// rows of 2 x width bytes, no padding) copied with every luma byte moved by level x 40 and held
// within 0..255; chroma bytes are copied as they are. The display passes the levels -2..2.
#pragma once

#include "platform/base/WinTypes.h"

// Writes the adjusted copy of src into dst (both 2 x width x height bytes; they may be the same
// buffer). False, with nothing written, for a missing buffer or a size that is not positive.
bool AdjustYuvBrightness(const BYTE* src, BYTE* dst, int width, int height, int level);

// The display window's small adjuster object; it holds nothing of its own.
class CYUVBrightness {
public:
    CYUVBrightness() = default;
    virtual ~CYUVBrightness() = default;

    bool AdjustYuvBrightness(const BYTE* src, BYTE* dst, int width, int height, int level) const {
        return ::AdjustYuvBrightness(src, dst, width, height, level);
    }
};
