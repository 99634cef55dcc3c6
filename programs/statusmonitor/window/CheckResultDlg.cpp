/*
 * Shows one finished check as read-only text and four small state tables. The opener sets m_pItem
 * and the clock format before the dialog runs, and OnInitDialog copies everything from that item
 * into the controls in one pass. The item is borrowed, so it must stay alive until that is done.
 * Sixteen camera states and sixteen control states are each split over two lists of eight, which
 * FillStates fills in the same way.
 */
#include "programs/statusmonitor/window/CheckResultDlg.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/Util.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageBox.h"
#include "programs/statusmonitor/CheckRun.h"
#include "programs/statusmonitor/CorvinaStrings.h"

#include <string>

namespace {

// The template's controls that only this file names.
constexpr int IDC_SITE_NAME_LABEL = 1106;
constexpr int IDC_SITE_CODE_LABEL = 1108;
constexpr int IDC_RECORD_LABEL = 1129;
constexpr int IDC_RESULT_LABEL = 1144;
constexpr int IDC_CHECK_TIME_LABEL = 1145;
constexpr int IDC_CAMERA_LABEL = 1146;
constexpr int IDC_CONTROL_LABEL = 1147;

constexpr DWORD kReadOnly = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
// Report view is needed for the column headings, which carry the camera and control numbers.
constexpr DWORD kStates = WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOSORTHEADER;
// Camera and control each get a low and a high list, placed one above the other, for numbers 1 to
// 8 and 9 to 16.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, IDC_SITE_CODE_LABEL, 7, 9, 50, 8, "Site code", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckResultDlg::IDC_SITE_CODE, 60, 7, 90, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_SITE_NAME_LABEL, 160, 9, 50, 8, "Site name", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckResultDlg::IDC_SITE_NAME, 213, 7, 150, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_RESULT_LABEL, 7, 25, 50, 8, "Check result:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckResultDlg::IDC_RESULT, 60, 23, 90, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_CHECK_TIME_LABEL, 160, 25, 50, 8, "Check time", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckResultDlg::IDC_CHECK_TIME, 213, 23, 150, 12, "", kReadOnly},
    {ui::Ctl::Static, IDC_CAMERA_LABEL, 7, 42, 60, 8, "Camera", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListView, CCheckResultDlg::IDC_CAMERAS_LOW, 7, 52, 356, 28, "", kStates},
    {ui::Ctl::ListView, CCheckResultDlg::IDC_CAMERAS_HIGH, 7, 82, 356, 28, "", kStates},
    {ui::Ctl::Static, IDC_CONTROL_LABEL, 7, 115, 60, 8, "Control", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ListView, CCheckResultDlg::IDC_CONTROLS_LOW, 7, 125, 356, 28, "", kStates},
    {ui::Ctl::ListView, CCheckResultDlg::IDC_CONTROLS_HIGH, 7, 155, 356, 28, "", kStates},
    {ui::Ctl::Static, IDC_RECORD_LABEL, 7, 192, 50, 8, "Record", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CCheckResultDlg::IDC_RECORD_PERIOD, 60, 190, 303, 12, "", kReadOnly},
    {ui::Ctl::Button, IDOK, 313, 208, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CCheckResultDlg::IDD,
                                    0,
                                    0,
                                    370,
                                    229,
                                    "Result Dialog",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// Eight columns numbered from first, and one row of state texts when the states were asked for.
void FillStates(CListCtrl& list, int first, const int32_t* states, bool asked, const char* (*text)(int32_t)) {
    // The heading is first plus the column index, so first = 9 gives headings 9 to 16.
    for (int column = 0; column < 8; ++column)
        list.InsertColumn(column, std::to_string(first + column).c_str(), LVCFMT_LEFT, 59);
    // States that were not asked for leave the headings with no row beneath, so they can't be
    // mistaken for reported values.
    if (!asked)
        return;
    // The row must exist before its other cells can be set: InsertItem creates it with the text of
    // column 0, and the loop fills columns 1 to 7. The pointer must therefore lead to at least
    // eight values.
    list.InsertItem(0, text(states[0]));
    for (int column = 1; column < 8; ++column)
        list.SetItemText(0, column, text(states[column]));
}

} // namespace

CCheckResultDlg::CCheckResultDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// Attaches the four list members to their controls; FillStates works through these members, so a
// list missing here could not be filled.
void CCheckResultDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CAMERAS_LOW, m_cameraLow);
    DDX_Control(dx, IDC_CAMERAS_HIGH, m_cameraHigh);
    DDX_Control(dx, IDC_CONTROLS_LOW, m_controlLow);
    DDX_Control(dx, IDC_CONTROLS_HIGH, m_controlHigh);
}

BOOL CCheckResultDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The string table's texts replace the template's.
    using namespace corvina;
    SetWindowText(LoadResString(IDS_RESULT_DIALOG));
    static constexpr std::pair<int, uint32_t> kTexts[] = {
        {IDC_SITE_CODE_LABEL, IDS_SITE_CODE}, {IDC_SITE_NAME_LABEL, IDS_SITE_NAME},
        {IDC_RESULT_LABEL, IDS_CHECK_RESULT}, {IDC_CHECK_TIME_LABEL, IDS_CHECK_TIME},
        {IDC_CAMERA_LABEL, IDS_CHECK_CAMERA}, {IDC_CONTROL_LABEL, IDS_CHECK_CONTROL},
        {IDC_RECORD_LABEL, IDS_RECORD},       {IDOK, IDS_OK}};
    // Labels and the OK button get their texts before the item is looked at, so they are in place
    // even when no item was set.
    for (const auto& [control, text] : kTexts)
        SetDlgItemText(control, LoadResString(text));
    // Without an item the user gets a message and a dialog with empty fields. Returning here keeps
    // the null pointer from being dereferenced below.
    if (!m_pItem) {
        AfxMessageBox("Error: result object not set..");
        return TRUE;
    }
    const CSiteCheckItem& item = *m_pItem;
    // The item's ask flag is an integer that turns into a bool in the call, so a non-zero value
    // counts as asked.
    FillStates(m_cameraLow, 1, item.nCameraState, item.nCheckCamera, corvina::CameraStateText);
    // Adding 8 moves to the second half of the array: entry 8 appears under heading 9 and entry 15
    // under heading 16.
    FillStates(m_cameraHigh, 9, item.nCameraState + 8, item.nCheckCamera, corvina::CameraStateText);
    FillStates(m_controlLow, 1, item.nControlState, item.nCheckControl, corvina::ControlStateText);
    FillStates(m_controlHigh, 9, item.nControlState + 8, item.nCheckControl, corvina::ControlStateText);
    // Code and name are fixed-size fields and go through ReadField instead of being used directly
    // as C strings.
    SetDlgItemText(IDC_SITE_CODE, osprane::ReadField(item.SiteItem.SiteInfo.szSiteID));
    SetDlgItemText(IDC_SITE_NAME, osprane::ReadField(item.SiteItem.SiteInfo.szSiteName));
    // A zero result leaves the field blank. CCheckRunDlg does not open this dialog for such an
    // item.
    SetDlgItemText(IDC_RESULT, item.nResult ? "Success." : "");
    // The check time follows the clock format chosen by the opener, as does the end of the record
    // period.
    SetDlgItemText(IDC_CHECK_TIME, CUtil::TimeStringGenerate(item.tCheckTime, m_nClockFormat));
    // The start always year first, the end in the chosen format.
    SetDlgItemText(IDC_RECORD_PERIOD, CUtil::TimeStringGenerate(item.RecStatus.tStart, TIME_FORMAT_YMD) +
                                          " ~ " +
                                          CUtil::TimeStringGenerate(item.RecStatus.tStop, m_nClockFormat));
    return TRUE;
}
