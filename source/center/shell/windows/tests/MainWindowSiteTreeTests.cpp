// The main window's share of the site tree dialog: a minimised window comes back at the top left
// when an alarm restores it, and an open site tree dialog registers with the window, which closes
// it on request and shows the sites the dialog added in its site list view.
#include "SkinWindowFixture.h"

#include "source/center/connect/windows/NewSiteDlg.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/connect/windows/SiteTreeOwner.h"

#include <cstring>
#include <string>

namespace skin_test {
namespace {

class MainWindowSiteTreeTest : public SkinWindowTest {};

TEST_F(MainWindowSiteTreeTest, RestoreBringsAMinimisedWindowBackAtTheTopLeft) {
    WriteSkinFiles();
    CreateWindow();
    CRect before;
    dlg->GetWindowRect(&before);
    dlg->MoveWindow(120, 90, before.Width(), before.Height());
    dlg->ShowWindow(SW_MINIMIZE);
    testing_ui::ProcessEvents();
    ASSERT_TRUE(dlg->IsIconic());

    dlg->RestoreMainWindow();
    testing_ui::ProcessEvents();
    EXPECT_FALSE(dlg->IsIconic());
    EXPECT_TRUE(dlg->IsWindowVisible());
    CRect after;
    dlg->GetWindowRect(&after);
    EXPECT_EQ(after.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(after.Size(), before.Size()) << "its size kept";
}

TEST_F(MainWindowSiteTreeTest, TheOpenSiteTreeRegistersAndTheSiteListViewFollowsItsChanges) {
    WriteSkinFiles();
    SetLanConnection();
    CSiteItem server{};
    std::strcpy(server.SiteInfo.szSiteName, "Server");
    server.nKind = CSiteItem::kGroup;
    station.WriteFile("data/LSiteCInfo.dat",
                      std::string(reinterpret_cast<const char*>(&server), sizeof server));
    CreateWindow();
    ASSERT_EQ(g_pSiteTreeOwner != nullptr, true) << "the window stands as the dialog's owner";
    EXPECT_EQ(dlg->GetSiteTreeDlg(), nullptr);

    // Add a site to the default group, then the alarm's close ends the dialog.
    CSiteTreeDlg tree(dlg.get());
    tree.SetListKind(CSiteListFile::kLanList);
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        EXPECT_EQ(dlg->GetSiteTreeDlg(), &tree);
        auto& treeCtrl = *dynamic_cast<CTreeCtrl*>(wnd.GetDlgItem(CSiteTreeDlg::IDC_TREE));
        treeCtrl.SelectItem(treeCtrl.GetRootItem());
        ASSERT_TRUE(testing_ui::ClickControl(wnd, CSiteTreeDlg::IDC_ADD));
        EXPECT_EQ(dlg->m_listSites.GetItemCount(), 1);
        EXPECT_EQ(dlg->m_listSites.GetItemText(0, 0), "3000004 (Dock)");
        dlg->GetSiteTreeDlg()->CloseDialog();
    });
    prompter.AnswerModal(IDCANCEL, [](CWnd& site) {
        site.SetDlgItemText(CNewSiteDlg::IDC_SITE_ID, "3000004");
        site.SetDlgItemText(CNewSiteDlg::IDC_NAME, "Dock");
        site.SetDlgItemText(CNewSiteDlg::IDC_ADDRESS, "10.0.0.20");
        ASSERT_TRUE(testing_ui::ClickControl(site, IDOK));
    });
    EXPECT_EQ(tree.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg->GetSiteTreeDlg(), nullptr) << "unregistered";
}

} // namespace
} // namespace skin_test
