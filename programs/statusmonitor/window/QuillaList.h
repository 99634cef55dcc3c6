// What the unattended edition's three lists share: their look (grey ground, full-row selection)
// and the texts of a site's state columns.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/ListCtrl.h"

#include <ctime>

namespace corvina {

inline constexpr COLORREF kQuillaListBack = RGB(222, 222, 222);
inline constexpr COLORREF kQuillaListTextBack = RGB(192, 192, 192);

// Report list, selection always shown, no sorting header.
inline constexpr DWORD kQuillaListStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | LVS_SINGLESEL;

// Full-row selection, flat scroll bars and the grey colours, with more extended styles.
void StyleQuillaList(CListCtrl& list, DWORD moreExStyle = 0);

// Site name, site code, "DVR", cameras 1 to 16, occurrence and notification time from column first.
void InsertSiteColumns(CListCtrl& list, int first);
// Fills those columns of the row.
void FillSiteColumns(CListCtrl& list, int row, int first, const CSiteAutoCheckInfo& site);

// The calendar time now, from the station's clock.
time_t NowSeconds();

} // namespace corvina
