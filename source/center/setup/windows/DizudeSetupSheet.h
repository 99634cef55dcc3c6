// CDizudeSetupSheet: the modal property sheet through which the operator edits the connected
// site's configuration. It decides once, while it is built, which pages the user may see, titles
// the tabs from the string table, hides its own buttons (each page has Send and Close) and greys
// the third tab for old sites. It and every page work on the site it was handed when it was
// opened. CDizudeSetupLauncher runs it for the main window.
#pragma once

#include "platform/imaging/DibEx.h"
#include "platform/ui/PropertySheet.h"
#include "source/center/common/windows/SheetTabCtrl.h"
#include "source/center/session/SiteUse.h"
#include "source/center/setup/SetupSheetTabs.h"

#include <memory>
#include <string>
#include <vector>

class CPropertyPage;

// The pages the sheet built. A base before the property sheet, so the pages go after the sheet's
// own teardown, which still speaks to them.
struct SetupPageOwner {
    ~SetupPageOwner();
    std::vector<std::pair<SetupPageKind, CPropertyPage*>> m_built; // owned
};

class CDizudeSetupSheet : private SetupPageOwner, public CPropertySheet {
public:
    CDizudeSetupSheet(const char* caption, CWnd* parent, UINT startPage, const SiteHandle& site);
    ~CDizudeSetupSheet() override;

    // Reads the facts (rights, version, model, variant, edition, link), makes the pages whose rows
    // in the page table (SetupPageTable.h) allow them and adds those whose tab condition holds.
    void BuildPages();
    BOOL OnInitDialog() override;
    // Every page's Close: removes the site folder's password copies and presses OK. Posted, so a
    // close asked during a page's wait takes effect when the page's handler has returned.
    void CloseSheet();
    // The site the sheet works on; empty once its session has closed.
    const SiteHandle& Site() const { return m_site.Site(); }
    bool HasAllowedCamera() const;
    // The skin picture the pages take their button faces from; null when none could be read.
    const CDibEx* GetSkin() const { return m_pSkin.get(); }
    const std::vector<SetupTab>& GetTabs() const { return m_tabs; }
    // The pages built, in table order, with their kinds.
    const std::vector<std::pair<SetupPageKind, CPropertyPage*>>& GetBuiltPages() const { return m_built; }
    bool IsNewHardware() const { return m_bNewHardware; }
    bool HasAudio() const { return m_bAudio; }
    // The facts the sheet is built from for site.
    static SetupSheetFacts SiteFacts(const SiteHandle& site);
    // Removes DPassword.ini and DPassword.dat from a site folder.
    static void DeletePasswordCopies(const std::string& siteFolder);

private:
    CSiteUse m_site;
    CSheetTabCtrl m_TabCtrl;
    std::unique_ptr<CDibEx> m_pSkin;
    std::vector<SetupTab> m_tabs;
    bool m_bNewHardware = false;
    bool m_bAudio = false;
    int m_psa = -1;
    int m_psa1 = -1;
};

class CDizudeSetupLauncher {
public:
    virtual ~CDizudeSetupLauncher();
    // Builds the sheet on site (caption 65358, start page 5 on a LAN, 6 on dial-up), runs it
    // modally and deletes it. The password copies are removed from the site's folder after every
    // run, whatever ended it, also when the site closed meanwhile.
    void OpenSetupSheet(CWnd* parent, const SiteHandle& site);
    // Ends an open sheet with IDOK (posted).
    void CloseSetupSheet();
    CDizudeSetupSheet* GetSheet() const { return m_pSheet; }

private:
    CDizudeSetupSheet* m_pSheet = nullptr;
};

// The sheet being built or shown; null otherwise.
extern CDizudeSetupSheet* g_pDizudeSetupSheet;
// Set by the main window's Setup command for its whole run.
extern uint8_t g_bSetupCommandActive;
