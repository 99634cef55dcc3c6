// The panel pieces of the button bitmap: each drawn where the window shows it, so labels and wells
// line up with the controls and painted texts the record places over them.
#pragma once

#include "source/center/look/SkinCells.h"

#include <QPainter>

namespace skinart {

// Paints one piece of GetSkinPieces into its source rectangle, and nothing outside it.
void DrawPiece(QPainter& p, const tagSKIN_INFO& skin, const SKIN_PIECE_INFO& piece);

} // namespace skinart
