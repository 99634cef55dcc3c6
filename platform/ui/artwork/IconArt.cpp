/*
 * Draws small transparent pictures by looking an id up in one of two tables and painting the shape
 * its row names. The id lists and the drawing functions read the same tables, so an id that is
 * listed can also be drawn, and a new picture of a known shape needs just a new row. Icons combine
 * a shape with a colour; cursors combine a kind of pointer with a direction and also yield a hot
 * spot. An id without a row gives a null image.
 */
#include "platform/ui/artwork/IconArt.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace artwork {
namespace {

// The shapes below use fixed coordinates around the centre (16, 16), so a change here alone
// resizes the canvas and not the drawings.
constexpr int kSize = 32;

// Shapes without colour: rows of the table share one shape and tell states apart by colour.
enum class Glyph { Station, Dot, Site, Camera, Group, Bell };

struct IconEntry {
    int id;
    Glyph glyph;
    QRgb colour;
};

// The program's icon (128), the alarm list's states (129-131, 137, 138), the site list's states
// (152-154, 156), the groups and sites of the check lists (156, 157, 169, 170, 224) and the camera
// tree's site and camera (172, 173).
const IconEntry kIcons[] = {
    {128, Glyph::Station, qRgb(30, 90, 170)}, {129, Glyph::Bell, qRgb(210, 40, 40)},
    {130, Glyph::Bell, qRgb(230, 180, 30)},   {131, Glyph::Bell, qRgb(40, 160, 60)},
    {137, Glyph::Dot, qRgb(130, 130, 130)},   {138, Glyph::Dot, qRgb(40, 110, 210)},
    {152, Glyph::Site, qRgb(40, 160, 60)},    {153, Glyph::Site, qRgb(210, 40, 40)},
    {154, Glyph::Site, qRgb(130, 130, 130)},  {156, Glyph::Group, qRgb(230, 160, 30)},
    {157, Glyph::Site, qRgb(230, 160, 30)},   {169, Glyph::Group, qRgb(200, 170, 90)},
    {170, Glyph::Site, qRgb(90, 120, 160)},   {172, Glyph::Site, qRgb(60, 140, 200)},
    {173, Glyph::Camera, qRgb(70, 70, 80)},   {224, Glyph::Site, qRgb(160, 80, 170)},
};

// ZoomIn and ZoomOut share one drawing routine, and Arrow covers eight directions through the
// row's dx and dy.
enum class Pointer { ZoomIn, ZoomOut, Pan, Arrow, Centre };

struct CursorEntry {
    int id;
    Pointer pointer;
    int dx; // direction of an arrow: -1, 0, 1
    // Positive is down, as in image coordinates: (0, 1) points to the bottom edge.
    int dy;
};

// The video window's tools (zoom in 123, zoom out 124, pan 269) and the nine zones of its mouse
// pan-tilt control, each an arrow pointing the way the camera turns.
const CursorEntry kCursors[] = {
    {123, Pointer::ZoomIn, 0, 0},   {124, Pointer::ZoomOut, 0, 0}, {269, Pointer::Pan, 0, 0},
    {4234, Pointer::Arrow, -1, -1}, {4236, Pointer::Arrow, 0, -1}, {4227, Pointer::Arrow, 1, -1},
    {4231, Pointer::Arrow, -1, 0},  {4235, Pointer::Centre, 0, 0}, {4224, Pointer::Arrow, 1, 0},
    {4225, Pointer::Arrow, -1, 1},  {4232, Pointer::Arrow, 0, 1},  {4223, Pointer::Arrow, 1, 1},
};

// The fill is needed because a new QImage holds uninitialised pixels.
QImage Blank() {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Later shapes cover earlier ones, so the order of the calls matters. The pen and brush are left
// changed, which does no harm as the caller's painter draws nothing afterwards.
void DrawGlyph(QPainter& p, Glyph glyph, const QColor& c) {
    p.setPen(QPen(c.darker(170), 2));
    p.setBrush(c);
    switch (glyph) {
    case Glyph::Station:
        p.drawRoundedRect(QRectF(3, 5, 26, 19), 3, 3);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 14.5), 5, 5);
        p.setBrush(c.darker(170));
        p.drawRect(QRectF(11, 25, 10, 4));
        break;
    case Glyph::Dot:
        p.drawEllipse(QRectF(6, 6, 20, 20));
        break;
    case Glyph::Site: {
        QPainterPath roof;
        roof.moveTo(4, 15);
        roof.lineTo(16, 4);
        roof.lineTo(28, 15);
        roof.closeSubpath();
        p.drawPath(roof);
        // The walls start at y 15, where the roof ends, and the door shares their lower edge at y
        // 28.
        p.drawRect(QRectF(7, 15, 18, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(13, 19, 6, 9));
        break;
    }
    case Glyph::Camera:
        p.drawRoundedRect(QRectF(3, 9, 20, 14), 2, 2);
        // Joins the body's right edge at x 23 and widens from 6 to 14 pixels.
        p.drawPolygon(QPolygonF({QPointF(23, 13), QPointF(29, 9), QPointF(29, 23), QPointF(23, 19)}));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(13, 16), 3.5, 3.5);
        break;
    case Glyph::Group:
        p.drawRect(QRectF(3, 10, 26, 17));
        // The tab ends at y 10, where the body begins.
        p.drawRect(QRectF(3, 6, 11, 4));
        break;
    case Glyph::Bell: {
        QPainterPath bell;
        bell.moveTo(6, 24);
        // The two curves mirror each other about x 16: control points at x 9 and 8 answer to 23
        // and 24.
        bell.cubicTo(9, 20, 8, 6, 16, 6);
        bell.cubicTo(24, 6, 23, 20, 26, 24);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawEllipse(QPointF(16, 27), 3, 3);
        break;
    }
    }
}

// A magnifier with a plus or minus in its lens; the hot spot is the lens's centre.
void DrawMagnifier(QPainter& p, bool plus) {
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    // The handle goes first so that the lens covers its rounded start: the rim reaches 10 pixels
    // from (12, 12) and the handle begins about 9.9 away.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    if (plus)
        p.drawLine(QPointF(12, 8), QPointF(12, 16));
}

void DrawArrow(QPainter& p, int dx, int dy) {
    // Both y and Qt's angles run downwards and clockwise on the screen, so the angle needs no
    // change of sign: (0, 1) gives 90 degrees, an arrow pointing down.
    const double angle = std::atan2(dy, dx);
    // Moving the origin before rotating makes the arrow turn about the picture's centre and not
    // its corner.
    p.translate(16, 16);
    p.rotate(angle * 180.0 / std::numbers::pi);
    // An arrow pointing right from the centre, its tip at (14, 0).
    const QPolygonF shape({QPointF(14, 0), QPointF(4, -8), QPointF(4, -3), QPointF(-10, -3), QPointF(-10, 3),
                           QPointF(4, 3), QPointF(4, 8)});
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::white);
    p.drawPolygon(shape);
    p.resetTransform();
}

} // namespace

std::vector<int> IconIds() {
    std::vector<int> ids;
    for (const IconEntry& e : kIcons)
        ids.push_back(e.id);
    return ids;
}

std::vector<int> CursorIds() {
    std::vector<int> ids;
    for (const CursorEntry& e : kCursors)
        ids.push_back(e.id);
    return ids;
}

QImage DrawIcon(int id) {
    for (const IconEntry& e : kIcons) {
        if (e.id != id)
            continue;
        QImage image = Blank();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawGlyph(p, e.glyph, QColor::fromRgb(e.colour));
        return image;
    }
    return {};
}

// Writes hotSpot only when the id is found; otherwise the caller's value stays as it was.
QImage DrawCursor(int id, QPoint& hotSpot) {
    for (const CursorEntry& e : kCursors) {
        if (e.id != id)
            continue;
        QImage image = Blank();
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        switch (e.pointer) {
        case Pointer::ZoomIn:
        case Pointer::ZoomOut:
            DrawMagnifier(p, e.pointer == Pointer::ZoomIn);
            hotSpot = QPoint(12, 12);
            break;
        case Pointer::Pan:
            // One arrowhead is drawn four times, turned to each side. The transform is reset in
            // each pass, since translate and rotate add to what is already set.
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                p.translate(16, 16);
                p.rotate(std::atan2(dy, dx) * 180.0 / std::numbers::pi);
                p.setPen(QPen(Qt::black, 1.5));
                p.setBrush(Qt::white);
                p.drawPolygon(QPolygonF({QPointF(15, 0), QPointF(9, -6), QPointF(9, 6)}));
                p.resetTransform();
            }
            p.setPen(QPen(Qt::black, 3));
            // The cross is drawn last, in picture coordinates, and runs from 8 to 24 to meet the
            // bases of the heads, 9 pixels from the centre.
            p.drawLine(QPointF(8, 16), QPointF(24, 16));
            p.drawLine(QPointF(16, 8), QPointF(16, 24));
            hotSpot = QPoint(16, 16);
            break;
        case Pointer::Centre:
            p.setPen(QPen(Qt::black, 2));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(16, 16), 8, 8);
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(16, 16), 2, 2);
            hotSpot = QPoint(16, 16);
            break;
        case Pointer::Arrow:
            DrawArrow(p, e.dx, e.dy);
            // Follows the arrow's tip, 14 pixels from the centre. A diagonal is shortened by 0.707
            // per axis: (1, 1) gives 14 * 707 / 1000 = 9, so (25, 25), while (1, 0) gives (30,
            // 16). Multiplying before dividing matters, as 707 / 1000 alone is 0 in integers.
            hotSpot = QPoint(16 + e.dx * 14 * (e.dy ? 707 : 1000) / 1000,
                             16 + e.dy * 14 * (e.dx ? 707 : 1000) / 1000);
            break;
        }
        return image;
    }
    return {};
}

} // namespace artwork
