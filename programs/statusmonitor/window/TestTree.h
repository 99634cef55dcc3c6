// CTestTree, the left column of the monitor: the client's site list of the current connection type
// (LAN or dial-up) as groups with their sites. The site the operator selects becomes the frame's
// current site, the one Connect and Zuzera use.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/View.h"

#include <vector>

class CMainFrame;

class CTestTree : public CTreeView {
    DECLARE_DYNCREATE(CTestTree)
public:
    static constexpr COLORREF kBackground = RGB(222, 222, 222);

    CTestTree();

    // Reads the list of the current type into the tree: false when the file is missing (with a
    // message) or empty. The column is then made wide enough for the longest row.
    bool LoadList();
    // How far right the longest row's text reaches in the tree's client area.
    int RowsRight();
    void EmptyList();
    std::vector<CSiteItem>& Records() { return m_records; }
    int ListType() const { return m_nListType; }
    int SelectedIndex() const { return m_nSelected; }

protected:
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnInitialUpdate() override;

private:
    CMainFrame* Frame() const;
    void OnSelChanged(NMHDR* hdr, LRESULT* result);
    LRESULT OnEnableTree(WPARAM wParam, LPARAM);
    LRESULT OnReload(WPARAM wParam, LPARAM);

    std::vector<CSiteItem> m_records;
    int m_nListType = 1;
    int m_nSelected = -1;
    CImageList m_images;
};
