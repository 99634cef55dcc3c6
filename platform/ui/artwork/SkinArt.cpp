/*
 * Paints the button skin and the clip frames from sizes given by the caller. The button faces come
 * from a table, one row per cell, and lie side by side in a single image. The two clips return one
 * image per frame; a frame is drawn from scratch out of its index alone, so it does not depend on
 * the frames before it.
 */
#include "platform/ui/artwork/SkinArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace artwork {
namespace {

// Colours of the four faces: top and bottom of the gradient and the frame.
struct Face {
    QColor top;
    QColor bottom;
    QColor frame;
    // Turns the bevel round; the gradient is set apart from it, and the two sunken faces shade in
    // opposite directions.
    bool sunken;
};
// The order is that of the cells in the image, and the count must match the 4 in DrawButtonFaces.
const Face kFaces[] = {
    {QColor(92, 104, 122), QColor(46, 54, 68), QColor(20, 24, 30), false},      // normal
    {QColor(120, 150, 190), QColor(60, 84, 120), QColor(150, 190, 235), false}, // hover
    {QColor(36, 44, 56), QColor(70, 82, 100), QColor(10, 12, 16), true},        // down
    {QColor(214, 120, 30), QColor(150, 70, 10), QColor(255, 190, 90), true},    // down, blinking
};

} // namespace

QImage DrawButtonFaces(int cellWidth, int cellHeight) {
    QImage image(cellWidth * 4, cellHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    for (int n = 0; n < 4; ++n) {
        const Face& f = kFaces[n];
        const QRect cell(n * cellWidth, 0, cellWidth, cellHeight);
        QLinearGradient g(cell.topLeft(), cell.bottomLeft());
        g.setColorAt(0, f.top);
        g.setColorAt(1, f.bottom);
        p.fillRect(cell, g);
        p.setPen(f.frame);
        // An outline drawn by drawRect reaches one pixel past the rectangle's width and height.
        // Without the -1 a 60-pixel cell would put its right line at x 60, in the next cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        // A bevel: light on the raised sides, dark on the sunken ones.
        const QColor light = f.sunken ? f.bottom.darker(160) : f.top.lighter(150);
        // For a sunken face the two swap contents: light then holds the darkened colour, and still
        // goes to the top and left edges.
        const QColor dark = f.sunken ? f.top.lighter(150) : f.bottom.darker(160);
        p.setPen(light);
        p.drawLine(cell.left() + 1, cell.top() + 1, cell.right() - 1, cell.top() + 1);
        p.drawLine(cell.left() + 1, cell.top() + 1, cell.left() + 1, cell.bottom() - 1);
        p.setPen(dark);
        // Drawn after the light lines, so the two corners they share end up in this colour.
        p.drawLine(cell.left() + 1, cell.bottom() - 1, cell.right() - 1, cell.bottom() - 1);
        p.drawLine(cell.right() - 1, cell.top() + 1, cell.right() - 1, cell.bottom() - 1);
    }
    return image;
}

std::vector<QImage> DrawSearchClip(int width, int height, int frames) {
    std::vector<QImage> out;
    for (int i = 0; i < frames; ++i) {
        QImage frame(width, height, QImage::Format_RGB32);
        frame.fill(QColor(212, 208, 200));
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        const int files = 5;
        const int fw = width / (files * 2), fh = height / 2;
        for (int k = 0; k < files; ++k) {
            // Sheets and gaps are equally wide, with half a gap at either end: a width of 160
            // gives sheets of 16 starting at 8, 40, 72, 104 and 136.
            const QRect r(width / (files * 2) / 2 + k * 2 * fw, height / 4, fw, fh);
            p.setPen(QColor(60, 60, 60));
            p.setBrush(QColor(250, 250, 240));
            p.drawRect(r);
            p.drawLine(r.left() + 2, r.top() + fh / 3, r.right() - 2, r.top() + fh / 3);
            p.drawLine(r.left() + 2, r.top() + 2 * fh / 3, r.right() - 2, r.top() + 2 * fh / 3);
        }
        // The lens moves along the row and back.
        const double t = static_cast<double>(i) / std::max(1, frames - 1);
        // Out in the first half and back in the second. At width 160 the path runs between 24 and
        // 136, and the last of several frames is back at 24, so a repeat starts without a jump.
        const double x = width * 0.15 + width * 0.7 * (t < 0.5 ? t * 2 : 2 - t * 2);
        const double radius = height * 0.22;
        const QPointF c(x, height * 0.45);
        p.setPen(QPen(QColor(30, 30, 30), std::max(2.0, radius / 4)));
        // Partly transparent, so the sheets show through the lens.
        p.setBrush(QColor(160, 200, 255, 120));
        p.drawEllipse(c, radius, radius);
        // Starts on the rim, as 0.7 of the radius on both axes is about one radius along the
        // diagonal.
        p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), c + QPointF(radius * 1.5, radius * 1.5));
        out.push_back(frame);
    }
    return out;
}

std::vector<QImage> DrawBackupClip(int width, int height, int frames) {
    std::vector<QImage> out;
    for (int i = 0; i < frames; ++i) {
        QImage frame(width, height, QImage::Format_RGB32);
        frame.fill(QColor(0, 0, 0));
        QPainter p(&frame);
        const QRect disk(1, 1, width - 2, height - 2);
        p.setPen(QColor(120, 200, 120));
        p.setBrush(Qt::NoBrush);
        p.drawRect(disk.adjusted(0, 0, -1, -1));
        // Uses i + 1 so that the last frame is full. At 37 pixels wide with 8 frames the bar has
        // room for 31: the first frame fills 31 * 1 / 8 = 3 and the last 31, leaving a one-pixel
        // gap inside the outline.
        const int filled = (disk.width() - 4) * (i + 1) / std::max(1, frames);
        p.fillRect(QRect(disk.left() + 2, disk.top() + 2, filled, disk.height() - 4), QColor(60, 180, 60));
        out.push_back(frame);
    }
    return out;
}

} // namespace artwork
