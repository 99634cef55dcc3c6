/*
 * Adds a site to the caller's list or edits one in place, and keeps that site's login,
 * auto-connect and alarm settings in a separate file under a section named by the site ID.
 * OnInitDialog loads the entry and its section into members and controls. OnOK reads the controls
 * back, runs the table of checks, builds a new entry, places it in the list and only then saves
 * the settings. Edits to the list go straight to the shared object, so a group added through
 * OnAddGroup stays there even when this dialog is then cancelled.
 */
#include "source/center/connect/windows/NewSiteDlg.h"

#include "platform/base/Settings.h"
#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/windows/NewGroupDlg.h"
#include "source/center/connect/windows/SiteTreeDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The template's controls that only this file names.
constexpr int IDC_USER_NAME_LABEL = 1245;
constexpr int IDC_PASSWORD_LABEL = 1246;
constexpr int IDC_GROUP_LABEL = 3139;
constexpr int IDC_SERVER_ID_LABEL = 3140;
constexpr int IDC_SERVER_NAME_LABEL = 3141;
constexpr int IDC_USER_GROUP = 3142;
constexpr int IDC_SERVER_GROUP = 3143;
constexpr int IDC_SOUND_FILE_LABEL = 3174;
constexpr int IDC_SOUND_DURATION_LABEL = 3175;

constexpr DWORD kEditStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_SERVER_GROUP, 7, 4, 230, 104, "Server Info", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_GROUP_LABEL, 14, 18, 60, 10, "Group :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::ComboBox, CNewSiteDlg::IDC_GROUP, 76, 16, 96, 80, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, CNewSiteDlg::IDC_ADD_GROUP, 176, 15, 54, 14, "Add Group",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Static, IDC_SERVER_ID_LABEL, 14, 36, 60, 10, "  Server ID : ", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_SITE_ID, 76, 34, 154, 13, "", kEditStyle},
    {ui::Ctl::Static, IDC_SERVER_NAME_LABEL, 14, 54, 60, 10, "Server Name :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_NAME, 76, 52, 154, 13, "", kEditStyle},
    {ui::Ctl::Static, CNewSiteDlg::IDC_ADDRESS_LABEL, 14, 72, 60, 10, "IP Address :", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_ADDRESS, 76, 70, 154, 13, "", kEditStyle},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_SITE_PASSWORD, 14, 88, 20, 12, "", WS_BORDER | WS_DISABLED},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_SPARE, 38, 88, 20, 12, "", WS_BORDER | WS_DISABLED},
    {ui::Ctl::Button, CNewSiteDlg::IDC_AUTO_CONNECT, 76, 90, 154, 10, "Connect when system start",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, IDC_USER_GROUP, 7, 112, 230, 48, "User Info", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_USER_NAME_LABEL, 14, 126, 60, 10, "Name:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_USER_NAME, 76, 124, 154, 13, "", kEditStyle},
    {ui::Ctl::Static, IDC_PASSWORD_LABEL, 14, 144, 60, 10, "Password:", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_USER_PASSWORD, 76, 142, 154, 13, "", kEditStyle | ES_PASSWORD},
    {ui::Ctl::Button, CNewSiteDlg::IDC_EMERGENCY, 14, 166, 150, 10, "Emergency Alarm",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Static, IDC_SOUND_FILE_LABEL, 14, 182, 60, 10, "Sound File", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Edit, CNewSiteDlg::IDC_SOUND_FILE, 76, 180, 134, 13, "", kEditStyle},
    {ui::Ctl::Button, CNewSiteDlg::IDC_BROWSE, 212, 180, 18, 13, "...",
     WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ui::Ctl::Static, IDC_SOUND_DURATION_LABEL, 14, 200, 60, 18, "Duration of Sound Wave",
     WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Slider, CNewSiteDlg::IDC_DURATION, 76, 198, 130, 16, "",
     WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS},
    {ui::Ctl::Static, CNewSiteDlg::IDC_DURATION_VALUE, 210, 201, 20, 10, "0", WS_VISIBLE | SS_LEFT},
    {ui::Ctl::Button, IDOK, 120, 226, 54, 15, "Ok", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 183, 226, 54, 15, "Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
constexpr ui::DlgTemplate kTemplate{CNewSiteDlg::IDD,
                                    0,
                                    0,
                                    244,
                                    248,
                                    "Insert to new site.",
                                    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                    nullptr,
                                    0,
                                    kItems};

// The address label is left out because its string depends on m_nListKind; OnInitDialog sets it
// separately.
constexpr ui::Caption kCaptions[] = {
    {IDC_GROUP_LABEL, 64762},               // "Group :"
    {IDC_SERVER_ID_LABEL, 63032},           // "Server ID :"
    {IDC_SERVER_NAME_LABEL, 64761},         // "Server Name :"
    {CNewSiteDlg::IDC_AUTO_CONNECT, 65331}, // "Connect when system start"
    {IDC_USER_GROUP, 65332},                // "User Info"
    {IDC_USER_NAME_LABEL, 65174},           // "Name:"
    {IDC_PASSWORD_LABEL, 65217},            // "Password:"
    {IDC_SERVER_GROUP, 65253},              // "Server Info"
    {CNewSiteDlg::IDC_ADD_GROUP, 64778},    // "Add Group"
    {IDOK, 63268},                          // "Ok"
    {IDCANCEL, 64136},                      // "Cancel"
    {CNewSiteDlg::IDC_EMERGENCY, 64796},    // "Emergency Alarm"
    {IDC_SOUND_FILE_LABEL, 64797},          // "Sound File"
    {IDC_SOUND_DURATION_LABEL, 65254},      // "Duration of Sound Wave"
};

// The edits' limits.
struct Limit {
    int id;
    int chars;
};
// EM_LIMITTEXT restricts what the user types, not text that the program puts into an edit.
constexpr Limit kLimits[] = {
    {CNewSiteDlg::IDC_SITE_ID, CNewSiteDlg::kSiteIdChars},
    {CNewSiteDlg::IDC_NAME, CNewSiteDlg::kNameChars},
    {CNewSiteDlg::IDC_ADDRESS, CNewSiteDlg::kAddressChars},
    {CNewSiteDlg::IDC_SITE_PASSWORD, 8},
    {CNewSiteDlg::IDC_SPARE, 8},
};

constexpr uint32_t IDS_NO_LIST = 64790;
// Indexed by m_nListKind, as are the message pairs in kOkChecks, so the kind must be 0 or 1.
constexpr uint32_t IDS_ADDRESS_LABEL[] = {64763, 64775}; // LAN, dial-up
constexpr uint32_t IDS_CAPTION_ADD = 64779;
constexpr uint32_t IDS_CAPTION_EDIT = 64780;
constexpr const char* kDefaultSitePassword = "8417";
constexpr const char* kSoundFilter = "WAV file(*.wav)|*.wav||";
constexpr const char* kSoundFolder = "\\WAV";
constexpr int kDurationTicks = 10;

// Takes the array by reference, so the field keeps its size in the type; a bare char pointer
// doesn't match this template.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return CSiteListFile::Text(field);
}

// True for an empty string too, as all_of finds nothing that differs from a space.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

} // namespace

// One refusal of OK: the check, the message (by list kind) and the edit that takes the focus
// (0: none). A message with "%s" names the site ID before editing.
struct CNewSiteDlg::OkCheck {
    Refusal refusal;
    bool (*fails)(const CNewSiteDlg&);
    uint32_t text[2];
    int focus;
};

// Order matters: FindRefusal stops at the first failing row, so one message is shown per press of
// OK. With both the address and the name blank, the user hears of the address first: 64786 for
// list kind 0, 64787 for kind 1. The lambdas capture nothing, which lets them convert to the plain
// function pointer in OkCheck.
const CNewSiteDlg::OkCheck CNewSiteDlg::kOkChecks[] = {
    {Refusal::SiteInUse, [](const CNewSiteDlg& d) { return d.IsEditedSiteOpen(); }, {27248, 27248}, 0},
    {Refusal::DuplicateId, [](const CNewSiteDlg& d) { return d.IsIdTaken(); }, {64784, 64784}, IDC_SITE_ID},
    {Refusal::EmptyId,
     [](const CNewSiteDlg& d) { return d.m_strSiteId.empty(); },
     {64785, 64785},
     IDC_SITE_ID},
    {Refusal::EmptyAddress,
     [](const CNewSiteDlg& d) { return IsBlank(d.m_strAddress); },
     {64786, 64787},
     IDC_ADDRESS},
    {Refusal::EmptyName,
     [](const CNewSiteDlg& d) { return IsBlank(d.m_strSiteName); },
     {64788, 64788},
     IDC_NAME},
};

CNewSiteDlg::CNewSiteDlg(CWnd* parent) : CDialog(kTemplate, parent) {
    MapCommand(IDC_ADD_GROUP, &CNewSiteDlg::OnAddGroup);
    MapCommand(IDC_BROWSE, &CNewSiteDlg::OnBrowseSoundFile);
    MapCommand(IDC_EMERGENCY, &CNewSiteDlg::OnEmergencyAlarm);
    MapNotify(NM_RELEASEDCAPTURE, IDC_DURATION, &CNewSiteDlg::OnDurationReleased);
}

CNewSiteDlg::~CNewSiteDlg() = default;

// A value in the machine-wide settings wins; the built-in default serves only when that value
// comes back empty.
std::string CNewSiteDlg::DefaultSitePassword() {
    const std::string value =
        plat::Settings::GetString(plat::Hive::LocalMachine, kSettingsKey, kNewSitePasswordValue);
    return value.empty() ? kDefaultSitePassword : value;
}

// Runs in both directions: UpdateData(TRUE) copies controls to members, UpdateData(FALSE) members
// to controls. The hidden site password and spare edits take no part, so nothing put into them
// comes back through here.
void CNewSiteDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GROUP, m_comboGroup);
    DDX_Control(dx, IDC_DURATION, m_sliderDuration);
    DDX_Text(dx, IDC_SITE_ID, m_strSiteId);
    DDX_Text(dx, IDC_NAME, m_strSiteName);
    DDX_Text(dx, IDC_ADDRESS, m_strAddress);
    DDX_Check(dx, IDC_AUTO_CONNECT, m_bAutoConnect);
    DDX_Text(dx, IDC_USER_NAME, m_strUserName);
    DDX_Text(dx, IDC_USER_PASSWORD, m_strUserPassword);
    DDX_Check(dx, IDC_EMERGENCY, m_bEmergency);
    DDX_Text(dx, IDC_SOUND_FILE, m_strSoundFile);
    DDX_Slider(dx, IDC_DURATION, m_nDuration);
}

// Guards the uses of m_nEditIndex and of group indexes, where -1 can mean none. With three entries
// it accepts 0 to 2; without a list it accepts nothing.
bool CNewSiteDlg::HasEntry(int index) const {
    return m_pEntries && index >= 0 && index < static_cast<int>(m_pEntries->size());
}

// The base call comes first because it runs the exchange that binds m_comboGroup and
// m_sliderDuration, which are used below.
BOOL CNewSiteDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bChanged = 0;
    m_settings.SetPath(GetAppDirectory() + kAutoLinkFile);
    m_settings.ReadFile();
    // The dialog still opens without a list, but OnOK and OnAddGroup then return at once.
    if (!m_pEntries) {
        AfxMessageBox(LoadResString(IDS_NO_LIST), MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }

    for (const Limit& limit : kLimits)
        SendDlgItemMessage(limit.id, EM_LIMITTEXT, static_cast<WPARAM>(limit.chars));
    // The item data ties a combo row to its place in the list, since the two count differently.
    // For the entries group, site, site, group, the combo has rows 0 and 1 with item data 0 and 3.
    for (size_t i = 0; i < m_pEntries->size(); ++i) {
        const CSiteItem& entry = (*m_pEntries)[i];
        if (entry.nKind != CSiteItem::kGroup)
            continue;
        const int item = m_comboGroup.AddString(FieldText(entry.SiteInfo.szSiteName).c_str());
        m_comboGroup.SetItemData(item, i);
    }
    // m_nGroupOrdinal counts groups only, so it is a combo row and not an index into the list.
    m_comboGroup.SetCurSel(m_nGroupOrdinal);

    ui::ApplyCaptions(*this, kCaptions);
    SetDlgItemText(IDC_ADDRESS_LABEL, LoadResString(IDS_ADDRESS_LABEL[m_nListKind]));

    // The range is set before UpdateData(FALSE) positions the slider, because a trackbar clips its
    // position to its current range.
    m_sliderDuration.SetRange(0, kDurationMax);
    m_sliderDuration.SetTicFreq(kDurationTicks);
    SetDlgItemText(IDC_DURATION_VALUE, "0");

    // An edit index outside the list gets the Add caption and empty fields; PlaceEntry likewise
    // inserts in that case.
    if (m_nEditMode && HasEntry(m_nEditIndex)) {
        SetWindowText(LoadResString(IDS_CAPTION_EDIT));
        const CSiteInfo& info = (*m_pEntries)[static_cast<size_t>(m_nEditIndex)].SiteInfo;
        // m_strEditSiteId keeps the ID as it was on opening. The open-site check, the refusal text
        // and the removal of the old settings section need it after the user has typed another.
        m_strSiteId = m_strEditSiteId = FieldText(info.szSiteID);
        m_strSiteName = FieldText(info.szSiteName);
        m_strAddress = FieldText(info.szAddress);
        SetDlgItemText(IDC_SITE_PASSWORD, std::to_string(info.wPassword));
        m_bAutoConnect = 0;
        // If the file can't be read, the fields from the list entry still show and auto-connect
        // stays off.
        if (m_settings.ReadFile()) {
            m_strUserName = m_settings.GetValue(m_strSiteId, "name");
            m_strUserPassword = m_settings.GetValue(m_strSiteId, "pwd");
            m_bAutoConnect = m_settings.GetValue(m_strSiteId, "autolink") == "1";
            m_strSoundFile = m_settings.GetValue(m_strSiteId, "sndfile");
            // The alarm has no key of its own: a stored sound file means it is on.
            // SaveSiteSettings relies on this when it writes an empty path for an alarm that is
            // off.
            m_bEmergency = m_strSoundFile.empty() ? 0 : 1;
            // A stored number outside the slider's range is pulled to the nearer end, so -5
            // becomes 0.
            m_nDuration = std::clamp(m_settings.GetValueInt(m_strSiteId, "duration"), 0, kDurationMax);
            SetDlgItemText(IDC_DURATION_VALUE, std::to_string(m_nDuration));
        }
        // Remembered so that SitePasswordText can tell a password typed now from the one loaded
        // here.
        m_strShownUserPassword = m_strUserPassword;
        UpdateData(FALSE);
    } else {
        SetWindowText(LoadResString(IDS_CAPTION_ADD));
    }
    // Must follow UpdateData(FALSE), since it reads the check box itself to enable or grey the
    // sound controls.
    OnEmergencyAlarm();
    return TRUE;
}

// Asks about the ID from before editing, so typing a new ID doesn't get round the refusal while
// the site is open.
bool CNewSiteDlg::IsEditedSiteOpen() const {
    return m_nEditMode && CSiteTreeDlg::IsSiteIdOpen(m_strEditSiteId.c_str());
}

// Needs a list, which OnOK has tested for. Groups are passed over, as is the entry being edited;
// otherwise saving a site under its unchanged ID would be refused as a duplicate of itself.
bool CNewSiteDlg::IsIdTaken() const {
    for (size_t i = 0; i < m_pEntries->size(); ++i) {
        const CSiteItem& entry = (*m_pEntries)[i];
        if (m_nEditMode && static_cast<int>(i) == m_nEditIndex)
            continue;
        if (entry.nKind == CSiteItem::kSite && FieldText(entry.SiteInfo.szSiteID) == m_strSiteId)
            return true;
    }
    return false;
}

// The returned pointer refers to the static table, so the caller has nothing to free; null means
// that every check passed.
const CNewSiteDlg::OkCheck* CNewSiteDlg::FindRefusal() const {
    for (const OkCheck& check : kOkChecks)
        if (check.fails(*this))
            return &check;
    return nullptr;
}

void CNewSiteDlg::OnOK() {
    // The checks read members, not controls, so the exchange has to succeed before FindRefusal
    // runs.
    if (!m_pEntries || !UpdateData(TRUE))
        return;
    if (const OkCheck* check = FindRefusal()) {
        std::string text = LoadResString(check->text[m_nListKind]);
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, m_strEditSiteId);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        if (check->focus)
            GotoDlgCtrl(GetDlgItem(check->focus));
        return;
    }

    // Points into the list itself, so it must not be used after PlaceEntry, whose insert or erase
    // can move the entries.
    const CSiteInfo* edited = EditedSite();
    m_strPassword = SitePasswordText(edited);
    // Settings are filed by site ID. After a change from "A1" to "B2", section "A1" is dropped
    // here and SaveSiteSettings fills "B2".
    if (m_nEditMode && m_strSiteId != m_strEditSiteId)
        m_settings.DeleteSection(m_strEditSiteId);

    const int selected = m_comboGroup.GetCurSel();
    // No selection gives -1, which PlaceEntry takes as "append at the end".
    const int groupIndex =
        selected >= 0 ? static_cast<int>(static_cast<intptr_t>(m_comboGroup.GetItemData(selected))) : -1;
    // An edited entry keeps the control port it holds, which the dialog does not show.
    const uint16_t port = edited ? edited->wPort : CSiteTreeDlg::ReadControlPort();
    const CSiteItem entry = CSiteListFile::MakeSite(m_strSiteId, m_strSiteName, m_strAddress, port,
                                                    static_cast<uint16_t>(std::atoi(m_strPassword.c_str())));
    PlaceEntry(entry, groupIndex);
    m_bChanged = 1;

    SaveSiteSettings();
    EndDialog(IDOK);
}

const CSiteInfo* CNewSiteDlg::EditedSite() const {
    return m_nEditMode && HasEntry(m_nEditIndex) ? &(*m_pEntries)[static_cast<size_t>(m_nEditIndex)].SiteInfo
                                                 : nullptr;
}

// For a new site, the typed password is the site password when no user name is given; with a user
// name, the default is used. For an edited site holding 1234 with no user name, typing 55 yields
// "55", while leaving the password alone yields "1234".
std::string CNewSiteDlg::SitePasswordText(const CSiteInfo* edited) const {
    // The site password is no field of the dialog: an edited site keeps the one it logs in with, so
    // Ok with nothing changed leaves the entry as it was. Only a password typed anew for a site
    // without a login user replaces it, as Add takes one.
    const bool typedForSite = m_strUserName.empty() && m_strUserPassword != m_strShownUserPassword;
    if (edited && !typedForSite)
        return std::to_string(edited->wPassword);
    return m_strUserName.empty() ? m_strUserPassword : DefaultSitePassword();
}

// groupIndex is an index into the list as it stands before this call. A new or moved site goes
// directly behind its group's entry, ahead of the sites already there; an edited site whose group
// is unchanged is overwritten where it stands and keeps its position.
void CNewSiteDlg::PlaceEntry(const CSiteItem& entry, int groupIndex) {
    CSiteItemList& entries = *m_pEntries;
    auto insertAfterGroup = [&](int group) {
        // HasEntry is asked when the lambda runs, so after the erase below it judges the shortened
        // list.
        const size_t at = HasEntry(group) ? static_cast<size_t>(group) + 1 : entries.size();
        entries.insert(entries.begin() + static_cast<ptrdiff_t>(at), entry);
    };
    if (!m_nEditMode || !HasEntry(m_nEditIndex)) {
        insertAfterGroup(groupIndex);
    } else if (groupIndex == m_nGroupIndexBefore) {
        entries[static_cast<size_t>(m_nEditIndex)] = entry;
    } else {
        // Moving entry 2 to the group at 5: the erase shifts that group to 4, and the site goes in
        // at 5. Moving it to the group at 0 needs no correction, and it goes in at 1.
        entries.erase(entries.begin() + m_nEditIndex);
        // The chosen group's entry moved up by one when it stood behind the edited one.
        insertAfterGroup(groupIndex > m_nEditIndex ? groupIndex - 1 : groupIndex);
    }
}

// Expects the members as UpdateData(TRUE) left them, and any section under an old ID already
// removed. The values are all set first and the file is written once at the end.
void CNewSiteDlg::SaveSiteSettings() {
    const std::string& section = m_strSiteId;
    m_settings.SetValue(section, "autolink", m_bAutoConnect ? "1" : "0", true);
    m_settings.SetValue(section, "name", m_strUserName, true);
    m_settings.SetValue(section, "pwd", m_strUserPassword, true);
    // An empty path is how an alarm that is off gets stored; the duration is kept either way.
    m_settings.SetValue(section, "sndfile", m_bEmergency ? m_strSoundFile : std::string(), true);
    m_settings.SetValue(section, "duration", std::to_string(m_nDuration), true);
    m_settings.WriteFile();
}

void CNewSiteDlg::OnAddGroup() {
    if (!m_pEntries)
        return;
    CNewGroupDlg dlg(this);
    dlg.SetSiteList(m_pEntries);
    if (dlg.DoModal() != IDOK)
        return;
    // Set before this dialog is confirmed, because the group enters the shared list now and Cancel
    // doesn't take it out.
    m_bChanged = 1;
    const CSiteItem group = CSiteListFile::MakeGroup(dlg.GetGroupName());
    // Appending leaves the index of each existing entry alone, so the item data already in the
    // combo and m_nEditIndex stay valid. Inserting further up would shift them.
    m_pEntries->push_back(group);
    // The name is read back from the new entry, so the combo shows what the list holds.
    const int item = m_comboGroup.AddString(FieldText(group.SiteInfo.szSiteName).c_str());
    m_comboGroup.SetItemData(item, m_pEntries->size() - 1);
    m_comboGroup.SetCurSel(item);
}

void CNewSiteDlg::OnBrowseSoundFile() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_PATHMUSTEXIST, kSoundFilter, this);
    // lpstrInitialDir only points at this string's buffer, so the string has to live until DoModal
    // returns.
    const std::string folder = LocalFilePath(GetAppDirectory() + kSoundFolder).string();
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    if (dlg.DoModal() != IDOK)
        return;
    m_strSoundFile = dlg.GetPathName();
    // Writes this one edit directly. UpdateData(FALSE) would refill the other controls from
    // members that don't yet hold what the user has typed.
    SetDlgItemText(IDC_SOUND_FILE, m_strSoundFile);
}

// Reads the check box and not m_bEmergency, which doesn't follow a click until the next
// UpdateData(TRUE).
void CNewSiteDlg::OnEmergencyAlarm() {
    const BOOL on = IsDlgButtonChecked(IDC_EMERGENCY) == BST_CHECKED;
    for (int id : {IDC_SOUND_FILE, IDC_BROWSE, IDC_DURATION})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
}

// Refreshes only the number beside the slider; m_nDuration takes the position when OnOK runs the
// exchange.
void CNewSiteDlg::OnDurationReleased(NMHDR*, LRESULT* result) {
    *result = 0;
    SetDlgItemText(IDC_DURATION_VALUE, std::to_string(m_sliderDuration.GetPos()));
}
