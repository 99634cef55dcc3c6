// The screen division page's rules that decide bytes: which mask and large cells a division
// has, the repair of a fetched record, which camera buttons latch, and the count at offset 18.
//
// Cameras the user may not see keep the bits the site sent: the page neither shows nor changes
// them, and they still take their cells of the division.
#pragma once

#include "source/center/setup/SetupRecords.h"

// The six divisions by their cell counts, in record order.
inline constexpr int kDivisionCells[6] = {4, 6, 9, 10, 13, 16};
// The mask index of a division (0..5), or -1 for a cell count that is none of the six.
int DivisionIndex(int cells);
// The mask of the cameras the user may see: bit n-1 for camera n (camState -1: all).
inline uint16_t AllowedMaskOf(int camState) {
    return static_cast<uint16_t>(camState & 0xFFFF);
}
// Repairs a record before it is shown or sent: large-cell numbers outside 1..16 become 1, a
// large cell not in its division's mask becomes the mask's lowest camera (1 when empty; for the
// second cell of the 10 division 2 when the first is camera 1), and two equal large cells of the
// 10 division part when the mask has another camera.
void NormaliseRecord(tagDC_SETUP& record);
// The number of set bits among the 16 at offset 16, for offset 18.
uint8_t CountExtraCameras(const tagDC_SETUP& record);

struct CameraLatchState {
    uint16_t latched = 0; // buttons latched
    uint16_t shown = 0;   // buttons shown
    uint16_t enabled = 0; // buttons that may be pressed
};
// The camera buttons for a division's mask: going through cameras 1..16, a camera latches when
// its bit is set, it is in use (byte non-zero), allowed, and the division still has a free cell
// (cells taken by cameras the user may not see count). A button is shown when the low four bits
// of its byte are set; in a full division only latched buttons may be pressed.
CameraLatchState LatchCameras(uint16_t mask, int cells, const uint8_t cameraBytes[16], uint16_t allowed);
// The buttons after the operator toggled one: latched as they now are.
CameraLatchState ButtonsForLatched(uint16_t latched, uint16_t mask, int cells, const uint8_t cameraBytes[16],
                                   uint16_t allowed);
// The division's mask from its latched buttons, carrying the bits of cameras not allowed.
uint16_t MaskFromLatched(uint16_t latched, uint16_t mask, uint16_t allowed);
// Default: the first cells cameras in use and allowed; the first and second such cameras (1 when
// there is none) become the large cells.
void ApplyDefault(tagDC_SETUP& record, int cells, const uint8_t cameraBytes[16], uint16_t allowed);
