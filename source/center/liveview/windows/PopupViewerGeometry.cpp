#include "source/center/liveview/windows/PopupViewerGeometry.h"

#include "source/center/liveview/MosaicMasks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace popupview {

int GridSide(int count, bool popupMode) {
    int side = popupMode ? 2 : 1;
    while (side <= 5 && side * side < count)
        ++side;
    return side;
}

int DivisionForCount(int count) {
    if (count <= 4)
        return 4;
    return count <= 9 ? 9 : 16;
}

int BitCount(uint32_t mask) {
    return std::popcount(mask);
}

namespace {
// The shown width by the source width, with full width clear and set.
struct WidthRow {
    int upTo; // source widths up to this one (the last row has no bound)
    ShownWidth clear;
    ShownWidth full;
};
constexpr int kWhole = 0; // marks "the whole width" in the table below
constexpr WidthRow kWidths[] = {
    {320, {kWhole, false, 0}, {kWhole, false, 0}},
    {360, {340, false, 340}, {340, false, 340}},
    {384, {kWhole, false, 0}, {kWhole, false, 0}},
    {640, {-2, true, 0}, {kWhole, false, 0}}, // -2: half the source width
    {INT32_MAX, {340, true, 340}, {680, false, 680}},
};
} // namespace

ShownWidth ShownWidthFor(int w, bool fullWidth) {
    for (const WidthRow& row : kWidths) {
        if (w > row.upTo)
            continue;
        ShownWidth s = fullWidth ? row.full : row.clear;
        if (s.width == kWhole)
            s.width = w;
        else if (s.width == -2)
            s.width = w / 2;
        // A picture narrower than the columns taken keeps its own width.
        const int available = s.halved ? w / 2 : w;
        if (s.columns > available) {
            s.columns = available;
            s.width = available;
        }
        s.width &= ~1; // YUY2 rows hold pixel pairs
        if (s.columns)
            s.columns = s.width;
        return s;
    }
    return {};
}

void ReduceYuy2(const BYTE* src, int w, int h, const ShownWidth& shown, BYTE* dst) {
    const size_t srcRow = static_cast<size_t>(w) * 2;
    const size_t dstRow = static_cast<size_t>(shown.width) * 2;
    for (int y = 0; y < h; ++y) {
        const BYTE* s = src + srcRow * y;
        BYTE* d = dst + dstRow * y;
        if (!shown.halved) {
            std::memcpy(d, s, dstRow);
            continue;
        }
        // Each output pixel pair takes Y0 U of source pair 2k, Y0 of pair 2k + 1 and V of pair 2k.
        for (int k = 0; k < shown.width / 2; ++k) {
            const BYTE* g = s + 8 * k;
            d[4 * k + 0] = g[0];
            d[4 * k + 1] = g[1];
            d[4 * k + 2] = g[4];
            d[4 * k + 3] = g[3];
        }
    }
}

namespace {
struct ZoomSteps {
    int t1, t2, t3;
    int s1, s2, s3;
    int v1, v2, v3; // vertical steps
};
ZoomSteps StepsFor(int W, bool f) {
    ZoomSteps z{f ? 340 : 320, f ? 170 : 160, f ? 85 : 80, f ? 34 : 32, f ? 17 : 16, f ? 17 : 8, 24, 12,
                f ? 12 : 6};
    if (W > z.t1) {
        z.v1 /= 2;
        z.v2 /= 2;
        z.v3 /= 2;
    }
    return z;
}
} // namespace

ZoomBox ClampBox(const ZoomBox& box, int W, int H) {
    ZoomBox b = box;
    b.width = std::clamp(b.width, std::min(1, W), std::max(W, 0));
    b.height = std::clamp(b.height, std::min(1, H), std::max(H, 0));
    b.x = std::clamp(b.x, 0, std::max(W - b.width, 0));
    b.y = std::clamp(b.y, 0, std::max(H - b.height, 0));
    return b;
}

ZoomBox ZoomInBox(const ZoomBox& box, POINT p, const RECT& v, int W, int H, bool f) {
    const ZoomSteps z = StepsFor(W, f);
    int sx = 0, sy = 0;
    if (box.width > z.t1) {
        sx = z.s1;
        sy = z.v1;
    } else if (box.width > z.t2) {
        sx = z.s2;
        sy = z.v2;
    } else if (box.width > z.t3) {
        sx = z.s3;
        sy = z.v3;
    } else {
        return box;
    }
    const int vw = v.right - v.left, vh = v.bottom - v.top;
    const int cx = vw / 2 - p.x, cy = vh / 2 - p.y;
    const int dx = vw > 0 ? std::min(std::abs(cx * box.width / vw), sx) : 0;
    const int dy = vh > 0 ? std::min(std::abs(cy * box.height / vh), sy) : 0;
    ZoomBox b = box;
    b.x = cx > 0 ? b.x + sx - dx : b.x + sx + dx;
    b.y = cy > 0 ? b.y + sy - dy : b.y + sy + dy;
    b.width -= 2 * sx;
    b.height -= 2 * sy;
    // Kept inside the picture: a box past an edge would read rows the picture does not have.
    return ClampBox(b, W, H);
}

ZoomBox ZoomOutBox(const ZoomBox& box, int W, int H, bool f) {
    if (box.width >= W || box.height >= H)
        return box;
    const ZoomSteps z = StepsFor(W, f);
    int sx = 0, sy = 0;
    if (box.width >= z.t1) {
        sx = z.s1;
        sy = z.v1;
    } else if (box.width >= z.t2) {
        sx = z.s2;
        sy = z.v2;
    } else if (box.width >= z.t3 - z.s3) {
        sx = z.s3;
        sy = z.v3;
    } else {
        return box;
    }
    ZoomBox b = box;
    b.x -= sx;
    b.y -= sy;
    b.width += 2 * sx;
    b.height += 2 * sy;
    return ClampBox(b, W, H);
}

ZoomBox PanBox(const ZoomBox& box, int dx, int dy, const RECT& v, int W, int H) {
    if (std::abs(dx) <= 4 && std::abs(dy) <= 3)
        return box;
    const int vw = v.right - v.left, vh = v.bottom - v.top;
    ZoomBox b = box;
    if (vw > 0)
        b.x += dx * b.width / vw;
    if (vh > 0)
        b.y += dy * b.height / vh;
    return ClampBox(b, W, H);
}

MosaicPlace MapCurrentScreenCell(int c, uint16_t screenMask, uint16_t siteCellMask, uint16_t siteCameraMask) {
    MosaicPlace place;
    if (c < 0 || c >= kCells || !((screenMask >> c) & 1u))
        return place; // a cell the mosaic does not use has no holder
    place.cell = liveview::CountBitsUpTo(screenMask, c) - 1;
    place.camera = liveview::NthSetBit(siteCameraMask, liveview::CountBitsUpTo(siteCellMask, c));
    return place;
}

std::array<BYTE, 16> PtzPacket(int cell, int command, int value, int parameter) {
    std::array<BYTE, 16> p{};
    p[0] = 2;
    p[1] = static_cast<BYTE>(cell + 1);
    p[2] = static_cast<BYTE>(command);
    p[3] = static_cast<BYTE>(value);
    p[4] = static_cast<BYTE>(parameter);
    p[5] = static_cast<BYTE>(p[0] + p[1] + p[2] + p[3] + p[4]);
    std::fill(p.begin() + 6, p.end(), BYTE(0xFF));
    return p;
}

namespace {
// The nine zones of the area in thirds, by column and row, with their directions and cursors.
struct Zone {
    int column, row;
    int first, second; // directions; second 0: none
    int cursor;
};
constexpr Zone kZones[] = {
    {2, 0, kPtzRight, kPtzUp, 4227}, {2, 1, kPtzRight, 0, 4224}, {2, 2, kPtzRight, kPtzDown, 4223},
    {0, 0, kPtzLeft, kPtzUp, 4234},  {0, 1, kPtzLeft, 0, 4231},  {0, 2, kPtzLeft, kPtzDown, 4225},
    {1, 0, kPtzUp, 0, 4236},         {1, 1, kPtzStop, -1, 4235}, {1, 2, kPtzDown, 0, 4232},
};
// The third (0..2) strictly inside which v lies, -1 on a border or outside.
int ThirdOf(int v, int third) {
    for (int k = 0; k < 3; ++k)
        if (k * third < v && v < (k + 1) * third)
            return k;
    return -1;
}
} // namespace

PtzZone MousePtzZone(int x, int y, int W, int H) {
    PtzZone zone;
    const int a = W / 3, b = H / 3;
    if (a <= 0 || b <= 0)
        return zone;
    if (!(a < x && x < 2 * a && b < y && y < 2 * b)) {
        const double cx = 3.0 * a / 2, cy = 3.0 * b / 2;
        const int sx = std::min(255, static_cast<int>(std::abs(x - cx) / cx * 255));
        const int sy = std::min(255, static_cast<int>(std::abs(y - cy) / cy * 255));
        zone.speed = std::max(sx, sy);
    }
    const int column = ThirdOf(x, a), row = ThirdOf(y, b);
    for (const Zone& z : kZones) {
        if (z.column != column || z.row != row)
            continue;
        zone.directions.push_back(z.first);
        if (z.second > 0)
            zone.directions.push_back(z.second);
        zone.cursor = z.cursor;
    }
    return zone;
}

} // namespace popupview
