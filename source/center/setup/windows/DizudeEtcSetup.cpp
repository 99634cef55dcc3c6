/*
 * Offers the screen divisions that suit the site and sends the choice as soon as it changes.
 * OnInitDialog gathers the site's model, its overlay flags and the edition into EtcSiteFacts, gets
 * the string ids that fit them and fills the list in that order. OnDivisionChange then sends the
 * position in the list through the site's session, so the order of m_items is part of what the
 * site is told.
 */
#include "source/center/setup/windows/DizudeEtcSetup.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogKit.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/EtcSetupRules.h"
#include "source/center/setup/windows/SetupHost.h"

#include <string>

namespace {

constexpr uint32_t IDS_DIVISION_LABEL = 64640;
constexpr uint32_t IDS_CLOSE = 64583;
constexpr uint32_t IDS_SEND = 64582;
constexpr uint32_t IDS_HELP = 64584;

// The three buttons below the list, OK and Cancel lack WS_VISIBLE, so they start hidden; Send is
// given the same style further down.
constexpr ui::DlgItem kPageItems[] = {
    {ui::Ctl::Static, CDizudeEtcSetup::IDC_DIVISION_LABEL, 20, 22, 80, 10, "Screen Division", WS_VISIBLE},
    {ui::Ctl::ComboBox, CDizudeEtcSetup::IDC_DIVISION, 105, 20, 120, 150, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, CDizudeEtcSetup::IDC_TRANSFER, 20, 50, 80, 14, "Transfer file", WS_TABSTOP},
    {ui::Ctl::Button, CDizudeEtcSetup::IDC_UNUSED, 105, 50, 80, 14, "", WS_TABSTOP},
    {ui::Ctl::Button, CDizudeEtcSetup::IDC_SETUP_CENTER, 190, 50, 80, 14, "Setup center", WS_TABSTOP},
    {ui::Ctl::Button, IDOK, 20, 70, 50, 14, "OK", WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 75, 70, 50, 14, "Cancel", WS_TABSTOP},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems = ui::JoinRows(kPageItems, SetupButtonRows({.sendStyle = WS_TABSTOP}));
constexpr ui::DlgTemplate kTemplate{CDizudeEtcSetup::IDD,  0,       0, kSetupPageCx, kSetupPageCy, "Etc.",
                                    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {CDizudeEtcSetup::IDC_DIVISION_LABEL, IDS_DIVISION_LABEL},
    {IDC_SETUP_CLOSE, IDS_CLOSE},
    {IDC_SETUP_SEND, IDS_SEND},
    {IDC_SETUP_HELP, IDS_HELP},
};

} // namespace

CDizudeEtcSetup::CDizudeEtcSetup(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    // CBN_SELCHANGE also comes for each arrow-key step through the list, so each step is sent to
    // the site at once.
    MapControl(CBN_SELCHANGE, IDC_DIVISION, &CDizudeEtcSetup::OnDivisionChange);
}

CDizudeEtcSetup::~CDizudeEtcSetup() = default;

BOOL CDizudeEtcSetup::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
    m_btnSend.ShowWindow(SW_HIDE);
    GetDlgItem(IDC_TRANSFER)->ShowWindow(SW_HIDE);

    EtcSiteFacts facts;
    // Without a store the facts keep the defaults of EtcSiteFacts, and the list is still built.
    if (const CSiteSetupStore* store = Site().store) {
        facts.siteModel = store->m_nSiteModel;
        facts.overlay = store->m_bOverlay != 0;
        facts.overlayKeyMissing = store->m_bOverlayKeyMissing != 0;
    }
    facts.lite = g_pSetupHost && g_pSetupHost->IsLiteType();
    m_items = EtcDivisionItems(facts);
    auto* list = static_cast<CComboBox*>(GetDlgItem(IDC_DIVISION));
    list->ResetContent();
    for (uint32_t id : m_items)
        list->AddString(LoadResString(id).c_str());

    PlaceButtonRow();
    // Only Close shows: the division goes to the site as soon as it is chosen.
    m_btnSend.ShowWindow(SW_HIDE);
    return result;
}

void CDizudeEtcSetup::OnDivisionChange() {
    // Positions count from 0 and the number sent from 1, so the third item sends 3. With no
    // selection the index is -1 and nothing is sent.
    const int index = static_cast<CComboBox*>(GetDlgItem(IDC_DIVISION))->GetCurSel();
    // The site reads the number against its own list for its model; no answer comes.
    if (index >= 0 && Site().session)
        Site().session->SetScreenDivision(index + 1);
}
