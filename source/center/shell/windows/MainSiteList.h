// The address book as the main window keeps it, a part of the window: the site list of the
// connection type's list file (g_bLanMode) with the site list view 4254 over it, and the
// text-data site ids (Data\qtxid.dat: which site each text-data manager id names, kept to the
// sites of the list) with the connection limit (Data\maxconn.dat), and the text-data manager's
// windows. The view and the sort order are the window's; the part fills and sorts the view.
#pragma once

#include "source/center/connect/QtxSiteIds.h"
#include "source/center/connect/SiteListFile.h"

#include "platform/ui/Font.h"

#include <string>
#include <vector>

class CSortListCtrl;

class CMainSiteList {
public:
    // sortOrder: 0 ascending, 1 descending by the site text, else in file order.
    CMainSiteList(CSortListCtrl& view, const int& sortOrder) : m_view(view), m_sortOrder(sortOrder) {}
    CMainSiteList(const CMainSiteList&) = delete;
    CMainSiteList& operator=(const CMainSiteList&) = delete;

    // Refills the site list from the list file of the connection type and the view with its sites
    // ("<site ID> (<name>)", item data the entry's index): 0, or -1 with both empty when the file
    // is missing or not a whole list.
    int Load();
    // The entries of the list file in file order (the view's item data index them).
    const CSiteItemList& Sites() const { return m_sites; }

    // Rebuilds the text-data site ids from Data\qtxid.dat, dropping sites the site list lacks.
    void LoadQtxSiteIds();
    // Stores a site's text-data site id; the ids are rebuilt after a write.
    void SaveQtxSiteId(const std::string& siteId, const std::string& qtxId);
    // The text-data site ids and the connection limit index.
    CQtxSiteIds& QtxSiteIds() { return m_qtxSiteIds; }
    const CQtxSiteIds& QtxSiteIds() const { return m_qtxSiteIds; }
    // The text-data manager's window title of the kind; asks that window to close: true when one
    // was found.
    static std::string QtxManagerTitle(int kind);
    static bool CloseQtxManager(int kind);

private:
    // The view is as narrow as its place in the layout: when a row is wider, the rows take a
    // smaller size of the window's face, down to kSmallestRowPixels, so that a site's ID and name
    // read whole.
    void FitRowsToView(const std::vector<std::string>& rows);

    CSortListCtrl& m_view;
    const int& m_sortOrder;
    CSiteItemList m_sites;
    CQtxSiteIds m_qtxSiteIds;
    // The view's own font, taken the first time rows are fitted, and the smaller one they may take.
    CFont* m_pViewFont = nullptr;
    LOGFONT m_viewFace{};
    CFont m_rowFont;
};
