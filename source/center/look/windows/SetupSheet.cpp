/*
 * Puts the four option pages into one modal sheet and gives three of them the same host. The
 * constructor adds the pages; OnInitDialog sets the caption and tab texts once the window and its
 * tab control exist. Tabs are renamed by index, so the AddPage calls and the texts array must keep
 * the same order.
 */
#include "source/center/look/windows/SetupSheet.h"

#include "platform/strings/ResString.h"
#include "platform/ui/TabCtrl.h"
#include "source/center/look/ProductTitle.h"

CSetupSheet::CSetupSheet(const char* caption, CWnd* parent, UINT selectPage, CLocalOptionsHost& host,
                         int oemType, bool lite)
    : CPropertySheet(caption, parent, selectPage), m_systemInfo(oemType, lite), m_modem(host),
      m_display(host), m_etc(host) {
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(&m_systemInfo);
    AddPage(&m_display);
    AddPage(&m_modem);
    AddPage(&m_etc);
}

CSetupSheet::~CSetupSheet() {
    // The pages go before the sheet's window would tell them anything.
    if (m_hWnd)
        DestroyWindow();
}

INT_PTR CSetupSheet::DoModal() {
    return CPropertySheet::DoModal();
}

// The inserted title is not scanned again, so a title that itself holds "**" is left as it is. A
// single "*" is copied: "***" gives the title followed by "*".
std::string CSetupSheet::AboutTabText(const std::string& text, const std::string& productTitle) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "**") == 0) {
            out += productTitle;
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

BOOL CSetupSheet::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    if (CWnd* help = GetDlgItem(IDHELP))
        help->ShowWindow(SW_HIDE);
    SetWindowText(LoadResString(IDS_CAPTION));
    const std::string title = ProductTitle();
    if (CTabCtrl* tab = GetTabControl()) {
        std::string texts[] = {AboutTabText(LoadResString(IDS_TAB_ABOUT), title),
                               LoadResString(IDS_TAB_DISPLAY), LoadResString(IDS_TAB_MODEM),
                               LoadResString(IDS_TAB_OTHER)};
        for (int i = 0; i < 4; ++i) {
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = texts[i].data();
            tab->SetItem(i, &item);
        }
    }
    // The display page is made first, so that its OK runs on every OK of the sheet.
    SetActivePage(&m_display);
    // Activated last, so the sheet opens on the system page whatever selectPage was.
    SetActivePage(&m_systemInfo);
    return TRUE;
}
