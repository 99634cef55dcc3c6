// The mask arithmetic of the current-screen mosaic. Each site keeps a selected-camera mask (bit n:
// camera n+1 is placed in the mosaic) and a mosaic cell mask (bit k: cell k of the 16-cell mosaic
// belongs to the site); the r-th selected camera, in camera order, shows in the r-th of the site's
// cells, in cell order.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace liveview {

inline constexpr int kMosaicCells = 16;
// What the functions below answer for "no cell" or "no bit".
inline constexpr int kNoCell = kMosaicCells;

// Set bits of mask at positions 0..bit (inclusive); 0 for a negative bit.
int CountBitsUpTo(uint16_t mask, int bit);
// Position of the n-th set bit (n from 1) of mask; kNoCell when n is not positive or exceeds the
// set bits.
int NthSetBit(uint16_t mask, int n);
// The cell of camera: the cell of the site's cell mask whose rank in cell order equals the number
// of selected cameras up to and including camera; kNoCell when there is none.
int CellOfCamera(int camera, uint16_t cameraMask, uint16_t cellMask);
// The lowest cell not in used; kNoCell when all 16 are used.
int LowestFreeCell(uint16_t used);

// The cameras to ask of each open site so that the first count used cells of the mosaic fill:
// each site is asked for its lowest-numbered selected cameras, as many as it has cells among the
// first count used cells (screenMask: the cells in use by any site); a site with no such cell, or
// with fewer selected cameras than cells, is asked nothing (0). The spans hold one entry per open
// slot, at most 16.
std::array<uint16_t, kMosaicCells> CurrentScreenRequestMasks(int count, uint16_t screenMask,
                                                             std::span<const uint16_t> cellMasks,
                                                             std::span<const uint16_t> cameraMasks);

} // namespace liveview
