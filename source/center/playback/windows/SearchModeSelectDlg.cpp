/*
 * Lets the operator find recorded sites on a drive and say which one to play. A change of kind or
 * drive goes through ChooseKind, which works out the folder, rescans it and loads the first site
 * found; loading a site lists its periods and passes its history and camera texts to the strings
 * given by SetPendingTexts. These texts go out as soon as a site loads or a period is clicked, not
 * at OK. The site rows, m_sites and the period rows are tied by index, so they have to be cleared
 * and filled together.
 */
#include "source/center/playback/windows/SearchModeSelectDlg.h"

#include "platform/storerecords/VIFManager.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/ProgramDrive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

using namespace search_source;

namespace {

using D = CSearchModeSelectDlg;

// IDC_FOLDER_NAMES has the same place as the site list but no WS_VISIBLE: the operator never sees
// it, and its row count serves LoadSelectedSite as the number of sites.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Static, D::IDC_SITE_LABEL, 7, 5, 140, 8, "Server ID list", WS_VISIBLE},
    {ui::Ctl::ListBox, D::IDC_SITE_LIST, 7, 15, 150, 80, nullptr,
     WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY},
    {ui::Ctl::ListBox, D::IDC_FOLDER_NAMES, 7, 15, 150, 80, nullptr, LBS_SORT},
    {ui::Ctl::Button, D::IDC_BACKUP, 165, 15, 120, 10, "Backup data",
     WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_REMOVABLE, 165, 28, 120, 10, "Removal Hdd Drive Data",
     WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_NOWSCREEN, 165, 41, 120, 10, "Server current screen",
     WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, D::IDC_SEARCH_CACHE, 165, 54, 120, 10, "Server search data",
     WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::ComboBox, D::IDC_DRIVE, 165, 70, 60, 80, nullptr, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {ui::Ctl::ListView, D::IDC_PERIODS, 7, 100, 286, 70, nullptr,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
    {ui::Ctl::Button, IDOK, 185, 176, 50, 14, "&Ok", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 243, 176, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    CSearchModeSelectDlg::IDD,          0,       0, 300,   196, "Search Mode Select",
    WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {D::IDC_SITE_LABEL, 65060},   // "Server ID list"
    {D::IDC_BACKUP, 65061},       // "Backup data"
    {D::IDC_REMOVABLE, 65062},    // "Removal Hdd Drive Data"
    {D::IDC_NOWSCREEN, 65063},    // "Server current screen"
    {D::IDC_SEARCH_CACHE, 65064}, // "Server search data"
    {IDCANCEL, 64136},            // "Cancel"
};

// The radio buttons in kind order.
constexpr int kKindButtons[kKinds] = {D::IDC_BACKUP, D::IDC_REMOVABLE, D::IDC_NOWSCREEN, D::IDC_SEARCH_CACHE};

// Columns: heading and width in sevenths of the list's width.
constexpr struct {
    uint32_t heading;
    int sevenths;
} kColumns[] = {{65349, 1}, {65350, 1}, {65351, 1}, {65352, 2}, {65353, 2}};

} // namespace

CSearchModeSelectDlg::CSearchModeSelectDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapNotify(NM_CLICK, IDC_PERIODS, &CSearchModeSelectDlg::OnPeriodClick);
}

CSearchModeSelectDlg::~CSearchModeSelectDlg() = default;

// Only the pointers are kept, so both strings must outlive every load of a site and every click on
// a period.
void CSearchModeSelectDlg::SetPendingTexts(std::string* history, std::string* camera) {
    m_pHistory = history;
    m_pCamera = camera;
}

// Without the clearing, a second run that finds no site would still report the folder and site of
// the run before.
INT_PTR CSearchModeSelectDlg::DoModal() {
    m_strFolder.clear();
    m_strSite.clear();
    return CDialog::DoModal();
}

// OnInitDialog uses these members right after its base call, so the binding has to be done by
// then.
void CSearchModeSelectDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SITE_LIST, m_siteList);
    DDX_Control(dx, IDC_FOLDER_NAMES, m_folderNames);
    DDX_Control(dx, IDC_PERIODS, m_periods);
    DDX_Control(dx, IDC_DRIVE, m_drives);
}

// The order matters: the columns must exist before period rows are added, and a drive must be
// selected before ChooseKind builds a folder from it.
BOOL CSearchModeSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_periods.DeleteAllItems();
    CRect client;
    m_periods.GetClientRect(&client);
    const int w = client.Width();
    // The sevenths add up to 7, so the columns fill the list: a width of 700 gives 100, 100, 100,
    // 200 and 200. The division rounds down, so the sum never exceeds the width.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        m_periods.InsertColumn(i, LoadResString(kColumns[i].heading).c_str(), LVCFMT_LEFT,
                               kColumns[i].sevenths * w / 7);
    SetWindowText(LoadResString(65348));
    ui::ApplyCaptions(*this, kCaptions);

    // One letter per drive, ended by a zero character; 32 places are enough for 26 letters and the
    // end.
    char drives[32] = {};
    CVUtil::GetLocalDrives(1, 1, 1, 1, 0, drives, sizeof drives);
    // A program run from a CD-ROM offers the backups on that CD: its drive is chosen and the
    // other sources are closed.
    char programDrive[8];
    // Written in the same form as the entries of the drive box, so that a plain text comparison
    // finds the program's drive among them.
    std::snprintf(programDrive, sizeof programDrive, "%c:\\", ProgramDriveLetter());
    m_bFromCd = RunsFromCdRom();
    // Stays -1 when the program's drive is not in the list; the std::max below then falls back to
    // the first entry.
    int programDrivePlace = -1;
    for (int i = 0; drives[i]; ++i) {
        char text[8];
        std::snprintf(text, sizeof text, "%c:\\", drives[i]);
        m_drives.InsertString(i, text);
        if (m_bFromCd && programDrivePlace < 0 && std::strcmp(text, programDrive) == 0)
            programDrivePlace = i;
    }
    // Selecting from code sends no CBN_SELCHANGE, which is why ChooseKind is called directly
    // further down.
    if (m_drives.GetCount() > 0)
        m_drives.SetCurSel(0);
    if (m_bFromCd) {
        for (int id : {IDC_REMOVABLE, IDC_NOWSCREEN, IDC_SEARCH_CACHE})
            if (CWnd* radio = GetDlgItem(id))
                radio->EnableWindow(FALSE);
        if (m_drives.GetCount() > 0)
            m_drives.SetCurSel(std::max(programDrivePlace, 0));
    }
    m_nKind = kKindBackup;
    ChooseKind(kKindBackup);
    // The range goes by id number, 1167 to 1185, and so takes in all four radio buttons: 1167,
    // 1168, 1169 and 1185.
    CheckRadioButton(IDC_NOWSCREEN, IDC_REMOVABLE, IDC_BACKUP);
    m_periods.SetExtendedStyle(m_periods.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    return TRUE;
}

// Empty when no drive is selected, as on a station where no drive was listed.
std::string CSearchModeSelectDlg::DriveText() const {
    std::string text;
    const int sel = m_drives.GetCurSel();
    if (sel >= 0)
        m_drives.GetLBText(sel, text);
    return text;
}

// Serves a change of drive as well, called then with the kind already in force, so it must rescan
// even when the kind is the same.
void CSearchModeSelectDlg::ChooseKind(int kind) {
    m_nKind = kind;
    // The rows hold indexes into m_sites, so list and vector are emptied together; a row left over
    // would point at another site or past the end.
    m_siteList.ResetContent();
    m_sites.clear();
    // The search cache keeps the folder names and the periods until the next site is loaded.
    if (kind != kKindSearchCache) {
        m_folderNames.ResetContent();
        m_periods.DeleteAllItems();
    }
    m_strFolder = KindFolder(DriveText(), kind);
    ScanFolder();
}

void CSearchModeSelectDlg::ScanFolder() {
    for (SiteFolder& site : ScanSites(m_strFolder)) {
        // Each row keeps its own folder name: a row is never matched to a folder by its text.
        const int row = m_siteList.AddString(site.displayText.c_str());
        // The index is taken before the push_back below, so it is the place this site is about to
        // get: 0 for the first, 1 for the second. The list sorts its rows, but the item data moves
        // with its row.
        m_siteList.SetItemData(row, m_sites.size());
        m_folderNames.AddString(site.folderName.c_str());
        m_sites.push_back(std::move(site));
    }
    // SetCurSel from code sends no LBN_SELCHANGE, so the first site has to be loaded by hand.
    if (m_siteList.GetCount() > 0) {
        m_siteList.SetCurSel(0);
        LoadSelectedSite();
    }
}

// On false the name is left untouched. The check against the size of m_sites also stops an item
// value that is no index.
bool CSearchModeSelectDlg::SelectedFolderName(std::string* name) const {
    const int sel = m_siteList.GetCurSel();
    if (sel < 0)
        return false;
    const uintptr_t index = m_siteList.GetItemData(sel);
    if (index >= m_sites.size())
        return false;
    *name = m_sites[index].folderName;
    return true;
}

// Folder and site must be set before LoadPeriods, which builds the path of vsinfo.vif from them.
void CSearchModeSelectDlg::LoadSelectedSite() {
    std::string name;
    if (!SelectedFolderName(&name))
        return;
    m_strFolder = KindFolder(DriveText(), m_nKind);
    m_strSite = name;
    LoadPeriods(m_strFolder + "\\" + m_strSite + "\\descrpt.ini");
    // A CD with a single site and a single period leaves nothing to choose, so the dialog confirms
    // itself. The command is posted, not sent, because this can run inside OnInitDialog, before
    // the dialog is ready to be closed.
    if (m_bFromCd && m_periods.GetItemCount() == 1 && m_folderNames.GetCount() == 1)
        PostMessage(WM_COMMAND, IDOK, 0);
}

// The descriptor's path is remembered because OnPeriodClick reads the clicked section from it
// later.
void CSearchModeSelectDlg::LoadPeriods(const std::string& descriptor) {
    m_strDescriptor = descriptor;
    m_periods.DeleteAllItems();
    CVIFManager vif;
    vif.ReadVIF(LocalFilePath(m_strFolder + "\\" + m_strSite + "\\vsinfo.vif").string().c_str(), 0);
    // The zone is copied into the member because clicks need it after vif is gone, and it must be
    // known before ReadPeriods, which takes it.
    m_siteZone = *vif.GetTimeZoneInfo();
    const PeriodList list = ReadPeriods(descriptor, &m_siteZone);
    // Rows stand in the order of the periods and must not be sorted: OnPeriodClick passes the row
    // number on as the section number.
    for (size_t i = 0; i < list.periods.size(); ++i) {
        const Period& p = list.periods[i];
        const int row = m_periods.InsertItem(static_cast<int>(i), p.siteCode.c_str());
        m_periods.SetItemText(row, 1, p.location.c_str());
        m_periods.SetItemText(row, 2, p.ip.c_str());
        m_periods.SetItemText(row, 3, p.startText.c_str());
        m_periods.SetItemText(row, 4, p.endText.c_str());
    }
    if (!list.periods.empty())
        HandOn(list.history, list.camera);
}

// The history goes through AcceptedJumpText first, the camera text is passed on as it is. Either
// target may be null on its own.
void CSearchModeSelectDlg::HandOn(const std::string& history, const std::string& camera) {
    if (m_pHistory)
        *m_pHistory = AcceptedJumpText(history);
    if (m_pCamera)
        *m_pCamera = camera;
}

// Replaces the texts handed on when the site was loaded with those of the clicked period; if the
// section cannot be read, the earlier ones stay.
void CSearchModeSelectDlg::OnPeriodClick(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    // A click beside the rows arrives with item -1.
    if (click->iItem < 0 || click->iItem >= m_periods.GetItemCount())
        return;
    std::string history, camera;
    if (ReadSectionTexts(m_strDescriptor, click->iItem, &m_siteZone, &history, &camera))
        HandOn(history, camera);
}

BOOL CSearchModeSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The button's place in kKindButtons is the kind itself: IDC_NOWSCREEN stands at place 2 and
    // so calls ChooseKind(2).
    for (int kind = 0; kind < kKinds; ++kind)
        if (id == kKindButtons[kind] && code == BN_CLICKED) {
            ChooseKind(kind);
            return TRUE;
        }
    if (id == IDC_SITE_LIST && code == LBN_SELCHANGE) {
        LoadSelectedSite();
        return TRUE;
    }
    // The first click of the pair has already selected the row, so a double click only needs to
    // confirm.
    if (id == IDC_SITE_LIST && code == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    if (id == IDC_DRIVE && code == CBN_SELCHANGE) {
        ChooseKind(m_nKind);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Closes with IDOK even when no site is selected; the kind is then reported as backup, whichever
// radio button is checked.
void CSearchModeSelectDlg::OnOK() {
    std::string name;
    if (!SelectedFolderName(&name))
        m_nKind = kKindBackup; // the site stays as last chosen
    else
        m_strSite = name;
    EndDialog(IDOK);
}
