// The main window's share of the address book: the site list view 4254 with the site list behind it.
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include <iterator>
#include <string>

namespace {

// "Server Info": the heading of the view's first column.
constexpr UINT kIdsServerInfo = 65253;
// Column types of the view: text, integer, date and time, text ignoring case.
constexpr unsigned char kSiteColumnTypes[] = {SORT_TEXT, SORT_INTEGER, SORT_DATETIME, SORT_TEXT_NOCASE};
constexpr int kSiteColumnWidth = 300;

} // namespace

int CDizudeDlg::LoadSiteList() {
    m_SiteList.clear();
    const bool view = m_listSites.GetSafeHwnd() != nullptr;
    if (view) {
        m_listSites.DeleteAllItems();
        // As many deletes as the header has columns: the loop ends whatever the view answers.
        CHeaderCtrl* header = m_listSites.GetHeaderCtrl();
        for (int n = header ? header->GetItemCount() : 0; n > 0 && m_listSites.DeleteColumn(0); --n) {
        }
        m_listSites.InsertColumn(0, LoadResString(kIdsServerInfo).c_str(), LVCFMT_LEFT);
        m_listSites.InsertColumn(1, "", LVCFMT_LEFT);
        if (m_listSites.SetColumnTypes(kSiteColumnTypes, static_cast<int>(std::size(kSiteColumnTypes))))
            m_listSites.EnableSort(TRUE);
        m_listSites.SetColumnWidth(1, 0);
        m_listSites.SetColumnWidth(0, kSiteColumnWidth);
        m_listSites.SetExtendedStyle(LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
    }

    CSiteItemList entries;
    if (CSiteListFile::ReadList(g_bLanMode ? CSiteListFile::kLanList : CSiteListFile::kDialList, entries) !=
        0)
        return -1;
    // Every entry joins the list whatever its kind, so that item data index it; only sites get rows.
    m_SiteList = std::move(entries);
    if (!view)
        return 0;
    int row = 0;
    for (size_t i = 0; i < m_SiteList.size(); ++i) {
        const CSiteItem& item = m_SiteList[i];
        if (item.nKind != CSiteItem::kSite)
            continue;
        const std::string text = CSiteListFile::Text(item.SiteInfo.szSiteID) + " (" +
                                 CSiteListFile::Text(item.SiteInfo.szSiteName) + ")";
        const int at = m_listSites.InsertItem(row, text.c_str());
        m_listSites.SetItemData(at, i);
        m_listSites.SetItemText(at, 1, std::to_string(row + 1).c_str());
        ++row;
    }
    switch (m_nSiteSortOrder) {
    case 0:
        m_listSites.SortColumn(0, TRUE);
        break;
    case 1:
        m_listSites.SortColumn(0, FALSE);
        break;
    default:
        m_listSites.SortColumn(1, TRUE);
        break;
    }
    m_listSites.Invalidate();
    return 0;
}
