/*
 * Draws in the manner of a Windows device context on top of QPainter. A CDC keeps the selected
 * font, pen, brush, colours and modes itself and hands pen, brush and raster operation to the
 * painter at each draw, putting the composition mode back afterwards. The painter is either
 * borrowed from the caller or owned, made when a bitmap is selected into a memory context. Without
 * a painter drawing calls fail or do nothing, while text can still be measured. Stock objects and
 * laid-out texts are shared by all contexts and live as long as the process.
 */
#include "platform/ui/DC.h"

#include "platform/ui/ControlSupport.h"

#include "platform/imaging/Dib.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Font.h"
#include "platform/ui/Pen.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/UiThread.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
COLORREF FromQColor(const QColor& c) {
    return RGB(c.red(), c.green(), c.blue());
}
// Built from width and height because QRect's right() and bottom() are inclusive: a RECT from 10
// to 20 becomes 10 pixels wide, with right() at 19.
QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
// The length is passed along since a string_view need not end in a null character.
QString ToQString(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Texts that TextOut drew lately on the UI thread, laid out: captions over video are the same from
// paint to paint, and a laid-out text is drawn without being shaped again (a font other than the
// one it was laid out in lays it out anew). Kept for the process like the stock objects below,
// and emptied when it grows past its bound.
const QStaticText& LaidOut(const QString& text) {
    constexpr size_t kMaxTexts = 512;
    static auto* cache = new std::unordered_map<QString, QStaticText>;
    if (auto it = cache->find(text); it != cache->end())
        return it->second;
    // Emptied before the insert, so the reference returned is to an entry that survives: the 513th
    // different text clears the map and becomes its only entry. A reference is good only until a
    // later call clears the map.
    if (cache->size() >= kMaxTexts)
        cache->clear();
    QStaticText laid(text);
    // Left to detect the format itself, QStaticText would take a text with tags in it for rich
    // text.
    laid.setTextFormat(Qt::PlainText);
    return cache->emplace(text, std::move(laid)).first->second;
}

// The stock objects of every device context; made on first use and kept for the process.
struct Stock {
    CFont systemFont;
    CFont guiFont;
    CPen blackPen{PS_SOLID, 1, RGB(0, 0, 0)};
    CPen whitePen{PS_SOLID, 1, RGB(255, 255, 255)};
    CPen nullPen{PS_NULL, 1, 0};
    CBrush whiteBrush{RGB(255, 255, 255)};
    CBrush blackBrush{RGB(0, 0, 0)};
    CBrush grayBrush{RGB(128, 128, 128)};
    CBrush ltGrayBrush{RGB(192, 192, 192)};
    CBrush nullBrush;
    Stock() {
        systemFont.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "System");
        guiFont.CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        nullBrush.CreateHollowBrush();
    }
};
Stock& GetStock() {
    static Stock* stock = new Stock; // lives to the end of the process with the fonts it holds
    return *stock;
}

// Translates a blit code to the painter's mode. A code not listed, SRCCOPY among them, replaces
// the destination with the source.
QPainter::CompositionMode BltMode(DWORD rop) {
    switch (rop) {
    case SRCAND:
        return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT:
        return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT:
        return QPainter::RasterOp_SourceXorDestination;
    case NOTSRCCOPY:
        return QPainter::RasterOp_NotSource;
    default:
        return QPainter::CompositionMode_Source;
    }
}

} // namespace

// The measures of the font TextOut used last; they are taken again only when the font differs.
struct CDC::TextMetricsCache {
    QFont font; // shares the selected font's data, so comparing with it is one pointer test
    int ascent = 0;
    int height = 0;
};

// Font, pen and brush are never null from here on, as SelectObject puts a stock object in place of
// null; the drawing code dereferences them unchecked. They are bare pointers, so a selected object
// must outlive its selection.
CDC::CDC() {
    Stock& s = GetStock();
    m_font = &s.systemFont;
    m_pen = &s.blackPen;
    m_brush = &s.whiteBrush;
}

// The painter stays the caller's: it is neither ended nor deleted here, but its font and render
// hints are changed.
CDC::CDC(QPainter* painter) : CDC() {
    BeginPainter(painter, false);
}

CDC::~CDC() {
    // An attached printer context goes with its object, as the class library's does.
    if (m_printer)
        DeleteDC();
    EndPainter();
}

// Lets go of the former painter first, then brings the new one in line with the selected font. Pen
// and brush need no such step, being applied at each draw. Null leaves the context without a
// surface.
void CDC::BeginPainter(QPainter* painter, bool owned) {
    EndPainter();
    m_painter = painter;
    m_ownsPainter = owned;
    if (m_painter) {
        // Keeps edges on whole pixels, and scaled images unblended, as the window system draws
        // them.
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_painter->setFont(m_font->GetQFont());
    }
}

// Ends and deletes an owned painter, merely forgets a borrowed one. Resetting both fields makes a
// second call harmless.
void CDC::EndPainter() {
    if (m_painter && m_ownsPainter) {
        if (m_painter->isActive())
            m_painter->end();
        delete m_painter;
    }
    m_painter = nullptr;
    m_ownsPainter = false;
}

// After this, creating the context anew is refused and measuring text answers zero or FALSE.
void CDC::MarkInvalid() {
    EndPainter();
    m_invalid = true;
}

// Only marks the context as a memory one; it has no painter until a bitmap is selected, so drawing
// fails before that. The context to be compatible with is ignored.
BOOL CDC::CreateCompatibleDC(CDC*) {
    if (m_painter || m_memory || m_invalid)
        return FALSE;
    m_memory = true;
    return TRUE;
}

// Accepts only the display, named in any letter case as driver or device. No painter is made, so
// such a context serves for measuring text, not for drawing.
BOOL CDC::CreateDC(const char* driver, const char* device, const char*, const void*) {
    const auto isDisplay = [](const char* name) {
        return name && QString::fromUtf8(name).compare("DISPLAY", Qt::CaseInsensitive) == 0;
    };
    if (m_painter || m_memory || m_display || m_invalid || !(isDisplay(driver) || isDisplay(device)))
        return FALSE;
    m_display = true;
    return TRUE;
}

// Ends the painter before the printer's handle is given up, since an owned painter may still be
// drawing on what it stands for. Selected font, pen and brush stay, and a memory or display
// context can be created again.
BOOL CDC::DeleteDC() {
    EndPainter();
    if (m_printer)
        ::DeleteDC(Detach());
    m_memory = false;
    m_display = false;
    m_bitmap = nullptr;
    return TRUE;
}

// A font that was never created counts as none and gives the system font. The painter is told at
// once; the previous font is returned so the caller can select it back.
CFont* CDC::SelectObject(CFont* font) {
    CFont* old = m_font;
    m_font = font && font->GetSafeHandle() ? font : &GetStock().systemFont;
    if (m_painter)
        m_painter->setFont(m_font->GetQFont());
    return old;
}

// Only remembered here; ApplyPen hands it to the painter at the next draw, so changes made to the
// pen in between still count.
CPen* CDC::SelectObject(CPen* pen) {
    CPen* old = m_pen;
    m_pen = pen ? pen : &GetStock().blackPen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* old = m_brush;
    m_brush = brush ? brush : &GetStock().whiteBrush;
    return old;
}

// Works for memory contexts only. The old painter is ended before a new one opens, as an image
// takes one painter at a time and the old bitmap must be free again for its owner. The new painter
// starts without the clip of the former. Null, or a bitmap without an image, leaves nothing to
// draw on.
CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!m_memory)
        return nullptr;
    CBitmap* old = m_bitmap;
    EndPainter();
    m_bitmap = bitmap;
    if (bitmap && !bitmap->Image().isNull())
        BeginPainter(new QPainter(&bitmap->Image()), true);
    return old;
}

// The pointer returned is the previous object of the same kind as the one asked for, so the caller
// casts it accordingly: SelectStockObject(NULL_PEN) answers a CPen. An unknown index changes
// nothing and answers null.
void* CDC::SelectStockObject(int index) {
    Stock& s = GetStock();
    switch (index) {
    case WHITE_BRUSH:
        return SelectObject(&s.whiteBrush);
    case BLACK_BRUSH:
        return SelectObject(&s.blackBrush);
    case GRAY_BRUSH:
        return SelectObject(&s.grayBrush);
    case LTGRAY_BRUSH:
        return SelectObject(&s.ltGrayBrush);
    case NULL_BRUSH:
        return SelectObject(&s.nullBrush);
    case WHITE_PEN:
        return SelectObject(&s.whitePen);
    case BLACK_PEN:
        return SelectObject(&s.blackPen);
    case NULL_PEN:
        return SelectObject(&s.nullPen);
    case SYSTEM_FONT:
        return SelectObject(&s.systemFont);
    case DEFAULT_GUI_FONT:
        return SelectObject(&s.guiFont);
    default:
        return nullptr;
    }
}

// Like the setters after it, stores the value for later draws and answers the old one, with which
// the caller can put the state back.
COLORREF CDC::SetTextColor(COLORREF color) {
    return std::exchange(m_textColor, color);
}
COLORREF CDC::SetBkColor(COLORREF color) {
    return std::exchange(m_bkColor, color);
}
int CDC::SetBkMode(int mode) {
    return std::exchange(m_bkMode, mode);
}
UINT CDC::SetTextAlign(UINT align) {
    return std::exchange(m_textAlign, align);
}
int CDC::SetROP2(int mode) {
    return std::exchange(m_rop2, mode);
}

// Black and white drawing modes are done by recolouring the pen here, because ApplyRop treats them
// as plain drawing.
void CDC::ApplyPen() {
    QPen pen = m_pen->GetQPen();
    if (m_rop2 == R2_BLACK)
        pen.setColor(Qt::black);
    else if (m_rop2 == R2_WHITE)
        pen.setColor(Qt::white);
    m_painter->setPen(pen);
}

void CDC::ApplyBrush() {
    m_painter->setBrush(m_brush->GetQBrush());
}

// Leaves the painter in the chosen mode, so each caller must set SourceOver again when done;
// otherwise later fills, which don't set a mode themselves, would invert too.
void CDC::ApplyRop() {
    switch (m_rop2) {
    case R2_XORPEN:
        m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case R2_NOT:
        m_painter->setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    default:
        m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
}

CPoint CDC::MoveTo(int x, int y) {
    return std::exchange(m_pos, CPoint(x, y));
}

// A line covers its first point but not its last, as the window system draws it.
BOOL CDC::LineTo(int x, int y) {
    // On failure the current position stays where it was.
    if (!m_painter)
        return FALSE;
    ApplyPen();
    ApplyRop();
    // The pen's flat cap leaves the last point out, as the window system's lines do.
    const QPoint from(m_pos.x, m_pos.y), to(x, y);
    // A line to the current point has no pixels to cover, since its only point is also its last.
    if (from != to)
        m_painter->drawLine(from, to);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_pos = CPoint(x, y);
    return TRUE;
}

// Each segment leaves out its end, which the next one draws as its start, so no joint is inverted
// twice in XOR mode. Through (0,0), (5,0), (5,5) the first covers x 0 to 4, the second y 0 to 4;
// the very last point stays undrawn. The current position is put back, as a polyline doesn't move
// it.
BOOL CDC::Polyline(const POINT* points, int count) {
    if (!m_painter || !points || count < 2)
        return FALSE;
    const CPoint saved = m_pos;
    MoveTo(points[0].x, points[0].y);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].x, points[i].y);
    m_pos = saved;
    return TRUE;
}

// drawPolygon joins the last point to the first itself, so callers needn't repeat it. The current
// position is neither used nor changed.
BOOL CDC::Polygon(const POINT* points, int count) {
    if (!m_painter || !points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    ApplyPen();
    ApplyBrush();
    ApplyRop();
    m_painter->drawPolygon(poly);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

// The outline lies inside the rectangle, whose right and bottom edges are excluded.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    if (!m_painter || right <= left || bottom <= top)
        return FALSE;
    ApplyRop();
    // The fill comes first and covers the whole area; the outline is then drawn over its border.
    if (!m_brush->IsHollow())
        m_painter->fillRect(QRect(left, top, right - left, bottom - top), m_brush->GetQBrush());
    if (m_pen->Style() != PS_NULL) {
        ApplyPen();
        m_painter->setBrush(Qt::NoBrush);
        // A one-pixel pen makes drawRect cover one pixel more than the size given: for a rectangle
        // from 0 to 10 a size of 9 covers pixels 0 to 9.
        m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
    }
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
    if (!m_painter || right <= left || bottom <= top)
        return FALSE;
    ApplyPen();
    ApplyBrush();
    ApplyRop();
    // One less each way for the same reason as in Rectangle: the pen adds the missing pixel.
    m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return TRUE;
}

// Takes the brush from the caller and ignores the selected one, the pen and the drawing mode. A
// null or hollow brush paints nothing.
void CDC::FillRect(LPCRECT rect, CBrush* brush) {
    if (!m_painter || !rect || !brush || brush->IsHollow())
        return;
    m_painter->fillRect(ToQRect(*rect), brush->GetQBrush());
}

// Opaque text drawn afterwards gets this colour behind it. Without a painter the method returns
// first and the background colour stays.
void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    if (!m_painter || !rect)
        return;
    m_painter->fillRect(ToQRect(*rect), ToQColor(color));
    m_bkColor = color; // as the class library does: the fill colour becomes the background colour
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    const CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, color);
}

// Four strips one pixel thick, all inside the rectangle; the right and bottom ones sit at the edge
// minus one because those edges are excluded.
void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
    if (!m_painter || !rect || !brush || brush->IsHollow())
        return;
    const CRect r(rect);
    // The strips have a fixed thickness, so an empty rectangle would otherwise still leave marks.
    if (r.IsRectEmpty())
        return;
    const QBrush b = brush->GetQBrush();
    m_painter->fillRect(QRect(r.left, r.top, r.Width(), 1), b);
    m_painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), b);
    m_painter->fillRect(QRect(r.left, r.top, 1, r.Height()), b);
    m_painter->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), b);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (!rect)
        return;
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

// The top and left strips stop one pixel short, which gives the top right and bottom left corners
// to the other colour. With x 0 and cx 10 the top strip covers 0 to 8 and the right one stands at
// 9.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    if (!m_painter || cx <= 0 || cy <= 0)
        return;
    m_painter->fillRect(QRect(x, y, cx - 1, 1), ToQColor(topLeft));
    m_painter->fillRect(QRect(x, y, 1, cy - 1), ToQColor(topLeft));
    m_painter->fillRect(QRect(x + cx - 1, y, 1, cy), ToQColor(bottomRight));
    m_painter->fillRect(QRect(x, y + cy - 1, cx, 1), ToQColor(bottomRight));
}

// A dotted frame drawn by inverting, so drawing it twice removes it.
void CDC::DrawFocusRect(LPCRECT rect) {
    if (!m_painter || !rect)
        return;
    const CRect r(rect);
    m_painter->save();
    // XOR with white flips all colour bits: a channel of 200 turns into 55, and back into 200 the
    // second time.
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setStyle(Qt::DotLine);
    m_painter->setPen(pen);
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    m_painter->restore();
}

// Draws up to two nested one-pixel rings, outer then inner, on a copy of the rectangle; the
// caller's own is not shrunk. The flags pick the sides.
BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags) {
    if (!m_painter || !rect)
        return FALSE;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW), face = GetSysColor(COLOR_3DLIGHT);
    CRect r(rect);
    // Draws one ring and moves r inwards for the next. Bottom and right come last, so they own the
    // corners they share with top and left.
    auto line = [&](COLORREF tl, COLORREF br) {
        if (flags & BF_TOP)
            m_painter->fillRect(QRect(r.left, r.top, r.Width(), 1), ToQColor(tl));
        if (flags & BF_LEFT)
            m_painter->fillRect(QRect(r.left, r.top, 1, r.Height()), ToQColor(tl));
        if (flags & BF_BOTTOM)
            m_painter->fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), ToQColor(br));
        if (flags & BF_RIGHT)
            m_painter->fillRect(QRect(r.right - 1, r.top, 1, r.Height()), ToQColor(br));
        r.DeflateRect(1, 1);
    };
    // When the edge has no outer part r isn't shrunk, and the inner ring lies on the rectangle's
    // border itself.
    if (edge & BDR_RAISEDOUTER)
        line(face, dark);
    else if (edge & BDR_SUNKENOUTER)
        line(shadow, light);
    if (edge & BDR_RAISEDINNER)
        line(light, shadow);
    else if (edge & BDR_SUNKENINNER)
        line(dark, face);
    return TRUE;
}

// Has the application's style draw push buttons, radio buttons and check boxes; control types
// other than DFC_BUTTON are refused.
BOOL CDC::DrawFrameControl(LPRECT rect, UINT type, UINT state) {
    if (!m_painter || !rect || type != DFC_BUTTON)
        return FALSE;
    QStyleOptionButton opt;
    opt.rect = ToQRect(*rect);
    opt.state = QStyle::State_Enabled;
    // Replaces the whole state, so it has to come before the on, off and sunken bits are added.
    if (state & DFCS_INACTIVE)
        opt.state = QStyle::State_None;
    opt.state |= (state & DFCS_CHECKED) ? QStyle::State_On : QStyle::State_Off;
    if (state & DFCS_PUSHED)
        opt.state |= QStyle::State_Sunken;
    QStyle* style = QApplication::style();
    // The low bits of the state name the kind of button and the higher ones its condition. They
    // are masked off before comparing, or a checked radio button wouldn't be recognised. What is
    // neither radio nor push button is drawn as a check box.
    if ((state & 0x000F) == DFCS_BUTTONRADIO)
        style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &opt, m_painter);
    else if ((state & 0x001F) == DFCS_BUTTONPUSH)
        style->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, m_painter);
    else
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, m_painter);
    return TRUE;
}

// Calling it twice with the same rectangle gives the old picture back. The save and restore return
// the painter to its former mode.
void CDC::InvertRect(LPCRECT rect) {
    if (!m_painter || !rect)
        return;
    m_painter->save();
    m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    m_painter->fillRect(ToQRect(*rect), Qt::white);
    m_painter->restore();
}

// Answers the colour even where the clip hides the pixel; -1 means only that there is no painter.
COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
    if (!m_painter)
        return static_cast<COLORREF>(-1);
    m_painter->fillRect(QRect(x, y, 1, 1), ToQColor(color));
    return color;
}

// Reads from the selected bitmap, since a painter can't be read back: a context on a widget's
// painter answers -1, as does a point outside the bitmap.
COLORREF CDC::GetPixel(int x, int y) const {
    if (!m_bitmap || !m_bitmap->Image().valid(x, y))
        return static_cast<COLORREF>(-1);
    return FromQColor(m_bitmap->Image().pixelColor(x, y));
}

BOOL CDC::TextOut(int x, int y, std::string_view text) {
    if (!m_painter)
        return FALSE;
    const QString s = ToQString(text);
    QFont font = m_font->GetQFont();
    if (m_aliasedText)
        font.setStyleStrategy(QFont::NoAntialias);
    if (!m_textMetrics || !(m_textMetrics->font == font)) {
        const QFontMetrics fm(font);
        m_textMetrics = std::make_unique<TextMetricsCache>(TextMetricsCache{font, fm.ascent(), fm.height()});
    }
    // Both are needed: drawStaticText takes the top of the text, drawText its baseline, which lies
    // the ascent below.
    const int ascent = m_textMetrics->ascent, height = m_textMetrics->height;
    // The advance takes shaping the text, which costs as much as drawing it: it is measured only
    // when the placement or the background needs it.
    const bool centre = (m_textAlign & TA_CENTER) == TA_CENTER;
    // TA_CENTER contains the bit of TA_RIGHT, so centring is tested by its full value and ruled
    // out first.
    const bool right = !centre && (m_textAlign & TA_RIGHT);
    const int width = centre || right || m_bkMode == OPAQUE ? QFontMetrics(font).horizontalAdvance(s) : 0;
    // For a text 40 wide at x 100, left becomes 80 when centred and 60 when right-aligned.
    int left = x;
    if (centre)
        left = x - width / 2;
    else if (right)
        left = x - width;
    int top = y;
    // TA_BASELINE contains the bit of TA_BOTTOM and must be tested first. With y 50, ascent 12 and
    // height 15, the top is 38 for the baseline and 35 for the bottom.
    if ((m_textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - ascent;
    else if (m_textAlign & TA_BOTTOM)
        top = y - height;
    m_painter->setFont(font);
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(QRect(left, top, width, height), ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    // The cache serves the UI thread alone (a laid-out text changes as it is drawn); a bitmap
    // drawn on a worker, or a text that breaks lines, is shaped as it comes.
    if (ui::IsUiThread() && !s.contains(QChar('\n')))
        m_painter->drawStaticText(QPoint(left, top), LaidOut(s));
    else
        m_painter->drawText(QPoint(left, top + ascent), s);
    return TRUE;
}

// Translates the DT_ flags to Qt's, shortens the text if asked, measures it, then either reports
// the size through the rectangle or draws. The answer is the text's height in each of these cases,
// and 0 only without a rectangle or on an invalid context.
int CDC::DrawText(std::string_view text, LPRECT rect, UINT format) {
    if (!rect || m_invalid)
        return 0;
    QString s = ToQString(text);
    // Changes the text itself, so it comes before anything is shortened or measured.
    if (!(format & DT_NOPREFIX))
        s = ui::StripPrefix(s);
    QFont font = m_font->GetQFont();
    if (m_aliasedText)
        font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics fm(font);
    const QRect box = ToQRect(*rect);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // Vertical placement applies to single lines only; other text starts at the top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // Each line is shortened on its own to the rectangle's width, before measuring, so the bounds
    // are those of the text as shown. With both flags set, the path form with the gap in the
    // middle wins.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        const Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
        QStringList lines = s.split('\n');
        for (QString& line : lines)
            line = fm.elidedText(line, mode, box.width());
        s = lines.join('\n');
    }
    // The text's box: advances and line heights (word-wrapped text measured by Qt's layout).
    QRect bounds;
    if ((flags & Qt::TextWordWrap) && !(format & DT_SINGLELINE)) {
        bounds = fm.boundingRect(box, flags, s);
    } else {
        // As wide as the widest line and as high as all lines: three lines of 15 make 45. An empty
        // text still counts as one line.
        int width = 0;
        const QStringList lines = (format & DT_SINGLELINE) ? QStringList{s} : s.split('\n');
        for (const QString& line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        const int height = fm.height() * static_cast<int>(lines.size());
        // Places the size in the box by the same alignment the text is drawn with, so an opaque
        // background lies right behind it. The fixed direction keeps left as left in right-to-left
        // layouts.
        bounds = QStyle::alignedRect(
            Qt::LeftToRight, Qt::Alignment(flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)),
            QSize(width, height), box);
    }
    // Only the right and bottom edges move: a text 80 by 15 in a rectangle starting at (10, 20)
    // gives right 90 and bottom 35. Nothing is drawn, so no painter is needed.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + bounds.width();
        rect->bottom = rect->top + bounds.height();
        return bounds.height();
    }
    if (!m_painter)
        return bounds.height();
    // Font, pen and the narrowed clip last for this text only.
    m_painter->save();
    m_painter->setFont(font);
    if (!(format & DT_NOCLIP))
        m_painter->setClipRect(box, Qt::IntersectClip);
    if (m_bkMode == OPAQUE)
        m_painter->fillRect(bounds, ToQColor(m_bkColor));
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(box, flags, s);
    m_painter->restore();
    return bounds.height();
}

// Needs no painter. The height is that of one line, also for an empty text; line breaks are not
// split.
CSize CDC::GetTextExtent(std::string_view text) const {
    if (m_invalid)
        return {0, 0};
    const QFontMetrics fm(m_font->GetQFont());
    return {fm.horizontalAdvance(ToQString(text)), fm.height()};
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* tm) const {
    if (!tm || m_invalid)
        return FALSE;
    const QFont& font = m_font->GetQFont();
    const QFontMetrics fm(font);
    tm->tmHeight = fm.height();
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    // What the line height adds to the font's pixel size: a height of 19 at size 16 gives 3. Never
    // reported below zero.
    tm->tmInternalLeading = std::max(0, fm.height() - font.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    tm->tmWeight = font.weight();
    return TRUE;
}

// Points into the source's selected bitmap without copying. A source without one, such as a
// context on a widget's painter, can't be copied from.
const QImage* CDC::SourceImage(CDC* src) const {
    if (!src || !src->m_bitmap || src->m_bitmap->Image().isNull())
        return nullptr;
    return &src->m_bitmap->Image();
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop) {
    return StretchBlt(x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                     int srcHeight, DWORD rop) {
    if (!m_painter)
        return FALSE;
    // These codes need no source, so they are handled before it is looked at, and the source may
    // be null for them.
    if (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT)
        return PatBlt(x, y, width, height, rop);
    const QImage* image = SourceImage(src);
    if (!image || width <= 0 || height <= 0)
        return FALSE;
    m_painter->save();
    m_painter->setCompositionMode(BltMode(rop));
    // Scales when the two sizes differ, picking the nearest pixel because smoothing was turned off
    // in BeginPainter.
    m_painter->drawImage(QRect(x, y, width, height), *image, QRect(srcX, srcY, srcWidth, srcHeight));
    m_painter->restore();
    return TRUE;
}

// Fills without a source image. A hollow brush under PATCOPY paints nothing and still succeeds; a
// code not handled here answers FALSE.
BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    if (!m_painter)
        return FALSE;
    const QRect r(x, y, width, height);
    switch (rop) {
    case PATCOPY:
        if (!m_brush->IsHollow())
            m_painter->fillRect(r, m_brush->GetQBrush());
        return TRUE;
    case BLACKNESS:
        m_painter->fillRect(r, Qt::black);
        return TRUE;
    case WHITENESS:
        m_painter->fillRect(r, Qt::white);
        return TRUE;
    case DSTINVERT:
        InvertRect(CRect(x, y, x + width, y + height));
        return TRUE;
    default:
        return FALSE;
    }
}

namespace {

// The part of the painter's surface a draw can still reach, in its logical coordinates: the clip
// set on it and the region the window system asked to paint. None when nothing limits it.
std::optional<QRectF> ReachableBounds(QPainter& painter) {
    std::optional<QRectF> bounds;
    if (painter.hasClipping())
        bounds = painter.clipBoundingRect();
    // The system clip is in device pixels, so it is mapped back through the painter's transform.
    // If that can't be inverted the clip is left out, which costs a larger draw but loses nothing
    // of the picture.
    if (const QPaintEngine* engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) {
            bool invertible = false;
            const QTransform back = painter.deviceTransform().inverted(&invertible);
            if (invertible) {
                const QRectF logical = back.mapRect(QRectF(system.boundingRect()));
                bounds = bounds ? bounds->intersected(logical) : logical;
            }
        }
    }
    return bounds;
}

} // namespace

// Draws part of a 24 or 32 bit picture straight from its memory, scaled to the destination. The
// source is cut down to what lies in the picture and can still show, and the target is worked out
// again for that piece.
BOOL CDC::StretchDib(int x, int y, int width, int height, const ui::DibView& dib, int srcX, int srcY,
                     int srcWidth, int srcHeight, DWORD rop) {
    if (!m_painter || !dib.bits || dib.width <= 0 || dib.height <= 0 ||
        (dib.bitsPerPixel != 24 && dib.bitsPerPixel != 32) || width <= 0 || height <= 0 || srcWidth <= 0 ||
        srcHeight <= 0)
        return FALSE;
    const int bytesPerPixel = dib.bitsPerPixel / 8;
    // Without a stride of its own, rows are padded to four bytes: 5 pixels of 24 bits are 120
    // bits, (120 + 31) / 32 is 4, so 16 bytes for 15 of pixels. The wide type keeps the product
    // from overflowing.
    const qsizetype stride =
        dib.stride > 0 ? dib.stride : ((qsizetype{dib.width} * dib.bitsPerPixel + 31) / 32) * 4;
    // A stride shorter than a row of pixels would make the rows overlap, and the last one run past
    // the end of the memory.
    if (stride < qsizetype{dib.width} * bytesPerPixel)
        return FALSE;
    // The part of the source inside the picture, and the part of the destination it covers.
    const QRect source(srcX, srcY, srcWidth, srcHeight);
    QRect inside = source.intersected(QRect(0, 0, dib.width, dib.height));
    if (inside.isEmpty())
        return FALSE;
    // Taken from the sizes asked for, before the source is cut further, so the piece keeps the
    // scale of the whole.
    const double sx = static_cast<double>(width) / srcWidth;
    const double sy = static_cast<double>(height) / srcHeight;
    // Only the source under the part of the destination that can still be painted is taken (a
    // pixel more each way for the scaling's edges): a small repaint over a window-sized skin
    // would otherwise wrap and flip the whole skin each time.
    if (const std::optional<QRectF> reach = ReachableBounds(*m_painter)) {
        // Turns the reachable area back into source pixels. With x 100, srcX 0 and a scale of 2, a
        // left limit of 150 gives source column 25.
        const QRectF under((reach->left() - x) / sx + srcX, (reach->top() - y) / sy + srcY,
                           reach->width() / sx, reach->height() / sy);
        // Intersecting with the former value keeps the extra pixel inside the picture, so no
        // memory outside it is read.
        inside = inside.intersected(under.toAlignedRect().adjusted(-1, -1, 1, 1));
        if (inside.isEmpty())
            return TRUE; // nothing of it can show
    }
    // The reverse mapping for the piece: column 25 less the extra pixel is 24, which lands at 100
    // + 24 * 2 = 148, just left of the limit at 150.
    const QRectF target(x + (inside.left() - srcX) * sx, y + (inside.top() - srcY) * sy, inside.width() * sx,
                        inside.height() * sy);
    // Wraps only the rows and columns drawn, without copying; bottom-up rows are flipped into a
    // copy of that piece alone, so a small piece of a large skin costs a small copy.
    const int firstRow = dib.topDown ? inside.top() : dib.height - 1 - inside.bottom();
    // Bottom-up pictures store the last row first. In one 100 rows high, rows 10 to 19 start at
    // memory row 99 - 19 = 80, which holds row 19, and the flip below puts them upright.
    const auto* first =
        static_cast<const uchar*>(dib.bits) + stride * firstRow + qsizetype{inside.left()} * bytesPerPixel;
    // Refers to the caller's memory, which therefore has to stay valid until the draw is done. As
    // RGB32 the fourth byte of a 32 bit pixel is not taken for transparency.
    const QImage piece(first, inside.width(), inside.height(), stride,
                       dib.bitsPerPixel == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32);
    const QImage upright = dib.topDown ? piece : piece.mirrored(false, true);
    m_painter->save();
    m_painter->setCompositionMode(BltMode(rop));
    m_painter->drawImage(target, upright);
    m_painter->restore();
    return TRUE;
}

// Wraps the CDib in a view with bottom-up rows and its own stride; no pixels are copied for that.
BOOL CDC::StretchDib(int x, int y, int width, int height, const CDib& dib, int srcX, int srcY, int srcWidth,
                     int srcHeight, DWORD rop) {
    const SIZE size = dib.GetDimensions();
    const ui::DibView view{dib.GetBits(), size.cx, size.cy, dib.GetBitCount(), false, dib.GetStride()};
    return StretchDib(x, y, width, height, view, srcX, srcY, srcWidth, srcHeight, rop);
}

// Draws the whole picture at its own size; an empty one fails on the size checks in StretchDib.
BOOL CDC::DrawDib(int x, int y, const CDib& dib, DWORD rop) {
    const SIZE size = dib.GetDimensions();
    return StretchDib(x, y, size.cx, size.cy, dib, 0, 0, size.cx, size.cy, rop);
}

// The brush is accepted but not used.
BOOL CDC::DrawState(CPoint point, CSize size, CBitmap* bitmap, UINT flags, CBrush*) {
    if (!bitmap)
        return FALSE;
    return DrawState(point, size, bitmap->Image(), flags);
}

BOOL CDC::DrawState(CPoint point, CSize size, const QImage& image, UINT flags) {
    if (!m_painter || image.isNull())
        return FALSE;
    // Both sizes must be positive to count; otherwise the image keeps its own.
    const QSize target = (size.cx > 0 && size.cy > 0) ? QSize(size.cx, size.cy) : image.size();
    if (flags & DSS_DISABLED) {
        QStyleOption opt;
        opt.palette = QApplication::palette();
        // Scaled before the style greys it, so the pixmap already has its final size and is drawn
        // as it is.
        const QPixmap grey = QApplication::style()->generatedIconPixmap(
            QIcon::Disabled, QPixmap::fromImage(image.scaled(target)), &opt);
        m_painter->drawPixmap(point.x, point.y, grey);
    } else {
        m_painter->drawImage(QRect(QPoint(point.x, point.y), target), image);
    }
    return TRUE;
}

// Can only narrow the clip; when none is set, the rectangle becomes the clip.
int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    if (!m_painter)
        return 0;
    m_painter->setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
    return 2; // simple region
}

int CDC::ExcludeClipRect(LPCRECT rect) {
    if (!m_painter || !rect)
        return 0;
    // There is nothing to subtract from while no clip is set, so the whole viewport stands in for
    // it.
    QRegion region = m_painter->hasClipping() ? m_painter->clipRegion() : QRegion(m_painter->viewport());
    m_painter->setClipRegion(region.subtracted(QRegion(ToQRect(*rect))));
    return 3; // complex region
}

// Only null is supported, which switches clipping off; an actual region is refused with 0 and the
// clip stays.
int CDC::SelectClipRgn(void* region) {
    if (!m_painter || region)
        return 0;
    m_painter->setClipping(false);
    return 1;
}

// Saves the painter's state along with the context's own, so that each entry in m_saved matches
// one save on the painter; the painter must stay the same until the restore. The answer is the
// depth, 1 for the first save. The selected bitmap is not part of it.
int CDC::SaveDC() {
    if (m_painter)
        m_painter->save();
    m_saved.push_back({m_font, m_pen, m_brush, m_textColor, m_bkColor, m_bkMode, m_textAlign, m_rop2, m_pos});
    return static_cast<int>(m_saved.size());
}

// Restores the state saved by SaveDC: a positive number names that save, -1 the last one.
BOOL CDC::RestoreDC(int saved) {
    if (saved == -1)
        saved = static_cast<int>(m_saved.size());
    // Covers an empty stack too: -1 has then become 0 and is refused.
    if (saved < 1 || saved > static_cast<int>(m_saved.size()))
        return FALSE;
    // Saves made after the named one are dropped with it: of three saves, RestoreDC(2) undoes the
    // third and the second and leaves one.
    while (static_cast<int>(m_saved.size()) >= saved) {
        const State s = m_saved.back();
        m_saved.pop_back();
        if (m_painter)
            m_painter->restore();
        m_font = s.font;
        m_pen = s.pen;
        m_brush = s.brush;
        m_textColor = s.textColor;
        m_bkColor = s.bkColor;
        m_bkMode = s.bkMode;
        m_textAlign = s.textAlign;
        m_rop2 = s.rop2;
        m_pos = s.pos;
    }
    // The painter's own saved font may be the one a text call had set, such as the variant without
    // antialiasing, so the selected font is set again.
    if (m_painter)
        m_painter->setFont(m_font->GetQFont());
    return TRUE;
}
