/*
 * Checks the buffers and the size, then leaves the pixel work to the codec layer's converter.
 */
#include "platform/imaging/YuvConvert.h"

#include "platform/codec/PictureConvert.h"

BOOL YUV_YUV422toRGB(const BYTE* yuv, BYTE* rgb, int width, int height) {
    if (!yuv || !rgb || width <= 0 || height <= 0 || width % 2 != 0)
        return FALSE;
    plat::codec::Yuy2ToBgr24(yuv, width, height, rgb);
    return TRUE;
}
