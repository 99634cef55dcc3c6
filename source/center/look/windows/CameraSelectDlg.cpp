/*
 * Offers a grid of sixteen camera check boxes and turns them into the 0/1 array m_anSelect.
 * OnInitDialog clears the array, loads the captions and disables the boxes that the caller's
 * predicate refuses. OnSelectAll flips the array and sets the boxes from it, while OnOK goes the
 * other way and rebuilds the array from the boxes. The predicate is asked again in each of these
 * steps, so whatever it refers to must live as long as the dialog runs.
 */
#include "source/center/look/windows/CameraSelectDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

// Four rows of four cameras.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 14, .y = 18, .cx = 46, .cy = 10, .perLine = 4, .stepX = 50, .lineY = 14};
constexpr auto kCameraRows =
    ui::CameraButtons(CCameraSelectDlg::IDC_CAMERA_FIRST, kCameraGrid, kCheck, "Camera");

constexpr ui::DlgItem kRowsBeforeCameras[] = {
    {ui::Ctl::Button, CCameraSelectDlg::IDC_GROUP, 7, 5, 210, 78, "Select the Cameras",
     WS_VISIBLE | BS_GROUPBOX},
};
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, CCameraSelectDlg::IDC_SELECT_ALL, 7, 90, 70, 14, "Select All", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDOK, 167, 90, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
constexpr auto kItems = ui::JoinRows(kRowsBeforeCameras, kCameraRows, kRowsAfterCameras);

// A popup with a dialog frame and no caption.
constexpr ui::DlgTemplate kTemplate{CCameraSelectDlg::IDD,    0,       0, 224,   110, nullptr,
                                    WS_POPUP | DS_MODALFRAME, nullptr, 0, kItems};

} // namespace

CCameraSelectDlg::CCameraSelectDlg(CWnd* parent, std::function<bool(int)> isSelectable)
    : CDialog(kTemplate, parent), m_isSelectable(std::move(isSelectable)) {
    MapCommand(IDC_SELECT_ALL, &CCameraSelectDlg::OnSelectAll);
}

BOOL CCameraSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Every run starts with nothing chosen.
    std::fill(std::begin(m_anSelect), std::end(m_anSelect), 0);
    for (int i = 0; i < kCameras; ++i) {
        SetDlgItemText(IDC_CAMERA_FIRST + i, LoadResString(IDS_CAMERA_FIRST + static_cast<UINT>(i)));
        CheckDlgButton(IDC_CAMERA_FIRST + i, BST_UNCHECKED);
        if (CWnd* box = GetDlgItem(IDC_CAMERA_FIRST + i))
            box->EnableWindow(IsSelectable(i) ? TRUE : FALSE);
    }
    SetDlgItemText(IDOK, LoadResString(IDS_OK));
    SetDlgItemText(IDC_SELECT_ALL, LoadResString(IDS_SELECT_ALL));
    SetDlgItemText(IDC_GROUP, LoadResString(IDS_GROUP));
    return TRUE;
}

// The array is what flips here, not the boxes: a click made by hand is not written to it before
// OnOK. Since it starts all 0, the selectable entries change together, so the first press checks
// every selectable box, even one already checked by hand, and the second clears them all.
void CCameraSelectDlg::OnSelectAll() {
    for (int i = 0; i < kCameras; ++i)
        if (IsSelectable(i))
            m_anSelect[i] = m_anSelect[i] ? 0 : 1;
    const std::string selectAll = LoadResString(IDS_SELECT_ALL);
    SetDlgItemText(IDC_SELECT_ALL,
                   GetDlgItemText(IDC_SELECT_ALL) == selectAll ? LoadResString(IDS_DESELECT_ALL) : selectAll);
    for (int i = 0; i < kCameras; ++i)
        CheckDlgButton(IDC_CAMERA_FIRST + i, m_anSelect[i] ? BST_CHECKED : BST_UNCHECKED);
}

void CCameraSelectDlg::OnOK() {
    // The boxes have the last word, so a hand click after Select All counts. A refused camera
    // gives 0 whatever its box shows.
    for (int i = 0; i < kCameras; ++i)
        m_anSelect[i] = IsSelectable(i) && IsDlgButtonChecked(IDC_CAMERA_FIRST + i) == BST_CHECKED ? 1 : 0;
    CDialog::OnOK();
}
