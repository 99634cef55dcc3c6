/*
 * Edits one CURRENT_SCREEN_CAP, a quality and a mask of mono cameras, read when the page opens and
 * written only by OK. All cameras share a single Mono box, so m_nCamera remembers whose state the
 * box shows. OnCameraChange stores the box under that camera before it turns to the next, and OnOK
 * does the same for the last one shown. The camera list comes from the site's hardware setup;
 * without that the page disables its input controls.
 */
#include "source/center/setup/windows/DizudeCurrentScreen.h"

#include "platform/strings/ResString.h"
#include "platform/ui/ComboBox.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/setup/windows/SetupPage.h"

#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t IDS_NO_HARDWARE = 63005; // "Can't receive Hardware setting file."
constexpr const char* kHardwareFile = "HWSetup.dat";

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_STATIC, 20, 22, 40, 10, "Camera", WS_VISIBLE},
    {ui::Ctl::Button, CDizudeCurrentScreen::IDC_PREV, 65, 20, 16, 14, "<", kButton},
    {ui::Ctl::ComboBox, CDizudeCurrentScreen::IDC_CAMERA, 85, 20, 50, 150, "", kList},
    {ui::Ctl::Button, CDizudeCurrentScreen::IDC_NEXT, 140, 20, 16, 14, ">", kButton},
    {ui::Ctl::Button, CDizudeCurrentScreen::IDC_MONO, 170, 22, 60, 10, "Mono", kButton | BS_AUTOCHECKBOX},
    {ui::Ctl::Static, IDC_STATIC, 20, 47, 40, 10, "Quality", WS_VISIBLE},
    {ui::Ctl::ComboBox, CDizudeCurrentScreen::IDC_QUALITY, 85, 45, 50, 150, "", kList},
    {ui::Ctl::Button, CDizudeCurrentScreen::IDC_DEFAULT, 170, 45, 60, 14, "Default", kButton},
    {ui::Ctl::Button, IDOK, 300, 370, 60, 20, "OK", WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 370, 370, 60, 20, "Cancel", WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CDizudeCurrentScreen::IDD, 0,       0, kSetupPageCx, kSetupPageCy, "Current Screen",
    WS_CHILD | DS_CONTROL,     nullptr, 0, kItems};

CComboBox* Combo(CWnd* page, int id) {
    return static_cast<CComboBox*>(page->GetDlgItem(id));
}

// The number a list shows in its selected item; 0 when none is selected.
int ShownNumber(CComboBox* list) {
    const int index = list->GetCurSel();
    if (index < 0)
        return 0;
    std::string text;
    list->GetLBText(index, text);
    return std::atoi(text.c_str());
}

} // namespace

CDizudeCurrentScreen::CDizudeCurrentScreen(const SiteHandle& site) : CPropertyPage(kTemplate), m_site(site) {
    MapControl(CBN_CLOSEUP, IDC_CAMERA, &CDizudeCurrentScreen::OnCameraChange);
    MapControl(CBN_SELCHANGE, IDC_CAMERA, &CDizudeCurrentScreen::OnCameraChange);
    MapCommand(IDC_NEXT, &CDizudeCurrentScreen::OnNextCamera);
    MapCommand(IDC_PREV, &CDizudeCurrentScreen::OnPrevCamera);
    MapControl(CBN_SELCHANGE, IDC_QUALITY, &CDizudeCurrentScreen::OnQualityChange);
    MapCommand(IDC_DEFAULT, &CDizudeCurrentScreen::OnDefault);
}

CDizudeCurrentScreen::~CDizudeCurrentScreen() = default;

BOOL CDizudeCurrentScreen::OnInitDialog() {
    const BOOL result = CPropertyPage::OnInitDialog();
    CComboBox* quality = Combo(this, IDC_QUALITY);
    for (int q : CurrentScreenQualities())
        quality->AddString(std::to_string(q).c_str());
    LoadSettings();
    ShowQuality();
    if (!LoadCameraList())
        for (int id : {int(IDC_PREV), int(IDC_CAMERA), int(IDC_NEXT), int(IDOK), int(IDC_DEFAULT),
                       int(IDC_QUALITY), int(IDC_MONO)})
            GetDlgItem(id)->EnableWindow(FALSE);
    return result;
}

void CDizudeCurrentScreen::LoadSettings() {
    // Read into a local first, so a failed read leaves m_cap at its initial quality with an empty
    // mono mask.
    CURRENT_SCREEN_CAP read;
    if (ReadCurrentScreenCap(&read))
        m_cap = read;
}

void CDizudeCurrentScreen::ShowQuality() {
    // The list shows the quality kept; a number the list lacks shows no item and is kept as read.
    Combo(this, IDC_QUALITY)->SetCurSel(CurrentScreenQualityIndex(m_cap.byQuality));
}

bool CDizudeCurrentScreen::LoadCameraList() {
    const SiteHandle& site = m_site.Site();
    CSiteSetupStore* store = site.store;
    if (!store)
        return false;
    // The hardware file is fetched only when the store does not hold it yet. The flag is tested
    // again afterwards, so a failed fetch and a file that would not load end in the same warning.
    if (!store->m_bHwLoaded && CSetupPage::FetchFile(site, kHardwareFile))
        store->LoadHwSetup(CSetupPage::SiteFile(site, kHardwareFile));
    if (!store->m_bHwLoaded) {
        store->ClearHwSetup();
        MessageBox(LoadResString(IDS_NO_HARDWARE),
                   g_pSetupHost ? g_pSetupHost->GetProductTitle().c_str() : nullptr, MB_OK | MB_ICONWARNING);
        return false;
    }
    CComboBox* list = Combo(this, IDC_CAMERA);
    list->ResetContent();
    // Unused cameras are left out, so an item's index is not its camera number: with cameras 1, 3
    // and 4 in use, index 1 shows 3. That is why ShownNumber reads the text.
    for (int n = 1; n <= 16; ++n)
        if (store->m_abHwSetup[n - 1] != 0)
            list->AddString(std::to_string(n).c_str());
    if (list->GetCount() > 0) {
        list->SetCurSel(0);
        // The camera the list shows is the one the Mono box speaks of from the start.
        OnCameraChange();
    }
    return true;
}

void CDizudeCurrentScreen::OnCameraChange() {
    // The box still shows the previous camera's state here, so it must be stored before m_nCamera
    // changes; the other way round, one camera's tick would land on another.
    m_cap.wMonoMask = WithMonoCamera(m_cap.wMonoMask, m_nCamera, IsDlgButtonChecked(IDC_MONO) == BST_CHECKED);
    m_nCamera = ShownNumber(Combo(this, IDC_CAMERA));
    CheckDlgButton(IDC_MONO, IsMonoCamera(m_cap.wMonoMask, m_nCamera) ? BST_CHECKED : BST_UNCHECKED);
}

void CDizudeCurrentScreen::MoveCamera(int step) {
    CComboBox* list = Combo(this, IDC_CAMERA);
    const int count = list->GetCount();
    if (count <= 0)
        return;
    const int index = list->GetCurSel();
    // Adding count keeps the sum from going negative, as % would then give a negative index. With
    // 4 items, a step back from index 0 gives (0 - 1 + 4) % 4 = 3, and a step on from 3 gives 0.
    // SetCurSel raises no CBN_SELCHANGE, so OnCameraChange is called by hand.
    list->SetCurSel(index < 0 ? 0 : (index + step + count) % count);
    OnCameraChange();
}

void CDizudeCurrentScreen::OnNextCamera() {
    MoveCamera(1);
}

void CDizudeCurrentScreen::OnPrevCamera() {
    MoveCamera(-1);
}

void CDizudeCurrentScreen::OnQualityChange() {
    const int quality = ShownNumber(Combo(this, IDC_QUALITY));
    // With nothing selected ShownNumber gives 0, and the quality already kept stays.
    if (quality > 0)
        m_cap.byQuality = static_cast<uint8_t>(quality);
}

void CDizudeCurrentScreen::SetDefaults() {
    // Mono is cleared for all cameras, not just the one shown. The box must be unticked too, or
    // the next OnCameraChange would store the old tick again. Nothing is written to the file until
    // OK.
    m_cap.wMonoMask = 0;
    m_cap.byQuality = kCurrentScreenDefaultQuality;
    ShowQuality();
    CheckDlgButton(IDC_MONO, BST_UNCHECKED);
}

void CDizudeCurrentScreen::OnDefault() {
    SetDefaults();
}

void CDizudeCurrentScreen::OnOK() {
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    // The Mono box of the camera on show counts as well as those already stored.
    m_cap.wMonoMask = WithMonoCamera(m_cap.wMonoMask, m_nCamera, IsDlgButtonChecked(IDC_MONO) == BST_CHECKED);
    WriteCurrentScreenCap(&m_cap);
    CPropertyPage::OnOK();
}
