/*
 * Lets the operator choose where a backup goes: a drive from the recorder's disk list, or a drive
 * on another machine reached by address and password. Setup fills the controls and picks a device
 * kind. Each later change of the radio buttons, lists or edits goes through UpdateOkButton, which
 * decides whether OK can be pressed. The remote drive is not typed but comes back from the
 * connection test dialog. OK collects the controls into a local record and may ask for the
 * password again; m_Media is written only when all of that has passed.
 */
#include "source/center/tools/backup/windows/MediaDlgs.h"

#include "platform/base/DriveMap.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "source/center/tools/backup/BackupRules.h"
#include "source/center/tools/backup/windows/ConnectionTestDlg.h"

#include <cstdio>
#include <cstring>

namespace {

// The template's controls that only this file names.
constexpr int IDC_LOCAL_LIST = 1125;
constexpr int IDC_PATH_LABEL = 1135;
constexpr int IDC_LOCAL_NOTE = 1136;
constexpr int IDC_ADDRESS_LABEL = 1137;
// Used in both templates below; a control id has to be unique only within its own dialog.
constexpr int IDC_PASSWORD_LABEL = 1140;
constexpr int IDC_DRIVE_LABEL = 1141;
constexpr int IDC_MEDIA_GROUP = 1203;

constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// ES_AUTOHSCROLL lets an entry grow wider than its box, so the length is bounded by LimitText and
// not by the width drawn here.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

constexpr ui::DlgItem kReenterItems[] = {
    {ui::Ctl::Static, IDC_PASSWORD_LABEL, 7, 9, 40, 8, "Password", kLabel},
    {ui::Ctl::Edit, CReenterPasswordDlg::IDC_PASSWORD, 50, 7, 80, 13, "", kEdit | ES_PASSWORD},
    {ui::Ctl::Button, IDOK, 20, 28, 50, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 76, 28, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kReenterTemplate{CReenterPasswordDlg::IDD,
                                           0,
                                           0,
                                           140,
                                           48,
                                           "Password",
                                           WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                           "MS Sans Serif",
                                           8,
                                           kReenterItems};

// Items without WS_VISIBLE (the note, the list box and the station drive combo) are created
// hidden. They must stay in the table, because the id lists below and OnInitDialog look them up
// and use the result without a null check.
constexpr ui::DlgItem kMediaItems[] = {
    {ui::Ctl::Button, IDC_MEDIA_GROUP, 7, 5, 206, 112, "Select Media", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CAddMediaDlg::IDC_LOCAL, 13, 17, 80, 10, "Server Drive",
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_PATH_LABEL, 25, 31, 40, 8, "Path", kLabel},
    {ui::Ctl::ComboBox, CAddMediaDlg::IDC_DISKS, 70, 29, 60, 80, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Static, IDC_LOCAL_NOTE, 140, 31, 10, 8, "", 0},
    {ui::Ctl::ListBox, IDC_LOCAL_LIST, 150, 29, 10, 10, "", 0},
    {ui::Ctl::Button, CAddMediaDlg::IDC_NETWORK, 13, 47, 80, 10, "Dizude Drive",
     WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_ADDRESS_LABEL, 25, 63, 44, 8, "IP Address", kLabel},
    {ui::Ctl::Edit, CAddMediaDlg::IDC_ADDRESS, 70, 61, 90, 13, "", kEdit},
    {ui::Ctl::Static, IDC_PASSWORD_LABEL, 25, 81, 44, 8, "Password", kLabel},
    {ui::Ctl::Edit, CAddMediaDlg::IDC_PASSWORD, 70, 79, 90, 13, "", kEdit | ES_PASSWORD},
    {ui::Ctl::Static, IDC_DRIVE_LABEL, 25, 99, 44, 8, "Drive :", kLabel},
    {ui::Ctl::Edit, CAddMediaDlg::IDC_SERVER_DRIVE, 70, 97, 40, 13, "", kEdit | WS_DISABLED},
    {ui::Ctl::Button, CAddMediaDlg::IDC_DRIVE_SELECT, 114, 96, 46, 14, "Drive Select",
     WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::ComboBox, CAddMediaDlg::IDC_STATION_DRIVES, 166, 61, 40, 60, "", WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, IDOK, 104, 122, 52, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 161, 122, 52, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kMediaTemplate{
    CAddMediaDlg::IDD, 0, 0,          220, 142, "Select Backup Media", WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",   8, kMediaItems};

// Replaces the template's built-in texts during OnInitDialog. The window title is no control, so
// it is set there separately.
constexpr ui::Caption kMediaTexts[] = {
    {IDC_MEDIA_GROUP, 63238},                // "Select Media"
    {CAddMediaDlg::IDC_LOCAL, 63239},        // "Server Drive"
    {CAddMediaDlg::IDC_NETWORK, 63247},      // "Dizude Drive"
    {IDC_PATH_LABEL, 63240},                 // "Path"
    {IDC_ADDRESS_LABEL, 63241},              // "IP Address"
    {IDC_PASSWORD_LABEL, 63242},             // "Password"
    {IDC_DRIVE_LABEL, 63243},                // "Drive :"
    {CAddMediaDlg::IDC_DRIVE_SELECT, 58073}, // "Drive Select"
    {IDOK, 64659},                           // "OK"
    {IDCANCEL, 64660},                       // "Cancel"
};
constexpr int kLocalIds[] = {IDC_PATH_LABEL, IDC_LOCAL_LIST, CAddMediaDlg::IDC_DISKS, IDC_LOCAL_NOTE};
// The server drive edit is left out on purpose of this list: it stays disabled for both kinds, and
// its text comes from OnDriveSelect.
constexpr int kNetworkIds[] = {
    IDC_ADDRESS_LABEL,          CAddMediaDlg::IDC_ADDRESS,      IDC_PASSWORD_LABEL,
    CAddMediaDlg::IDC_PASSWORD, CAddMediaDlg::IDC_DRIVE_SELECT, CAddMediaDlg::IDC_STATION_DRIVES};
constexpr UINT kDriveBitmap = 144;
constexpr uint32_t IDS_ADDRESS_TOO_LONG = 63276;

// Strips blanks at both ends, but not tabs. For " ab " first is 1 and the last non-blank is 2, so
// 2 - 1 + 1 = 2 characters are kept. A text of blanks alone gives an empty string, which the
// callers treat as no address.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The image of a disk of the recorder's list; negative for a kind that is not listed.
int DiskImage(uint32_t kind) {
    switch (kind) {
    case CDiskList::kDiskFixed:
        return 0;
    case CDiskList::kDiskCdRom:
        return 1;
    case CDiskList::kDiskRemovable:
    case CDiskList::kDiskRemovableLarge:
        return 2;
    case CDiskList::kDiskNetwork:
        return 3;
    default:
        return -1;
    }
}

} // namespace

CReenterPasswordDlg::CReenterPasswordDlg(CWnd* parent) : CDialog(kReenterTemplate, parent) {}

BOOL CReenterPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The same limit as in the media dialog; a smaller one here would make a password of full
    // length impossible to repeat.
    static_cast<CEdit*>(GetDlgItem(IDC_PASSWORD))->LimitText(CAddMediaDlg::kMaxPassword);
    SetDlgItemText(IDOK, LoadResString(64659));
    SetDlgItemText(IDCANCEL, LoadResString(64660));
    return TRUE;
}

// The caller sets m_strExpected before DoModal. The comparison is exact, including case and
// blanks, and the dialog ends with IDOK only on a match.
void CReenterPasswordDlg::OnOK() {
    // A different entry is emptied for another try; nothing is said about it.
    if (GetDlgItemText(IDC_PASSWORD) != m_strExpected) {
        SetDlgItemText(IDC_PASSWORD, "");
        GetDlgItem(IDC_PASSWORD)->SetFocus();
        return;
    }
    EndDialog(IDOK);
}

CAddMediaDlg::CAddMediaDlg(CWnd* parent) : CDialog(kMediaTemplate, parent) {
    // The kind is applied first: SetDeviceKind enables the Drive Select button for a network
    // device, and UpdateOkButton then disables it again if the address is empty.
    MapCommand(IDC_LOCAL, [this] { SetDeviceKind(), UpdateOkButton(); });
    MapCommand(IDC_NETWORK, [this] { SetDeviceKind(), UpdateOkButton(); });
    MapControl(CBN_SELCHANGE, IDC_DISKS, &CAddMediaDlg::UpdateOkButton);
    MapControl(CBN_SELCHANGE, IDC_STATION_DRIVES, &CAddMediaDlg::UpdateOkButton);
    MapControl(EN_CHANGE, IDC_ADDRESS, &CAddMediaDlg::UpdateOkButton);
    MapControl(EN_CHANGE, IDC_PASSWORD, &CAddMediaDlg::OnPasswordChanged);
    MapCommand(IDC_DRIVE_SELECT, &CAddMediaDlg::OnDriveSelect);
}

INT_PTR CAddMediaDlg::DoModal(int hideLocalDevice) {
    // Stored before the base call, because OnInitDialog runs inside it and reads the flag.
    m_bHideLocal = hideLocalDevice != 0;
    return CDialog::DoModal();
}

BOOL CAddMediaDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(63246));
    ui::ApplyCaptions(*this, kMediaTexts);
    static_cast<CEdit*>(GetDlgItem(IDC_PASSWORD))->LimitText(kMaxPassword);
    static_cast<CEdit*>(GetDlgItem(IDC_ADDRESS))->LimitText(kMaxAddress);
    // Attached before FillDiskList, which sends the image list and the items through m_disks.
    m_disks.SubclassDlgItem(IDC_DISKS, this);
    FillDiskList();
    if (m_bHideLocal)
        GetDlgItem(IDC_LOCAL)->ShowWindow(SW_HIDE);
    // This station's drives and its address.
    auto* drives = static_cast<CComboBox*>(GetDlgItem(IDC_STATION_DRIVES));
    // The item data is the drive's number counted from A, so 'C' is shown as "C:" and stored as 2.
    for (char letter : plat::LocalDrives())
        drives->SetItemData(drives->AddString((std::string(1, letter) + ":").c_str()),
                            static_cast<uintptr_t>(letter - 'A'));
    SetDlgItemText(IDC_ADDRESS, backup::FirstHostAddress());
    // With the local choice hidden the network one has to be checked, or the user would start on a
    // kind that cannot be seen.
    CheckDlgButton(m_bHideLocal ? IDC_NETWORK : IDC_LOCAL, BST_CHECKED);
    // Cleared on each opening, so only a password edit made from here on asks for the second
    // entry.
    m_bPasswordChanged = false;
    SetDeviceKind();
    UpdateOkButton();
    return TRUE;
}

// m_strSiteFolder must be set before the dialog opens. It is joined to the list's file name as it
// stands, with no separator added.
void CAddMediaDlg::FillDiskList() {
    m_images.Create(16, 16, 0, 5, 4);
    CBitmap strip;
    // Magenta is the strip's transparent colour. If the bitmap fails to load, the disks are still
    // listed by name.
    if (strip.LoadBitmap(kDriveBitmap))
        m_images.Add(&strip, RGB(255, 0, 255));
    m_disks.SetImageList(&m_images);
    // A missing or unreadable list leaves no disk to choose.
    m_diskList.Open(m_strSiteFolder + LoadResString(IDS_DISK_LIST));
    for (int i = 0; i < m_diskList.GetItemCount(); ++i) {
        // Skipped kinds make the combo's positions differ from those of the disk list, so a
        // selected position must not be used as an index into m_diskList; the drive travels in
        // lParam instead.
        const int image = DiskImage(m_diskList.GetDiskType(i));
        if (image < 0)
            continue;
        const std::string name = m_diskList.GetDiskName(i);
        COMBOBOXEXITEM item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        item.text = name;
        item.iImage = item.iSelectedImage = image;
        // Counts the drive from its lower-case letter: a name starting with 'c' gives 2, which
        // OnOK turns back into "C:".
        item.lParam = name[0] - 'a';
        m_disks.InsertItem(&item);
    }
}

// Anything but a checked network button counts as local, including no button checked at all.
int CAddMediaDlg::DeviceKind() const {
    return IsDlgButtonChecked(IDC_NETWORK) == BST_CHECKED ? 1 : 0;
}

void CAddMediaDlg::SetDeviceKind() {
    const bool network = DeviceKind() == 1;
    for (int id : kLocalIds)
        GetDlgItem(id)->EnableWindow(network ? FALSE : TRUE);
    for (int id : kNetworkIds)
        GetDlgItem(id)->EnableWindow(network ? TRUE : FALSE);
}

// A local device needs a selected disk; a network one needs an address and a drive, where a single
// blank counts as no drive. Drive Select needs just the address, since the drive is what it
// fetches.
void CAddMediaDlg::UpdateOkButton() {
    const std::string address = Trim(GetDlgItemText(IDC_ADDRESS));
    bool ok = false;
    if (DeviceKind() == 0) {
        ok = IsDlgButtonChecked(IDC_LOCAL) == BST_CHECKED ? m_disks.GetCurSel() >= 0 : !address.empty();
    } else {
        ok = !address.empty() && !m_strServerDrive.empty() && m_strServerDrive != " ";
        GetDlgItem(IDC_DRIVE_SELECT)->EnableWindow(address.empty() ? FALSE : TRUE);
    }
    GetDlgItem(IDOK)->EnableWindow(ok ? TRUE : FALSE);
}

void CAddMediaDlg::OnPasswordChanged() {
    m_bPasswordChanged = true;
    UpdateOkButton();
}

// The result of DoModal is not looked at; an empty drive is the sign that nothing was chosen.
std::string CAddMediaDlg::RunConnectionTest(const std::string& address, const std::string& password) {
    CConnectionTestDlg test(this);
    test.DoModal(address, password, 0);
    return test.GetSelectedDrive();
}

void CAddMediaDlg::OnDriveSelect() {
    const std::string drive =
        RunConnectionTest(Trim(GetDlgItemText(IDC_ADDRESS)), GetDlgItemText(IDC_PASSWORD));
    // Leaving the test without a drive keeps the one chosen earlier.
    if (drive.empty())
        return;
    m_strServerDrive = drive;
    SetDlgItemText(IDC_SERVER_DRIVE, drive);
    UpdateOkButton();
}

void CAddMediaDlg::OnOK() {
    const std::string address = Trim(GetDlgItemText(IDC_ADDRESS));
    const std::string password = GetDlgItemText(IDC_PASSWORD);
    // LimitText bounds typing but not text set by the program, such as the host address filled in
    // at the start, so the length is checked again here.
    if (address.size() > static_cast<size_t>(kMaxAddress)) {
        ::MessageBox(m_hWnd, LoadResString(IDS_ADDRESS_TOO_LONG), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Zeroed and filled apart from m_Media, so the early returns below leave the previous choice
    // untouched and the dialog open.
    tagBACKUP_MEDIA media{};
    if (IsDlgButtonChecked(IDC_LOCAL) == BST_CHECKED && DeviceKind() == 0) {
        media.dwType = BACKUP_MEDIA_LOCAL;
        const int selected = m_disks.GetCurSel();
        if (selected >= 0) {
            COMBOBOXEXITEM item;
            item.mask = CBEIF_LPARAM;
            item.iItem = selected;
            m_disks.GetItem(&item);
            // The stored number becomes a capital letter: 2 gives 'A' + 2, written as "C:".
            std::snprintf(media.szDrive, sizeof media.szDrive, "%c:", static_cast<char>('A' + item.lParam));
        }
    } else {
        media.dwType = BACKUP_MEDIA_REMOTE;
        if (!m_strServerDrive.empty())
            std::snprintf(media.szDrive, sizeof media.szDrive, "%s", m_strServerDrive.c_str());
    }
    // The address and password are stored for a local device too; dwType tells which kind was
    // chosen.
    std::snprintf(media.szAddress, sizeof media.szAddress, "%s", address.c_str());
    // Copies at most kMaxPassword bytes and adds no terminator; after a shorter password the zeros
    // from the initialisation remain.
    std::memcpy(media.szPassword, password.data(), std::min<size_t>(password.size(), kMaxPassword));
    // A changed server password is typed a second time before it is taken.
    if (m_bPasswordChanged && media.dwType == BACKUP_MEDIA_REMOTE) {
        // Cancelling the second entry returns to this dialog with its controls as they were, and
        // m_bPasswordChanged stays set, so the next OK asks again.
        CReenterPasswordDlg again(this);
        again.m_strExpected = password;
        if (again.DoModal() != IDOK)
            return;
    }
    m_Media = media;
    EndDialog(IDOK);
}
