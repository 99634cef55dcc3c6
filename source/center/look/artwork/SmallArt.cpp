// The small pictures: the splash logo, the clock's digit strips, the drive images and the users
// page's icons.
#include "source/center/look/artwork/ArtDrawing.h"
#include "source/center/look/artwork/SkinArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <string_view>

namespace skinart {
namespace {

constexpr int kLogoWidth = 420, kLogoHeight = 236;

// Segments a-g of each digit (a top, b top right, c bottom right, d bottom, e bottom left, f top
// left, g middle).
constexpr std::array<const char*, 10> kSegments = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                   "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

QRect Segment(char segment, int width) {
    constexpr int t = 2, top = 1, bottom = kClockStripHeight - 2, mid = (kClockStripHeight - 2) / 2;
    const int left = 1, right = width - 2, across = right - left + 1 - 2 * t;
    switch (segment) {
    case 'a':
        return QRect(left + t, top, across, t);
    case 'b':
        return QRect(right - t + 1, top + t, t, mid - top - t);
    case 'c':
        return QRect(right - t + 1, mid + t, t, bottom - t + 1 - mid - t);
    case 'd':
        return QRect(left + t, bottom - t + 1, across, t);
    case 'e':
        return QRect(left, mid + t, t, bottom - t + 1 - mid - t);
    case 'f':
        return QRect(left, top + t, t, mid - top - t);
    default:
        return QRect(left + t, mid, across, t);
    }
}

void Box(QPainter& p, const QRect& r, const QColor& fill, const QColor& edge) {
    p.setPen(edge);
    p.setBrush(fill);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace

QImage DrawSplashLogo() {
    QImage image(kLogoWidth, kLogoHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, kLogoHeight);
    fill.setColorAt(0, QColor(34, 42, 56));
    fill.setColorAt(1, QColor(12, 14, 20));
    p.fillRect(image.rect(), fill);
    p.setPen(QColor(80, 100, 130));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));

    // A lens: rings narrowing to a lit pupil.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(86, kLogoHeight / 2.0);
    const QColor rings[] = {QColor(70, 84, 104), QColor(30, 36, 46), QColor(56, 96, 150), QColor(12, 16, 24)};
    double radius = 56;
    for (const QColor& ring : rings) {
        p.setPen(Qt::NoPen);
        p.setBrush(ring);
        p.drawEllipse(centre, radius, radius);
        radius -= 11;
    }
    QRadialGradient pupil(centre - QPointF(4, 4), 14);
    pupil.setColorAt(0, QColor(190, 230, 255));
    pupil.setColorAt(1, QColor(40, 110, 200));
    p.setBrush(pupil);
    p.drawEllipse(centre, 10, 10);

    QFont word(QStringLiteral("Liberation Sans"));
    word.setPixelSize(52);
    word.setBold(true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    p.setFont(word);
    p.setPen(QColor(228, 236, 248));
    p.drawText(QRect(160, 62, 250, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("DIZUDE"));
    QFont tag(QStringLiteral("Liberation Sans"));
    tag.setPixelSize(15);
    p.setFont(tag);
    p.setPen(QColor(150, 180, 220));
    p.drawText(QRect(162, 128, 250, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Video Surveillance Station"));
    p.setPen(QColor(56, 96, 150));
    p.drawLine(162, 156, 398, 156);
    p.end();
    return image;
}

std::vector<ClockStrip> ClockStrips() {
    // Pairs by OEM variant: the first of each pair with the search layout's cells (12 and 8), the
    // second with the live layout's (10 and 5); 138 and 156 serve a window without a skin.
    const QRgb white = qRgb(255, 255, 255), green = qRgb(0, 220, 0), red = qRgb(250, 0, 0);
    return {
        {141, 12, 8, white}, {4087, 10, 5, white}, {4086, 12, 8, green}, {4088, 10, 5, green},
        {181, 12, 8, white}, {182, 10, 5, white},  {138, 12, 8, white},  {156, 12, 8, red},
    };
}

QImage DrawClockStrip(const ClockStrip& strip) {
    QImage image(10 * strip.digitWidth + strip.colonWidth, kClockStripHeight, QImage::Format_RGB32);
    image.fill(kClockWellColour);
    QPainter p(&image);
    const QColor lit = QColor::fromRgb(strip.colour);
    // Unlit segments show faintly, as on a display.
    QColor unlit = kClockWellColour;
    unlit.setRgb((lit.red() + 7 * unlit.red()) / 8, (lit.green() + 7 * unlit.green()) / 8,
                 (lit.blue() + 7 * unlit.blue()) / 8);
    for (int digit = 0; digit < 10; ++digit) {
        const QPoint cell(digit * strip.digitWidth, 0);
        for (char segment : std::string_view("abcdefg")) {
            const bool on = std::string_view(kSegments[digit]).find(segment) != std::string_view::npos;
            p.fillRect(Segment(segment, strip.digitWidth).translated(cell), on ? lit : unlit);
        }
    }
    const int colonX = 10 * strip.digitWidth + (strip.colonWidth - 2) / 2;
    p.fillRect(QRect(colonX, 5, 2, 2), lit);
    p.fillRect(QRect(colonX, 11, 2, 2), lit);
    p.end();
    return image;
}

QImage DrawDriveIcons() {
    QImage image(kDriveIconSize * kDriveIcons, kDriveIconSize, QImage::Format_RGB32);
    // Magenta is the image list's mask colour; the edges stay hard so no blend of it shows.
    image.fill(qRgb(255, 0, 255));
    QPainter p(&image);
    const auto at = [](int index, int x, int y, int w, int h) {
        return QRect(index * kDriveIconSize + x, y, w, h);
    };
    const QColor edge(40, 44, 52), body(168, 174, 184), led(40, 200, 70);
    // 0 fixed disk: a drive with its light.
    Box(p, at(0, 1, 5, 14, 7), body, edge);
    p.fillRect(at(0, 11, 8, 2, 2), led);
    // 1 CD-ROM: a disc with its hole.
    p.setPen(edge);
    p.setBrush(QColor(206, 212, 222));
    p.drawEllipse(at(1, 1, 1, 13, 13));
    p.setBrush(QColor(120, 170, 230));
    p.drawEllipse(at(1, 5, 5, 5, 5));
    p.setBrush(QColor(255, 0, 255));
    p.drawEllipse(at(1, 7, 7, 1, 1));
    // 2 removable: a drive with a slot and a cartridge standing out of it.
    Box(p, at(2, 1, 7, 14, 7), body, edge);
    Box(p, at(2, 4, 2, 8, 6), QColor(90, 120, 170), edge);
    p.fillRect(at(2, 3, 9, 10, 1), edge);
    // 3 network: a drive on a cable.
    Box(p, at(3, 1, 2, 14, 7), body, edge);
    p.fillRect(at(3, 11, 5, 2, 2), led);
    p.fillRect(at(3, 7, 9, 2, 4), edge);
    p.fillRect(at(3, 2, 13, 12, 2), edge);
    // 4 floppy: a diskette with its shutter and label.
    Box(p, at(4, 1, 1, 14, 14), QColor(50, 80, 150), edge);
    p.fillRect(at(4, 4, 2, 7, 4), QColor(190, 196, 206));
    p.fillRect(at(4, 4, 9, 8, 5), QColor(240, 240, 236));
    p.end();
    return image;
}

QImage DrawUserIcon(int oemCode) {
    // Each variant's person in its own colour, so an icon file is known at a glance.
    struct Tint {
        int oemCode;
        QRgb colour;
    };
    constexpr Tint kTints[] = {{0, qRgb(40, 110, 200)},
                               {201, qRgb(200, 70, 40)},
                               {202, qRgb(30, 150, 70)},
                               {203, qRgb(130, 70, 180)},
                               {204, qRgb(200, 150, 30)}};
    QRgb colour = kTints[0].colour;
    for (const Tint& tint : kTints)
        if (tint.oemCode == oemCode)
            colour = tint.colour;
    QImage image(kUserIconSize, kUserIconSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = QColor::fromRgb(colour);
    p.setPen(QPen(fill.darker(170), 1.5));
    QLinearGradient shade(0, 0, 0, kUserIconSize);
    shade.setColorAt(0, fill.lighter(135));
    shade.setColorAt(1, fill);
    p.setBrush(shade);
    // The shoulders, then the head over them.
    QPainterPath body;
    body.moveTo(4, 31);
    body.cubicTo(4, 20, 10, 17, 16, 17);
    body.cubicTo(22, 17, 28, 20, 28, 31);
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(QRectF(9.5, 2, 13, 14));
    p.end();
    return image;
}

} // namespace skinart
