/*
 * Lets a person edit the file name and folder of an AVI export and writes the result into a record
 * owned by the caller. DoModal keeps the record's pointer and copies its texts, and OnInitDialog
 * fills the fields from those copies. Every edit then runs CheckInput, which decides whether OK is
 * enabled. The folder lives in two forms, stored and shown, and StoredFolder turns the field back
 * into the stored one for checking, browsing and saving. The record is changed only in OnOK, so
 * cancelling leaves it as it was.
 */
#include "source/center/tools/backup/windows/SelectMediaDlg.h"

#include "platform/base/DriveMap.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"
#include "source/center/common/windows/PathDialog.h"

#include <cstdio>
#include <optional>

namespace {

// The template's controls that only this file names.
constexpr int IDC_MEDIA_GROUP = 1204;
constexpr int IDC_FOLDER_LABEL = 1819;
constexpr int IDC_FILE_NAME_LABEL = 1820;

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_MEDIA_GROUP, 7, 5, 236, 54, "Select Media", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_FILE_NAME_LABEL, 13, 19, 40, 8, "File Name", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CSelectMediaDlg::IDC_FILE_NAME, 56, 17, 180, 13, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {ui::Ctl::Static, IDC_FOLDER_LABEL, 13, 39, 40, 8, "Folder", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CSelectMediaDlg::IDC_FOLDER, 56, 37, 134, 13, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {ui::Ctl::Button, CSelectMediaDlg::IDC_BROWSE, 194, 36, 42, 14, "Browse...", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDOK, 130, 64, 54, 14, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 189, 64, 54, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CSelectMediaDlg::IDD, 0, 0,     250, 84, "Select Media", WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",      8, kItems};

constexpr ui::Caption kTexts[] = {
    {IDC_MEDIA_GROUP, 63238},             // "Select Media"
    {IDC_FILE_NAME_LABEL, 65038},         // "File Name"
    {IDC_FOLDER_LABEL, 65039},            // "Folder"
    {CSelectMediaDlg::IDC_BROWSE, 65040}, // "Browse..."
    {IDOK, 64659},                        // "OK"
    {IDCANCEL, 64660},                    // "Cancel"
};

// Strips spaces only, not tabs. For "  a b " first is 2 and the last non-space is 4, so 4 - 2 + 1
// = 3 characters, "a b", remain.
std::string Trim(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

CSelectMediaDlg::CSelectMediaDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_BROWSE, &CSelectMediaDlg::OnBrowse);
    MapControl(EN_CHANGE, IDC_FOLDER, &CSelectMediaDlg::UpdateOk);
    MapControl(EN_CHANGE, IDC_FILE_NAME, &CSelectMediaDlg::UpdateOk);
}

INT_PTR CSelectMediaDlg::DoModal(tagAVI_DESTINATION* destination) {
    m_pDest = destination;
    // Without a record the dialog never opens and the caller sees a cancel.
    if (!m_pDest)
        return IDCANCEL;
    // The length is bounded by the array because a name that fills it leaves no room for a
    // terminator.
    m_strFileName.assign(m_pDest->szFileName, strnlen(m_pDest->szFileName, sizeof m_pDest->szFileName));
    m_strFolder.assign(m_pDest->szFolder, strnlen(m_pDest->szFolder, sizeof m_pDest->szFolder));
    return CDialog::DoModal();
}

BOOL CSelectMediaDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ui::ApplyCaptions(*this, kTexts);
    // The disk list must be open before UpdateOk below, since CheckInput passes it to the rules.
    m_disks.Open(1, 1, 0, 1, 1, 1, 0);
    if (m_pDest && m_pDest->byChosen) {
        ShowFolder(m_strFolder);
        SetDlgItemText(IDC_FILE_NAME, m_strFileName);
    }
    UpdateOk();
    return TRUE;
}

void CSelectMediaDlg::ShowFolder(const std::string& stored) {
    // The record keeps the station's form ("c:\vdb\BACKUP_AVI\..."), which the backup server
    // reads; the person is shown the folder of this station it stands for, through the drive map.
    m_strFolder = stored;
    // Set before the field's text, so that a change notice raised by the new text already compares
    // against the matching pair.
    m_strShownFolder = Trim(stored).empty() ? std::string() : plat::ToLocalPath(stored).string();
    SetDlgItemText(IDC_FOLDER, m_strShownFolder);
}

std::optional<std::string> CSelectMediaDlg::StoredFolder() const {
    const std::string text = Trim(GetDlgItemText(IDC_FOLDER));
    // An untouched field gives back the stored text exactly; converting the shown path again could
    // alter its spelling, such as "c:" to "C:".
    if (!text.empty() && text == m_strShownFolder)
        return m_strFolder;
    if (text.empty() || text[0] != '/')
        return text; // empty (the default folder) or typed in the station's form
    // A folder of this station typed in: the drive whose folder holds it; none, no folder.
    std::string stored = CPathDialog::ToStoredPath(text);
    // nullopt must stay distinct from an empty string: empty selects the default folder, while
    // nullopt makes CheckInput fail.
    if (stored.empty())
        return std::nullopt;
    return stored;
}

bool CSelectMediaDlg::CheckInput() const {
    const std::optional<std::string> folder = StoredFolder();
    return folder && backup::CheckAviInput(GetDlgItemText(IDC_FILE_NAME), *folder, m_disks);
}

void CSelectMediaDlg::UpdateOk() {
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(CheckInput() ? TRUE : FALSE);
}

void CSelectMediaDlg::OnBrowse() {
    const std::string current = StoredFolder().value_or(std::string());
    CPathDialog dialog(nullptr, nullptr, current.c_str(), this);
    // ShowFolder expects the stored form and renews both folder members, so the next StoredFolder
    // returns the picked path unchanged.
    if (dialog.DoModal() == IDOK)
        ShowFolder(dialog.GetPathName());
    UpdateOk();
}

void CSelectMediaDlg::OnOK() {
    // A failed check returns without EndDialog, so the dialog stays open and the record untouched.
    if (!CheckInput() || !m_pDest)
        return;
    const std::string name = backup::AviNameWithExtension(Trim(GetDlgItemText(IDC_FILE_NAME)));
    std::string folder = StoredFolder().value_or(std::string());
    if (folder.empty())
        folder = m_strDefaultFolder;
    std::snprintf(m_pDest->szFileName, sizeof m_pDest->szFileName, "%s", name.c_str());
    std::snprintf(m_pDest->szFolder, sizeof m_pDest->szFolder, "%s", folder.c_str());
    // "e:\clips" gives 'e'; with no default folder either, the drive is '\0'.
    m_pDest->cDrive = folder.empty() ? '\0' : folder[0];
    EndDialog(IDOK);
}
