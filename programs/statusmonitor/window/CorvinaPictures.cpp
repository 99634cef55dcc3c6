/*
 * Paints the program's icon, tool bar pictures, site list pictures and memo button pictures with
 * QPainter instead of loading image files. Small drawing functions work at fixed coordinates in a
 * cell of 32, 16 or kMemoPictureSize pixels, and the functions after them choose a drawing by
 * command, bitmap id or SitePicture value. The results go out as QImages, or straight into an
 * image list or tool bar. Image lists are addressed by position, so the order of the pictures is
 * part of the contract with the callers.
 */
#include "programs/statusmonitor/window/CorvinaPictures.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ToolBar.h"
#include "programs/statusmonitor/CorvinaIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <cmath>
#include <functional>

namespace corvina {
namespace {

// The drawings use literal coordinates made for these cell sizes, so changing a constant resizes
// the cell without scaling what is drawn in it.
constexpr int kToolSize = 32;
constexpr int kListSize = 16;
const QColor kNavy(0, 32, 66);
const QColor kOutline(30, 30, 30);

QImage Blank(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before anything is painted over
    // it.
    image.fill(Qt::transparent);
    return image;
}

// A recorder's screen: the station's picture of a site.
void Screen(QPainter& p, QRectF r, QColor glass) {
    p.setPen(QPen(kOutline, r.width() / 16));
    p.setBrush(QColor(70, 70, 80));
    // The body takes the upper three quarters of r and the stand the last quarter. For r = (8, 3,
    // 22, 22) the body runs from y 3 to 19.5 and the stand from 19.5 to 25.
    p.drawRoundedRect(r.adjusted(0, 0, 0, -r.height() / 4), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    // The glass keeps an eighth of r clear on each side of the body; at the bottom that eighth
    // comes on top of the stand's quarter.
    p.drawRect(r.adjusted(r.width() / 8, r.height() / 8, -r.width() / 8, -r.height() / 4 - r.height() / 8));
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(
        QRectF(r.center().x() - r.width() / 6, r.bottom() - r.height() / 4, r.width() / 3, r.height() / 4));
}

void Folder(QPainter& p, bool open) {
    p.setPen(QPen(QColor(120, 90, 0), 1));
    p.setBrush(QColor(230, 190, 60));
    // Half coordinates centre the one-pixel outline on a pixel row or column, which keeps it sharp
    // under antialiasing.
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    if (open) {
        QPainterPath lid;
        lid.moveTo(1.5, 13.5);
        lid.lineTo(4.5, 7.5);
        lid.lineTo(15.5, 7.5);
        lid.lineTo(13.5, 13.5);
        lid.closeSubpath();
        p.setBrush(QColor(250, 220, 110));
        p.drawPath(lid);
    }
}

// A telephone handset under the screen: a site on a dial-up line.
void Handset(QPainter& p) {
    p.setPen(QPen(QColor(20, 20, 20), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
    // Starting at 200 and sweeping 140 degrees passes the bottom at 270 and ends at 340, which
    // leaves a bowl shape.
    p.drawArc(QRectF(8, 8, 8, 8), 200 * 16, 140 * 16);
}

void Connect(QPainter& p) {
    Screen(p, QRectF(8, 3, 22, 22), QColor(80, 200, 110));
    p.setPen(QPen(QColor(0, 120, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 26), QPointF(12, 16));
    // Both short strokes start at the tip (12, 16), making an arrow that points up and right into
    // the screen.
    p.drawLine(QPointF(12, 16), QPointF(12, 22));
    p.drawLine(QPointF(12, 16), QPointF(6, 16));
}

void Disconnect(QPainter& p) {
    Screen(p, QRectF(8, 3, 22, 22), QColor(120, 120, 130));
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 19), QPointF(13, 29));
    p.drawLine(QPointF(13, 19), QPointF(3, 29));
}

// The client: a camera.
void Client(QPainter& p) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRoundedRect(QRectF(3, 10, 20, 13), 2, 2);
    QPolygonF lens;
    lens << QPointF(23, 14) << QPointF(30, 10) << QPointF(30, 23) << QPointF(23, 19);
    p.setBrush(QColor(60, 60, 70));
    p.drawPolygon(lens);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(6, 13, 4, 4));
}

void Emergency(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(3, 24, 26, 6), 2, 2);
    p.setBrush(QColor(220, 30, 30));
    // Only the upper half of the ellipse is drawn. Its centre lies at y = 6 + 17 = 23, so the dome
    // fills y 6 to 23 and sits just above the base at 24.
    p.drawPie(QRectF(7, 6, 18, 34), 0, 180 * 16);
    p.setBrush(QColor(255, 190, 190));
    p.drawEllipse(QRectF(11, 10, 5, 5));
}

void AutoCheck(QPainter& p) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(QRectF(6, 4, 20, 25));
    p.setBrush(QColor(150, 110, 60));
    p.drawRect(QRectF(12, 2, 8, 4));
    p.setPen(QPen(QColor(0, 140, 50), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF tick;
    tick << QPointF(10, 17) << QPointF(15, 22) << QPointF(23, 11);
    p.drawPolyline(tick);
}

void Setup(QPainter& p) {
    const QPointF c(16, 16);
    QPainterPath gear;
    constexpr int kTeeth = 8;
    // Sixteen points, 22.5 degrees apart, alternate between radius 14 and 10.5 and so form eight
    // teeth. The outer radius around (16, 16) reaches from 2 to 30 and stays in the cell.
    for (int i = 0; i < kTeeth * 2; ++i) {
        const double angle = i * M_PI / kTeeth;
        const double r = (i % 2 == 0) ? 14 : 10.5;
        const QPointF at(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        i == 0 ? gear.moveTo(at) : gear.lineTo(at);
    }
    gear.closeSubpath();
    // A painter path fills by the odd-even rule unless told otherwise, so this inner circle
    // becomes a hole in the gear.
    gear.addEllipse(c, 4.5, 4.5);
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(150, 160, 175));
    p.drawPath(gear);
}

void Exit(QPainter& p) {
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setBrush(QColor(240, 210, 80));
    p.drawEllipse(QRectF(14, 15, 2.5, 2.5));
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 16), QPointF(30, 16));
    p.drawLine(QPointF(30, 16), QPointF(25, 11));
    p.drawLine(QPointF(30, 16), QPointF(25, 21));
}

// Ties a tool bar command to its drawing function. ToolBarStrip looks commands up here, and one
// without an entry gets an empty cell.
struct ToolPicture {
    uint32_t command;
    void (*draw)(QPainter&);
};
constexpr ToolPicture kToolPictures[] = {
    {ID_CONNECT, Connect},     {ID_DISCONNECT, Disconnect}, {ID_ZUZERA, Client}, {ID_EMERGENCY, Emergency},
    {ID_AUTOCHECK, AutoCheck}, {ID_SETUP, Setup},           {ID_EXIT, Exit},
};

// The memo tab's buttons: a pencil over a sheet (Write), the sheet under a magnifier (View), the
// sheet crossed out (Delete), on white, which the buttons leave out.
void MemoSheet(QPainter& p) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(250, 250, 235));
    p.drawRect(QRectF(3.5, 1.5, 13, 17));
    p.setPen(QPen(QColor(110, 120, 140), 1));
    // Draws four text lines, at y 5.5, 8.5, 11.5 and 14.5; the next step, 17.5, ends the loop.
    for (double y = 5.5; y < 17; y += 3)
        p.drawLine(QPointF(6, y), QPointF(14, y));
}

void MemoWrite(QPainter& p) {
    MemoSheet(p);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(240, 180, 40));
    QPainterPath pencil;
    pencil.moveTo(9, 17);
    pencil.lineTo(18, 8);
    pencil.lineTo(20, 10);
    pencil.lineTo(11, 19);
    pencil.lineTo(8, 20);
    pencil.closeSubpath();
    p.drawPath(pencil);
}

void MemoView(QPainter& p) {
    MemoSheet(p);
    p.setPen(QPen(QColor(30, 60, 120), 2));
    // The partly transparent fill lets the sheet's lines show through the lens.
    p.setBrush(QColor(200, 225, 255, 160));
    p.drawEllipse(QRectF(8, 7, 8, 8));
    p.setPen(QPen(QColor(30, 60, 120), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 14), QPointF(19.5, 18.5));
}

void MemoDelete(QPainter& p) {
    MemoSheet(p);
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

} // namespace

QImage MemoButtonImage(uint32_t bitmap) {
    // For an unknown id the null function pointer makes draw empty, and the caller gets a null
    // image.
    const std::function<void(QPainter&)> draw = bitmap == kMemoWriteBitmap    ? MemoWrite
                                                : bitmap == kMemoViewBitmap   ? MemoView
                                                : bitmap == kMemoDeleteBitmap ? MemoDelete
                                                                              : nullptr;
    if (!draw)
        return {};
    QImage image(kMemoPictureSize, kMemoPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Antialiasing would blend edges with the white ground and leave near-white pixels that no
    // longer match the colour the buttons leave out.
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    return image;
}

QImage ProgramImage() {
    QImage image = Blank(kToolSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 5, 5);
    Screen(p, QRectF(4, 4, 24, 24), QColor(80, 200, 110));
    // A pulse line across the screen: the site's state being watched.
    p.setPen(QPen(QColor(255, 255, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPolygonF pulse;
    // The points stay inside the glass, which for this screen covers x 7 to 25 and y 7 to 19.
    pulse << QPointF(8, 13) << QPointF(12, 13) << QPointF(14, 8) << QPointF(17, 17) << QPointF(19, 12)
          << QPointF(24, 12);
    p.drawPolyline(pulse);
    return image;
}

QIcon ProgramIcon() {
    return QIcon(QPixmap::fromImage(ProgramImage()));
}

QImage SitePictureImage(SitePicture picture) {
    QImage image = Blank(kListSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case SitePicture::OpenGroup:
    case SitePicture::Group:
        Folder(p, picture == SitePicture::OpenGroup);
        break;
    case SitePicture::SelectedSite:
        Screen(p, QRectF(1, 1, 14, 14), QColor(80, 200, 110));
        break;
    case SitePicture::Site:
        Screen(p, QRectF(1, 1, 14, 14), QColor(70, 130, 200));
        break;
    case SitePicture::DialUpSite:
        // The screen is 12 pixels instead of 14 to make room for the handset in the lower right
        // corner.
        Screen(p, QRectF(0, 0, 12, 12), QColor(230, 170, 60));
        Handset(p);
        break;
    }
    return image;
}

std::vector<QImage> SiteListImages() {
    // Positions 0 to 2 agree with SiteTreeImages; position 3 is the dial-up site here and the
    // plain site there.
    return {SitePictureImage(SitePicture::OpenGroup), SitePictureImage(SitePicture::Group),
            SitePictureImage(SitePicture::SelectedSite), SitePictureImage(SitePicture::DialUpSite)};
}

std::vector<QImage> SiteTreeImages() {
    return {SitePictureImage(SitePicture::OpenGroup), SitePictureImage(SitePicture::Group),
            SitePictureImage(SitePicture::SelectedSite), SitePictureImage(SitePicture::Site)};
}

void FillImageList(CImageList& images, const std::vector<QImage>& pictures) {
    // Emptying the list first lets the same CImageList be filled again, with the new pictures
    // starting at index 0.
    images.DeleteImageList();
    images.Create(kListSize, kListSize, ILC_COLOR24 | ILC_MASK, static_cast<int>(pictures.size()), 4);
    for (const QImage& picture : pictures)
        images.Add(picture);
}

QImage ToolBarStrip(std::span<const uint32_t> commands) {
    // Each command gets one cell, so three commands make a strip of 96 by 32. With no commands the
    // strip is still one cell wide, which avoids a null image that could not be painted on.
    QImage strip(kToolSize * static_cast<int>(std::max<size_t>(1, commands.size())), kToolSize,
                 QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t i = 0; i < commands.size(); ++i) {
        for (const ToolPicture& picture : kToolPictures) {
            if (picture.command != commands[i])
                continue;
            // Saving and restoring undoes the shift as well as the pen and brush. Cell 2 therefore
            // starts at x = 64 and does not add to the shift of the cells before it.
            p.save();
            p.translate(static_cast<double>(i) * kToolSize, 0);
            picture.draw(p);
            p.restore();
        }
    }
    return strip;
}

// Sets the window icon and then the tool bar's pictures. The commands are read from the bar
// itself, so its buttons have to be in place before this call; an empty bar gets only the icon
// step.
void ShowProgramPictures(CWnd& frame, CToolBar& toolBar) {
    if (QWidget* widget = frame.GetWidget())
        widget->setWindowIcon(ProgramIcon());
    std::vector<uint32_t> commands;
    for (int i = 0; i < toolBar.GetCount(); ++i)
        commands.push_back(toolBar.GetItemID(i));
    if (commands.empty())
        return;
    // A bitmap strip has no transparency: the pictures stand on the bar's own colour.
    const QImage pictures = ToolBarStrip(commands);
    QImage opaque(pictures.size(), QImage::Format_RGB32);
    QWidget* bar = toolBar.GetWidget();
    opaque.fill(bar ? bar->palette().color(QPalette::Window) : QColor(240, 240, 240));
    QPainter(&opaque).drawImage(0, 0, pictures);
    CBitmap strip;
    if (strip.Attach(opaque))
        toolBar.SetBitmap(strip);
}

} // namespace corvina
