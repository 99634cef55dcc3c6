/*
 * Paints the building blocks of the skin with a painter the caller has already opened on a
 * picture. DrawFace is the centre: it looks up the colours for a tone and state, lays down
 * gradient, bevel and frame, then hands the inner area to DrawSymbol, DrawFittedText or both.
 * Symbols are described in a unit square that Shape and UnitRect map onto the target, so one
 * description serves all sizes. Nothing is kept between calls but constant colour tables.
 * DrawFittedText leaves its font and pen set on the painter, while the other exported drawing
 * functions restore what they change.
 */
#include "source/center/look/artwork/ArtDrawing.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace skinart {
namespace {

// The colours of one face in one state. text paints the symbol as well as the caption; sunken
// turns the bevel round and shifts the contents by a pixel.
struct FaceColours {
    QColor top, bottom, frame, text;
    bool sunken;
};

// Must match the number of FaceState values, since each tone's table is indexed by the state's
// number.
constexpr int kStates = 4;

// Per tone, the normal, hover, down and blinking faces. The down face is the one a latched button
// keeps, so its caption lights up; the blinking face is amber whatever the tone.
const FaceColours kBlink = {QColor(240, 156, 44), QColor(172, 92, 18), QColor(255, 206, 120),
                            QColor(28, 18, 8), true};
// The rows of this and the following tables stand in the order of FaceState; reordering either
// side alone would give states each other's colours.
const std::array<FaceColours, kStates> kSteel = {{
    {QColor(82, 92, 108), QColor(40, 46, 56), QColor(14, 16, 20), QColor(222, 228, 236), false},
    {QColor(102, 130, 168), QColor(52, 72, 104), QColor(146, 186, 236), QColor(255, 255, 255), false},
    {QColor(22, 28, 36), QColor(46, 56, 70), QColor(8, 10, 12), QColor(124, 230, 150), true},
    kBlink,
}};
const std::array<FaceColours, kStates> kLit = {{
    {QColor(54, 128, 82), QColor(24, 70, 44), QColor(12, 30, 18), QColor(236, 255, 240), false},
    {QColor(76, 160, 108), QColor(36, 94, 60), QColor(160, 236, 184), QColor(255, 255, 255), false},
    {QColor(16, 48, 30), QColor(34, 86, 56), QColor(6, 16, 10), QColor(170, 255, 190), true},
    kBlink,
}};
const std::array<FaceColours, kStates> kCalendar = {{
    {QColor(34, 38, 46), QColor(26, 30, 36), QColor(56, 62, 72), QColor(200, 204, 210), false},
    {QColor(48, 62, 82), QColor(36, 48, 64), QColor(110, 150, 200), QColor(255, 255, 255), false},
    {QColor(14, 18, 24), QColor(22, 28, 34), QColor(96, 200, 130), QColor(124, 230, 150), true},
    kBlink,
}};
const std::array<FaceColours, kStates> kSunday = {{
    {QColor(56, 30, 34), QColor(42, 22, 26), QColor(88, 48, 54), QColor(236, 190, 190), false},
    {QColor(82, 42, 48), QColor(62, 32, 36), QColor(210, 120, 130), QColor(255, 255, 255), false},
    {QColor(30, 14, 16), QColor(44, 22, 24), QColor(96, 200, 130), QColor(124, 230, 150), true},
    kBlink,
}};
const std::array<FaceColours, kStates> kCommand = {{
    {QColor(64, 92, 132), QColor(30, 44, 70), QColor(12, 16, 24), QColor(236, 242, 250), false},
    {QColor(86, 124, 178), QColor(42, 64, 100), QColor(156, 196, 246), QColor(255, 255, 255), false},
    {QColor(18, 26, 40), QColor(38, 54, 80), QColor(6, 8, 12), QColor(124, 230, 150), true},
    kBlink,
}};

// Picks the tone's table, then the row by the state's number, which must lie in 0..3. Steel leaves
// the switch and shares the final return, so a tone without a case of its own would also come out
// as steel. The reference points into a constant table and stays valid.
const FaceColours& ColoursOf(Tone tone, FaceState state) {
    const auto index = static_cast<size_t>(state);
    switch (tone) {
    case Tone::Lit:
        return kLit[index];
    case Tone::Calendar:
        return kCalendar[index];
    case Tone::Sunday:
        return kSunday[index];
    case Tone::Command:
        return kCommand[index];
    case Tone::Steel:
        break;
    }
    return kSteel[index];
}

// Sized in pixels, not points, so the result does not depend on the resolution of the picture.
// DrawFittedText both measures and draws with this font, which keeps its fit test true for what is
// painted.
QFont CaptionFont(int pixels, const QString& family) {
    QFont font(family.isEmpty() ? QStringLiteral("Liberation Sans") : family);
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A shape given in a 0..1 square, drawn into the square centred in rect.
QPolygonF Shape(const QRectF& rect, std::initializer_list<QPointF> unit) {
    // The shorter side sets the scale, so shapes keep their proportions in a wide face. For a rect
    // of 60 x 20 at (0, 0) the side is 20 and the origin (20, 0), and the unit point (0.5, 0.2)
    // lands at (30, 4).
    const double side = std::min(rect.width(), rect.height());
    const QPointF origin(rect.center().x() - side / 2, rect.center().y() - side / 2);
    QPolygonF out;
    for (const QPointF& u : unit)
        out << origin + QPointF(u.x() * side, u.y() * side);
    return out;
}

// Maps a unit rectangle into the same centred square as Shape, so parts made by either line up. A
// width or height of 0 is allowed: callers use such rectangles to get single points or the ends of
// a line.
QRectF UnitRect(const QRectF& rect, double x, double y, double w, double h) {
    const double side = std::min(rect.width(), rect.height());
    const QPointF origin(rect.center().x() - side / 2, rect.center().y() - side / 2);
    return QRectF(origin.x() + x * side, origin.y() + y * side, w * side, h * side);
}

// A grid of n x n panes; big marks panes merged into larger ones as (column, row, span).
void DrawGrid(QPainter& p, const QRectF& rect, int n, std::initializer_list<std::array<int, 3>> big,
              const QColor& colour) {
    const QRectF box = UnitRect(rect, 0.05, 0.05, 0.9, 0.9);
    const double pane = box.width() / n;
    // Limits the grid to n of 4, and a merged pane must end within it: column + span and row +
    // span may not exceed 4.
    bool covered[4][4] = {};
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    for (const auto& [c, r, span] : big) {
        p.drawRect(QRectF(box.left() + c * pane, box.top() + r * pane, span * pane, span * pane));
        // Marks the small panes under a merged one, so that the loop below does not draw dividing
        // lines through it.
        for (int dc = 0; dc < span; ++dc)
            for (int dr = 0; dr < span; ++dr)
                covered[c + dc][r + dr] = true;
    }
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            if (!covered[c][r])
                p.drawRect(QRectF(box.left() + c * pane, box.top() + r * pane, pane, pane));
}

} // namespace

// The format has no transparency, so translucent colours painted later blend into what is already
// there.
QImage MakeSheet(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kUnusedColour);
    return image;
}

// Finds the size by trial: starting at maxPixels, it measures the widest line and the height of
// all lines and goes down a pixel until both fit. The search ends at 6 without testing it, so very
// long text is drawn at 6 even if it is too large. A maxPixels below 6 is raised to 6.
void DrawFittedText(QPainter& p, const QRect& rect, const QString& text, int maxPixels, const QColor& colour,
                    const QString& family) {
    // Text without a line break gives one entry, and so does an empty text, so there is at least
    // one line to measure.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int pixels = std::max(6, maxPixels);
    for (; pixels > 6; --pixels) {
        const QFontMetrics fm(CaptionFont(pixels, family));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        // Keeps 4 pixels of the width free, 2 on each side of the centred line. Two lines in a
        // rect 24 high pass once the font's height is 12 or less.
        if (widest <= rect.width() - 4 && fm.height() * lines.size() <= rect.height())
            break;
    }
    const QFont font = CaptionFont(pixels, family);
    const QFontMetrics fm(font);
    // Font and pen stay changed after the return; DrawFace wraps the call in its own save and
    // restore.
    p.setFont(font);
    p.setPen(colour);
    const int total = fm.height() * static_cast<int>(lines.size());
    // Centres the block of lines as a whole. If it is higher than rect the offset is negative and
    // the first line starts above the top, where the clip of DrawFace cuts it.
    int y = rect.top() + (rect.height() - total) / 2;
    for (const QString& line : lines) {
        p.drawText(QRect(rect.left(), y, rect.width(), fm.height()), Qt::AlignCenter, line);
        y += fm.height();
    }
}

// Sets up a borderless fill in the given colour, which most cases use as it is; the line drawings
// set their own pen or brush, and the restore at the end undoes it. A new Symbol needs a case
// here, or its face stays without a picture.
void DrawSymbol(QPainter& p, const QRectF& rect, Symbol symbol, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double side = std::min(rect.width(), rect.height());
    // A twelfth of the side, but at least one pixel so that small symbols keep their lines: a side
    // of 24 gives 2, a side of 10 gives 1.
    const double stroke = std::max(1.0, side / 12);
    const QPen line(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (symbol) {
    case Symbol::None:
        break;
    case Symbol::ArrowUp:
        p.drawPolygon(Shape(rect, {{0.5, 0.2}, {0.85, 0.72}, {0.15, 0.72}}));
        break;
    case Symbol::ArrowDown:
        p.drawPolygon(Shape(rect, {{0.5, 0.8}, {0.85, 0.28}, {0.15, 0.28}}));
        break;
    case Symbol::ArrowLeft:
        p.drawPolygon(Shape(rect, {{0.2, 0.5}, {0.72, 0.15}, {0.72, 0.85}}));
        break;
    case Symbol::ArrowRight:
        p.drawPolygon(Shape(rect, {{0.8, 0.5}, {0.28, 0.15}, {0.28, 0.85}}));
        break;
    case Symbol::ChevronsDown:
        p.drawPolygon(Shape(rect, {{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.5}}));
        p.drawPolygon(Shape(rect, {{0.2, 0.5}, {0.8, 0.5}, {0.5, 0.8}}));
        break;
    // The case above turned upside down, again with two stacked triangles.
    case Symbol::ChevronUp:
        p.drawPolygon(Shape(rect, {{0.2, 0.8}, {0.8, 0.8}, {0.5, 0.5}}));
        p.drawPolygon(Shape(rect, {{0.2, 0.5}, {0.8, 0.5}, {0.5, 0.2}}));
        break;
    case Symbol::PlayBackward:
        p.drawPolygon(Shape(rect, {{0.25, 0.5}, {0.75, 0.2}, {0.75, 0.8}}));
        break;
    case Symbol::Stop:
        p.drawRect(UnitRect(rect, 0.27, 0.27, 0.46, 0.46));
        break;
    case Symbol::PlayForward:
        p.drawPolygon(Shape(rect, {{0.75, 0.5}, {0.25, 0.2}, {0.25, 0.8}}));
        break;
    // A bar at the left edge with two triangles pointing at it. Last is its mirror image, so a
    // change to one belongs in the other too; StepBack and StepForward are a pair in the same way.
    case Symbol::First:
        p.drawRect(UnitRect(rect, 0.18, 0.25, 0.1, 0.5));
        p.drawPolygon(Shape(rect, {{0.28, 0.5}, {0.55, 0.25}, {0.55, 0.75}}));
        p.drawPolygon(Shape(rect, {{0.55, 0.5}, {0.82, 0.25}, {0.82, 0.75}}));
        break;
    case Symbol::StepBack:
        p.drawRect(UnitRect(rect, 0.66, 0.25, 0.1, 0.5));
        p.drawPolygon(Shape(rect, {{0.24, 0.5}, {0.62, 0.25}, {0.62, 0.75}}));
        break;
    case Symbol::StepForward:
        p.drawRect(UnitRect(rect, 0.24, 0.25, 0.1, 0.5));
        p.drawPolygon(Shape(rect, {{0.76, 0.5}, {0.38, 0.25}, {0.38, 0.75}}));
        break;
    case Symbol::Last:
        p.drawRect(UnitRect(rect, 0.72, 0.25, 0.1, 0.5));
        p.drawPolygon(Shape(rect, {{0.72, 0.5}, {0.45, 0.25}, {0.45, 0.75}}));
        p.drawPolygon(Shape(rect, {{0.45, 0.5}, {0.18, 0.25}, {0.18, 0.75}}));
        break;
    case Symbol::Grid2:
        DrawGrid(p, rect, 2, {}, colour);
        break;
    case Symbol::Grid3:
        DrawGrid(p, rect, 3, {}, colour);
        break;
    case Symbol::Grid4:
        DrawGrid(p, rect, 4, {}, colour);
        break;
    // Nine panes with the four at the top left merged into one: 9 - 4 + 1 = 6.
    case Symbol::Grid6:
        DrawGrid(p, rect, 3, {{0, 0, 2}}, colour);
        break;
    // Two merged panes fill the upper half of the 4 x 4 grid: 16 - 8 + 2 = 10.
    case Symbol::Grid10:
        DrawGrid(p, rect, 4, {{0, 0, 2}, {2, 0, 2}}, colour);
        break;
    // The four middle panes of the 4 x 4 grid become one: 16 - 4 + 1 = 13.
    case Symbol::Grid13:
        DrawGrid(p, rect, 4, {{1, 1, 2}}, colour);
        break;
    case Symbol::FullScreen: {
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        const QRectF box = UnitRect(rect, 0.2, 0.2, 0.6, 0.6);
        const double c = box.width() / 3;
        // Each entry is a corner with the directions that lead inward from it, so its two arms run
        // along the box's edges. With a side of 30 the box is 18 wide and an arm 6 long. The first
        // entry names the tuple type to which the other brace lists are converted.
        for (const auto& [corner, dx, dy] : {std::tuple{box.topLeft(), 1, 1},
                                             {box.topRight(), -1, 1},
                                             {box.bottomLeft(), 1, -1},
                                             {box.bottomRight(), -1, -1}}) {
            p.drawLine(corner, corner + QPointF(dx * c, 0));
            p.drawLine(corner, corner + QPointF(0, dy * c));
        }
        break;
    }
    case Symbol::Speaker:
        p.drawPolygon(
            Shape(rect, {{0.15, 0.38}, {0.35, 0.38}, {0.6, 0.15}, {0.6, 0.85}, {0.35, 0.62}, {0.15, 0.62}}));
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at -60 and sweeping 120 ends at +60, a sound wave that bulges to the right of
        // the cone.
        p.drawArc(UnitRect(rect, 0.45, 0.3, 0.4, 0.4), -60 * 16, 120 * 16);
        break;
    case Symbol::Bell: {
        QPainterPath bell;
        const QPolygonF pts = Shape(rect, {{0.2, 0.72}, {0.32, 0.3}, {0.5, 0.18}, {0.68, 0.3}, {0.8, 0.72}});
        bell.addPolygon(pts);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(UnitRect(rect, 0.42, 0.74, 0.16, 0.14));
        break;
    }
    case Symbol::Monitor:
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRect(UnitRect(rect, 0.15, 0.2, 0.7, 0.45));
        // The zero-height rectangle supplies the two ends of the foot; the zero-width one below
        // does the same for the stand, which joins the screen's lower edge at 0.65 to the foot at
        // 0.8.
        p.drawLine(UnitRect(rect, 0.3, 0.8, 0.4, 0).topLeft(), UnitRect(rect, 0.3, 0.8, 0.4, 0).topRight());
        p.drawLine(UnitRect(rect, 0.5, 0.65, 0, 0.15).topLeft(),
                   UnitRect(rect, 0.5, 0.65, 0, 0.15).bottomLeft());
        break;
    case Symbol::Upgrade:
        p.drawPolygon(Shape(
            rect,
            {{0.5, 0.12}, {0.85, 0.5}, {0.64, 0.5}, {0.64, 0.85}, {0.36, 0.85}, {0.36, 0.5}, {0.15, 0.5}}));
        break;
    case Symbol::Disk:
        p.drawRect(UnitRect(rect, 0.18, 0.18, 0.64, 0.64));
        // Translucent black darkens the body's own colour, so the two details show up whatever
        // colour the symbol is given.
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRect(UnitRect(rect, 0.3, 0.18, 0.4, 0.22));
        p.drawRect(UnitRect(rect, 0.3, 0.55, 0.4, 0.27));
        break;
    case Symbol::Network:
        p.setPen(line);
        // The links are drawn before the nodes, whose discs then cover the line ends.
        p.drawLine(UnitRect(rect, 0.5, 0.3, 0, 0).topLeft(), UnitRect(rect, 0.22, 0.72, 0, 0).topLeft());
        p.drawLine(UnitRect(rect, 0.5, 0.3, 0, 0).topLeft(), UnitRect(rect, 0.78, 0.72, 0, 0).topLeft());
        p.setPen(Qt::NoPen);
        for (const auto& [x, y] : {std::pair{0.5, 0.3}, {0.22, 0.72}, {0.78, 0.72}})
            p.drawEllipse(UnitRect(rect, x - 0.13, y - 0.13, 0.26, 0.26));
        break;
    case Symbol::Cross:
        p.setPen(QPen(colour, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(UnitRect(rect, 0.28, 0.28, 0.44, 0.44).topLeft(),
                   UnitRect(rect, 0.28, 0.28, 0.44, 0.44).bottomRight());
        p.drawLine(UnitRect(rect, 0.28, 0.28, 0.44, 0.44).topRight(),
                   UnitRect(rect, 0.28, 0.28, 0.44, 0.44).bottomLeft());
        break;
    case Symbol::Minimise:
        p.drawRect(UnitRect(rect, 0.25, 0.62, 0.5, 0.13));
        break;
    case Symbol::Swap:
        p.drawPolygon(Shape(rect, {{0.15, 0.35},
                                   {0.45, 0.12},
                                   {0.45, 0.27},
                                   {0.85, 0.27},
                                   {0.85, 0.43},
                                   {0.45, 0.43},
                                   {0.45, 0.58}}));
        // The upper arrow turned by half a circle: each of its points (x, y) appears here as (1 -
        // x, 1 - y).
        p.drawPolygon(Shape(rect, {{0.85, 0.65},
                                   {0.55, 0.42},
                                   {0.55, 0.57},
                                   {0.15, 0.57},
                                   {0.15, 0.73},
                                   {0.55, 0.73},
                                   {0.55, 0.88}}));
        break;
    case Symbol::Power: {
        p.setPen(QPen(colour, std::max(2.0, side / 9), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Starts at 120 degrees and sweeps 300, ending at 420, which is 60. The gap between 60 and
        // 120 is centred on the top, where the upright stroke passes through.
        p.drawArc(UnitRect(rect, 0.2, 0.22, 0.6, 0.6), 120 * 16, 300 * 16);
        p.drawLine(UnitRect(rect, 0.5, 0.12, 0, 0.38).topLeft(),
                   UnitRect(rect, 0.5, 0.12, 0, 0.38).bottomLeft());
        break;
    }
    }
    p.restore();
}

// Works from back to front: fill, bevel, frame, contents. Each later step paints over the earlier
// ones.
void DrawFace(QPainter& p, const QRect& rect, Tone tone, FaceState state, const FaceContent& content,
              const QString& family) {
    const FaceColours& c = ColoursOf(tone, state);
    p.save();
    // Intersecting keeps any clip the caller has set; the restore at the end brings that one back.
    p.setClipRect(rect, Qt::IntersectClip);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, c.top);
    fill.setColorAt(1, c.bottom);
    p.fillRect(rect, fill);
    // The bevel: light on the raised sides, dark on the sunken ones.
    const QColor light = c.sunken ? c.bottom.darker(170) : c.top.lighter(145);
    // On a sunken face the two names trade meaning: light then holds the darkened colour for the
    // top and left edges, and dark the lightened one for the bottom and right.
    const QColor dark = c.sunken ? c.top.lighter(170) : c.bottom.darker(170);
    const QRect in = rect.adjusted(1, 1, -2, -2);
    p.setPen(light);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(dark);
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
    p.setPen(c.frame);
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height.
    // Shrinking by one puts the frame of a 20 pixel wide face on columns 0 to 19.
    p.drawRect(rect.adjusted(0, 0, -1, -1));

    // A pressed face moves its contents one pixel down and right.
    const int shift = c.sunken ? 1 : 0;
    // Both corners move by the shift, so the area keeps its size: a 40 x 20 face has 36 x 16 for
    // its contents, at offset 2 when raised and 3 when sunken. The caption is therefore fitted to
    // the same size in every state.
    const QRect area = rect.adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift);
    p.setRenderHint(QPainter::TextAntialiasing);
    // One line may take most of the face's height; the fitting shrinks it to the width.
    const int maxPixels = std::clamp(area.height() * 3 / 4, 7, 15);
    if (content.symbol != Symbol::None && !content.caption.isEmpty()) {
        // The symbol gets the upper three fifths and the caption the rest. An area 30 high splits
        // into 18 and 12, and the caption's search starts at 12 * 2 / 3 = 8 pixels.
        const int symbolHeight = area.height() * 3 / 5;
        DrawSymbol(p, QRectF(area.left(), area.top(), area.width(), symbolHeight), content.symbol, c.text);
        DrawFittedText(
            p, QRect(area.left(), area.top() + symbolHeight, area.width(), area.height() - symbolHeight),
            content.caption, std::clamp((area.height() - symbolHeight) * 2 / 3, 7, 16), c.text, family);
    } else if (content.symbol != Symbol::None) {
        // A symbol alone gets the whole area. With neither symbol nor caption no branch runs and
        // the face stays blank.
        DrawSymbol(p, QRectF(area), content.symbol, c.text);
    } else if (!content.caption.isEmpty()) {
        DrawFittedText(p, area, content.caption, maxPixels, c.text, family);
    }
    p.restore();
}

// Light lines at the top and left, dark ones at the bottom and right make it look raised. QRect's
// corners are its last pixels inside, so the edges need no shrinking as drawRect does.
void DrawPanel(QPainter& p, const QRect& rect) {
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(50, 57, 68));
    fill.setColorAt(1, QColor(32, 37, 45));
    p.fillRect(rect, fill);
    p.setPen(QColor(78, 88, 102));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(QColor(16, 18, 22));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.restore();
}

// The reverse of DrawPanel: dark at the top and left, light at the bottom and right, over a flat
// fill. The light lines come last and so take the two corners they share with the dark ones.
void DrawWell(QPainter& p, const QRect& rect, const QColor& fill) {
    p.save();
    p.fillRect(rect, fill);
    p.setPen(QColor(8, 9, 11));
    p.drawLine(rect.topLeft(), rect.topRight());
    p.drawLine(rect.topLeft(), rect.bottomLeft());
    p.setPen(QColor(74, 82, 94));
    p.drawLine(rect.bottomLeft(), rect.bottomRight());
    p.drawLine(rect.topRight(), rect.bottomRight());
    p.restore();
}

// Uses the given size as it is, without the shrinking of DrawFittedText, so the caller must choose
// one that suits rect. The text is drawn as passed; nothing here turns it into capitals.
void DrawLabel(QPainter& p, const QRect& rect, const QString& text, int pixelSize, Qt::Alignment align) {
    p.save();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(176, 190, 208));
    p.drawText(rect, static_cast<int>(align), text);
    p.restore();
}

} // namespace skinart
