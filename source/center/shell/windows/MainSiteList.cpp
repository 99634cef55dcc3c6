// The address book part (MainSiteList.h): the site list view 4254 with the site list behind it,
// and the text-data site ids, kept to the listed sites.
#include "source/center/shell/windows/MainSiteList.h"

#include "platform/base/FileLookup.h"
#include "platform/strings/ResString.h"
#include "platform/ui/LocalMessageLink.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/RegUtil.h"
#include "source/center/common/windows/SortListCtrl.h"
#include "source/center/session/SiteContext.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// "Server Info": the heading of the view's first column.
constexpr UINT kIdsServerInfo = 65253;
// Column types of the view: text, integer, date and time, text ignoring case.
constexpr unsigned char kSiteColumnTypes[] = {SORT_TEXT, SORT_INTEGER, SORT_DATETIME, SORT_TEXT_NOCASE};
constexpr int kSiteColumnWidth = 300;
// The smallest face the rows take to fit the view, in pixels: smaller is no longer read at a glance.
constexpr int kSmallestRowPixels = 9;
// What a row keeps beside its text: the margins on either side of it.
constexpr int kRowTextMargins = 8;

} // namespace

int CMainSiteList::Load() {
    m_sites.clear();
    const bool view = m_view.GetSafeHwnd() != nullptr;
    if (view) {
        m_view.DeleteAllItems();
        // As many deletes as the header has columns: the loop ends whatever the view answers.
        CHeaderCtrl* header = m_view.GetHeaderCtrl();
        for (int n = header ? header->GetItemCount() : 0; n > 0 && m_view.DeleteColumn(0); --n) {
        }
        m_view.InsertColumn(0, LoadResString(kIdsServerInfo).c_str(), LVCFMT_LEFT);
        m_view.InsertColumn(1, "", LVCFMT_LEFT);
        if (m_view.SetColumnTypes(kSiteColumnTypes, static_cast<int>(std::size(kSiteColumnTypes))))
            m_view.EnableSort(TRUE);
        m_view.SetColumnWidth(1, 0);
        m_view.SetColumnWidth(0, kSiteColumnWidth);
        m_view.SetExtendedStyle(LVS_EX_INFOTIP | LVS_EX_FULLROWSELECT);
    }

    CSiteItemList entries;
    if (CSiteListFile::ReadList(g_bLanMode ? CSiteListFile::kLanList : CSiteListFile::kDialList, entries) !=
        0)
        return -1;
    // Every entry joins the list whatever its kind, so that item data index it; only sites get rows.
    m_sites = std::move(entries);
    if (!view)
        return 0;
    int row = 0;
    std::vector<std::string> rows;
    for (size_t i = 0; i < m_sites.size(); ++i) {
        const CSiteItem& item = m_sites[i];
        if (item.nKind != CSiteItem::kSite)
            continue;
        const std::string text = CSiteListFile::Text(item.SiteInfo.szSiteID) + " (" +
                                 CSiteListFile::Text(item.SiteInfo.szSiteName) + ")";
        const int at = m_view.InsertItem(row, text.c_str());
        m_view.SetItemData(at, i);
        m_view.SetItemText(at, 1, std::to_string(row + 1).c_str());
        rows.push_back(text);
        ++row;
    }
    FitRowsToView(rows);
    switch (m_sortOrder) {
    case 0:
        m_view.SortColumn(0, TRUE);
        break;
    case 1:
        m_view.SortColumn(0, FALSE);
        break;
    default:
        m_view.SortColumn(1, TRUE);
        break;
    }
    m_view.Invalidate();
    return 0;
}

void CMainSiteList::FitRowsToView(const std::vector<std::string>& rows) {
    if (!m_pViewFont) {
        m_pViewFont = m_view.GetFont();
        if (!m_pViewFont || !m_pViewFont->GetLogFont(&m_viewFace) || m_viewFace.lfHeight == 0) {
            m_pViewFont = nullptr;
            return;
        }
    }
    CRect client;
    m_view.GetClientRect(&client);
    const int room = client.Width() - kRowTextMargins;
    const auto fits = [&] {
        int widest = 0;
        for (const std::string& text : rows)
            widest = std::max(widest, m_view.GetStringWidth(text.c_str()));
        return widest <= room;
    };
    m_view.SetFont(m_pViewFont);
    if (fits())
        return;
    LOGFONT face = m_viewFace;
    for (int pixels = std::abs(static_cast<int>(face.lfHeight)) - 1; pixels >= kSmallestRowPixels; --pixels) {
        face.lfHeight = -pixels;
        m_rowFont.DeleteObject();
        if (!m_rowFont.CreateFontIndirect(&face))
            return;
        m_view.SetFont(&m_rowFont);
        if (fits())
            return;
    }
}

void CMainSiteList::LoadQtxSiteIds() {
    // A record stays while the site list has a site of its ID with an address.
    m_qtxSiteIds.Load([this](std::string_view siteId) {
        for (const CSiteItem& item : m_sites)
            if (item.SiteInfo.szAddress[0] != '\0' &&
                plat::EqualsNoCase(CSiteListFile::Text(item.SiteInfo.szSiteID), siteId))
                return true;
        return false;
    });
}

void CMainSiteList::SaveQtxSiteId(const std::string& siteId, const std::string& qtxId) {
    // A stored id is kept only while its site is listed: the table is rebuilt after a write.
    if (m_qtxSiteIds.Save(siteId, qtxId))
        LoadQtxSiteIds();
}

std::string CMainSiteList::QtxManagerTitle(int kind) {
    return CQtxSiteIds::GetQtxManagerTitle(kind, IsQtxEnterprise());
}

bool CMainSiteList::CloseQtxManager(int kind) {
    // The manager is another program: its window is found by its title and asked to close; the
    // ask is posted, so a manager that hangs never holds the client.
    return ui::PostProgramSysCommand(QtxManagerTitle(kind), SC_CLOSE);
}
