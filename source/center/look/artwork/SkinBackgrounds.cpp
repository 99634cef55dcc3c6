// The live and search backgrounds: a dark window with a title bar, the video area's well, the
// panels the controls stand on and the wells the clock, date and texts are written into. Every
// place comes from the skin record.
#include "source/center/look/artwork/ArtDrawing.h"
#include "source/center/look/artwork/SkinArtwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace skinart {
namespace {

constexpr int kWindowWidth = 1024, kWindowHeight = 768;
constexpr int kTitleHeight = 26;

QRect Area(const SKIN_PLACE& place) {
    return QRect(place.x, place.y, place.cx, place.cy);
}

QImage Base(bool withName) {
    QImage image(kWindowWidth, kWindowHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 0, kWindowHeight);
    fill.setColorAt(0, QColor(28, 32, 40));
    fill.setColorAt(1, QColor(18, 21, 26));
    p.fillRect(image.rect(), fill);
    // The title bar, with the product's name unless the layout puts controls there; the caption buttons and
    // top tools stand on it.
    QLinearGradient bar(0, 0, 0, kTitleHeight);
    bar.setColorAt(0, QColor(40, 46, 56));
    bar.setColorAt(1, QColor(14, 16, 20));
    p.fillRect(QRect(0, 0, kWindowWidth, kTitleHeight), bar);
    p.setPen(QColor(70, 80, 94));
    p.drawLine(0, kTitleHeight - 1, kWindowWidth - 1, kTitleHeight - 1);
    if (withName) {
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(150, 190, 240));
        // Right of the window's icon button, which stands in the title bar's first 18 pixels.
        p.drawText(QRect(24, 0, 120, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("DIZUDE"));
    }
    p.end();
    return image;
}

// The video area's well: a black field inside a sunken frame.
void VideoWell(QPainter& p, const QRect& video) {
    DrawWell(p, video.adjusted(-2, -2, 2, 2), Qt::black);
}

// The clock and the date stand in one well; the digit strips carry the same colour.
void ClockWell(QPainter& p, POINT date, POINT clock, const tagSKIN_INFO& s, int digitWidth, int colonWidth) {
    const int clockWidth = 6 * digitWidth + 2 * colonWidth;
    const QRect dateBox(date.x, date.y, s.m_szDate.cx, s.m_szDate.cy);
    const QRect clockBox(clock.x, clock.y, clockWidth, s.m_szClockDigit.cy);
    const QRect window(0, 0, kWindowWidth, kWindowHeight);
    DrawWell(p, dateBox.united(clockBox).adjusted(-4, -3, 4, 3).intersected(window.adjusted(0, 0, -2, 0)),
             kClockWellColour);
}

} // namespace

QImage DrawLiveBackground(const tagSKIN_INFO& s) {
    QImage image = Base(true);
    QPainter p(&image);
    const QRect video = Area(s.m_rcLiveVideo);
    VideoWell(p, video);

    // The right-hand column from the title bar down: the clock, the column buttons, the site list.
    const int columnLeft = video.right() + 8;
    const QRect column(columnLeft, kTitleHeight + 2, kWindowWidth - columnLeft - 2,
                       kWindowHeight - kTitleHeight - 4);
    DrawPanel(p, column);
    ClockWell(p, s.m_ptDate, s.m_ptClock, s, s.m_szClockDigit.cx, s.m_szClockColon.cx);
    DrawWell(
        p, QRect(s.m_rcLogList.x, s.m_rcLogList.y, s.m_rcLogList.cx, s.m_rcLogList.cy).adjusted(-1, -1, 1, 1),
        QColor(14, 17, 22));

    // The console under the video area, one flat colour so the row labels sit on it unseen.
    const QRect console(0, video.bottom() + 4, columnLeft - 2, kWindowHeight - video.bottom() - 4);
    p.fillRect(console, kConsoleColour);
    p.setPen(QColor(70, 80, 94));
    p.drawLine(console.topLeft(), console.topRight());
    p.end();
    return image;
}

QImage DrawSearchBackground(const tagSKIN_INFO& s) {
    // The search layout's site box and site buttons stand where the name would be.
    QImage image = Base(false);
    QPainter p(&image);
    const QRect video = Area(s.m_rcSearchVideo);
    VideoWell(p, video);
    // The search layout's clock: digits of the wider cells (12 and 8 pixels).
    ClockWell(p, s.m_ptDateSearch, s.m_ptClockSearch, s, 12, 8);

    // The console of the playback controls under the video area.
    const QRect console(0, video.bottom() + 16, s.m_SearchPanel.x - 6, kWindowHeight - video.bottom() - 18);
    p.fillRect(console, kConsoleColour);
    p.setPen(QColor(70, 80, 94));
    p.drawLine(console.topLeft(), console.topRight());
    // Under the sliding panel: a column panel it slides over.
    const QRect column(s.m_SearchPanel.x - 2, kTitleHeight + 2, kWindowWidth - s.m_SearchPanel.x,
                       kWindowHeight - kTitleHeight - 4);
    DrawPanel(p, column);
    p.end();
    return image;
}

} // namespace skinart
