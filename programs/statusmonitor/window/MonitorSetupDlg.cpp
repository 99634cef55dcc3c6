/*
 * Edits the monitor's four options in a modal dialog. The caller sets m_pSetup and m_dataFolder
 * before DoModal; OnInitDialog copies the record into the controls, and OnOK reads them back,
 * updates the caller's record in place and writes the file. Cancel leaves both record and file as
 * they were.
 */
#include "programs/statusmonitor/window/MonitorSetupDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/FrameFiles.h"

namespace {

// The template's controls that only this file names.
constexpr int IDC_CLOCK_FORMAT_LABEL = 1138;

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_CLOCK_FORMAT_LABEL, 10, 12, 80, 8, "Clock Display Format :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ComboBox, CMonitorSetupDlg::IDC_CLOCK_FORMAT, 95, 10, 105, 60, "",
     WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, CMonitorSetupDlg::IDC_START_WITH_CLIENT, 10, 32, 190, 10, "Starting up with Zuzera",
     kCheck},
    {ui::Ctl::Button, CMonitorSetupDlg::IDC_REFRESH_MEMO, 10, 50, 190, 10,
     "Refresh every time to memo on active", kCheck},
    {ui::Ctl::Button, CMonitorSetupDlg::IDC_TOP_MOST, 10, 68, 190, 10, "Top most window", kCheck},
    {ui::Ctl::Button, IDOK, 97, 98, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 152, 98, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{CMonitorSetupDlg::IDD,
                                    0,
                                    0,
                                    211,
                                    120,
                                    "Setup",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

} // namespace

CMonitorSetupDlg::CMonitorSetupDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// Binds the controls to their members and moves no values. The base's OnInitDialog triggers this,
// so the members can be used just after that call.
void CMonitorSetupDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_START_WITH_CLIENT, m_startWithClient);
    DDX_Control(dx, IDC_REFRESH_MEMO, m_refreshMemo);
    DDX_Control(dx, IDC_TOP_MOST, m_topMost);
    DDX_Control(dx, IDC_CLOCK_FORMAT, m_clockFormat);
}

BOOL CMonitorSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(corvina::IDS_SETUP_TITLE));
    constexpr ui::Caption captions[] = {{IDC_CLOCK_FORMAT_LABEL, corvina::IDS_CLOCK_FORMAT},
                                        {IDC_START_WITH_CLIENT, corvina::IDS_START_WITH_CLIENT},
                                        {IDC_REFRESH_MEMO, corvina::IDS_REFRESH_MEMO},
                                        {IDC_TOP_MOST, corvina::IDS_TOP_MOST},
                                        {IDOK, corvina::IDS_OK},
                                        {IDCANCEL, corvina::IDS_CANCEL}};
    ui::ApplyCaptions(*this, captions);
    // The combo has no CBS_SORT, so entries keep this order and their index is the stored
    // nClockFormat: 0 year first, 1 month first, 2 day first. Reordering them would change the
    // meaning of saved files.
    for (uint32_t format : {corvina::IDS_FORMAT_YMD, corvina::IDS_FORMAT_MDY, corvina::IDS_FORMAT_DMY})
        m_clockFormat.AddString(LoadResString(format).c_str());
    // Without a record there is nothing to edit: the dialog ends before it is shown, and DoModal
    // returns 0, which is neither IDOK nor IDCANCEL.
    if (!m_pSetup) {
        AfxMessageBox("Invalid default setup data");
        EndDialog(0);
        return TRUE;
    }
    // An index outside 0 to 2 selects nothing. GetCurSel then gives -1 at OK unless the user picks
    // an entry, and OnOK stores that as 0.
    m_clockFormat.SetCurSel(m_pSetup->nClockFormat);
    m_startWithClient.SetCheck(m_pSetup->nStartWithCenter ? BST_CHECKED : BST_UNCHECKED);
    m_refreshMemo.SetCheck(m_pSetup->nRefreshMemo ? BST_CHECKED : BST_UNCHECKED);
    m_topMost.SetCheck(m_pSetup->nTopMost ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Ends the dialog itself instead of calling the base's OnOK, as the values are read straight from
// the controls.
void CMonitorSetupDlg::OnOK() {
    if (m_pSetup) {
        // The record takes all four fields together; the file is replaced whole or not at all.
        tagSetup edited = *m_pSetup;
        // The comparison yields 1 or 0, so the record holds plain flags whatever the check state's
        // own value is.
        edited.nStartWithCenter = m_startWithClient.GetCheck() == BST_CHECKED;
        edited.nRefreshMemo = m_refreshMemo.GetCheck() == BST_CHECKED;
        edited.nTopMost = m_topMost.GetCheck() == BST_CHECKED;
        const int format = m_clockFormat.GetCurSel();
        edited.nClockFormat = format < 0 ? 0 : format;
        *m_pSetup = edited;
        // The caller's record has already changed here, so after a failed write the new options
        // hold in memory while the user is told that the file was not written.
        if (!corvina::SaveMonitorSetup(m_dataFolder, edited))
            AfxMessageBox("Failed to setup file write.");
    }
    EndDialog(IDOK);
}
