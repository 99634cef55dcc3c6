// The still exporter's pixel steps on 24-bit pictures (blue, green, red; rows of 3 x width bytes
// without padding): scaling by two passes of linear interpolation and turning a picture upside
// down. The class keeps nothing between calls, so any owner may hold one.
#pragma once

#include "platform/base/WinTypes.h"

class CImageExport {
public:
    CImageExport() = default;
    virtual ~CImageExport() = default;

    // Scales the srcWidth x srcHeight picture into dst (dstWidth x dstHeight): rows first into a
    // dstWidth x srcHeight picture, then columns, each output pixel at a step of
    // trunc(1024 / ratio) 1024ths of a source pixel from the previous one, the two neighbours
    // mixed by the fraction; past the last pixel (or row) the last one is repeated. The row order
    // stays, so a bottom-up source gives a bottom-up result. False for a missing buffer, a size
    // that is not positive, or when the intermediate picture cannot be had.
    bool Resize(const BYTE* src, BYTE* dst, int srcWidth, int srcHeight, int dstWidth, int dstHeight) const;

    // Swaps row i with row rows - 1 - i for every i below rows / 2, in place. False for a missing
    // picture or a negative length or count.
    bool FlipVertical(BYTE* picture, int rowBytes, int rows) const;
};
