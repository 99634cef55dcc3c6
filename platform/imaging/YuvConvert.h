// Colour conversion of the imaging library: packed YUV 4:2:2 pictures (YUY2 order, top-down rows
// of 2 x width bytes) into 24-bit pictures of blue, green and red bytes, top-down rows of
// 3 x width bytes without padding (ITU-R BT.601, as the codec layer converts).
#pragma once

#include "platform/base/WinTypes.h"

// FALSE for a missing picture or a size that is not a positive, even width and positive height.
BOOL YUV_YUV422toRGB(const BYTE* yuv, BYTE* rgb, int width, int height);
