/*
 * Paints the two images from the cell rectangles of a default-built layout object. Button cells go
 * through one table: Faces pairs each cell with a symbol or a word, DrawButtonBitmap walks the
 * table, and DrawOneFace paints the raised face and then the pressed one beside it, leaving
 * symbols to DrawMark. The slider's parts and the two backgrounds are not in that table and are
 * filled directly. Both images start out in the unused colour, so a cell that was not drawn can be
 * told apart.
 */
#include "platform/controls/artwork/QscArt.h"

#include "platform/controls/OemSiteQSPosCenter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <vector>

namespace qscart {

namespace {

// Text stands for a word written by DrawOneFace; the other values are shapes that DrawMark builds
// from triangles, bars and squares.
enum class Mark {
    Text,
    First,
    StepBack,
    BackPlay,
    Stop,
    Play,
    StepForward,
    Last,
    Up,
    Down,
};

// The text is read when the mark is Text and is empty otherwise. With twoFaces set, the area one
// cell width to the right must be free for the pressed face.
struct Face {
    CVRect cell;
    Mark mark;
    const char* text;
    bool twoFaces;
};

// Width and height are passed on because the two types differ at the far edge: CVRect's right is
// one past the last pixel, QRect's right() is the last pixel. The cell (497, 477, 524, 502)
// becomes 27 by 25 with right() 523.
QRect ToQ(const CVRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void DrawMark(QPainter& p, const QRectF& r, Mark mark, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The symbol takes 55 percent of the shorter side. A 31 by 28 cell arrives here as 27 by 24
    // after DrawOneFace's inset, so s is 13.2.
    const double s = std::min(r.width(), r.height()) * 0.55;
    const QPointF c = r.center();
    // A dir of 1 points right and -1 points left; offset shifts the triangle sideways from the
    // centre.
    const auto triangle = [&](double dir, double offset) {
        QPolygonF t;
        t << QPointF(c.x() + offset - dir * s / 2, c.y() - s / 2)
          << QPointF(c.x() + offset + dir * s / 2, c.y())
          << QPointF(c.x() + offset - dir * s / 2, c.y() + s / 2);
        p.drawPolygon(t);
    };
    const auto bar = [&](double x) { p.drawRect(QRectF(x - 1, c.y() - s / 2, 2.5, s)); };
    switch (mark) {
    case Mark::Play:
        triangle(1, 0);
        break;
    case Mark::BackPlay:
        triangle(-1, 0);
        break;
    case Mark::Stop:
        p.drawRect(QRectF(c.x() - s / 2.4, c.y() - s / 2.4, s / 1.2, s / 1.2));
        break;
    case Mark::StepForward:
        // The shift of 2 makes room for the bar at the tip: with s 13.2 the tip ends 4.6 right of
        // the centre and the bar starts at 5.6.
        triangle(1, -2);
        bar(c.x() + s / 2);
        break;
    case Mark::StepBack:
        triangle(-1, 2);
        bar(c.x() - s / 2);
        break;
    case Mark::First:
        // The bar stands just outside the first triangle's tip. The second triangle sits half a
        // size further right, so the two overlap by half and read as a double arrow. Last mirrors
        // this.
        bar(c.x() - s / 2 - 1);
        triangle(-1, 0);
        triangle(-1, s / 2);
        break;
    case Mark::Last:
        triangle(1, -s / 2);
        triangle(1, 0);
        bar(c.x() + s / 2 + 1);
        break;
    case Mark::Up: {
        QPolygonF t;
        // The arrow is twice as wide as high: s / 1.5 to each side, s / 3 up and down.
        t << QPointF(c.x() - s / 1.5, c.y() + s / 3) << QPointF(c.x() + s / 1.5, c.y() + s / 3)
          << QPointF(c.x(), c.y() - s / 3);
        p.drawPolygon(t);
        break;
    }
    case Mark::Down: {
        QPolygonF t;
        t << QPointF(c.x() - s / 1.5, c.y() - s / 3) << QPointF(c.x() + s / 1.5, c.y() - s / 3)
          << QPointF(c.x(), c.y() + s / 3);
        p.drawPolygon(t);
        break;
    }
    case Mark::Text:
        break;
    }
}

void DrawOneFace(QPainter& p, const QRect& r, bool down, Mark mark, const char* text) {
    // The pressed look comes from reversal: the raised face runs from light to dark with light top
    // and left edges, the pressed one from dark to light with those edges dark.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, down ? QColor(40, 46, 56) : QColor(96, 104, 118));
    fill.setColorAt(1, down ? QColor(70, 78, 92) : QColor(52, 58, 68));
    p.fillRect(r, fill);
    p.setPen(down ? QColor(20, 22, 26) : QColor(150, 158, 170));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? QColor(150, 158, 170) : QColor(20, 22, 26));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QColor ink = down ? QColor(255, 214, 90) : QColor(236, 240, 246);
    if (mark != Mark::Text) {
        // The inset of 2 keeps the symbol clear of the frame lines.
        DrawMark(p, QRectF(r).adjusted(2, 2, -2, -2), mark, ink);
        return;
    }
    // The word fits inside its face's frame with two pixels to spare on each side, down to the
    // smallest size.
    QFont font("Liberation Sans");
    font.setBold(true);
    // The starting size follows the height within 7 to 11 pixels: a cell 15 high gives 7, one 28
    // high gives 20, cut to 11.
    int size = std::max(7, std::min(r.height() - 8, 11));
    font.setPixelSize(size);
    // A face 31 wide leaves 25 pixels for the word. The loop ends at 7 whatever the width, so a
    // new word must be checked against its cell.
    while (size > 7 && QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text)) > r.width() - 6)
        font.setPixelSize(--size);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(text));
}

// The cells are copied into the table, so it outlives the local layout object. Most entries follow
// the layout by themselves; those with literal coordinates must be changed by hand together with
// the panel.
std::vector<Face> Faces() {
    const COemSiteQSPosCenter L;
    std::vector<Face> faces = {
        {L.m_button[QSB_FIRST].cell, Mark::First, "", true},
        {L.m_button[QSB_STEPBACK].cell, Mark::StepBack, "", true},
        {L.m_button[QSB_BACKPLAY].cell, Mark::BackPlay, "", true},
        {L.m_button[QSB_STOP].cell, Mark::Stop, "", true},
        {L.m_button[QSB_PLAY].cell, Mark::Play, "", true},
        {L.m_button[QSB_STEPFORWARD].cell, Mark::StepForward, "", true},
        {L.m_button[QSB_LAST].cell, Mark::Last, "", true},
        {L.m_button[QSB_PANORAMA].cell, Mark::Text, "PAN", true},
        {L.m_zoomCell[0], Mark::Text, "Z+", true},
        {L.m_zoomCell[1], Mark::Text, "Z-", true},
        {L.m_zoomCell[2], Mark::Text, "DRG", true},
        {L.m_button[QSB_REFRESH].cell, Mark::Text, "REF", true},
        {L.m_button[QSB_AUDIO].cell, Mark::Text, "AUD", true},
        {L.m_button[QSB_BACKUP].cell, Mark::Text, "BAK", true},
        {L.m_button[QSB_PRINT].cell, Mark::Text, "PRN", true},
        {L.m_button[QSB_BOOKMARK].cell, Mark::Text, "BMK", true},
        {L.m_button[QSB_DIV4].cell, Mark::Text, "4", true},
        {L.m_button[QSB_DIV9].cell, Mark::Text, "9", true},
        {L.m_button[QSB_DIV16].cell, Mark::Text, "16", true},
        {L.m_barCell[0], Mark::Text, "4", true},
        {L.m_barCell[1], Mark::Text, "9", true},
        {L.m_barCell[2], Mark::Text, "16", true},
        {L.m_button[QSB_FULLSCREEN].cell, Mark::Text, "FS", true},
        {L.m_recordCell[0], Mark::Text, "REC", true},
        {L.m_recordCell[1], Mark::Text, "REC*", true},
        {L.m_button[QSB_CLOSE].cell, Mark::Text, "CLOSE", true},
        {L.m_button[QSB_UNDO].cell, Mark::Text, "UNDO", true},
        {L.m_button[QSB_HIDE].cell, Mark::Down, "", true},
        {L.m_expand[COemSiteQSPosCenter::kStateCollapsed].cell, Mark::Up, "", true},
        {L.m_expand[COemSiteQSPosCenter::kStateExpanded].cell, Mark::Down, "", true},
        {L.m_spin[QSS_HOUR].upCell, Mark::Up, "", true},
        {L.m_spin[QSS_HOUR].downCell, Mark::Down, "", true},
        // The panel's own cells for the tool-area toggles, help and text-data buttons.
        {CVRect::At(134, 506, 34, 15), Mark::Text, "ADJ", true},
        {CVRect::At(134, 522, 34, 15), Mark::Text, "TXT", true},
        {CVRect(497, 477, 524, 502), Mark::Text, "?", true},
        {CVRect::At(388, 538, 31, 28), Mark::Text, "DB", true},
        {CVRect::At(388, 567, 31, 28), Mark::Text, "POS", true},
        {CVRect::At(388, 595, 31, 28), Mark::Text, "CARD", true},
        {CVRect::At(388, 623, 31, 28), Mark::Text, "CNT", true},
    };
    return faces;
}

} // namespace

QImage DrawButtonBitmap() {
    const CSize size = COemSiteQSPosCenter::ButtonBitmapSize();
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    // The fill comes before everything else, since the test compares pixels with this colour to
    // find cells that were not drawn.
    image.fill(kUnused);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Face& f : Faces()) {
        const QRect normal = ToQ(f.cell);
        DrawOneFace(p, normal, false, f.mark, f.text);
        // The pressed face starts where the normal one ends: a cell at x 388 and 31 wide has it at
        // x 419.
        if (f.twoFaces)
            DrawOneFace(p, normal.translated(normal.width(), 0), true, f.mark, f.text);
    }
    // The slider: a track groove and a thumb (normal, and greyed when disabled).
    const COemSiteQSPosCenter L;
    const QRect track = ToQ(L.m_skip.trackCell);
    p.fillRect(track, QColor(24, 28, 34));
    // The groove is 3 pixels high around the track's middle row.
    p.fillRect(QRect(track.left(), track.center().y() - 1, track.width(), 3), QColor(90, 96, 108));
    const QRect thumb = ToQ(L.m_skip.thumbCell);
    p.fillRect(thumb, QColor(210, 214, 222));
    // The greyed thumb lies one thumb width to the right, as a pressed face does for a button.
    p.fillRect(thumb.translated(thumb.width(), 0), QColor(110, 110, 110));
    // Painting ends before the image is handed out, so no painter is still active on it.
    p.end();
    return image;
}

QImage DrawBackgroundBitmap() {
    const CSize size = COemSiteQSPosCenter::BackgroundBitmapSize();
    QImage image(size.cx, size.cy, QImage::Format_RGB32);
    image.fill(kUnused);
    QPainter p(&image);
    const COemSiteQSPosCenter L;
    for (int state : {COemSiteQSPosCenter::kStateCollapsed, COemSiteQSPosCenter::kStateExpanded}) {
        const QRect cell = ToQ(L.m_rcBackground[static_cast<size_t>(state)]);
        QLinearGradient fill(cell.topLeft(), cell.bottomLeft());
        fill.setColorAt(0, QColor(58, 64, 76));
        fill.setColorAt(1, QColor(34, 38, 46));
        p.fillRect(cell, fill);
        p.setPen(QColor(120, 128, 142));
        p.drawLine(cell.topLeft(), cell.topRight());
        // A well behind the search control, in the panel's coordinates moved into the cell.
        const int top = L.m_nTop[static_cast<size_t>(state)];
        const CVRect& search = L.m_rcSearch[static_cast<size_t>(state)];
        // The panel's top for this state is subtracted and the cell's top added: with a panel top
        // of 100, a search top of 110 and a cell top of 40, the well starts at 48 after its 2
        // pixel margin. The x position is taken over unshifted.
        const QRect well(search.left - 2, cell.top() + search.top - top - 2, search.Width() + 4,
                         search.Height() + 4);
        // The clipping keeps the margin from running over into pixels outside this state's
        // background.
        p.fillRect(well.intersected(cell), QColor(16, 19, 24));
    }
    p.end();
    return image;
}

} // namespace qscart
