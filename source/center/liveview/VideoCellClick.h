// Message 9424 to the main window: a click on a cell of the live or played video. Its lparam holds
// the kind of click in the high 16 bits and, in the low 16, the cell's picture: site slot x 256 +
// camera for a live cell, the cell's number for a played one, 0xFFFF when the click names none.
// Pack and Unpack are the one packing and the one reading of that word.
#pragma once

#include <cstdint>

struct VideoCellClick {
    static constexpr int kNoPicture = 0xFFFF;

    int kind = 0;
    int picture = kNoPicture; // the low word

    static constexpr int LivePicture(int site, int camera) { return site * 256 + camera; }
    constexpr int Site() const { return (picture >> 8) & 0xFF; }
    constexpr int Camera() const { return picture & 0xFF; }

    constexpr intptr_t Pack() const {
        return static_cast<intptr_t>((static_cast<uint32_t>(kind) << 16) |
                                     (static_cast<uint32_t>(picture) & 0xFFFF));
    }
    static constexpr VideoCellClick Unpack(intptr_t word) {
        const auto bits = static_cast<uint32_t>(word);
        return {static_cast<int>((bits >> 16) & 0xFFFF), static_cast<int>(bits & 0xFFFF)};
    }
};
