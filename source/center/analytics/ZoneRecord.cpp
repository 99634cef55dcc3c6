#include "ZoneRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace analytics {

void ClearZone(tagZONE_SETUP& record, int i) {
    if (i < 0 || i >= kZones)
        return;
    std::memset(record.rect[i], 0, sizeof record.rect[i]);
    record.dwell[i] = kDefaultDwell;
    record.reserved2[i] = 0;
    record.gotoPreset[i] = 0;
    record.camera[i] = 0;
    record.cameraPreset[i] = 0;
    record.percent[i] = kDefaultPercent;
    record.output[i] = 0;
    std::memset(record.name[i], 0, sizeof record.name[i]);
}

std::string_view ZoneName(const tagZONE_SETUP& record, int i) {
    const char* field = record.name[i];
    return std::string_view(field, strnlen(field, sizeof record.name[i]));
}

void SetZoneName(tagZONE_SETUP& record, int i, std::string_view name) {
    std::memset(record.name[i], 0, sizeof record.name[i]);
    if (!name.empty()) // an empty view may carry no pointer at all
        std::memcpy(record.name[i], name.data(), std::min<size_t>(name.size(), kZoneNameChars));
}

bool ClampZone(Rect& r, Point origin, Size box, Size capture, Size minimum) {
    r = NormalizeRect(r);
    const int ox = origin.x, oy = origin.y;
    const int right = ox + box.cx, bottom = oy + box.cy;
    if (r.right < ox || r.left > right || r.bottom < oy || r.top > bottom)
        return false;
    if (r.left < ox) {
        r.left = ox;
        if (r.Width() < minimum.cx)
            r.right = r.left + minimum.cx;
    }
    if (r.top < oy) {
        r.top = oy;
        if (r.Height() < minimum.cy)
            r.bottom = r.top + minimum.cy;
    }
    if (r.right > right) {
        r.right = right;
        if (r.Width() < minimum.cx)
            r.left = r.right - minimum.cx;
    }
    if (r.bottom > bottom) {
        r.bottom = bottom;
        if (r.Height() < minimum.cy)
            r.top = r.bottom - minimum.cy;
    }
    // Sides in whole steps of 4 pixels, kept against the box edge they touch.
    if (r.Width() % 4 != 0) {
        if (r.right == right)
            r.left = r.right - 4 * (r.Width() / 4);
        else
            r.right = r.left + 4 * (r.Width() / 4);
    }
    if (r.Height() % 4 != 0) {
        if (r.bottom == bottom)
            r.top = r.bottom - 4 * (r.Height() / 4);
        else
            r.bottom = r.top + 4 * (r.Height() / 4);
    }
    const int shownWidth = capture.cx > 384 ? capture.cx / 2 : capture.cx;
    const int shownHeight = capture.cy > 288 ? capture.cy / 2 : capture.cy;
    r.left = std::max(r.left, ox + 4);
    r.top = std::max(r.top, oy + 4);
    r.right = std::min(r.right, ox + shownWidth - 4);
    r.bottom = std::min(r.bottom, oy + shownHeight - 4);
    return true;
}

bool ClampZones(Rect (&rects)[kZones], tagZONE_SETUP& record, Point origin, Size box, Size capture,
                Size minimum) {
    bool cleared = false;
    for (int i = 0; i < kZones; ++i) {
        if (rects[i].right == 0)
            continue;
        if (!ClampZone(rects[i], origin, box, capture, minimum)) {
            rects[i] = {};
            ClearZone(record, i);
            cleared = true;
        }
    }
    return cleared;
}

int ZoneBlocks(const Rect& rect) {
    // The rectangle may come from AstraZone.DAT as the site wrote it: its sides are taken in 64
    // bits, a rectangle with no inside has no block, and a count beyond an int is held there.
    const int64_t width = int64_t{rect.right} - rect.left, height = int64_t{rect.bottom} - rect.top;
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<int>(std::min<int64_t>((width / 10) * (height / 10), INT32_MAX));
}

int BlockCountFromPercent(int blocks, int percent) {
    // A percent read from the file may be any number: the count is held within an int.
    const double count = static_cast<double>(blocks) * percent / 100.0 + 0.02;
    return static_cast<int>(
        std::clamp(count, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

ZoneCount SpinZoneCount(int count, int position, int delta, int blocks, int percent) {
    if (delta != -1 || count >= position)
        count = position;
    else if (count != 0)
        --count;
    // A zone too small for one block has no share to show: the percent stays.
    if (blocks <= 0)
        return {count, percent};
    const double share = static_cast<double>(count) * 100.0 / blocks;
    if (share > 100.0)
        return {blocks, 100};
    return {count, static_cast<int>(share + 0.5)};
}

} // namespace analytics
