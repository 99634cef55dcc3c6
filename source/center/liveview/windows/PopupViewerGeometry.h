// The arithmetic of the popup viewers, apart from any window: the grid of the cells, the division
// a camera count calls for, the shown width of a decoded picture, the zoom box's steps, the mosaic
// cell a live picture belongs to, the mouse PTZ zones and the dome packet they send.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace popupview {

inline constexpr int kCells = 16;

// Side of the a x a grid for count cameras: from 2 (popup mode) or 1 (single window), grown while
// the side is at most 5 and the grid holds fewer cells than cameras.
int GridSide(int count, bool popupMode);
// The division the popup frame uses for count cameras: 4 up to 4, 9 up to 9, else 16.
int DivisionForCount(int count);
int BitCount(uint32_t mask);

// How a decoded picture w pixels wide is kept: the shown width, whether it is halved first and how
// many columns are then taken from the start of each row (0: all).
struct ShownWidth {
    int width = 0;
    bool halved = false;
    int columns = 0;
};
ShownWidth ShownWidthFor(int sourceWidth, bool fullWidth);
// Writes the shown picture (shownWidth x height YUY2) from a source picture of sourceWidth. dst
// holds shown.width x height x 2 bytes; src sourceWidth x height x 2.
void ReduceYuy2(const BYTE* src, int sourceWidth, int height, const ShownWidth& shown, BYTE* dst);

// The part of a picture that is shown (picture pixels).
struct ZoomBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ZoomBox&) const = default;
};
// One step in on the point p of the view v over a W x H picture; siteModelF is the site model
// 0x81002003 with its own steps. The box stays inside the picture.
ZoomBox ZoomInBox(const ZoomBox& box, POINT p, const RECT& v, int W, int H, bool siteModelF);
ZoomBox ZoomOutBox(const ZoomBox& box, int W, int H, bool siteModelF);
ZoomBox PanBox(const ZoomBox& box, int dx, int dy, const RECT& v, int W, int H);
// Moves the box back into the W x H picture (and no larger than it).
ZoomBox ClampBox(const ZoomBox& box, int W, int H);

// The rank of mosaic cell c among the cells in use, and the camera (0-based) of site whose cell
// masks place it there; -1 / 16 when there is none.
struct MosaicPlace {
    int cell = -1;
    int camera = kCells;
};
MosaicPlace MapCurrentScreenCell(int c, uint16_t screenMask, uint16_t siteCellMask, uint16_t siteCameraMask);

// The dome packet of one mouse PTZ command for cell (0-based): 2, cell + 1, command, value,
// parameter, their sum's low byte, ten bytes 0xFF.
std::array<BYTE, 16> PtzPacket(int cell, int command, int value, int parameter);

// Commands of mouse PTZ: command 1 moves (its value the direction), command 14 sets the speed.
inline constexpr int kPtzMove = 1;
inline constexpr int kPtzSpeed = 14;
inline constexpr int kPtzStop = 0;
inline constexpr int kPtzRight = 1;
inline constexpr int kPtzLeft = 2;
inline constexpr int kPtzUp = 4;
inline constexpr int kPtzDown = 8;

// What a held button at (x, y) of a W x H area sends: a speed (g, or -1 in the middle third) and
// the directions in order, with the cursor of the zone (0 outside every zone).
struct PtzZone {
    int speed = -1;
    std::vector<int> directions;
    int cursor = 0;
};
PtzZone MousePtzZone(int x, int y, int W, int H);

} // namespace popupview
