/*
 * Lets the user edit the monitor's settings and keeps two copies of them in step: the caller's
 * record, which the running program uses, and the settings file, which the next start reads.
 * OnInitDialog fills the controls from the file; OnOK checks the input, updates the record and
 * then writes the file. The two may differ in the log size, and only there on purpose.
 */
#include "programs/alarmmonitor/window/AlarmSetupDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "programs/alarmmonitor/AlarmStrings.h"

#include <string>
#include <utility>

namespace {

// The order of the items is also the order of the Tab key: the three check boxes, the log size,
// OK, Cancel.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_STATIC, 7, 7, 218, 66, "", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CAlarmSetupDlg::IDC_AUTO_RUN, 22, 18, 114, 10, "",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, CAlarmSetupDlg::IDC_EXIT_HIDES, 22, 34, 136, 10, "",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, CAlarmSetupDlg::IDC_ALWAYS_TOP, 22, 50, 78, 10, "",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Static, CAlarmSetupDlg::IDC_LOG_SIZE_LABEL, 20, 83, 80, 8, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CAlarmSetupDlg::IDC_LOG_SIZE, 104, 80, 55, 14, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ui::Ctl::Static, CAlarmSetupDlg::IDC_LOG_SIZE_LIMIT, 164, 83, 52, 8, "", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDOK, 60, 108, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 123, 108, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CAlarmSetupDlg::IDD,
                                    0,
                                    0,
                                    235,
                                    129,
                                    "Emergency Setup",
                                    WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

// The record stays the caller's and must outlive the dialog, which writes to it in OnOK.
CAlarmSetupDlg::CAlarmSetupDlg(sirenta::tagEmergencySetup* setup, std::filesystem::path settingsFile,
                               CWnd* parent)
    : CDialog(kTemplate, parent), m_pSetup(setup), m_settingsFile(std::move(settingsFile)) {}

BOOL CAlarmSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(sirenta::IDS_SETUP_TITLE));
    SetDlgItemText(IDC_AUTO_RUN, LoadResString(sirenta::IDS_AUTO_RUN));
    SetDlgItemText(IDC_EXIT_HIDES, LoadResString(sirenta::IDS_EXIT_HIDES));
    SetDlgItemText(IDC_ALWAYS_TOP, LoadResString(sirenta::IDS_ALWAYS_TOP));
    SetDlgItemText(IDC_LOG_SIZE_LABEL, LoadResString(sirenta::IDS_LOG_SIZE_LABEL));
    SetDlgItemText(IDC_LOG_SIZE_LIMIT, LoadResString(sirenta::IDS_LOG_SIZE_LIMIT));
    SetDlgItemText(IDOK, LoadResString(sirenta::IDS_OK));
    SetDlgItemText(IDCANCEL, LoadResString(sirenta::IDS_CANCEL));
    // Without a record there is nothing to edit, so the box ends with 0, which the caller does not
    // take for IDOK.
    if (!m_pSetup) {
        AfxMessageBox(LoadResString(sirenta::IDS_INVALID_SETUP));
        EndDialog(0);
        return TRUE;
    }
    // The file as it stands now (the defaults when it is missing or short).
    sirenta::tagEmergencySetup stored{};
    sirenta::LoadSetup(m_settingsFile, stored);
    // The file is shown rather than the record, since it may hold a log size that is not in use
    // yet. If the program runs with 500 and 800 was saved earlier, the box shows 800 when opened
    // again.
    CheckDlgButton(IDC_AUTO_RUN, stored.nAutoRun ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_EXIT_HIDES, stored.nExitHides ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ALWAYS_TOP, stored.nAlwaysOnTop ? BST_CHECKED : BST_UNCHECKED);
    // The limit only stops overlong typing; OnOK still has to parse the text.
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(IDC_LOG_SIZE)))
        edit->SetLimitText(static_cast<UINT>(sirenta::kLogSizeTextLimit));
    SetDlgItemText(IDC_LOG_SIZE, std::to_string(stored.nLogSize));
    return TRUE;
}

void CAlarmSetupDlg::OnOK() {
    if (!m_pSetup) {
        EndDialog(0);
        return;
    }
    // Parsed before anything is stored, so a refused size leaves record and file untouched and the
    // dialog open, with the focus back in the field.
    const std::optional<int> logSize = sirenta::ParseLogSizeText(GetDlgItemText(IDC_LOG_SIZE));
    if (!logSize) {
        AfxMessageBox(LoadResString(sirenta::IDS_LOG_SIZE_RANGE));
        GotoDlgCtrl(GetDlgItem(IDC_LOG_SIZE));
        return;
    }
    m_pSetup->nAutoRun = IsDlgButtonChecked(IDC_AUTO_RUN) == BST_CHECKED ? 1 : 0;
    m_pSetup->nExitHides = IsDlgButtonChecked(IDC_EXIT_HIDES) == BST_CHECKED ? 1 : 0;
    m_pSetup->nAlwaysOnTop = IsDlgButtonChecked(IDC_ALWAYS_TOP) == BST_CHECKED ? 1 : 0;
    // The record keeps the log size the listener runs with; the new one is written to the file and
    // applies from the next start.
    if (*logSize != m_pSetup->nLogSize)
        m_logSizeChanged = 1;
    // The copy takes the three new flags from the record and replaces only the size: with 500 in
    // use and 800 typed, the file gets 800 and the record keeps 500.
    sirenta::tagEmergencySetup stored = *m_pSetup;
    stored.nLogSize = *logSize;
    // A failed write still applies the settings for this run.
    if (!sirenta::SaveSetup(m_settingsFile, stored))
        AfxMessageBox(LoadResString(sirenta::IDS_SETUP_FILE_FAILED));
    CDialog::OnOK();
}
