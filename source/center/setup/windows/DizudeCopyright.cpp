#include "source/center/setup/windows/DizudeCopyright.h"

#include "platform/ui/DialogKit.h"
#include "source/center/setup/windows/SetupHost.h"

#include <string>

namespace {

constexpr DWORD kText = WS_VISIBLE;

constexpr ui::DlgItem kPageItems[] = {
    {ui::Ctl::Static, CDizudeCopyright::IDC_PRODUCT, 20, 20, 420, 12, "Dizude remote setup", kText},
    {ui::Ctl::Static, CDizudeCopyright::IDC_COPYRIGHT, 20, 40, 420, 12,
     "Copyright (C) the makers of this program. All rights reserved.", kText},
    {ui::Ctl::Static, CDizudeCopyright::IDC_WARNING, 20, 70, 420, 60,
     "Warning: this program is protected by copyright law and international treaties. Copying or "
     "distributing it, or any part of it, without permission is forbidden and may be prosecuted.",
     kText},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems = ui::JoinRows(kPageItems, SetupButtonRows({.sendStyle = WS_TABSTOP | WS_DISABLED}));
constexpr ui::DlgTemplate kTemplate{
    CDizudeCopyright::IDD, 0,       0, kSetupPageCx, kSetupPageCy, "Copyright",
    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

} // namespace

CDizudeCopyright::CDizudeCopyright(const SiteHandle& site) : CSetupPage(kTemplate, site) {}

CDizudeCopyright::~CDizudeCopyright() = default;

BOOL CDizudeCopyright::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    // The product line names the variant's product.
    if (g_pSetupHost) {
        const std::string product = g_pSetupHost->GetProductTitle();
        // An empty title, like a missing host, leaves the template's "Dizude remote setup", so the
        // line does not start with a blank.
        if (!product.empty())
            SetDlgItemText(IDC_PRODUCT, product + " Dizude remote setup");
    }
    PlaceButtons();
    return result;
}

void CDizudeCopyright::PlaceButtons() {
    // Only Close: skinned and placed as on every page; Send stays hidden and disabled.
    PlaceButtonRow();
    m_btnSend.ShowWindow(SW_HIDE);
    // Disabled as well as hidden, since hiding a window does not by itself disable it.
    m_btnSend.EnableWindow(FALSE);
}
