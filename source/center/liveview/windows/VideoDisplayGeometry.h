// The display window's arithmetic, free of windows: the division grid and its cells, the overlay
// tile origins and shifts, which grid positions show the logo, the recorded picture sizes, the
// cell texts, the live zoom steps of the right button, the playback zoom and pan of the shown
// part of a picture, the brightness levels, and the mouse PTZ zones and dome packets.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <string>
#include <vector>

namespace videodisplay {

inline constexpr int kCells = 16;
// The overlay tile of one cell in the mosaic.
inline constexpr int kTileWidth = 340;
inline constexpr int kTileHeight = 240;

// Grid side of a division: 1 for 1, 2 for 4, 3 for 9, 4 for 6, 10, 13 and 16.
int GridSide(int division);
// Grid position k of a display of that size: cells of (width / side) x (height / side).
RECT GridCellRect(int position, int side, int width, int height);
// Division for that many cameras: 4 up to 4, 9 up to 9, else 16.
int DivisionForCount(int cameras);
int CountCameras(WORD mask);
// The k-th camera of the mask (in camera order) gets grid position k; a camera outside it the
// empty rectangle. Only divisions 4, 9 and 16 lay cells out: false, rects untouched, for others.
bool ComputeCellRects(int division, WORD mask, int width, int height, RECT (&rects)[kCells]);
// Tile origins of the overlay: all 0,0; for divisions 4, 9 and 16 the k-th camera of the mask
// at ((k mod s) x cellWidth / divisorX, (k div s) x cellHeight / divisorY), and, while fewer than
// `division` cameras are in the mask, the cameras outside it on the following positions.
void TileOrigins(int division, WORD mask, int cellWidth, int cellHeight, int divisorX, int divisorY,
                 POINT (&origins)[kCells]);
// The first camera of the mask whose cell contains the point (edges included); 16 when none.
int HitTestCell(const RECT (&rects)[kCells], WORD mask, POINT point);
// A cell is drawn in live view while fewer than `division` cameras of the mask precede it.
bool IsCellVisible(int cell, WORD mask, int division, bool playback);
// Horizontal shift of a tile for a picture of that width: 0 for multiples of 360, else 10 up to
// 384 and 20 above.
int TileShift(int width);
// The part of the overlay that a zoomed picture of width x height shows: 340 (680 above 384
// pixels wide) columns from the left; a picture that ends before that, shift included, shows its
// own columns only, so it fills the display rectangle instead of a part of it.
RECT ZoomedPictureSource(int width, int height);
// How the mosaic places a cell's picture on its plane of tiles (the plane the cells' views are cut
// from): the tile's origin, the picture's shift (TileShift), whether the tile is in the enlarge
// set, the layout's full-scale and keep-width flags, and the plane's size (nothing beyond it shows).
struct TilePlacement {
    POINT origin{0, 0};
    int shift = 0;
    bool enlarged = false;
    bool fullScale = true;
    bool keepWidth = false;
    SIZE plane{0, 0};
};
// Full scale: a picture narrower than 192 pixels (or in an enlarged tile, up to 384) is doubled
// in both directions; one up to 384 (or any, keeping the width) is taken as it is, shifted, less
// the right-hand 20 (40 above 384) columns of a width that is a multiple of 360; a wider one at
// half width, less the same 40 columns first. Otherwise an enlarged tile takes it as it is and
// the others at half size. The tile's column and row counts follow from whole pixel pairs (groups
// of four for the halved and doubled forms).
// The part of a width x height picture that a view of `source` (plane pixels) scaled into `cell`
// shows, in picture pixels starting on a pixel pair, and where in the cell it goes (the rest of
// the cell shows no picture). False when no part of the picture shows.
struct PicturePart {
    RECT picture;
    RECT place;
};
bool TilePicturePart(const TilePlacement& tile, int width, int height, const RECT& source, const RECT& cell,
                     PicturePart& part);
// Grid positions that show the logo for the division and mask.
std::vector<int> LogoPositions(int division, WORD mask);
// The size a picture had when recorded: the block-size table for index 1..11, else the picture's
// own size with 640 x 240 counted as 640 x 480.
SIZE RecordedSize(int blockIndex, SIZE picture);

// "C%.2d[%s]" with camera + 1 and the name, or "C%.2d" without a name (null).
std::string FormatCaption(int camera, const char* name);
// " %Y/%m/%d-%H:%M:%S", followed by "-%2d" of the sequence when it is 0 or more.
std::string FormatTimeLine(const SYSTEMTIME& time, int sequence = -1);

// The live zoom step of a right button on a zoomed cell: the window grows by 40 left and right
// and 30 up and down until it would be as wide or as high as the live area (the whole area, text
// height 18), and from there returns to the picture's own size centred in the area (text height
// 10), cut to the area when the picture is larger.
struct ZoomStep {
    RECT rect;
    int textHeight;
};
ZoomStep NextLiveZoomStep(const RECT& current, int textHeight, const RECT& liveArea, SIZE picture);
// The picture at its own size centred in the area (height doubled for pictures wider than 384
// and at most 288 high).
RECT CentredPicture(const RECT& area, SIZE picture);

// Playback zoom of the shown source rectangle within a picture of w x h: mode 1000 zooms in
// towards (x, y), 1001 zooms out, 1002 pans by the drag from `drag` to (x, y). False, source
// untouched, when nothing changes.
inline constexpr int kZoomIn = 1000;
inline constexpr int kZoomOut = 1001;
inline constexpr int kZoomPan = 1002;
bool ZoomSourceRect(const RECT& display, SIZE picture, RECT& source, int x, int y, int mode, POINT drag);

// Brightness level -2..2 of the search panel's spinner value (90, 95, 100, 105, 110).
int BrightnessLevelFromSpinner(int value);
int SpinnerFromBrightnessLevel(int level);

// ---- mouse PTZ -----------------------------------------------------------------------------

// Main-window client point of the live video area's origin: the zones are relative to it.
inline constexpr POINT kPtzOrigin = {13, 28};
inline constexpr BYTE kDomeMove = 1;
inline constexpr BYTE kDomeSpeed = 14;
inline constexpr BYTE kMoveStop = 0, kMoveRight = 1, kMoveLeft = 2, kMoveUp = 4, kMoveDown = 8;
inline constexpr BYTE kZoomInValue = 16, kZoomOutValue = 32;

struct PtzZone {
    int left, right, top, bottom; // inclusive
    BYTE moves[2];                // direction packets in order; 0xFF: none
    int cursor;
};
// The zone of a point (first match wins), null outside all zones.
const PtzZone* PtzZoneAt(POINT p);
// Speed of a point outside the centre box (the larger distance from 440, 330, capped at 255);
// -1 inside the box.
int PtzSpeed(POINT p);
// Packet of the dome input: 2, cell, command, value, parameter, their sum, ten bytes 0xFF.
using DomePacket = std::array<BYTE, 16>;
DomePacket MakeDomePacket(int cell, BYTE command, BYTE value, BYTE parameter);

} // namespace videodisplay
