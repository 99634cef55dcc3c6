// The Other page's screen-division list: which division items a site offers on its own monitor,
// by the model and overlay flag it reported at login and the station's edition. The site takes
// the chosen item's position (from 1) in this list, read against its own list.
#pragma once

#include <cstdint>
#include <vector>

// String ids of the division items.
inline constexpr uint32_t IDS_DIVIDE_04 = 64628;
inline constexpr uint32_t IDS_DIVIDE_06 = 64629;
inline constexpr uint32_t IDS_DIVIDE_09 = 64630;
inline constexpr uint32_t IDS_DIVIDE_10 = 64631;
inline constexpr uint32_t IDS_DIVIDE_13 = 64632;
inline constexpr uint32_t IDS_DIVIDE_16 = 64633;
inline constexpr uint32_t IDS_DIVIDE_FULL = 64634;
inline constexpr uint32_t IDS_DIVIDE_ROTATE = 64635;
inline constexpr uint32_t IDS_DIVIDE_01_04 = 64636;
inline constexpr uint32_t IDS_DIVIDE_05_08 = 64637;
inline constexpr uint32_t IDS_DIVIDE_09_12 = 64638;
inline constexpr uint32_t IDS_DIVIDE_13_16 = 64639;

struct EtcSiteFacts {
    int32_t siteModel = 2000;
    bool overlay = false;           // "IsOverlay" of the login answer non-zero
    bool overlayKeyMissing = false; // the login answer had no "IsOverlay"
    bool lite = false;              // the station's lite edition
};

// The division items in list order; empty when the site offers none.
std::vector<uint32_t> EtcDivisionItems(const EtcSiteFacts& facts);
