/*
 * Matches cameras to mosaic cells by rank: counting the set bits of one mask gives a rank, and
 * finding the set bit of that rank in another mask gives the cell. The request masks use the same
 * search to cut a site's cameras down to its visible cells. The functions keep no state.
 */
#include "source/center/liveview/MosaicMasks.h"

#include <algorithm>
#include <bit>

namespace liveview {

int CountBitsUpTo(uint16_t mask, int bit) {
    if (bit < 0)
        return 0;
    // Also keeps the shift below within the width of unsigned for large values of bit.
    if (bit >= kMosaicCells - 1)
        return std::popcount(mask);
    return std::popcount(static_cast<uint16_t>(mask & ((1u << (bit + 1)) - 1u)));
}

int NthSetBit(uint16_t mask, int n) {
    if (n <= 0)
        return kNoCell;
    int seen = 0;
    for (int k = 0; k < kMosaicCells; ++k)
        if ((mask >> k) & 1u)
            if (++seen == n)
                return k;
    return kNoCell;
}

int CellOfCamera(int camera, uint16_t cameraMask, uint16_t cellMask) {
    // A camera outside 0..15 has no selected bit, so no cell (counting up to it would count all 16).
    if (camera < 0 || camera >= kMosaicCells || !((cameraMask >> camera) & 1u))
        return kNoCell;
    // Cameras 1 and 3 selected (0x000A) with cells 4 and 5 (0x0030): camera 3 has rank 2 and gets
    // cell 5. A rank beyond the site's cells gives kNoCell.
    return NthSetBit(cellMask, CountBitsUpTo(cameraMask, camera));
}

int LowestFreeCell(uint16_t used) {
    return NthSetBit(static_cast<uint16_t>(~used), 1);
}

std::array<uint16_t, kMosaicCells> CurrentScreenRequestMasks(int count, uint16_t screenMask,
                                                             std::span<const uint16_t> cellMasks,
                                                             std::span<const uint16_t> cameraMasks) {
    std::array<uint16_t, kMosaicCells> requests{};
    const size_t sites = std::min({cellMasks.size(), cameraMasks.size(), size_t(kMosaicCells)});
    int total = 0;
    for (size_t s = 0; s < sites && total != count; ++s) {
        // The site's cells among the first count used cells.
        int used = 0;
        int need = 0;
        for (int c = 0; c < kMosaicCells && used < count; ++c) {
            if (!((screenMask >> c) & 1u))
                continue;
            ++used;
            if ((cellMasks[s] >> c) & 1u) {
                ++need;
                ++total;
            }
        }
        // Its lowest need selected cameras.
        const int last = NthSetBit(cameraMasks[s], need);
        // With cameras 0x0016 and need 2, last is 2 and the request is 0x0016 & 0x0007 = 0x0006. A
        // need of 0 also ends in kNoCell, leaving the request 0.
        if (last != kNoCell)
            requests[s] = static_cast<uint16_t>(cameraMasks[s] & ((1u << (last + 1)) - 1u));
    }
    return requests;
}

} // namespace liveview
