// The search panel's two bitmaps, drawn from the panel's layout object itself: QscBtn.bmp with
// every button, arrow and slider cell the layout and the panel use (normal face, and the down face
// one cell width to the right), and QscMain.bmp with the expanded and collapsed backgrounds.
#pragma once

#include <QImage>

namespace qscart {

// What no cell covers: never shown.
inline constexpr QRgb kUnused = 0xFFFF00FF;

QImage DrawButtonBitmap();
QImage DrawBackgroundBitmap();

} // namespace qscart
