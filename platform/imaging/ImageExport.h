// The still exporter: one camera picture turned into a still image. Its pixel steps work on 24-bit
// pictures (blue, green, red; rows of 3 x width bytes without padding): scaling by two passes of
// linear interpolation, turning a picture upside down, exchanging red and blue, and writing BMP
// and JPEG files. The class keeps nothing between calls, so any owner may hold one.
//
// The steps that draw or print (DrawCaption, PrintImage, Export) belong to the window layer:
// they are declared here with the rest of the class and defined in platform/ui
// (ImageExportDraw.cpp), so only code that links the window layer calls them.
#pragma once

#include "platform/base/WinTypes.h"

class CDC;
class CPrintTexts;

class CImageExport {
public:
    // Export kinds.
    static constexpr int kExportBmp = 1;
    static constexpr int kExportPrint = 2;
    static constexpr int kExportJpeg = 3;
    static constexpr int kJpegQuality = 95;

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

    // Exchanges the first and third byte of every pixel, in place. False for a missing picture or
    // a negative size.
    bool SwapRedBlue(BYTE* picture, int width, int height) const;

    // Writes the width x height bottom-up picture as a 24-bit BMP file at path (a local path):
    // rows padded to 4 bytes in the file, whatever the width. The file is replaced whole (a new
    // file renamed over the old), so a failed write leaves what was there. True only when the
    // file was written.
    bool SaveBmp(const BYTE* picture, int width, int height, const char* path) const;

    // Writes the width x height bottom-up picture as a JPEG file at path (a local path) with the
    // quality; the caller's picture is left as it is. The file is replaced whole; when it cannot
    // be written, "can't open <path>" goes to the notice sink and the answer is false.
    bool SaveJpeg(const BYTE* picture, int width, int height, int quality, const char* path) const;

    // The caption's font height for a picture width when the caller names none: 12 up to 200
    // pixels, 16 up to 500, 20 up to 700, else 25.
    static int CaptionFontHeight(int width);

    // --- the window layer's steps (platform/ui/ImageExportDraw.cpp) ---

    // Draws the captions into the width x height bottom-up picture in place: the bottom-left one
    // at the left edge over the last text line, the top-right one at the right edge, each white
    // over a black outline. fontHeight 0 chooses by width (CaptionFontHeight). dc is the context
    // the caller draws with (may be null). False when the picture cannot be drawn on.
    bool DrawCaption(BYTE* picture, int width, int height, const char* bottomLeft, const char* topRight,
                     CDC* dc, int fontHeight) const;
    // Asks for a printer (the print dialog through the prompter) and prints one page: the picture
    // between two blue bars, and the header lines of texts under it when given. False when the
    // dialog is cancelled or the page could not be printed.
    bool PrintImage(const BYTE* picture, int width, int height, CDC* dc, const CPrintTexts* texts) const;
    // The whole chain on a packed YUV 4:2:2 picture (width x height): converted, turned bottom-up,
    // scaled to outWidth x outHeight, captioned, then saved (kExportBmp, kExportJpeg) or printed
    // (kExportPrint). Answers the real outcome of the save or print; any other kind only runs the
    // common steps and answers whether they ran.
    bool Export(const BYTE* yuv, int width, int height, int outWidth, int outHeight, int kind,
                const char* path, const char* bottomLeft, const char* topRight, CDC* dc,
                const CPrintTexts* texts) const;
};

// Where a printed page puts things, in device units, for a page of pageWidth x pageHeight, a
// picture of width x height and a line height (one blank's height in the printer's font): the
// scale of the picture, its place and size, and the two blue bars.
struct StillPrintLayout {
    float scale = 0;
    int left = 0, top = 0;           // the picture's top-left corner
    int width = 0, height = 0;       // the picture's printed size
    int topBar[4] = {0, 0, 0, 0};    // left, top, right, bottom
    int bottomBar[4] = {0, 0, 0, 0}; // left, top, right, bottom
};
StillPrintLayout ComputeStillPrintLayout(int pageWidth, int pageHeight, bool portrait, int width, int height,
                                         int blankHeight);
