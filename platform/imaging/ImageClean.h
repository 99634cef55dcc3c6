// Picture cleaning for the viewers' picture adjustment, on 24-bit pictures (three bytes a pixel,
// rows of 3 x width bytes without padding). Every operation reads src and writes dst of the same
// size (they may be the same buffer) and answers false, writing nothing, for a missing buffer or
// a size that is not positive. Arguments beyond their ranges count as the nearest limit.
//
// - CleanBrightContrastGamma: each byte v goes through gamma, contrast and brightness in that
//   order: g = 255 (v / 255)^(1 / gamma) (gamma 0.1..10; above 1 brightens), then
//   c = 128 + (g - 128) x 2^(contrast / 50) (contrast -100..100: a quarter to four times the
//   slope around mid-grey), then c + brightness x 255 / 200 (brightness -100..100), rounded and
//   held within 0..255. Brightness 0, contrast 0 and gamma 1 copy the picture exactly.
// - CleanNoiseReduction: level 0..4; each byte moves towards the median of its channel in its
//   3 x 3 neighbourhood (edges repeated) by level / 4, so level 4 is a 3 x 3 median filter and
//   level 0 a copy.
// - CleanDeSkew: turns the picture about its centre by tenths / 10 degrees (-450..450), positive
//   clockwise as the picture is seen with its first row on top; bilinear, the corners that no
//   source pixel covers black, the parts turned out of the frame dropped.
// - CleanRotate: code 0 copies; codes 1..7 are the seven other turns and mirrors of the picture
//   about its centre, on a canvas of the same size (parts outside dropped, uncovered parts black),
//   seen with the first row on top:
//     1 a quarter turn clockwise      2 a half turn                3 a quarter turn anticlockwise
//     4 mirrored left to right        5 mirrored about the diagonal from the top-left corner
//     6 mirrored top to bottom        7 mirrored about the diagonal from the top-right corner
//   The odd codes exchange the picture's axes, so a caller whose pixels are not square (a
//   720 x 288 field picture) stretches the picture to square pixels first. A code outside 0..7
//   is refused.
#pragma once

#include "platform/base/WinTypes.h"

class CImageClean {
public:
    static constexpr int kMaxNoiseLevel = 4;
    static constexpr int kMaxDeSkew = 450;
    static constexpr int kMaxRotation = 7;

    CImageClean() = default;
    virtual ~CImageClean() = default;

    bool CleanBrightContrastGamma(const BYTE* src, BYTE* dst, int width, int height, int brightness,
                                  int contrast, float gamma) const;
    bool CleanNoiseReduction(const BYTE* src, BYTE* dst, int width, int height, int level) const;
    bool CleanDeSkew(const BYTE* src, BYTE* dst, int width, int height, int tenthsOfDegree) const;
    bool CleanRotate(const BYTE* src, BYTE* dst, int width, int height, int code) const;
};
