/*
 * Works out which cameras are latched, shown and enabled for a screen division, and keeps the
 * large-picture cameras of the record consistent with its masks. Cameras the user is not allowed
 * to see keep their place: they take up cells, cannot be latched, and are merged back when a mask
 * is rebuilt. A page latches from the stored mask, refreshes the buttons after a change, and turns
 * the latched set into a mask again.
 */
#include "source/center/setup/DivisionRules.h"

#include <bit>

namespace {

int LowestCamera(uint16_t mask, int except = 0) {
    for (int n = 1; n <= 16; ++n)
        if ((mask & (1u << (n - 1))) && n != except)
            return n;
    return 0;
}

bool Contains(uint16_t mask, int camera) {
    return camera >= 1 && camera <= 16 && (mask & (1u << (camera - 1)));
}

void KeepInMask(uint8_t& large, uint16_t mask) {
    if (!Contains(mask, large)) {
        const int lowest = LowestCamera(mask);
        large = static_cast<uint8_t>(lowest ? lowest : 1);
    }
}

// Cells left once the mask's cameras that are not allowed have taken theirs. Mask 0x0033 with
// allowed 0x000F and 4 cells leaves 2, as cameras 5 and 6 hold the others. The result can be
// negative, which callers treat as no room.
int FreeCells(uint16_t mask, int cells, uint16_t allowed) {
    return cells - std::popcount(static_cast<uint16_t>(mask & ~allowed));
}

// The first free candidates in use and allowed, in camera order.
uint16_t LatchFrom(uint16_t candidates, int free, const uint8_t bytes[16], uint16_t allowed) {
    uint16_t latched = 0;
    int count = 0;
    for (int c = 0; c < 16 && count < free; ++c)
        if ((candidates & (1u << c)) && bytes[c] != 0 && (allowed & (1u << c))) {
            latched |= static_cast<uint16_t>(1u << c);
            ++count;
        }
    return latched;
}

} // namespace

int DivisionIndex(int cells) {
    for (int i = 0; i < 6; ++i)
        if (kDivisionCells[i] == cells)
            return i;
    return -1;
}

// The first large camera of the 10 division is settled before the second, which depends on it.
// With awMask[3] = 0x000C and both set to 1, each becomes 3 and the last step moves the second to
// 4.
void NormaliseRecord(tagDC_SETUP& r) {
    for (uint8_t* large : {&r.bLarge6, &r.bLarge10a, &r.bLarge10b, &r.bLarge13})
        if (*large == 0 || *large > 16)
            *large = 1;
    KeepInMask(r.bLarge6, r.awMask[1]);
    KeepInMask(r.bLarge13, r.awMask[4]);
    KeepInMask(r.bLarge10a, r.awMask[3]);
    if (!Contains(r.awMask[3], r.bLarge10b)) {
        const int lowest = LowestCamera(r.awMask[3]);
        // With an empty mask there is no camera to take, so a number different from the first one
        // is used.
        r.bLarge10b = static_cast<uint8_t>(lowest ? lowest : (r.bLarge10a == 1 ? 2 : 1));
    }
    if (r.bLarge10a == r.bLarge10b) {
        const int other = LowestCamera(r.awMask[3], r.bLarge10a);
        // When the mask holds a single camera there is no other, and both stay equal.
        if (other)
            r.bLarge10b = static_cast<uint8_t>(other);
    }
}

uint8_t CountExtraCameras(const tagDC_SETUP& record) {
    return static_cast<uint8_t>(std::popcount(record.wExtraMask));
}

CameraLatchState ButtonsForLatched(uint16_t latched, uint16_t mask, int cells, const uint8_t bytes[16],
                                   uint16_t allowed) {
    CameraLatchState state;
    state.latched = latched;
    uint16_t usable = 0;
    for (int c = 0; c < 16; ++c) {
        // Showing a button looks at the low four bits only, while using the camera needs any bit
        // of the byte and the user's permission.
        if (bytes[c] & 0x0F)
            state.shown |= static_cast<uint16_t>(1u << c);
        if (bytes[c] != 0 && (allowed & (1u << c)))
            usable |= static_cast<uint16_t>(1u << c);
    }
    // The 16 division is never full.
    const bool full = cells != 16 && std::popcount(latched) >= FreeCells(mask, cells, allowed);
    // In a full division only latched buttons stay enabled, so a camera must be released before
    // another can be chosen.
    state.enabled = full ? latched : usable;
    return state;
}

CameraLatchState LatchCameras(uint16_t mask, int cells, const uint8_t bytes[16], uint16_t allowed) {
    const uint16_t latched = LatchFrom(mask, FreeCells(mask, cells, allowed), bytes, allowed);
    return ButtonsForLatched(latched, mask, cells, bytes, allowed);
}

// The user's choice replaces only the allowed bits. Latched 0x0001 with mask 0x0033 and allowed
// 0x000F gives 0x0031: camera 2 goes, cameras 5 and 6 stay.
uint16_t MaskFromLatched(uint16_t latched, uint16_t mask, uint16_t allowed) {
    return static_cast<uint16_t>((latched & allowed) | (mask & ~allowed));
}

void ApplyDefault(tagDC_SETUP& r, int cells, const uint8_t bytes[16], uint16_t allowed) {
    const int index = DivisionIndex(cells);
    if (index >= 0) {
        const uint16_t mask = r.awMask[index];
        // Every camera is a candidate here, so the free cells fill from camera 1 upwards whatever
        // was chosen before. An unknown cell count leaves all masks alone.
        r.awMask[index] = MaskFromLatched(LatchFrom(0xFFFF, FreeCells(mask, cells, allowed), bytes, allowed),
                                          mask, allowed);
    }
    int first = 0, second = 0;
    for (int c = 0; c < 16; ++c)
        if (bytes[c] != 0 && (allowed & (1u << c))) {
            if (!first)
                first = c + 1;
            else if (!second) {
                second = c + 1;
                break;
            }
        }
    // The large cameras are reset for all divisions, not just the one given: the first usable
    // camera for three of them and the second for bLarge10b, with 1 when there is none.
    r.bLarge6 = r.bLarge13 = r.bLarge10a = static_cast<uint8_t>(first ? first : 1);
    r.bLarge10b = static_cast<uint8_t>(second ? second : 1);
}
