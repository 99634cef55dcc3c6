/*
 * Builds the setup sheet for one site, runs it modally and clears up after it. The constructor
 * gathers the site's facts, has the page table choose which pages to make and which get a tab, and
 * keeps every page in m_built, whose owner deletes them. OnInitDialog then titles the tabs by
 * their order in m_tabs. CDizudeSetupLauncher runs the sheet and holds a pointer to it only
 * meanwhile, so that it can be closed from outside. The password files in the site folder are
 * deleted both by CloseSheet and after the run.
 */
#include "source/center/setup/windows/DizudeSetupSheet.h"

#include "platform/strings/ResString.h"
#include "platform/ui/PropertyPage.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/SetupVersion.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/setup/windows/SetupPageTable.h"

CDizudeSetupSheet* g_pDizudeSetupSheet = nullptr;
uint8_t g_bSetupCommandActive = 0;
CSetupHost* g_pSetupHost = nullptr;

namespace {

constexpr uint32_t IDS_SETUP_CAPTION = 65358;
constexpr int IDC_SHEET_HELP = 9;

} // namespace

CDizudeSetupSheet::CDizudeSetupSheet(const char* caption, CWnd* parent, UINT startPage,
                                     const SiteHandle& site)
    : CPropertySheet(caption, parent, startPage), m_site(site) {
    BuildPages();
}

// Deletes pages with and without a tab alike; the property sheet itself does not own the pages
// added to it.
SetupPageOwner::~SetupPageOwner() {
    for (auto& [kind, page] : m_built)
        delete page;
}

CDizudeSetupSheet::~CDizudeSetupSheet() {
    // The window goes first, while the page objects still exist; they are deleted only after this
    // body has run.
    if (m_hWnd)
        DestroyWindow();
    // Cleared only if it still points here, so a sheet built later keeps its entry.
    if (g_pDizudeSetupSheet == this)
        g_pDizudeSetupSheet = nullptr;
}

// Without a host the facts fall back to -1 for both psa values, OEM type 0, not lite, and LAN
// mode. Without a session or a store the fields they would fill keep their defaults.
SetupSheetFacts CDizudeSetupSheet::SiteFacts(const SiteHandle& site) {
    SetupSheetFacts f;
    CSetupHost* host = g_pSetupHost;
    f.psa = host ? host->GetSitePsa() : -1;
    f.psa1 = host ? host->GetSitePsa1() : -1;
    f.oem = host ? host->GetOemType() : 0;
    f.lite = host && host->IsLiteType();
    f.lan = !host || host->IsLanMode();
    if (site.session) {
        f.siteVersion = site.session->GetSiteVersion();
        f.textOverlay = site.session->HasTextOverlay();
    }
    if (site.store) {
        f.siteModel = site.store->m_nSiteModel;
        // The :: is needed: the member function of the same name would otherwise hide the free
        // one.
        f.hasAllowedCamera = ::HasAllowedCamera(site.store->m_abHwSetup, host ? host->GetSiteCamState() : -1);
    }
    return f;
}

bool CDizudeSetupSheet::HasAllowedCamera() const {
    if (!Site().store)
        return false;
    return ::HasAllowedCamera(Site().store->m_abHwSetup, g_pSetupHost ? g_pSetupHost->GetSiteCamState() : -1);
}

void CDizudeSetupSheet::BuildPages() {
    const SetupSheetFacts facts = SiteFacts(Site());
    m_psa = facts.psa;
    m_psa1 = facts.psa1;
    // Set before any page is made, so that a page's constructor can already reach the sheet.
    g_pDizudeSetupSheet = this;
    // The skin picture: RX9Setup.Bmp, else Setup.Bmp; none leaves the buttons without faces.
    const std::string folder = g_pSetupHost ? g_pSetupHost->GetImageFolder() : std::string();
    m_pSkin = std::make_unique<CDibEx>();
    if (folder.empty() ||
        (!m_pSkin->ReadDib(folder + "\\RX9Setup.Bmp") && !m_pSkin->ReadDib(folder + "\\Setup.Bmp")))
        m_pSkin.reset();
    m_bNewHardware = IsSiteVersionAtLeast(facts.siteVersion, kVersionHardware2);
    m_bAudio = IsSiteVersionAtLeast(facts.siteVersion, kVersionAudio);
    for (const SetupPageDesc* page : SetupPagesToBuild(SetupPages(), facts))
        m_built.emplace_back(page->kind, page->make(Site()));
    m_tabs.clear();
    // A tab whose page was not built is skipped in both lists, so m_tabs[i] always describes the
    // sheet's page i. OnInitDialog relies on that.
    for (const SetupTab& tab : SetupTabs(SetupPages(), facts))
        for (auto& [kind, page] : m_built)
            if (kind == tab.kind) {
                AddPage(page);
                m_tabs.push_back(tab);
            }
    // Takes effect only because it is set before the sheet's window is created; it leaves out the
    // Apply button.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

BOOL CDizudeSetupSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    // The buttons are hidden, not destroyed: closing still goes through a press of OK.
    for (int id : {IDCANCEL, IDC_SHEET_HELP, IDOK})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    if (CTabCtrl* tabs = GetTabControl())
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            const std::string title = m_tabs[i].titleId ? LoadResString(m_tabs[i].titleId) : std::string();
            TCITEM item{};
            item.mask = TCIF_TEXT;
            std::string text = title.empty() ? m_tabs[i].englishTitle : title;
            // The control gets a pointer into the local text, which has to live until SetItem
            // returns.
            item.pszText = text.data();
            tabs->SetItem(static_cast<int>(i), &item);
        }
    const std::string version = Site().session ? Site().session->GetSiteVersion() : std::string();
    if (IsThirdTabGreyed(version)) {
        m_TabCtrl.Install(this);
        // Tab indexes start at 0, so 2 is the third tab. Install has to come first, as it attaches
        // m_TabCtrl to this sheet.
        m_TabCtrl.EnableTab(2, FALSE);
    }
    SetActivePage(0);
    return result;
}

// Can run twice for one sheet, from CloseSheet and again from the launcher. With no folder it does
// nothing.
void CDizudeSetupSheet::DeletePasswordCopies(const std::string& siteFolder) {
    if (siteFolder.empty())
        return;
    DeleteRecordFile(JoinSiteFile(siteFolder, "DPassword.ini"));
    DeleteRecordFile(JoinSiteFile(siteFolder, "DPassword.dat"));
}

void CDizudeSetupSheet::CloseSheet() {
    if (Site().session)
        DeletePasswordCopies(Site().session->GetSiteFolder());
    // Posted, not sent, so the handler that called this returns before the sheet starts to close.
    if (m_hWnd)
        PostMessage(PSM_PRESSBUTTON, PSBTN_OK, 0);
}

CDizudeSetupLauncher::~CDizudeSetupLauncher() = default;

void CDizudeSetupLauncher::OpenSetupSheet(CWnd* parent, const SiteHandle& site) {
    const bool lan = !g_pSetupHost || g_pSetupHost->IsLanMode();
    const std::string caption = LoadResString(IDS_SETUP_CAPTION);
    // Taken now: the site may close while the sheet runs, and its copies go all the same.
    const std::string folder = site.session ? site.session->GetSiteFolder() : std::string();
    auto sheet = std::make_unique<CDizudeSetupSheet>(caption.c_str(), parent, SetupStartPage(lan), site);
    // Valid only while DoModal runs; CloseSetupSheet uses it to reach the open sheet.
    m_pSheet = sheet.get();
    if (g_pSetupHost)
        g_pSetupHost->SetSetupSheetOpen(true);
    sheet->DoModal();
    // The sheet and its pages are destroyed before the copies are deleted below, so no page is
    // left that could still use the files.
    sheet.reset();
    m_pSheet = nullptr;
    // Whatever ended the run (Close, timer 300, the emergency handler), the copies go.
    CDizudeSetupSheet::DeletePasswordCopies(folder);
    if (g_pSetupHost)
        g_pSetupHost->SetSetupSheetOpen(false);
}

// Does nothing when no sheet is open or its window is already gone. OpenSetupSheet does the rest
// once DoModal returns.
void CDizudeSetupLauncher::CloseSetupSheet() {
    if (m_pSheet && m_pSheet->m_hWnd)
        m_pSheet->PostMessage(PSM_PRESSBUTTON, PSBTN_OK, 0);
}
