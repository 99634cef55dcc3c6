/*
 * Lays out and fills the block of site columns, starting at whatever column the caller passes as
 * first. InsertSiteColumns and FillSiteColumns walk the same sequence, so a column added, dropped
 * or moved in one must change in the other too.
 */
#include "programs/statusmonitor/window/QuillaList.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "platform/base/Clock.h"
#include "programs/statusmonitor/FaultRules.h"

#include <chrono>
#include <string>

namespace corvina {

void StyleQuillaList(CListCtrl& list, DWORD moreExStyle) {
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_FLATSB | moreExStyle);
    list.SetBkColor(kQuillaListBack);
    list.SetTextBkColor(kQuillaListTextBack);
}

void InsertSiteColumns(CListCtrl& list, int first) {
    int column = first;
    list.InsertColumn(column++, "지점명", LVCFMT_LEFT, 120);
    list.InsertColumn(column++, "지점코드", LVCFMT_LEFT, 60);
    list.InsertColumn(column++, "DVR", LVCFMT_CENTER, 40);
    for (int camera = 1; camera <= kCameras; ++camera)
        list.InsertColumn(column++, std::to_string(camera).c_str(), LVCFMT_CENTER, 25);
    list.InsertColumn(column++, "발생시간", LVCFMT_LEFT, 75);
    list.InsertColumn(column, "통보시간", LVCFMT_LEFT, 75);
}

// Sets texts only, so the caller must have inserted the row already.
void FillSiteColumns(CListCtrl& list, int row, int first, const CSiteAutoCheckInfo& site) {
    int column = first;
    list.SetItemText(row, column++, osprane::ReadField(site.SiteItem.SiteInfo.szSiteName).c_str());
    list.SetItemText(row, column++, osprane::ReadField(site.SiteItem.SiteInfo.szSiteID).c_str());
    list.SetItemText(row, column++, DvrDown(site) ? "X" : "O");
    // Array index 0 is camera 1: with first = 1, nCameraState[0] goes to column 4, headed "1",
    // because name, code and DVR take columns 1 to 3.
    for (int c = 0; c < kCameras; ++c)
        list.SetItemText(row, column++, CameraMark(site.nCameraState[c]));
    list.SetItemText(row, column++,
                     CUtil::TimeStringGenerate(site.tOccurrence, TIME_FORMAT_MONTH_DAY).c_str());
    list.SetItemText(row, column, CUtil::TimeStringGenerate(site.tNotified, TIME_FORMAT_MONTH_DAY).c_str());
}

time_t NowSeconds() {
    return std::chrono::system_clock::to_time_t(plat::Now());
}

} // namespace corvina
