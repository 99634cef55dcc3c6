// Icons and cursors of the windows, drawn with Qt by resource id: the status symbols of the site and
// alarm lists, the programs' own icon, and the zoom, pan and direction cursors of the video window.
#pragma once

#include <QImage>
#include <QPoint>

#include <vector>

namespace artwork {

// The resource ids of the icons and cursors the artwork has.
std::vector<int> IconIds();
std::vector<int> CursorIds();
// A 32 x 32 icon with transparency; null for an id the artwork lacks.
QImage DrawIcon(int id);
// A 32 x 32 cursor with transparency and its hot spot; null for an id the artwork lacks.
QImage DrawCursor(int id, QPoint& hotSpot);

} // namespace artwork
