/*
 * Shows one message in a dialog and lets the keyboard copy it. SetMessage writes straight to the
 * controls and keeps no copy, so the window must have been created first. PreTranslateMessage sees
 * each key before the dialog does and takes Ctrl+C for itself.
 */
#include "source/center/common/windows/WarningDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/BoxWords.h"
#include "platform/ui/Keys.h"

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, CWarningDlg::kTextId, 7, 7, 172, 24, "", WS_VISIBLE | SS_CENTER},
    {ui::Ctl::Button, IDOK, 68, 37, 50, 14, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CWarningDlg::IDD, 0, 0,     186, 58, "Warning", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    nullptr,          0, kItems};

} // namespace

CWarningDlg::CWarningDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

BOOL CWarningDlg::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent ? parent : m_pParentWnd);
}

void CWarningDlg::SetMessage(const std::string& text) {
    SetDlgItemText(kTextId, text);
    SetWindowText(LoadResString(IDS_WARNING));
}

BOOL CWarningDlg::PreTranslateMessage(MSG* msg) {
    // The connection failure is read out of this window as out of a message box: a person pastes
    // it into a report.
    const CWnd* keys = CWnd::FromHandle(msg->hwnd);
    // The high bit from GetKeyState means Ctrl is down. The key counts when the dialog or a direct
    // child, such as the OK button, receives it.
    if (msg->message == WM_KEYDOWN && msg->wParam == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) && keys &&
        (keys == this || keys->GetParent() == this)) {
        ui::CopyBoxWords(GetWindowText(), GetDlgItemText(kTextId), {GetDlgItemText(IDOK)});
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}
