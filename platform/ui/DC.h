// A device context of the window code over a Qt painter: the selected font, pen, brush and
// bitmap, text colour, background mode and colour, and the drawing calls the windows make.
// Memory device contexts draw into the bitmap selected into them.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScreenCaps.h"

#include <memory>
#include <string_view>
#include <vector>

class CBitmap;
class CBrush;
class CDib;
class CFont;
class CPen;
class QPainter;
class QImage;

struct DOCINFO;

namespace ui {
class PrinterContext;
// Pixels of a device-independent bitmap held by someone else: 24 or 32 bits per pixel, blue
// first, bottom-up unless topDown; rows padded to 4 bytes unless a stride is given.
struct DibView {
    const void* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    bool topDown = false;
    int stride = 0; // bytes from one row to the next; 0: padded to 4 bytes
};
} // namespace ui

class CDC {
public:
    CDC();
    // A device context over a painter that the caller keeps (owner-drawn items).
    explicit CDC(QPainter* painter);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The context a handle names (custom drawing hands one over as NMCUSTOMDRAW::hdc); null for
    // none.
    static CDC* FromHandle(HDC hdc);
    // A memory device context: it draws into the bitmap selected into it.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    // A context of the display ("DISPLAY" as driver or device) that answers questions about the
    // screen and draws nothing; FALSE for any other device.
    BOOL CreateDC(const char* driver, const char* device, const char* output, const void* initData);
    // Non-null while the context can draw (or, made by CreateDC, answer about the screen).
    const void* GetSafeHdc() const { return m_painter || m_display ? this : nullptr; }

    CFont* SelectObject(CFont* font);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Selects a stock pen, brush or font; answers the object of that kind it replaced.
    void* SelectStockObject(int index);
    CFont* GetCurrentFont() const { return m_font; }
    CPen* GetCurrentPen() const { return m_pen; }
    CBrush* GetCurrentBrush() const { return m_brush; }
    CBitmap* GetCurrentBitmap() const { return m_bitmap; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_textAlign; }
    int SetROP2(int mode);
    int GetROP2() const { return m_rop2; }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    BOOL Ellipse(int left, int top, int right, int bottom);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(LPCRECT rect, CBrush* brush);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(LPCRECT rect);
    BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
    BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
    void InvertRect(LPCRECT rect);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;

    BOOL TextOut(int x, int y, std::string_view text);
    // Draws text in a rectangle; answers the height of the text.
    int DrawText(std::string_view text, LPRECT rect, UINT format);
    CSize GetTextExtent(std::string_view text) const;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

    BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // Copies (and scales) part of a device-independent bitmap; srcY counts from the picture's top.
    // A source reaching past the picture is cut to it, the destination in proportion; FALSE when
    // nothing of the source lies in the picture or a size is not positive.
    BOOL StretchDib(int x, int y, int width, int height, const ui::DibView& dib, int srcX, int srcY,
                    int srcWidth, int srcHeight, DWORD rop = SRCCOPY);
    // The same from a bitmap of the imaging library (skins, logos, pictures).
    BOOL StretchDib(int x, int y, int width, int height, const CDib& dib, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop = SRCCOPY);
    // Draws the whole bitmap at its own size with its top-left corner at (x, y); FALSE when empty.
    BOOL DrawDib(int x, int y, const CDib& dib, DWORD rop = SRCCOPY);
    // Draws a bitmap normally or greyed and embossed (DSS_DISABLED).
    BOOL DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);
    BOOL DrawState(CPoint point, CSize size, const QImage& image, UINT flags);
    // Draws an icon at its own size (32 x 32) with its transparency.
    BOOL DrawIcon(int x, int y, HICON icon);

    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect) {
        return IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom);
    }
    int ExcludeClipRect(LPCRECT rect);
    // With null, removes the clipping set on this context.
    int SelectClipRgn(void* region);
    int SaveDC();
    BOOL RestoreDC(int saved);

    QPainter* Painter() const { return m_painter; }

    // --- printing: a context attached to a printer context (CPrintDialog::GetPrinterDC) ---
    BOOL Attach(HDC hdc);
    HDC Detach();
    // Answer a positive number on success, SP_ERROR (or 0 for the page calls) on failure.
    int StartDoc(const char* docName);
    int StartDoc(const DOCINFO* info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // Sizes and resolution of the device (ScreenCaps.h: HORZRES, VERTRES, BITSPIXEL, PLANES...):
    // the printer's page, or the screen for every other context.
    int GetDeviceCaps(int index) const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return m_stretchMode; }

protected:
    // Starts drawing with a painter: owned painters are ended and deleted by the context.
    void BeginPainter(QPainter* painter, bool owned);
    void EndPainter();
    // A context that could not be made (a window's context asked for off the UI thread): every
    // call does nothing and answers failure, measuring included.
    void MarkInvalid();
    // Texts are drawn without smoothing (a client context's layer keeps what is drawn on it, and
    // the same text drawn there again must not thicken).
    bool m_aliasedText = false;

private:
    struct State {
        CFont* font;
        CPen* pen;
        CBrush* brush;
        COLORREF textColor;
        COLORREF bkColor;
        int bkMode;
        UINT textAlign;
        int rop2;
        CPoint pos;
    };
    void ApplyPen();
    void ApplyBrush();
    void ApplyRop();
    const QImage* SourceImage(CDC* src) const;

    QPainter* m_painter = nullptr;
    bool m_ownsPainter = false;
    bool m_memory = false;
    bool m_display = false;
    bool m_invalid = false;
    CFont* m_font = nullptr;
    CPen* m_pen = nullptr;
    CBrush* m_brush = nullptr;
    CBitmap* m_bitmap = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    UINT m_textAlign = TA_LEFT | TA_TOP;
    int m_rop2 = R2_COPYPEN;
    CPoint m_pos;
    std::vector<State> m_saved;
    ui::PrinterContext* m_printer = nullptr;
    int m_stretchMode = 1;
    // The metrics of the font TextOut last wrote in, looked up once per font and context rather
    // than on every call (captions over video are written many times a second).
    struct TextMetricsCache;
    std::unique_ptr<TextMetricsCache> m_textMetrics;
};
