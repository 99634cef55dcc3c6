// Picture adjustment of one zoomed cell: brightness, contrast, gamma, noise reduction, smoothing,
// sharpening, de-skew and rotation, each step starting again from the picture as it was before
// the first adjustment (the saved picture). Each display cell keeps its own, so a restore gives
// back that cell's picture and never one of another cell or of another size.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/imaging/ImageClean.h"
#include "platform/imaging/ImageExport.h"
#include "platform/imaging/ImageFilter.h"

#include <vector>

// The adjust commands of the search panel's image buttons.
enum AdjustCommand : int {
    kAdjustRestore = 1010,
    kAdjustBrightUp = 1011,
    kAdjustBrightDown = 1012,
    kAdjustContrastUp = 1014,
    kAdjustContrastDown = 1015,
    kAdjustNoiseUp = 1017,
    kAdjustNoiseDown = 1018,
    kAdjustSmoother = 1020, // less sharp, else smoother
    kAdjustNone1021 = 1021,
    kAdjustSharper = 1023, // less smooth, else sharper
    kAdjustNone1024 = 1024,
    kAdjustGammaUp = 1026,
    kAdjustGammaDown = 1027,
    kAdjustDeSkewDown = 1029,
    kAdjustDeSkewUp = 1030,
    kAdjustRotateUp = 1032,
    kAdjustRotateDown = 1033,
};

struct AdjustValues {
    int brightness = 0; // -100..100, step 2
    int contrast = 0;   // -100..100, step 2
    int noise = 0;      // 0..4
    int smooth = 0;     // 0..6 (only one of smooth and sharp is non-zero)
    int sharp = 0;      // 0..6
    int gamma = 10000;  // ten-thousandths: 1000..100000 (0.1..10)
    int deskew = 0;     // tenths of a degree, -450..450, step 10
    int rotation = 0;   // 0..7

    float Gamma() const { return static_cast<float>(gamma) / 10000.0f; }
};

class CPictureAdjust {
public:
    // No saved picture: the next adjustment starts from the buffer it is given.
    bool IsFresh() const { return m_saved.empty(); }
    const AdjustValues& Values() const { return m_values; }

    // Adjusts the YUY2 buffer (2 x width x height bytes) by the command. kAdjustRestore copies the
    // saved picture back and forgets it (false, buffer untouched, when the saved picture has
    // another size). Another known command saves the buffer first (when fresh, or when the
    // saved picture has another size: the cell's pictures changed size), then redraws the saved
    // picture with the new values. An unknown command restores and answers false.
    bool Adjust(BYTE* buffer, int command, int width, int height);
    // The buffer's current look becomes the picture later adjustments start from, with fresh
    // values: copies it over the saved picture, then restores. False when nothing was saved.
    bool Commit(BYTE* buffer, int width, int height);
    // Forgets the saved picture and the values.
    void Reset();

private:
    bool StepValues(int command);
    void Render(BYTE* buffer, int width, int height);

    std::vector<BYTE> m_saved;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
    AdjustValues m_values;
    std::vector<BYTE> m_rgb, m_work, m_tall, m_tallTurned; // work pictures kept between steps
    CImageClean m_clean;
    CImageFilter m_filter;
    CImageExport m_export;
};

// Converts a 24-bit picture (blue, green, red; top-down) into YUY2, BT.601 studio range, the
// chroma of each pixel pair averaged.
void Bgr24ToYuy2(const BYTE* bgr, int width, int height, BYTE* yuy2);

// The smooth/sharp filter of the display window's zoomed cell: level -2 and -1 smooth, 1 and 2
// sharpen, 0 copies. Only the luma is filtered, so colours and the picture's overall brightness
// stay as they are; the two steps each way run over the filter's range (CImageFilter levels 2
// and 5). src and dst are YUY2 (2 x width x height bytes) and may be the same buffer; work holds
// the luma between the passes. False for a missing buffer or a size that is not positive.
bool SmoothSharpYuy2(const BYTE* src, BYTE* dst, int width, int height, int level, std::vector<BYTE>& work);
