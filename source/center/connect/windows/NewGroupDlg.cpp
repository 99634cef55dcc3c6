/*
 * Runs a small modal prompt whose text reaches m_strName through DoDataExchange when OnOK calls
 * UpdateData(TRUE). Each check in OnOK that fails shows a message and returns before EndDialog, so
 * the prompt stays open for another try. The list is only read here: the caller hands it over with
 * SetSiteList before DoModal and adds the group itself from GetGroupName.
 */
#include "source/center/connect/windows/NewGroupDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CNewGroupDlg::IDC_PROMPT, 10, 10, 160, 10, "Enter a group name.", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewGroupDlg::IDC_GROUP_NAME, 10, 24, 160, 13, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ui::Ctl::Button, IDOK, 60, 46, 52, 15, "Ok", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 118, 46, 52, 15, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{
    CNewGroupDlg::IDD, 0, 0,     180, 68, "Add Group", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,           0, kItems};

constexpr ui::Caption kCaptions[] = {
    {IDOK, 63268},                     // "Ok"
    {IDCANCEL, 64136},                 // "Cancel"
    {CNewGroupDlg::IDC_PROMPT, 64774}, // "Enter a group name."
};
constexpr uint32_t IDS_CAPTION = 64778;
constexpr uint32_t IDS_ENTER_NAME = 64782;
constexpr uint32_t IDS_NAME_TAKEN = 64783;

} // namespace

CNewGroupDlg::CNewGroupDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

void CNewGroupDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_GROUP_NAME, m_strName);
}

BOOL CNewGroupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    ui::ApplyCaptions(*this, kCaptions);
    // Keeps typed text within what an entry's name field can hold beside its terminator.
    SendDlgItemMessage(IDC_GROUP_NAME, EM_LIMITTEXT, kNameChars);
    GotoDlgCtrl(GetDlgItem(IDC_GROUP_NAME));
    return FALSE; // the focus is set
}

void CNewGroupDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // all_of is true for an empty range, so this one test refuses both "" and "   ".
    if (std::all_of(m_strName.begin(), m_strName.end(), [](char c) { return c == ' '; })) {
        AfxMessageBox(LoadResString(IDS_ENTER_NAME), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Without a list there is nothing to compare with, and a name that isn't blank is accepted.
    if (m_pEntries) {
        for (const CSiteItem& entry : *m_pEntries) {
            const char* name = entry.SiteInfo.szSiteName;
            // strnlen stops at the field's width, so a name that fills the field without a
            // terminator isn't read past its end. Sites are skipped: a group may share a site's
            // name.
            if (entry.nKind == CSiteItem::kGroup &&
                std::string(name, strnlen(name, sizeof entry.SiteInfo.szSiteName)) == m_strName) {
                AfxMessageBox(LoadResString(IDS_NAME_TAKEN), MB_OK | MB_ICONINFORMATION);
                return;
            }
        }
    }
    EndDialog(IDOK);
}
