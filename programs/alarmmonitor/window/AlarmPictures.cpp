#include "programs/alarmmonitor/window/AlarmPictures.h"

#include <QPainter>
#include <QPixmap>

namespace sirenta {
namespace {

QImage Mark(QColor fill, QColor line, bool round) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(line, 1.5));
    painter.setBrush(fill);
    if (round)
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    return image;
}

} // namespace

QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A red lamp on a dark base.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 32, 66));
    painter.drawRoundedRect(QRectF(2, 22, 28, 8), 2, 2);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawPie(QRectF(6, 6, 20, 32), 0, 180 * 16);
    painter.setBrush(QColor(255, 190, 190));
    painter.drawEllipse(QRectF(11, 10, 5, 5));
    return QIcon(pixmap);
}

std::vector<QImage> AlarmListImages() {
    return {
        Mark(QColor(250, 200, 40), QColor(120, 90, 0), true), // motion
        Mark(QColor(220, 40, 40), QColor(110, 0, 0), true),   // sensor
        Mark(QColor(60, 60, 60), QColor(0, 0, 0), false),     // video loss
        Mark(QColor(60, 190, 80), QColor(0, 90, 20), false),  // listening started
        Mark(QColor(160, 160, 160), QColor(80, 0, 0), false), // listening failed
    };
}

} // namespace sirenta
