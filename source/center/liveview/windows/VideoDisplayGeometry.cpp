/*
 * Turns camera masks, picture sizes, mouse points and zoom modes into rectangles, texts and
 * packets by integer arithmetic, keeping no state between calls. The mosaic functions share one
 * rule: set mask bits are taken in order and the k-th gets grid position k, so cells, overlay
 * tiles and visibility agree when callers pass the same division and mask. Picture widths split at
 * 384 pixels, which selects a 340 or 680 column view. Zoom and pan edit a source rectangle that
 * the caller owns and passes back in for the next step.
 */
#include "source/center/liveview/windows/VideoDisplayGeometry.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace videodisplay {

namespace {

bool LaysOutCells(int division) {
    return division == 4 || division == 9 || division == 16;
}

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

// Grid positions the mosaic counts as taken beyond its cameras, for the divisions whose cells
// do not fill their 4 x 4 grid.
struct DivisionExtra {
    int division;
    int extra;
};
// Six cameras in division 6 count as 6 + 3 = 9 taken positions, so logos fill 9..15; ten and
// thirteen cameras both come to 16 and leave no logo.
constexpr DivisionExtra kExtraPositions[] = {{6, 3}, {10, 6}, {13, 3}};

// Sizes of the recorders' block-size table, index 1..11.
constexpr SIZE kRecordedSizes[] = {{160, 120}, {192, 144}, {320, 240}, {384, 288}, {640, 480}, {720, 480},
                                   {768, 576}, {640, 240}, {720, 240}, {768, 288}, {360, 240}};

constexpr BYTE kNone = 0xFF;
// The first matching zone wins: the y ranges overlap between 201 and 219.
constexpr PtzZone kZones[] = {
    {591, 879, 1, 219, {kMoveRight, kMoveUp}, 4227},     {591, 879, 201, 439, {kMoveRight, kNone}, 4224},
    {591, 879, 441, 659, {kMoveRight, kMoveDown}, 4223}, {1, 294, 1, 219, {kMoveLeft, kMoveUp}, 4234},
    {1, 294, 201, 439, {kMoveLeft, kNone}, 4231},        {1, 294, 441, 659, {kMoveLeft, kMoveDown}, 4225},
    {296, 589, 1, 219, {kMoveUp, kNone}, 4236},          {296, 589, 201, 439, {kMoveStop, kNone}, 4235},
    {296, 589, 441, 659, {kMoveDown, kNone}, 4232},
};
constexpr RECT kCentreBox = {341, 231, 439, 429}; // inclusive
constexpr POINT kPtzCentre = {440, 330};

// Zoom and pan steps by the width shown: {minimum width, horizontal, vertical (before the halving)}.
struct ZoomSteps {
    int from;
    int horizontal;
    int vertical;
};
// Ordered from wide to narrow because StepsFor takes the first entry whose minimum is met. At
// exactly 340 or 170 wide, zooming in uses the smaller step and zooming out the larger one.
constexpr ZoomSteps kZoomInSteps[] = {{341, 34, 24}, {171, 17, 12}, {0, 8, 6}};
constexpr ZoomSteps kZoomOutSteps[] = {{340, 34, 24}, {170, 17, 12}, {0, 8, 6}};

const ZoomSteps& StepsFor(const ZoomSteps (&steps)[3], int width) {
    for (const ZoomSteps& s : steps)
        if (width >= s.from)
            return s;
    return steps[2];
}

// Brings one side of the rectangle back inside 0..limit: a negative start moves both edges up
// (the end no further than the limit), an end past the limit moves both back (the start no
// lower than 0).
void BringInside(LONG& start, LONG& end, int limit) {
    // With limit 680, -34..646 becomes 0..680 and 20..700 also becomes 0..680. The length survives
    // unless it exceeds the limit; then the side ends as 0..limit.
    if (start < 0) {
        end = std::min<LONG>(end - start, limit);
        start = 0;
    }
    if (end > limit) {
        const LONG excess = end - limit;
        end = limit;
        start = std::max<LONG>(start - excess, 0);
    }
}

} // namespace

int GridSide(int division) {
    switch (division) {
    case 1:
        return 1;
    case 4:
        return 2;
    case 9:
        return 3;
    default:
        return 4;
    }
}

// Integer division drops the remainder: 1000 wide with side 3 gives cells of 333, and the last
// column ends at 999. Position 5 with side 3 is column 2, row 1. The clamp of side to 1 prevents a
// division by zero.
RECT GridCellRect(int position, int side, int width, int height) {
    side = std::max(side, 1);
    const int cw = width / side, ch = height / side;
    const int left = (position % side) * cw, top = (position / side) * ch;
    return RECT{left, top, left + cw, top + ch};
}

int DivisionForCount(int cameras) {
    return cameras <= 4 ? 4 : cameras <= 9 ? 9 : 16;
}

int CountCameras(WORD mask) {
    return std::popcount(static_cast<unsigned>(mask));
}

// The position k advances on set bits alone, so mask 0b1010 puts camera 1 at position 0 and camera
// 3 at position 1. More cameras than the division holds get rectangles below the display;
// IsCellVisible is the test that rules them out.
bool ComputeCellRects(int division, WORD mask, int width, int height, RECT (&rects)[kCells]) {
    if (!LaysOutCells(division))
        return false;
    const int side = GridSide(division);
    int k = 0;
    for (int n = 0; n < kCells; ++n)
        rects[n] = (mask >> n) & 1 ? GridCellRect(k++, side, width, height) : RECT{0, 0, 0, 0};
    return true;
}

// The origins are zeroed before the checks, so an unsupported division or a zero divisor still
// leaves defined values.
void TileOrigins(int division, WORD mask, int cellWidth, int cellHeight, int divisorX, int divisorY,
                 POINT (&origins)[kCells]) {
    for (POINT& o : origins)
        o = POINT{0, 0};
    if (!LaysOutCells(division) || divisorX == 0 || divisorY == 0)
        return;
    const int side = GridSide(division);
    auto place = [&](int camera, int k) {
        // Multiplies before dividing to keep precision: column 1 with cell width 340 and divisor 2
        // lies at 170.
        origins[camera] = POINT{(k % side) * cellWidth / divisorX, (k / side) * cellHeight / divisorY};
    };
    int k = 0;
    for (int n = 0; n < kCells; ++n)
        if ((mask >> n) & 1)
            place(n, k++);
    // Division 4 with mask 0b101 gives cameras 0 and 2 the positions 0 and 1, then cameras 1 and 3
    // the positions 2 and 3; cameras 4..15 stay at 0,0.
    for (int n = 0; n < kCells && k < division; ++n)
        if (!((mask >> n) & 1))
            place(n, k++);
}

// Neighbouring cells share an edge coordinate, and since edges count as inside, a point on one
// goes to the lower-numbered camera.
int HitTestCell(const RECT (&rects)[kCells], WORD mask, POINT p) {
    for (int n = 0; n < kCells; ++n) {
        // A camera outside the mask has the rectangle 0,0,0,0, which with inclusive edges would
        // still catch the point 0,0.
        if (!((mask >> n) & 1))
            continue;
        const RECT& r = rects[n];
        if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
            return n;
    }
    return kCells;
}

bool IsCellVisible(int cell, WORD mask, int division, bool playback) {
    if (playback)
        return true;
    if (cell < 0 || cell >= kCells)
        return false;
    // The mask is cut to the bits below the cell. With mask 0x001F and division 4, cell 4 has four
    // cameras before it and is hidden, while cell 3 has three and shows. The range check above
    // keeps the shift count valid.
    const int before = CountCameras(static_cast<WORD>(mask & ((1u << cell) - 1)));
    return before < division;
}

int TileShift(int width) {
    // Zero is also divisible by 360, so the width > 0 test sends an unknown width to the shift of
    // 10.
    if (width > 0 && width % 360 == 0)
        return 0;
    return width <= 384 ? 10 : 20;
}

RECT ZoomedPictureSource(int width, int height) {
    const int full = width <= 384 ? 340 : 680;
    const int shift = TileShift(width);
    // A 320 wide picture with shift 10 ends at 330, short of 340, so the view is 10..330. A 352
    // wide one would end at 362 and gets 0..340; 640 gives 20..660.
    if (width > 0 && shift + width < full)
        return RECT{shift, 0, shift + width, height};
    return RECT{0, 0, full, height};
}

// Works in two stages: the tile's flags choose the scale, offset and column range that put the
// picture on the plane, then the visible overlap is taken back to picture pixels and forward into
// the cell. The entry check also keeps the later divisions by the source size from dividing by
// zero. `part` is written before the last test, so use it only when the result is true.
bool TilePicturePart(const TilePlacement& tile, int width, int height, const RECT& source, const RECT& cell,
                     PicturePart& part) {
    if (width < 2 || height < 1 || source.right <= source.left || source.bottom <= source.top ||
        cell.right <= cell.left || cell.bottom <= cell.top)
        return false;
    // Plane column of picture column px: origin.x + offset + (px - first) * num / den, for the
    // picture's columns first..last; plane row of picture row py: origin.y + py * rowNum / rowDen.
    int num = 1, den = 1, rowNum = 1, rowDen = 1;
    // `last` is exclusive: the picture contributes last - first columns. `offset` shifts the tile
    // right on the plane, while `first` drops columns on the left.
    int first = 0, last = width, rows = height, offset = 0;
    const bool cut360 = width % 360 == 0;
    // Columns of the groups of four a halving or doubling step takes from `from` up to `limit`.
    const auto groups = [&](int from, int limit) {
        // With width 170 and limit 170 the limit rounds up to 43 groups, but the picture holds 42,
        // so 168 columns are taken.
        if (limit <= 0 || width - from < 4)
            return 0;
        return std::min((limit + 3) / 4, (width - from) / 4) * 4;
    };
    if (tile.fullScale) {
        if ((tile.enlarged && width <= 384) || (width < 192 && !tile.keepWidth)) {
            num = rowNum = 2;
            last = groups(0, width);
        } else if (width <= 384 || tile.keepWidth) {
            const int cut = cut360 ? (width <= 384 ? 20 : 40) : 0;
            if (tile.shift >= 0) {
                offset = tile.shift;
                last = width - cut;
            } else {
                // A negative shift trims both sides: width 352 with shift -10 keeps columns
                // 10..342.
                first = -tile.shift;
                last = width + tile.shift;
            }
        } else {
            // Only the columns are halved here; the rows stay at full count. Width 704 with shift
            // 20 becomes 352 plane columns starting at 10, since the shift is halved with them.
            den = 2;
            if (tile.shift >= 0) {
                offset = tile.shift / 2;
                // A width that is a multiple of 360 loses its right-hand 40 columns before halving.
                last = groups(0, width - (cut360 ? 40 : 0));
            } else {
                first = -tile.shift;
                // Width 704 with shift -20 starts at column 20 and takes 664 columns, ending at
                // 684.
                last = first + groups(first, width + 2 * tile.shift);
            }
        }
    } else if (!tile.enlarged) {
        // The rows are cut to an even number so that halving leaves no odd row over. An enlarged
        // tile skips this branch and keeps the 1:1 scale set above.
        den = rowDen = 2;
        last = groups(0, width);
        rows = height / 2 * 2;
    }
    if (last - first < 2 || rows < 1)
        return false;
    const int64_t planeLeft = int64_t(tile.origin.x) + offset, planeTop = tile.origin.y;
    const int64_t planeRight = planeLeft + int64_t(last - first) * num / den;
    const int64_t planeBottom = planeTop + int64_t(rows) * rowNum / rowDen;
    // What of the picture's plane rectangle the view shows, inside the plane.
    const int64_t left = std::max<int64_t>({planeLeft, source.left, 0});
    const int64_t top = std::max<int64_t>({planeTop, source.top, 0});
    const int64_t right = std::min<int64_t>({planeRight, source.right, tile.plane.cx});
    const int64_t bottom = std::min<int64_t>({planeBottom, source.bottom, tile.plane.cy});
    if (right <= left || bottom <= top)
        return false;
    // Back to picture pixels: whole pixel pairs inside what shows.
    int64_t pl = first + ((left - planeLeft) * den + num - 1) / num;
    // The left edge was rounded up and this one rounds down, so no pixel lying partly outside the
    // view is taken. In a doubled picture, plane columns 5..11 yield picture columns 3..5.
    int64_t pr = first + (right - planeLeft) * den / num;
    // Two neighbouring pixels share their colour samples in packed YUV 4:2:2, so the cut starts on
    // an even column and holds an even count: 3..9 becomes 4..8.
    pl += pl & 1;
    pr -= (pr - pl) & 1;
    const int64_t pt = ((top - planeTop) * rowDen + rowNum - 1) / rowNum;
    const int64_t pb = std::min<int64_t>(height, (bottom - planeTop) * rowDen / rowNum);
    if (pr - pl < 2 || pb <= pt)
        return false;
    part.picture = RECT{LONG(pl), LONG(pt), LONG(pr), LONG(pb)};
    // Where those pixels lie on the plane, and so in the cell.
    const int64_t sw = source.right - source.left, sh = source.bottom - source.top;
    const int64_t cw = cell.right - cell.left, ch = cell.bottom - cell.top;
    // A column goes to the plane first, then by the ratio of cell width to view width: plane
    // column 170 of a 0..340 view lands at 200 in a cell 400 wide starting at 0.
    const auto cellX = [&](int64_t px) {
        const int64_t x = planeLeft + (px - first) * num / den;
        return LONG(cell.left + (x - source.left) * cw / sw);
    };
    const auto cellY = [&](int64_t py) {
        const int64_t y = planeTop + py * rowNum / rowDen;
        return LONG(cell.top + (y - source.top) * ch / sh);
    };
    part.place = RECT{cellX(pl), cellY(pt), cellX(pr), cellY(pb)};
    // Scaling into a very small cell can round both edges to the same value, which counts as
    // nothing shown.
    return part.place.right > part.place.left && part.place.bottom > part.place.top;
}

// An empty mask in a division without extras gives the whole grid, five cameras in division 9 give
// positions 5..8, and a full grid gives none.
std::vector<int> LogoPositions(int division, WORD mask) {
    const int side = GridSide(division), total = side * side;
    int count = CountCameras(mask);
    for (const DivisionExtra& e : kExtraPositions)
        if (e.division == division)
            count += e.extra;
    std::vector<int> positions;
    if (count == 0) {
        for (int p = 0; p < total; ++p)
            positions.push_back(p);
    } else if (count % total != 0) {
        for (int p = count; p < total; ++p)
            positions.push_back(p);
    }
    return positions;
}

// The index counts from 1, so 0 and values past the table fall through to the picture's own size.
SIZE RecordedSize(int blockIndex, SIZE picture) {
    if (blockIndex >= 1 && blockIndex <= static_cast<int>(std::size(kRecordedSizes)))
        return kRecordedSizes[blockIndex - 1];
    if (picture.cx == 640 && picture.cy == 240)
        return SIZE{640, 480};
    return picture;
}

// Camera 4 named Gate gives "C05[Gate]"; an empty name still prints its brackets. The precision of
// 40 keeps the text within the buffer.
std::string FormatCaption(int camera, const char* name) {
    char text[64];
    if (name != nullptr)
        std::snprintf(text, sizeof text, "C%.2d[%.40s]", camera + 1, name);
    else
        std::snprintf(text, sizeof text, "C%.2d", camera + 1);
    return text;
}

std::string FormatTimeLine(const SYSTEMTIME& t, int sequence) {
    char text[64];
    int n = std::snprintf(text, sizeof text, " %04d/%02d/%02d-%02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                          t.wHour, t.wMinute, t.wSecond);
    // snprintf returns the length the full text needs, so both tests must hold before appending at
    // text + n. Sequence 3 is padded to "- 3".
    if (sequence >= 0 && n > 0 && n < static_cast<int>(sizeof text))
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "-%2d", sequence);
    return text;
}

// A 704 x 288 picture is placed as 704 x 576. One larger than the area gets edges outside it,
// which NextLiveZoomStep clips.
RECT CentredPicture(const RECT& area, SIZE picture) {
    const int w = picture.cx;
    const int h = picture.cx > 384 && picture.cy <= 288 ? 2 * picture.cy : picture.cy;
    const int left = area.left + (Width(area) - w) / 2, top = area.top + (Height(area) - h) / 2;
    return RECT{left, top, left + w, top + h};
}

ZoomStep NextLiveZoomStep(const RECT& current, int textHeight, const RECT& liveArea, SIZE picture) {
    // The zoomed picture never leaves the live area: the main window's buttons lie around it.
    if (Width(current) >= Width(liveArea) || Height(current) >= Height(liveArea)) {
        const RECT centred = CentredPicture(liveArea, picture);
        return {RECT{std::max(centred.left, liveArea.left), std::max(centred.top, liveArea.top),
                     std::min(centred.right, liveArea.right), std::min(centred.bottom, liveArea.bottom)},
                10};
    }
    const RECT grown{current.left - 40, current.top - 30, current.right + 40, current.bottom + 30};
    if (Width(grown) >= Width(liveArea) || Height(grown) >= Height(liveArea))
        return {liveArea, 18};
    const int centredTop = CentredPicture(liveArea, picture).top;
    // The text height follows the number of steps taken from the centred size, found from the top
    // edge: one step up (30) gives 11, six give 16. A top that matches none keeps the caller's
    // height.
    for (int i = 1; i <= 6; ++i)
        if (grown.top == centredTop - 30 * i)
            textHeight = 10 + i;
    return {grown, textHeight};
}

// Works on a copy of the source and stores it at the end, so each early false leaves the caller's
// rectangle as it was.
bool ZoomSourceRect(const RECT& display, SIZE picture, RECT& source, int x, int y, int mode, POINT drag) {
    const int W = Width(display), H = Height(display);
    const int w = picture.cx, h = picture.cy;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return false;
    const int half = w <= 340 ? 1 : 2;
    const int fullWidth = w <= 384 ? 340 : 680;
    RECT r = source;
    switch (mode) {
    case kZoomIn: {
        // The narrowest view that can still be zoomed is 86 columns for pictures up to 340 wide
        // and 49 for wider ones.
        const int d = Width(r);
        if (d < 86 && (d < 49 || half != 2))
            return false;
        const ZoomSteps& s = StepsFor(kZoomInSteps, d);
        int hs = s.horizontal, vs = s.vertical / half;
        // Positive when the click lies left of the centre. dx and dy are the click's distance from
        // the centre in source pixels.
        const int g = W / 2 - x;
        const bool below = y > H / 2;
        int dx = std::abs(d * g / W);
        int dy = std::abs((H / 2 - y) * Height(r) / H);
        // Capping at the step keeps the new view inside the old one. Once one axis passes its
        // step, both take the full step and the view shrinks onto a corner: 0..680 clicked at the
        // far right becomes 68..680.
        if (dx > hs || dy > vs) {
            dx = hs;
            dy = vs;
        }
        if (g < 1) {
            r.left += hs + dx;
            r.right += dx - hs;
        } else {
            r.left += hs - dx;
            r.right -= hs + dx;
        }
        r.top += below ? vs + dy : vs - dy;
        r.bottom -= below ? vs - dy : vs + dy;
        break;
    }
    case kZoomOut: {
        if (Width(r) >= w || Height(r) >= h)
            return false;
        const int d = Width(r);
        if (d < 40)
            return false;
        const ZoomSteps& s = StepsFor(kZoomOutSteps, d);
        const int hs = s.horizontal, vs = s.vertical / half;
        r = RECT{r.left - hs, r.top - vs, r.right + hs, r.bottom + vs};
        // Growing 0..612 by 34 gives -34..646, which is moved back to 0..680, so a view at the
        // border grows inwards.
        BringInside(r.left, r.right, fullWidth);
        BringInside(r.top, r.bottom, h);
        break;
    }
    case kZoomPan: {
        const int dx0 = drag.x - x, dy0 = drag.y - y;
        if (std::abs(dx0) <= 4 && std::abs(dy0) <= 3)
            return false;
        // Mouse distance is scaled to source pixels: 20 to the right on an 880 wide display
        // showing 440 columns moves the view 10 to the left, so the picture follows the mouse.
        const int mx = dx0 * Width(r) / W, my = dy0 * Height(r) / H;
        r = RECT{r.left + mx, r.top + my, r.right + mx, r.bottom + my};
        BringInside(r.left, r.right, fullWidth);
        BringInside(r.top, r.bottom, h);
        break;
    }
    default:
        return false;
    }
    source = r;
    return true;
}

// Values between the five steps count as 0, so 97 gives the same level as 100.
int BrightnessLevelFromSpinner(int value) {
    if (value > 110)
        return 2;
    if (value < 90)
        return -2;
    switch (value) {
    case 90:
        return -2;
    case 95:
        return -1;
    case 105:
        return 1;
    case 110:
        return 2;
    default:
        return 0;
    }
}

int SpinnerFromBrightnessLevel(int level) {
    return 100 + 5 * std::clamp(level, -2, 2);
}

// The result points into the constant table, so the caller doesn't own it. Points in the gaps
// between zones, such as x 295 or y 440, give null.
const PtzZone* PtzZoneAt(POINT p) {
    for (const PtzZone& z : kZones)
        if (p.x >= z.left && p.x <= z.right && p.y >= z.top && p.y <= z.bottom)
            return &z;
    return nullptr;
}

// The cap lets the speed fit the one-byte field of a dome packet. The point 500,500 is 60 and 170
// from the centre and gives 170.
int PtzSpeed(POINT p) {
    if (p.x >= kCentreBox.left && p.x <= kCentreBox.right && p.y >= kCentreBox.top &&
        p.y <= kCentreBox.bottom)
        return -1;
    const int sx = std::min(std::abs(p.x - kPtzCentre.x), 255);
    const int sy = std::min(std::abs(p.y - kPtzCentre.y), 255);
    return std::max(sx, sy);
}

DomePacket MakeDomePacket(int cell, BYTE command, BYTE value, BYTE parameter) {
    DomePacket p;
    p.fill(0xFF);
    p[0] = 2;
    p[1] = static_cast<BYTE>(cell);
    p[2] = command;
    p[3] = value;
    p[4] = parameter;
    // The sum keeps its low byte: cell 1 with command 14 and 255 twice adds up to 527 and is
    // stored as 15.
    p[5] = static_cast<BYTE>(p[0] + p[1] + p[2] + p[3] + p[4]);
    return p;
}

} // namespace videodisplay
