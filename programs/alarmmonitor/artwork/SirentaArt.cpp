/*
 * Paints the monitor's small pictures with QPainter and saves them as files. DrawIcon and
 * DrawButtonBitmap choose a painting routine by id and answer a null image for an unknown one;
 * WriteAll goes through the id lists and saves what they return. Icons start from a transparent
 * ground and are smoothed, while button pictures start from white and are not. An id added to a
 * list also needs its case in the matching switch, else its null image makes the save, and so
 * WriteAll, fail.
 */
#include "programs/alarmmonitor/artwork/SirentaArt.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace sirentaart {
namespace {

constexpr int kIconSize = 32;
constexpr int kMarkSize = 16;
constexpr int kB = kButtonPictureSize;

// The window's dark blue, and an off-white for highlights (pure white is left out of a button).
const QColor kNavy(0, 32, 66);
const QColor kLight(244, 244, 236);

// A new QImage holds undefined pixels, so the fill is needed before anything is painted over it.
QImage Transparent(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage WhiteGround() {
    QImage image(kB, kB, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A red lamp on a dark base.
QImage ProgramIcon() {
    QImage image = Transparent(kIconSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(2, 22, 28, 8), 2, 2);
    p.setBrush(QColor(220, 30, 30));
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock, so 180 * 16 paints
    // the upper half. The rectangle's middle lies at y = 6 + 16 = 22, which sets the dome's flat
    // side on the top of the base.
    p.drawPie(QRectF(6, 6, 20, 32), 0, 180 * 16);
    p.setBrush(QColor(255, 190, 190));
    p.drawEllipse(QRectF(11, 10, 5, 5));
    return image;
}

// The 1.5 pen is centred on the outline: the shape runs from 1.5 to 14.5, and with half the pen on
// each side from 0.75 to 15.25, so the 16-pixel image does not cut it.
QImage Mark(QColor fill, QColor line, bool round) {
    QImage image = Transparent(kMarkSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(line, 1.5));
    p.setBrush(fill);
    if (round)
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    return image;
}

// The client: a monitor showing four cameras.
void DrawZuzera(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 48), 1.5));
    p.setBrush(QColor(70, 74, 84));
    p.drawRoundedRect(QRectF(2, 3, 24, 17), 2, 2);
    const QColor cells[] = {QColor(60, 150, 220), QColor(90, 190, 90), QColor(230, 180, 50),
                            QColor(200, 80, 70)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(cells[i]);
        // i % 2 is the column and i / 2 the row. The last cell, i = 3, starts at (14.5, 12) and
        // ends at (23, 17), inside the monitor's frame.
        p.drawRect(QRectF(5 + (i % 2) * 9.5, 6 + (i / 2) * 6, 8.5, 5));
    }
    p.setBrush(QColor(70, 74, 84));
    p.drawRect(QRectF(12, 20, 4, 3));
    p.drawRoundedRect(QRectF(7, 23, 14, 3), 1, 1);
}

// The door out, with an arrow leaving through it.
void DrawExit(QPainter& p) {
    p.setPen(QPen(QColor(70, 40, 20), 1.5));
    p.setBrush(QColor(150, 90, 50));
    p.drawRect(QRectF(4, 3, 13, 22));
    p.setBrush(QColor(235, 200, 80));
    p.drawEllipse(QRectF(13, 13, 2.5, 2.5));
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(13, 14), QPointF(25, 14));
    p.drawPolyline(QPolygonF({QPointF(21, 9.5), QPointF(25.5, 14), QPointF(21, 18.5)}));
}

// The status monitor: a board of state lamps.
void DrawCorvina(QPainter& p) {
    p.setPen(QPen(QColor(200, 204, 214), 1.5));
    p.setBrush(QColor(60, 64, 74));
    p.drawRoundedRect(QRectF(2, 4, 24, 20), 3, 3);
    const QColor lamps[] = {QColor(60, 200, 80), QColor(60, 200, 80),   QColor(230, 50, 40),
                            QColor(60, 200, 80), QColor(160, 160, 160), QColor(230, 180, 40)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(lamps[i]);
        // Three lamps to a row: i = 5 is column 2, row 1, at (19, 16).
        p.drawEllipse(QRectF(5 + (i % 3) * 7, 8 + (i / 3) * 8, 5, 5));
    }
}

// The settings: a gear.
void DrawSetup(QPainter& p) {
    const QPointF c(kB / 2.0, kB / 2.0);
    QPainterPath gear;
    constexpr int kTeeth = 8;
    for (int i = 0; i < kTeeth * 4; ++i) {
        // Each tooth: two points on the outer radius, two on the inner.
        const double angle = (i * 2 * std::numbers::pi) / (kTeeth * 4);
        // 32 points go round the circle, 11.25 degrees apart. Points 0 and 1 of each four lie at
        // 12.5 and points 2 and 3 at 9.5, which gives a tooth and then a gap. With half the pen
        // the gear reaches 13.1, just inside the 14 from middle to edge.
        const double radius = (i % 4 < 2) ? 12.5 : 9.5;
        const QPointF pt(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 4, 4);
    // With the odd-even rule the circle inside the outline becomes a hole that shows the ground;
    // it would be filled over if both shapes simply counted as inside.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(QColor(50, 55, 65), 1.2));
    p.setBrush(QColor(140, 150, 165));
    p.drawPath(gear);
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawEllipse(QRectF(c.x() - 6.5, c.y() - 8.5, 3, 3));
}

// mkpath also creates missing parents and answers true for a folder that already exists, so
// drawing again into the same place works.
bool MakeFolder(const QString& path) {
    return QDir().mkpath(path);
}

} // namespace

QImage DrawIcon(int id) {
    switch (id) {
    case kProgramIcon:
        return ProgramIcon();
    case 129:
        return Mark(QColor(250, 200, 40), QColor(120, 90, 0), true); // motion
    case 130:
        return Mark(QColor(220, 40, 40), QColor(110, 0, 0), true); // sensor
    case 131:
        return Mark(QColor(60, 60, 60), QColor(0, 0, 0), false); // video loss
    case 138:
        return Mark(QColor(60, 190, 80), QColor(0, 90, 20), false); // listening started
    case 137:
        return Mark(QColor(160, 160, 160), QColor(80, 0, 0), false); // listening failed
    default:
        return {};
    }
}

// The routine is chosen before an image is made, so an unknown id leaves without painting. Each
// routine sets its own pen and brush but leaves the smoothing hint alone, so the setting made here
// holds for the whole picture.
QImage DrawButtonBitmap(int id) {
    void (*draw)(QPainter&) = nullptr;
    switch (id) {
    case kZuzeraBitmap:
        draw = DrawZuzera;
        break;
    case kExitBitmap:
        draw = DrawExit;
        break;
    case kCorvinaBitmap:
        draw = DrawCorvina;
        break;
    case kSetupBitmap:
        draw = DrawSetup;
        break;
    default:
        return {};
    }
    QImage image = WhiteGround();
    QPainter p(&image);
    // Smoothed edges would blend into the white ground and leave a pale fringe once the white is
    // taken out: the pictures are drawn with hard edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return image;
}

// A folder that cannot be made ends the work at once. After that &= still evaluates its right side
// when ok is already false, so one failed file does not keep the others from being written.
bool WriteAll(const QString& folder) {
    const QString root = folder + "/" + kSubfolder;
    if (!MakeFolder(root + "/icons") || !MakeFolder(root + "/bitmaps"))
        return false;
    bool ok = DrawIcon(kProgramIcon).save(root + QString("/icons/%1.png").arg(kProgramIcon));
    for (int id : kListIcons)
        ok &= DrawIcon(id).save(root + QString("/icons/%1.png").arg(id));
    for (int id : kButtonBitmaps)
        ok &= DrawButtonBitmap(id)
                  .convertToFormat(QImage::Format_RGB888)
                  .save(root + QString("/bitmaps/%1.bmp").arg(id), "BMP");
    return ok;
}

} // namespace sirentaart
