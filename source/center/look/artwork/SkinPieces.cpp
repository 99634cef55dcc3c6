/*
 * Paints the panels, labels, wells and slider knobs of the button sheet, one piece per call.
 * DrawPiece looks a piece up by name in kPieces, finds its place in the window and shifts the
 * painter, so that the chosen painter works in window coordinates while its pixels land in the
 * piece's source rectangle on the sheet. The painters can therefore read control positions
 * straight from the skin record without converting them. They share no state but the QPainter,
 * whose clip, shift, pen and font DrawPiece restores after each piece.
 */
#include "source/center/look/artwork/SkinPieces.h"

#include "source/center/look/artwork/ArtDrawing.h"
#include "source/center/look/artwork/SkinArtwork.h"

#include <QRadialGradient>

#include <cstring>

namespace skinart {
namespace {

// RECT's right and bottom lie one past the last pixel, while QRect built from two points includes
// both corners, hence the minus one. A box with left 10 and right 50 becomes pixels 10 to 49, 40
// wide.
QRect Box(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Grows a text area by the margin on all four sides. PtzCamera asks for 20 wide with a margin of
// 4, so at a font height of 12 the well is 28 by 20 and starts 4 pixels up and left of the text.
QRect Around(QPoint at, int width, int height, int margin) {
    return QRect(at.x() - margin, at.y() - margin, width + 2 * margin, height + 2 * margin);
}

// Each painter draws in window coordinates; win is the piece's rectangle in the window.
using Painter = void (*)(QPainter&, const tagSKIN_INFO&, const QRect& win);

void TitledPanel(QPainter& p, const QRect& win, const char* title) {
    DrawPanel(p, win);
    DrawLabel(p, win, QString::fromUtf8(title), 11, Qt::AlignCenter);
}

void LivePanel(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    TitledPanel(p, win, "LIVE VIEW");
}

void PtzTitle(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    TitledPanel(p, win, "PTZ CONTROL");
}

// The centre is taken from two buttons: its x from the middle of the up button and its y from the
// middle of the left one. Moving either in the record moves the well and the P/T label with it.
void PtzPad(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    DrawPanel(p, win);
    // A round well behind the four direction buttons, its centre between them.
    const SKIN_GROUP& up = s.m_aPtzButton[SKIN_PTZ_UP];
    const SKIN_GROUP& left = s.m_aPtzButton[SKIN_PTZ_LEFT];
    const QPoint centre(up.x + up.cx / 2, left.y + left.cy / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(74, 82, 94), 1));
    p.setBrush(QColor(16, 19, 24));
    // Half the shorter side less 3 keeps the circle inside the panel's edge when it is centred: a
    // 100 by 90 piece gives 45 - 3 = 42.
    const int radius = std::min(win.width(), win.height()) / 2 - 3;
    p.drawEllipse(centre, radius, radius);
    p.restore();
    DrawLabel(p, QRect(centre.x() - 15, centre.y() - 15, 30, 30), "P/T", 9, Qt::AlignCenter);
}

void PtzLens(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    DrawPanel(p, win);
    const SKIN_GROUP& zoomIn = s.m_aPtzButton[SKIN_PTZ_ZOOM_IN];
    const SKIN_GROUP& zoomOut = s.m_aPtzButton[SKIN_PTZ_ZOOM_OUT];
    const SKIN_GROUP& focusIn = s.m_aPtzButton[SKIN_PTZ_FOCUS_IN];
    // The gap between the two zoom buttons, from the right edge of the first to the left edge of
    // the second. With zoom in at 800, 30 wide, and zoom out at 870, the words get 40 pixels from
    // 830. FOCUS reuses this gap and takes only its row from the focus button, so the focus pair
    // has to stand in the same columns as the zoom pair.
    const int between = zoomIn.x + zoomIn.cx, width = zoomOut.x - between;
    DrawLabel(p, QRect(between, zoomIn.y, width, zoomIn.cy), "ZOOM", 8, Qt::AlignCenter);
    DrawLabel(p, QRect(between, focusIn.y, width, focusIn.cy), "FOCUS", 8, Qt::AlignCenter);
}

void PtzCamera(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    DrawPanel(p, win);
    DrawLabel(p, QRect(win.left(), win.top() + 3, win.width(), 14), "CAMERA", 10, Qt::AlignCenter);
    // The well the camera number is written into.
    DrawWell(p,
             Around(QPoint(s.m_ptPtzCameraText.x, s.m_ptPtzCameraText.y), 20, s.m_nPtzCameraFontHeight, 4));
}

void IrisPiece(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    DrawWell(p, win, QColor(22, 26, 32));
    DrawLabel(p, win.adjusted(6, 0, 0, 0), "IRIS", 10);
}

void PresetPiece(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    DrawPanel(p, win);
    DrawLabel(p, QRect(win.left() + 4, win.top() + 1, win.width() - 8, 12), "PRESETS", 9);
}

// The fill must stay the constant DrawLiveBackground uses for its console, or the label's
// rectangle would show as a patch. Right alignment ends the words of all three rows at their
// piece's right edge.
void RowLabel(QPainter& p, const QRect& win, const char* text) {
    p.fillRect(win, kConsoleColour);
    DrawLabel(p, win, QString::fromUtf8(text), 10, Qt::AlignRight | Qt::AlignVCenter);
}
void SiteLabel(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    RowLabel(p, win, "CAMERA");
}
void SensorLabel(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    RowLabel(p, win, "SENSOR");
}
void OutputLabel(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    RowLabel(p, win, "OUTPUT");
}

void SearchPanel(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    DrawPanel(p, win);
    DrawLabel(p, QRect(win.left(), win.top() + 4, win.width(), 16), "PLAYBACK SEARCH", 12, Qt::AlignCenter);
    DrawWell(p, win.adjusted(8, 24, -8, -8), QColor(24, 28, 35));
}

// The status panel as it stands open: the date and time boxes with their spinners, the calendar,
// and at its foot the handle that also shows alone while the panel is closed.
void StatusPanel(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    DrawPanel(p, win);
    const int left = win.left() + 8;
    // Puts the label between the panel's left margin and the box, ending 4 pixels short of it.
    // With left at 808 and the box at 860 the label is 48 wide and covers 808 to 855; the well
    // then reaches 2 pixels out from the box, which leaves 2 clear.
    const auto boxWithLabel = [&](const RECT& box, const char* label) {
        DrawLabel(p, QRect(left, box.top, box.left - left - 4, box.bottom - box.top),
                  QString::fromUtf8(label), 10, Qt::AlignRight | Qt::AlignVCenter);
        DrawWell(p, Box(box).adjusted(-2, -1, 2, 1));
    };
    boxWithLabel(s.m_rcYear, "YEAR");
    boxWithLabel(s.m_rcMonth, "MONTH");
    boxWithLabel(s.m_rcHour, "HOUR");
    boxWithLabel(s.m_rcMinute, "MIN");

    // The calendar: a header of weekdays over its 7 x 6 grid.
    const QRect grid(s.m_ptCalendar.x, s.m_ptCalendar.y, 7 * s.m_szCalendarCell.cx,
                     kSkinCalendarCells / 7 * s.m_szCalendarCell.cy);
    DrawWell(p, grid.adjusted(-2, -2, 2, 2), QColor(16, 19, 24));
    const char* days[7] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int d = 0; d < 7; ++d) {
        // The header cell starts 15 rows above the grid and is 12 high, so it ends above the
        // well's edge, which stands 2 rows over the grid, with one row clear between. The first
        // column gets its red ground before the letter is drawn, as the fill would otherwise cover
        // it.
        const QRect cell(grid.left() + d * s.m_szCalendarCell.cx, grid.top() - 15, s.m_szCalendarCell.cx, 12);
        if (d == 0)
            p.fillRect(cell.adjusted(2, 1, -2, 0), QColor(70, 34, 40));
        DrawLabel(p, cell, days[d], 9, Qt::AlignCenter);
    }
    p.setPen(QColor(74, 82, 94));
    // The dividing line runs halfway between the calendar's last row and the top of the hour box:
    // 400 and 420 give 410. This relies on the record placing the time boxes below the calendar.
    const int timeLine = (grid.bottom() + s.m_rcHour.top) / 2;
    p.drawLine(win.left() + 8, timeLine, win.right() - 8, timeLine);

    // The handle: the panel's last rows, where the open and close arrows stand.
    const int handleTop = win.bottom() + 1 - s.m_nStatusPanelClosedHeight;
    // QRect's bottom is the last row inside, so one is added before the closed height is taken
    // off. A panel from 100 that is 300 high has bottom 399; with a closed height of 20 the handle
    // covers rows 380 to 399.
    const QRect handle(win.left(), handleTop, win.width(), s.m_nStatusPanelClosedHeight);
    p.fillRect(handle.adjusted(1, 1, -1, -1), QColor(40, 46, 56));
    p.setPen(QColor(90, 100, 116));
    p.drawLine(handle.topLeft(), handle.topRight());
    DrawLabel(p, QRect(left, handleTop, s.m_SlideClose.x - left - 6, s.m_nStatusPanelClosedHeight),
              "DATE / TIME", 10, Qt::AlignRight | Qt::AlignVCenter);
}

void SearchTools(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    DrawPanel(p, win);
    DrawLabel(p, QRect(win.left(), win.bottom() - 16, win.width(), 14), "PLAYBACK", 10, Qt::AlignCenter);
}

// One painter serves the three camera strips in kPieces, which differ only in where the record
// places them. The title takes the rows above 16 and the well the rest but the last two: in a 60
// high strip, rows 16 to 57.
void CameraStrip(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    DrawPanel(p, win);
    DrawLabel(p, QRect(win.left() + 4, win.top() + 1, win.width() - 8, 15), "CAMERAS", 10);
    DrawWell(p, QRect(win.left() + 1, win.top() + 16, win.width() - 2, win.height() - 18),
             QColor(22, 26, 32));
}

void PlayPiece(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    DrawPanel(p, win);
    // The two marker strips: a groove along each, with what its ends mean.
    const struct {
        // The record's point is the top left of the strip the knob runs in, not of the groove,
        // which is thinner than that strip and centred in it.
        POINT at;
        const char* low;
        const char* high;
    } strips[] = {{s.m_ptSharpSlider, "SMOOTH", "SHARP"}, {s.m_ptSizeSlider, "SMALL", "LARGE"}};
    for (const auto& strip : strips) {
        // The groove is 6 high around the knob's middle row, with the end words under the knob's
        // full height. For a strip at 600 and a knob 14 high, y is 607, the groove covers 604 to
        // 609 and the words start at 615, where the knob cannot cover them.
        const int y = strip.at.y + s.m_szSliderKnob.cy / 2;
        DrawWell(p, QRect(strip.at.x, y - 3, s.m_nSliderWidth, 6), QColor(10, 12, 16));
        const QRect under(strip.at.x, strip.at.y + s.m_szSliderKnob.cy + 1, s.m_nSliderWidth, 11);
        DrawLabel(p, under, QString::fromUtf8(strip.low), 8, Qt::AlignLeft | Qt::AlignVCenter);
        DrawLabel(p, under, QString::fromUtf8(strip.high), 8, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Shared by speed and delay. The title is placed from the piece but the well from the record's
// box, so the box must lie inside the piece's window rectangle or the clip cuts its well off.
void StepPiece(QPainter& p, const QRect& win, const RECT& box, const char* title) {
    DrawPanel(p, win);
    DrawLabel(p, QRect(win.left() + 4, win.top() + 2, win.width() - 8, 15), QString::fromUtf8(title), 10);
    DrawWell(p, Box(box).adjusted(-2, -1, 2, 1));
}
void SpeedPiece(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    StepPiece(p, win, s.m_rcSpeedStep, "SPEED");
}
void DelayPiece(QPainter& p, const tagSKIN_INFO& s, const QRect& win) {
    StepPiece(p, win, s.m_rcDelayStep, "DELAY");
}

void SiteInfo(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    DrawPanel(p, win);
    DrawWell(p, win.adjusted(4, 4, -4, -4), QColor(14, 17, 22));
}

// The piece is a full rectangle, so the corners outside the disc are filled with the same colour
// PlayPiece gives its grooves.
void Knob(QPainter& p, const QRect& win, const QColor& colour) {
    p.fillRect(win, QColor(10, 12, 16));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The light spot sits 2 pixels up and left of the middle, which makes the disc look raised.
    QRadialGradient shine(win.center() - QPoint(2, 2), win.width() / 2.0);
    shine.setColorAt(0, colour.lighter(160));
    shine.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(200), 1));
    p.setBrush(shine);
    // The pen is 1 wide and straddles the path, so half a pixel of inset keeps the whole outline
    // inside the piece, where the clip does not shave it.
    p.drawEllipse(QRectF(win).adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}
void ZoomMarker(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    Knob(p, win, QColor(120, 170, 230));
}
void SizeMarker(QPainter& p, const tagSKIN_INFO&, const QRect& win) {
    Knob(p, win, QColor(230, 180, 90));
}

// Where each piece stands in the window (the status panel fully open); the markers have no fixed
// place and are drawn where they lie.
struct PieceArt {
    // Matched letter for letter with the name in SKIN_PIECE_INFO; a name that differs falls
    // through to the plain panel in DrawPiece with no error.
    const char* name;
    // Returns a pointer into the skin passed in, so it lasts no longer than that record. Null
    // means the piece has no SKIN_PIECE there, and DrawPiece settles its place itself.
    const SKIN_PIECE* (*placed)(const tagSKIN_INFO&);
    Painter paint;
};

// The first entry with a matching name wins, so names must be unique. A new piece needs an entry
// here as well as in GetSkinPieces.
const PieceArt kPieces[] = {
    {"live panel", [](const tagSKIN_INFO& s) { return &s.m_LivePanel; }, LivePanel},
    {"PTZ title", [](const tagSKIN_INFO& s) { return &s.m_aPtzPiece[SKIN_PTZ_PIECE_TITLE]; }, PtzTitle},
    {"PTZ pad", [](const tagSKIN_INFO& s) { return &s.m_aPtzPiece[SKIN_PTZ_PIECE_PAD]; }, PtzPad},
    {"PTZ lens", [](const tagSKIN_INFO& s) { return &s.m_aPtzPiece[SKIN_PTZ_PIECE_LENS]; }, PtzLens},
    {"PTZ camera", [](const tagSKIN_INFO& s) { return &s.m_aPtzPiece[SKIN_PTZ_PIECE_CAMERA]; }, PtzCamera},
    {"iris", [](const tagSKIN_INFO& s) { return &s.m_IrisPiece; }, IrisPiece},
    {"presets", [](const tagSKIN_INFO& s) { return &s.m_PresetPiece; }, PresetPiece},
    {"site label", [](const tagSKIN_INFO& s) { return &s.m_SiteLabel; }, SiteLabel},
    {"sensor label", [](const tagSKIN_INFO& s) { return &s.m_SensorLabel; }, SensorLabel},
    {"output label", [](const tagSKIN_INFO& s) { return &s.m_OutputLabel; }, OutputLabel},
    {"search panel", [](const tagSKIN_INFO& s) { return &s.m_SearchPanel; }, SearchPanel},
    {"status panel", nullptr, StatusPanel},
    {"search tools", [](const tagSKIN_INFO& s) { return &s.m_SearchTools; }, SearchTools},
    {"search cameras", [](const tagSKIN_INFO& s) { return &s.m_aSearchStrip[SKIN_STRIP_STANDARD]; },
     CameraStrip},
    {"search cameras (model 1008)",
     [](const tagSKIN_INFO& s) { return &s.m_aSearchStrip[SKIN_STRIP_MODEL_1008]; }, CameraStrip},
    {"search cameras (model 1004)",
     [](const tagSKIN_INFO& s) { return &s.m_aSearchStrip[SKIN_STRIP_MODEL_1004]; }, CameraStrip},
    {"play panel", [](const tagSKIN_INFO& s) { return &s.m_SearchPlayPiece; }, PlayPiece},
    {"speed", [](const tagSKIN_INFO& s) { return &s.m_SpeedPiece; }, SpeedPiece},
    {"delay", [](const tagSKIN_INFO& s) { return &s.m_DelayPiece; }, DelayPiece},
    {"site information", [](const tagSKIN_INFO& s) { return &s.m_SiteInfo; }, SiteInfo},
    {"zoom marker", nullptr, ZoomMarker},
    {"size marker", nullptr, SizeMarker},
};

} // namespace

void DrawPiece(QPainter& p, const tagSKIN_INFO& skin, const SKIN_PIECE_INFO& piece) {
    const QRect source(piece.source.x, piece.source.y, piece.size.cx, piece.size.cy);
    for (const PieceArt& art : kPieces) {
        if (std::strcmp(art.name, piece.name) != 0)
            continue;
        // The default suits the markers: place equals source, the shift is zero and they are drawn
        // directly in sheet coordinates.
        QPoint place = source.topLeft();
        if (art.placed) {
            const SKIN_PIECE* placed = art.placed(skin);
            // Only the position comes from the record's piece; the size is the one GetSkinPieces
            // gave.
            place = QPoint(placed->x, placed->y);
        } else if (std::strcmp(art.name, "status panel") == 0) {
            place = QPoint(skin.m_ptStatusPanel.x, skin.m_ptStatusPanel.y);
        }
        p.save();
        // The clip has to be set before the shift, while the painter still counts in sheet
        // coordinates. Set afterwards, it would move with the shift and hide the piece.
        p.setClipRect(source);
        // Maps the window onto the sheet. For a source at 10, 500 and a place at 800, 300 the
        // shift is -790, 200, so a control at 810, 320 in the window lands at 20, 520 on the
        // sheet, 10 right and 20 down from the piece's corner in both.
        p.translate(source.topLeft() - place);
        art.paint(p, skin, QRect(place, source.size()));
        p.restore();
        return;
    }
    // A piece this program does not know still gets a plain panel, so it is never left unpainted.
    p.save();
    p.setClipRect(source);
    DrawPanel(p, source);
    p.restore();
}

} // namespace skinart
