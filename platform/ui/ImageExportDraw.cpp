// The still exporter's steps that draw and print: captions written into a picture, the printed
// page, and the whole chain from a packed YUV picture to a file or a page.
#include "platform/imaging/ImageExport.h"
#include "platform/imaging/YuvConvert.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/PrintTexts.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t IDS_CAPTION_FACE = 62025; // "MS Sans Serif"
constexpr uint32_t IDS_PRINT_SERVER = 63150;
constexpr uint32_t IDS_PRINT_TIME = 63151;
constexpr uint32_t IDS_PRINT_CAMERA = 63152;
constexpr uint32_t IDS_PRINT_COLON = 63153;
constexpr BYTE kSwissFamily = 0x20;
// A COLORREF holds blue in its third byte and red in the lowest, so this is pure blue, not red.
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

bool MakeFont(CFont& font, int height) {
    return font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, kSwissFamily,
                           LoadResString(IDS_CAPTION_FACE).c_str()) != FALSE;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Writes text white over a black outline: black one pixel left, right, up and down, then white.
void OutlinedText(CDC& dc, int x, int y, const char* text) {
    // White has to come last: the four black copies overlap the middle and would cover it.
    dc.SetTextColor(kBlack);
    dc.TextOut(x - 1, y, text);
    dc.TextOut(x + 1, y, text);
    dc.TextOut(x, y - 1, text);
    dc.TextOut(x, y + 1, text);
    dc.SetTextColor(kWhite);
    dc.TextOut(x, y, text);
}

} // namespace

// Works in place on a packed 24-bit picture, bottom row first and blue first: copies it into a
// QImage, paints there and copies it back. The pixels are written only at the end, so a failure
// leaves the picture as it was.
bool CImageExport::DrawCaption(BYTE* picture, int w, int h, const char* bottomLeft, const char* topRight,
                               CDC*, int fontHeight) const {
    if (picture == nullptr || w <= 0 || h <= 0)
        return false;
    // The picture as it is shown: top-down, red first in Qt's byte order.
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull())
        return false;
    // The picture's rows have no padding, while QImage rounds each row up to four bytes: at a
    // width of 5 that is 15 bytes against 16. So the rows are copied one by one through scanLine.
    const size_t row = 3 * static_cast<size_t>(w);
    for (int y = 0; y < h; ++y) {
        // Row 0 of the image is the last row in memory, h - 1.
        const BYTE* src = picture + row * static_cast<size_t>(h - 1 - y);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // Swaps the first and third byte, blue and red; the loop after the drawing swaps them
            // back.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    {
        // The inner block ends the painting: font, dc and painter are gone before the pixels are
        // read back.
        QPainter painter(&image);
        if (!painter.isActive())
            return false;
        CDC dc(&painter);
        CFont font;
        if (!MakeFont(font, fontHeight != 0 ? fontHeight : CaptionFontHeight(w)))
            return false;
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        const int height = fontHeight != 0 ? fontHeight : CaptionFontHeight(w);
        if (bottomLeft && *bottomLeft)
            OutlinedText(dc, 8, h - height - 2, bottomLeft);
        if (topRight && *topRight) {
            // Right-aligned with a gap of 5 pixels: at a width of 640, a text 100 wide starts at
            // 535 and ends at 635.
            const int t = dc.GetTextExtent(topRight).cx;
            OutlinedText(dc, w - t - 5, 2, topRight);
        }
        // The font is destroyed before dc at the end of the block, so it must not be selected any
        // more.
        dc.SelectObject(old);
    }
    for (int y = 0; y < h; ++y) {
        const uchar* src = image.constScanLine(y);
        BYTE* dst = picture + row * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return true;
}

void DrawStillPage(CDC& dc, int X, int Y, bool portrait, const BYTE* picture, int w, int h,
                   const CPrintTexts* texts) {
    // The height of a line in the font now selected in dc; the layout is computed from it.
    const int blank = dc.GetTextExtent(" ").cy;
    const StillPrintLayout layout = ComputeStillPrintLayout(X, Y, portrait, w, h, blank);
    dc.SetStretchBltMode(COLORONCOLOR);
    // FillSolidRect, as in MFC, leaves its own colour as the background colour, so the old one is
    // kept and put back after each bar.
    const COLORREF background = dc.GetBkColor();
    const int* t = layout.topBar;
    dc.FillSolidRect(t[0], t[1], t[2] - t[0], t[3] - t[1], kBlue);
    dc.SetBkColor(background);
    // Describes the picture as it lies in memory: 24 bits, bottom row first, rows of exactly 3 * w
    // bytes. It must stay alive until StretchDib returns.
    ui::DibView dib;
    dib.bits = picture;
    dib.width = w;
    dib.height = h;
    dib.bitsPerPixel = 24;
    dib.topDown = false;
    dib.stride = 3 * w;
    dc.StretchDib(layout.left, layout.top, layout.width, layout.height, dib, 0, 0, w, h, SRCCOPY);
    if (texts) {
        // Centres the block of texts: a page 2000 wide and texts 600 wide give 700.
        const int left = (X - texts->MeasureWidth(&dc)) / 2;
        // Starts 100 units below the scaled picture: top 200, height 480 and scale 2 give 200 +
        // 960 + 100 = 1260.
        texts->DrawHeader(
            left,
            static_cast<int>(static_cast<float>(layout.top) + static_cast<float>(h) * layout.scale + 100),
            &dc);
    }
    const int* b = layout.bottomBar;
    dc.FillSolidRect(b[0], b[1], b[2] - b[0], b[3] - b[1], kBlue);
    dc.SetBkColor(background);
}

bool CImageExport::PrintImage(const BYTE* picture, int w, int h, CDC*, const CPrintTexts* texts) const {
    if (picture == nullptr || w <= 0 || h <= 0)
        return false;
    CPrintDialog dialog(FALSE);
    if (dialog.DoModal() != IDOK)
        return false;
    HDC printer = dialog.GetPrinterDC();
    if (!printer)
        return false;
    CDC dc;
    dc.Attach(printer);
    const LPDEVMODE mode = dialog.GetDevMode();
    // Without a device mode the page counts as portrait.
    const bool portrait = !mode || mode->dmOrientation == DMORIENT_PORTRAIT;
    const int X = dc.GetDeviceCaps(HORZRES), Y = dc.GetDeviceCaps(VERTRES);
    DOCINFO info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "Printing Image...";
    bool printed = false;
    if (dc.StartDoc(&info) > 0) {
        if (dc.StartPage() > 0) {
            DrawStillPage(dc, X, Y, portrait, picture, w, h, texts);
            printed = dc.EndPage() > 0;
        }
        // EndDoc stands first in the condition so that it runs even when the page failed; the
        // result is true only if both the page and the document ended well.
        printed = dc.EndDoc() > 0 && printed;
    } else {
        dc.EndDoc();
    }
    // Detached first, so the destructor of dc does not delete the handle that DeleteDC releases
    // here.
    dc.Detach();
    DeleteDC(printer);
    return printed;
}

// Goes from YUV to RGB at the source size w x h, turns the rows to the bottom-up order DrawCaption
// reads, resizes to W x H, writes the captions and hands the result to the chosen output. The
// captions come after the resize, so their letters are not scaled with the picture.
bool CImageExport::Export(const BYTE* yuv, int w, int h, int W, int H, int kind, const char* path,
                          const char* bottomLeft, const char* topRight, CDC* dc,
                          const CPrintTexts* texts) const {
    if (yuv == nullptr || w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return false;
    std::vector<BYTE> source, scaled;
    try {
        // Widened before multiplying, so a large picture does not overflow int.
        source.resize(3 * static_cast<size_t>(w) * static_cast<size_t>(h));
        scaled.resize(3 * static_cast<size_t>(W) * static_cast<size_t>(H));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The steps run left to right and stop at the first failure, before any output is made. The
    // final 0 lets DrawCaption choose the font height from W.
    if (!YUV_YUV422toRGB(yuv, source.data(), w, h) || !FlipVertical(source.data(), 3 * w, h) ||
        !Resize(source.data(), scaled.data(), w, h, W, H) ||
        !DrawCaption(scaled.data(), W, H, bottomLeft, topRight, dc, 0))
        return false;
    switch (kind) {
    case kExportBmp:
        return SaveBmp(scaled.data(), W, H, path);
    case kExportPrint:
        return PrintImage(scaled.data(), W, H, dc, texts);
    case kExportJpeg:
        return SaveJpeg(scaled.data(), W, H, kJpegQuality, path);
    default:
        return true;
    }
}

int CPrintTexts::MeasureWidth(CDC* dc) const {
    if (!dc)
        return 0;
    size_t longest = 0;
    // Picks the text with the most characters, not the widest when drawn; of equal ones the
    // earlier stays. Twenty blanks are added to it before measuring.
    for (int i = 1; i <= kCounted; ++i)
        if (m_strText[i].size() > m_strText[longest].size())
            longest = static_cast<size_t>(i);
    return dc->GetTextExtent(m_strText[longest] + std::string(20, ' ')).cx;
}

void CPrintTexts::DrawHeader(int x, int y, CDC* dc) const {
    if (!dc)
        return;
    CFont font;
    if (!MakeFont(font, kFontHeight))
        return;
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kBlack);
    const CSize blank = dc->GetTextExtent(" ");
    const int line = blank.cy + 10;
    // Three columns: label, colon, value. With x = 100 and a blank 10 wide, the colon stands at
    // 100 + 150 + 100 = 350 and the value at 390.
    const int colon = x + 15 * blank.cx + 100;
    const int value = colon + 4 * blank.cx;
    const std::string separator = LoadResString(IDS_PRINT_COLON);
    struct Line {
        std::string label;
        bool colon;
        std::string value;
    };
    // The location label brings its own colon, so its flag is false and no separator is drawn.
    // Server and location are put in capitals; time and camera stay as given.
    const Line lines[] = {
        {LoadResString(IDS_PRINT_SERVER), true, Upper(m_strText[kServer])},
        {"LOCATION : ", false, " " + Upper(m_strText[kLocation])},
        {LoadResString(IDS_PRINT_TIME), true, m_strText[kTime]},
        {LoadResString(IDS_PRINT_CAMERA), true, m_strText[kCamera]},
    };
    int at = y;
    for (const Line& l : lines) {
        dc->TextOut(x, at, l.label);
        if (l.colon)
            dc->TextOut(colon, at, separator);
        dc->TextOut(value, at, l.value);
        at += line;
    }
    // The old font goes back before the local one is destroyed.
    dc->SelectObject(old);
}
