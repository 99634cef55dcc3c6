// Drawing helpers shared by the look's pictures: the palette of the skin, panels and wells, button
// faces in their states, captions fitted to a face, and the small symbols that stand for a caption
// where the face is too small for its words.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace skinart {

// What no face or piece covers in a sheet of faces: loaders never show it.
inline const QColor kUnusedColour(255, 0, 255);
// The clock's well: the digit strips are blitted onto it, so both use this colour.
inline const QColor kClockWellColour(10, 13, 18);

// The tone of a face: plain steel, a lit alternative face, the dark calendar cells (their numbers
// are drawn over them at run time) and the Sunday column.
enum class Tone { Steel, Lit, Calendar, Sunday, Command };

// The faces of a strip in order: normal, hover, down, down and blinking.
enum class FaceState { Normal, Hover, Down, Blink };

enum class Symbol {
    None,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    ChevronsDown,
    ChevronUp,
    PlayBackward,
    Stop,
    PlayForward,
    First,
    StepBack,
    StepForward,
    Last,
    Grid2,
    Grid3,
    Grid4,
    Grid6,
    Grid10,
    Grid13,
    FullScreen,
    Speaker,
    Bell,
    Monitor,
    Upgrade,
    Disk,
    Network,
    Cross,
    Minimise,
    Swap,
    Power,
};

// A face's contents: a caption (lines split by '\n'), a symbol, or both (the symbol above).
struct FaceContent {
    QString caption;
    Symbol symbol = Symbol::None;
};

// Fills the whole picture with the colour no face uses.
QImage MakeSheet(int width, int height);

// One face of a button at rect: its state's fill, bevel and frame, then its contents, the caption in
// the given font family (Liberation Sans when empty). Painting stays inside rect.
void DrawFace(QPainter& p, const QRect& rect, Tone tone, FaceState state, const FaceContent& content,
              const QString& family = QString());

// A raised panel and a sunken well of the skin's dark look.
void DrawPanel(QPainter& p, const QRect& rect);
void DrawWell(QPainter& p, const QRect& rect, const QColor& fill = QColor(12, 15, 20));
// A small title in capitals, left-aligned in rect, bold, in the panel's label colour.
void DrawLabel(QPainter& p, const QRect& rect, const QString& text, int pixelSize,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// Draws text centred in rect with the largest Liberation Sans bold size from maxPixels down that
// fits; several lines when the text holds '\n'.
void DrawFittedText(QPainter& p, const QRect& rect, const QString& text, int maxPixels, const QColor& colour,
                    const QString& family = QString());

// A symbol centred in rect in the given colour.
void DrawSymbol(QPainter& p, const QRectF& rect, Symbol symbol, const QColor& colour);

} // namespace skinart
