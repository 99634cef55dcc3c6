// JPEG compression into memory through libjpeg-turbo: top-down RGB rows, or packed YUV 4:2:2 rows
// through the packed input (JpegYuvInput.h). The callers write the bytes to their files
// themselves, whole, so a failed write never leaves half a picture.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>

namespace imaging {

// width x height top-down rows of red, green, blue bytes (3 x width each) at quality (1..100,
// held within). False for a bad size or when the library refuses.
bool CompressRgbJpeg(const BYTE* rgb, int width, int height, int quality, std::string& out);
// width x height top-down packed YUV 4:2:2 rows (2 x width bytes each, in the byte order of
// JC_YDataIsEvenIndex).
bool CompressPackedYuvJpeg(const BYTE* yuv, int width, int height, int quality, std::string& out);

} // namespace imaging
