/*
 * Lets the operator pick a level and prove it with a password. Opening the dialog fetches the
 * profile and fills the level list; OK checks the typed text against the stored form for the
 * chosen level and, if it opens, writes that level's user name to the local copy. m_bFetched joins
 * the two steps, since OK does nothing without a fetched file. One index serves as list position,
 * row of kDvrLevelRows, stored form and final m_nLevel, so their order must stay the same.
 */
#include "source/center/setup/windows/KeypadPasswordDlg.h"

#include "platform/strings/ResString.h"
#include "platform/tools/VProfile.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "source/center/setup/DvrPassword.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/setup/windows/SetupPage.h"

#include <algorithm>

namespace {

using Dlg = CKeypadPasswordDlg;

constexpr const char* kProfileFile = "DPassword.ini";
constexpr uint32_t IDS_KEYPAD_BUSY = 27381; // "Site password file download!!"
constexpr uint32_t IDS_KEYPAD_TITLE = 27382;
constexpr uint32_t IDS_LEVEL = 27383;
constexpr uint32_t IDS_PASSWORD = 27384;
constexpr uint32_t IDS_OK = 27385;
constexpr uint32_t IDS_CANCEL = 27386;
constexpr uint32_t IDS_NOT_FETCHED = 27387;
constexpr uint32_t IDS_NOT_WRITTEN = 27388;
// Long enough for any keypad password; the stored form is fixed-length whatever is typed.
constexpr int kMaxTyped = 64;

// These English texts are fallbacks: OnInitDialog replaces each label for which a string resource
// loads. The level list has no CBS_SORT, because sorting would break the match between list
// position and level.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, Dlg::IDC_LEVEL_LABEL, 8, 10, 45, 10, "Level", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ComboBox, Dlg::IDC_LEVEL, 55, 8, 85, 60, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Static, Dlg::IDC_PASSWORD_LABEL, 8, 28, 45, 10, "Password", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, Dlg::IDC_PASSWORD, 55, 26, 85, 13, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL},
    {ui::Ctl::Button, IDOK, 8, 48, 62, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 78, 48, 62, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{
    Dlg::IDD, 0, 0,     148, 70, "Keypad Password", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,  0, kItems};

// An empty resource string leaves the template's text in place, so a label never goes blank.
void SetText(CWnd& wnd, int id, uint32_t stringId) {
    const std::string text = LoadResString(stringId);
    if (!text.empty())
        wnd.SetDlgItemText(id, text);
}

} // namespace

CKeypadPasswordDlg::CKeypadPasswordDlg(const SiteHandle& site, CWnd* parent)
    : CDialog(kTemplate, parent), m_site(site) {}

CKeypadPasswordDlg::~CKeypadPasswordDlg() = default;

int CKeypadPasswordDlg::Message(uint32_t stringId) {
    return MessageBox(LoadResString(stringId),
                      g_pSetupHost ? g_pSetupHost->GetProductTitle().c_str() : nullptr,
                      MB_OK | MB_ICONEXCLAMATION);
}

BOOL CKeypadPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (const std::string title = LoadResString(IDS_KEYPAD_TITLE); !title.empty())
        SetWindowText(title);
    SetText(*this, IDC_LEVEL_LABEL, IDS_LEVEL);
    SetText(*this, IDC_PASSWORD_LABEL, IDS_PASSWORD);
    SetText(*this, IDOK, IDS_OK);
    SetText(*this, IDCANCEL, IDS_CANCEL);
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_PASSWORD)))
        edit->LimitText(kMaxTyped);

    // busy is true only when a host exists and its box opened, so the close below needs no null
    // check of its own.
    const bool busy = g_pSetupHost && g_pSetupHost->ShowBusyDialog(this, LoadResString(IDS_KEYPAD_BUSY));
    m_bFetched = CSetupPage::FetchFile(m_site.Site(), kProfileFile);
    if (busy)
        g_pSetupHost->CloseBusyDialog();
    // Ends before the list is filled; m_nLevel stays -1.
    if (!m_bFetched) {
        Message(IDS_NOT_FETCHED);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    const std::string user = ReadDvrUser(CVProfile(CSetupPage::SiteFile(m_site.Site(), kProfileFile)));
    auto* levels = static_cast<CComboBox*>(GetDlgItem(IDC_LEVEL));
    // The last level is preselected when User matches no row: with three levels that is index 2,
    // while a match on the first row gives 0.
    int current = static_cast<int>(kDvrLevels) - 1;
    for (size_t level = 0; level < kDvrLevels; ++level) {
        const DVR_LEVEL& row = kDvrLevelRows[level];
        const std::string text = LoadResString(row.headingString);
        levels->AddString(text.empty() ? row.englishHeading : text.c_str());
        if (user == row.user)
            current = static_cast<int>(level);
    }
    levels->SetCurSel(current);
    GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
    // FALSE keeps the focus just set on the password field; TRUE would let the dialog move it to
    // the first tab stop, the level list.
    return FALSE;
}

void CKeypadPasswordDlg::OnOK() {
    const int level = static_cast<CComboBox*>(GetDlgItem(IDC_LEVEL))->GetCurSel();
    // GetCurSel gives -1 when nothing is selected, so the range is checked before the cast to
    // size_t below.
    if (!m_bFetched || level < 0 || level >= static_cast<int>(kDvrLevels))
        return;
    std::string typed;
    GetDlgItemText(IDC_PASSWORD, typed);
    SetDlgItemText(IDC_PASSWORD, "");
    CVProfile profile(CSetupPage::SiteFile(m_site.Site(), kProfileFile));
    const DVR_LEVEL& row = kDvrLevelRows[static_cast<size_t>(level)];
    const bool opens = DvrPasswordOpens(ReadDvrStoredForm(profile, static_cast<size_t>(level)), typed);
    std::fill(typed.begin(), typed.end(), '\0');
    if (!opens) {
        // Each level has its own message, and the dialog stays open for another try with the field
        // already emptied.
        Message(row.wrongOldMessage);
        GotoDlgCtrl(GetDlgItem(IDC_PASSWORD));
        return;
    }
    // The write comes before m_nLevel is set: if it fails, the dialog stays open and no level is
    // reported as taken.
    if (!profile.WriteProfileStringA(kDvrProfileSection, kDvrUserKey, row.user)) {
        Message(IDS_NOT_WRITTEN);
        return;
    }
    m_nLevel = level;
    EndDialog(IDOK);
}
