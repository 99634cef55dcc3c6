/*
 * Shows the site's users and lets the operator add, change and delete them with their rights,
 * cameras and validity. OnInitDialog fetches the user file into m_store and loads the validity
 * list and the priorities. ShowStoredUser copies a record into m_shown and its key into
 * m_strShownStored; ShowCurrentUser then paints that state, or a blank form while m_nEditMode is
 * 1. OnApplyUser checks the entries, has CollectUser read the controls back, puts the record into
 * the store and calls OnSend, which writes and uploads the files. A failed load sets
 * m_bRefuseEdits, which blocks changes and uploads.
 */
#include "source/center/setup/windows/SetupPasswordNew.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Icon.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/UserIcons.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/setup/windows/SetupPage.h"
#include "source/center/users/windows/PumpingCall.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The template's controls that only this file names.
constexpr int IDC_PASSWORD_LABEL = 1143;
constexpr int IDC_RIGHTS_LINE = 1284;
// The same id as the other pages' separator, because CSetupPage::PlaceButtonRow looks the
// separator up by it.
constexpr int IDC_PAGE_SEPARATOR = IDC_SETUP_SEPARATOR;
constexpr int IDC_ACTIVE_TIME_LABEL = 1867;
constexpr int IDC_FIRST_DAY_LABEL = 2111;
constexpr int IDC_LAST_DAY_LABEL = 2112;
constexpr int IDC_START_TIME_LABEL = 2113;
constexpr int IDC_END_TIME_LABEL = 2114;
constexpr int IDC_PTZ_LABEL = 3171;
constexpr int IDC_SETUP_LIST_LABEL = 4974;
constexpr int IDC_USER_NAME_LABEL = 5351;
constexpr int IDC_CONFIRM_LABEL = 5357;
constexpr int IDC_USER_NOTE = 5359;
constexpr int IDC_CAMERA_LIST_LABEL = 5424;

// This variant works without validity data and without PTZ priorities: their controls are hidden
// and their files neither loaded nor sent. It also lists two built-in users first and is not held
// back by an emergency connection.
constexpr int kOem202 = 202;
// The user icon: 32 x 32, the list's only image.
constexpr int kUserIconSize = 32;
// The index of the image that LoadUserIcon adds first; the rows of the list refer to it.
constexpr int kUserIconImage = 0;
constexpr const char* kLogout = "LOGOUT";
// A reserved name: OnApplyUser accepts no user called so, and CountOtherMasterUsers leaves it out.
constexpr const char* kAdmin = "admin";
constexpr const char* kExpiryFile = "UExpired.Dat";

constexpr UINT IDS_CURRENT_USER = 65284;
constexpr UINT IDS_CURRENT_USER_NAMED = 65321;
constexpr UINT IDS_PASSWORD_SETUP = 64599;
constexpr UINT IDS_NAME_EXISTS = 27240;
constexpr UINT IDS_NEED_MASTER_SETUP = 65385;
constexpr UINT IDS_LATER_THAN_NOW = 65386;
constexpr UINT IDS_FIRST_AFTER_LAST = 65387;
constexpr UINT IDS_WARNING = 27233;
constexpr UINT IDS_START_AFTER_END = 27234;
constexpr UINT IDS_START_EQUALS_END = 27235;
constexpr UINT IDS_NEED_MASTER = 65390;
constexpr UINT IDS_OWN_ACCOUNT = 64806;
constexpr UINT IDS_LIST_UNREAD = 27241;
constexpr UINT IDS_UPLOAD_FAILED = 27242;
constexpr UINT IDS_MASTER_ONLY = 27243;

// When a right's check box is shown.
enum class Shown : uint8_t { Always, Oem202Only, Division, NotLite, TextOverlay, NotLiteNot202, Not202 };

// One right and its check box. The template, the captions, the layout, the painting of a user and
// the reading back all walk the table of these, so a new right needs a row there and a flag that
// FlagOf finds for its word and bit.
struct RIGHT_BOX {
    int id;
    RightWord word;
    uint16_t bit;
    UINT text;    // 0: the template's text
    UINT text202; // the text in OEM variant 202 (0: the same)
    Shown shown;
};
// In the order the page places them.
constexpr RIGHT_BOX kRightBoxes[] = {
    {1373, RightWord::Psa1, PSA1_QTX, 0, 0, Shown::Always},
    {4763, RightWord::Psa1, PSA1_MAIN_SCREEN, 65208, 0, Shown::Always},
    {1371, RightWord::Psa, PSA_EXIT, 65188, 65381, Shown::Always},
    {4775, RightWord::Psa1, PSA1_SEARCH, 65189, 0, Shown::Always},
    {4762, RightWord::Psa1, PSA1_PTZ, 65207, 0, Shown::Always},
    {4767, RightWord::Psa1, PSA1_INCAMEO_PTZ, 65209, 0, Shown::Always},
    {4768, RightWord::Psa1, PSA1_DISCONNECT_CLIENTS, 65210, 0, Shown::Always},
    {4769, RightWord::Psa1, PSA1_PANIC, 65211, 0, Shown::Always},
    {3162, RightWord::Psa1, PSA1_ALARM_BUTTON, 65380, 0, Shown::Oem202Only},
    {1347, RightWord::Psa, PSA_HARDWARE, 65190, 0, Shown::Always},
    {1349, RightWord::Psa, PSA_MOTION, 65191, 0, Shown::Always},
    {1369, RightWord::Psa, PSA_SCHEDULE, 65192, 0, Shown::Always},
    {1351, RightWord::Psa, PSA_DIVISION, 65193, 0, Shown::Division},
    {1353, RightWord::Psa, PSA_COMMUNICATION, 65194, 0, Shown::Always},
    {1355, RightWord::Psa, PSA_SERVER_INFO, 65195, 0, Shown::Always},
    {CSetupPasswordNew::IDC_PASSWORD_SETUP, RightWord::Psa, PSA_PASSWORD_SETUP, 65200, 0, Shown::Always},
    {1367, RightWord::Psa, PSA_AUDIO, 65197, 0, Shown::Always},
    {1357, RightWord::Psa, PSA_SYSTEM, 65196, 0, Shown::Always},
    {1359, RightWord::Psa, PSA_STORAGE, 65198, 0, Shown::Always},
    {1363, RightWord::Psa, PSA_EMAP, 65199, 0, Shown::NotLite},
    {6538, RightWord::Psa, PSA_VIEW_LOG, 65201, 0, Shown::NotLite},
    {4773, RightWord::Psa, PSA_EMAIL, 65202, 0, Shown::Always},
    {6539, RightWord::Psa, PSA_GUARD, 65203, 65291, Shown::NotLite},
    {4779, RightWord::Psa1, PSA1_TEXT_OVERLAY, 65204, 65292, Shown::TextOverlay},
    {4783, RightWord::Psa1, PSA1_VIRTUAL_RULER, 65205, 65293, Shown::NotLite},
    {1365, RightWord::Psa, PSA_ZONE, 65206, 0, Shown::NotLiteNot202},
    {3181, RightWord::Psa1, PSA1_ANALYTICS, 64810, 0, Shown::Not202},
    {3180, RightWord::Psa1, PSA1_SNAPSHOT, 64809, 0, Shown::Not202},
};
// Check boxes of the template that are never shown and carry no right.
constexpr int kUnusedBoxes[] = {1361, 4781, 3120};
// The validity controls that the never-expires choice disables.
constexpr int kDateTimeControls[] = {CSetupPasswordNew::IDC_FIRST_DAY,
                                     CSetupPasswordNew::IDC_LAST_DAY,
                                     IDC_FIRST_DAY_LABEL,
                                     IDC_LAST_DAY_LABEL,
                                     IDC_ACTIVE_TIME_LABEL,
                                     CSetupPasswordNew::IDC_START_TIME,
                                     CSetupPasswordNew::IDC_END_TIME,
                                     IDC_START_TIME_LABEL,
                                     IDC_END_TIME_LABEL};

// Labels and buttons whose text the page sets.
constexpr ui::Caption kTexts[] = {
    {CSetupPasswordNew::IDC_CURRENT_USER, IDS_CURRENT_USER},
    {IDC_CAMERA_LIST_LABEL, 65318},              // "Enable Camera"
    {IDC_SETUP_LIST_LABEL, 65219},               // "Setup List"
    {IDC_USER_NAME_LABEL, 65216},                // "User Name:"
    {IDC_PASSWORD_LABEL, 65217},                 // "Password:"
    {IDC_CONFIRM_LABEL, 65218},                  // "Confirm Password:"
    {CSetupPasswordNew::IDC_ADD_USER, 65212},    // "Add User"
    {CSetupPasswordNew::IDC_DELETE, 65213},      // "Delete"
    {CSetupPasswordNew::IDC_APPLY, 60257},       // "&OK"
    {CSetupPasswordNew::IDC_CANCEL_EDIT, 60258}, // "&Cancel"
    {CSetupPasswordNew::IDC_SEND, 65214},        // "Setup"
    {CSetupPasswordNew::IDC_CLOSE, 65220},       // "Close"
    {CSetupPasswordNew::IDC_HELP, 65221},        // "Help"
    {CSetupPasswordNew::IDC_ALL_RIGHTS, 65222},  // "Enable All"
    {CSetupPasswordNew::IDC_ALL_CAMERAS, 65222}, // "Enable All"
    {CSetupPasswordNew::IDC_NEVER, 65375},       // "Never Expires"
    {CSetupPasswordNew::IDC_EXPIRES, 65374},     // "Expiry Date"
    {IDC_FIRST_DAY_LABEL, 65377},                // "From"
    {IDC_LAST_DAY_LABEL, 65378},                 // "To"
    {IDC_ACTIVE_TIME_LABEL, 64799},              // "Daily Active Time"
    {IDC_START_TIME_LABEL, 65377},               // "From"
    {IDC_END_TIME_LABEL, 65378},                 // "To"
    {IDC_PTZ_LABEL, 64798},                      // "PTZ Priotiry:"
};

// Built at the first call and kept in statics, so the reference stays valid for every page made
// later. The methods below use most of these controls without testing for null, so an id taken out
// here must go from them too.
const ui::DlgTemplate& PageTemplate() {
    static const std::vector<ui::DlgItem> items = [] {
        constexpr DWORD kVisible = WS_VISIBLE;
        constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        std::vector<ui::DlgItem> list = {
            {ui::Ctl::Static, CSetupPasswordNew::IDC_CURRENT_USER, 10, 5, 200, 10, "Current User:", kVisible},
            // The user's fields stand left of x 390 pixels, where the rights column and its line
            // are placed at opening: labels above their fields, beside the list of users.
            {ui::Ctl::ListView, CSetupPasswordNew::IDC_USER_LIST, 10, 20, 100, 200, "",
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
            {ui::Ctl::Static, IDC_USER_NAME_LABEL, 115, 20, 125, 9, "User Name:", kVisible},
            {ui::Ctl::Edit, CSetupPasswordNew::IDC_USER_NAME, 115, 30, 125, 13, "", kEdit},
            {ui::Ctl::Static, IDC_PASSWORD_LABEL, 115, 47, 125, 9, "Password:", kVisible},
            {ui::Ctl::Edit, CSetupPasswordNew::IDC_PASSWORD, 115, 57, 125, 13, "", kEdit | ES_PASSWORD},
            {ui::Ctl::Static, IDC_CONFIRM_LABEL, 115, 74, 125, 9, "Confirm Password:", kVisible},
            {ui::Ctl::Edit, CSetupPasswordNew::IDC_CONFIRM, 115, 84, 125, 13, "", kEdit | ES_PASSWORD},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_ADD_USER, 115, 102, 40, 14, "Add User", kButton},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_DELETE, 157, 102, 40, 14, "Delete", kButton},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_CANCEL_EDIT, 199, 102, 41, 14, "Cancel", kButton},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_APPLY, 115, 119, 40, 14, "OK", kButton},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_SEND, 157, 119, 40, 14, "Setup", kButton},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_CLOSE, 199, 119, 41, 14, "Close", kButton},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_HELP, 199, 119, 41, 14, "Help",
             WS_TABSTOP | BS_PUSHBUTTON},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_EXPIRY_GROUP, 115, 138, 125, 116, "Expiry Date",
             kVisible | BS_GROUPBOX},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_NEVER, 120, 150, 110, 10, "Never Expires",
             WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON},
            {ui::Ctl::Button, CSetupPasswordNew::IDC_EXPIRES, 120, 162, 110, 10, "Expiry Date",
             WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON},
            {ui::Ctl::Static, IDC_FIRST_DAY_LABEL, 120, 178, 18, 10, "From", kVisible},
            {ui::Ctl::DateTime, CSetupPasswordNew::IDC_FIRST_DAY, 140, 176, 95, 13, "",
             WS_VISIBLE | WS_TABSTOP},
            {ui::Ctl::Static, IDC_LAST_DAY_LABEL, 120, 193, 18, 10, "To", kVisible},
            {ui::Ctl::DateTime, CSetupPasswordNew::IDC_LAST_DAY, 140, 191, 95, 13, "",
             WS_VISIBLE | WS_TABSTOP},
            {ui::Ctl::Static, IDC_ACTIVE_TIME_LABEL, 120, 208, 110, 10, "Daily Active Time", kVisible},
            {ui::Ctl::Static, IDC_START_TIME_LABEL, 120, 222, 18, 10, "From", kVisible},
            {ui::Ctl::DateTime, CSetupPasswordNew::IDC_START_TIME, 140, 220, 95, 13, "",
             WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN},
            {ui::Ctl::Static, IDC_END_TIME_LABEL, 120, 237, 18, 10, "To", kVisible},
            {ui::Ctl::DateTime, CSetupPasswordNew::IDC_END_TIME, 140, 235, 95, 13, "",
             WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT | DTS_UPDOWN},
            {ui::Ctl::Static, IDC_USER_NOTE, 10, 226, 100, 50, "", kVisible},
            {ui::Ctl::Static, IDC_PTZ_LABEL, 115, 262, 50, 10, "PTZ Priority:", kVisible},
            {ui::Ctl::Slider, CSetupPasswordNew::IDC_PTZ_SLIDER, 165, 259, 55, 15, "", kVisible},
            {ui::Ctl::Static, CSetupPasswordNew::IDC_PTZ_VALUE, 222, 262, 18, 10, "30", kVisible},
            {ui::Ctl::Static, IDC_SETUP_LIST_LABEL, 250, 5, 100, 10, "Setup List", kVisible},
            {ui::Ctl::Static, IDC_CAMERA_LIST_LABEL, 375, 5, 100, 10, "Enable Camera", kVisible},
            {ui::Ctl::Static, IDC_PAGE_SEPARATOR, 5, 395, 520, 1, "", kVisible | SS_ETCHEDHORZ},
            // As long as the setup rights' column, which it is moved beside: it ends above the
            // command row's separator.
            {ui::Ctl::Static, IDC_RIGHTS_LINE, 244, 18, 1, 240, "", kVisible | SS_ETCHEDVERT},
        };
        // Without WS_VISIBLE: the rights and camera boxes stay hidden until ArrangeControls has
        // decided which to show and where.
        const DWORD kCheck = WS_TABSTOP | BS_AUTOCHECKBOX;
        int y = 20;
        for (const RIGHT_BOX& box : kRightBoxes) {
            list.push_back({ui::Ctl::Button, box.id, 250, y, 120, 10, box.id == 1373 ? "ACP" : "", kCheck});
            y += 12;
        }
        // The rows above end at y 356 (20 plus 28 times 12). The unused boxes all lie on that one
        // spot, which does no harm as they are not shown.
        for (int id : kUnusedBoxes)
            list.push_back({ui::Ctl::Button, id, 250, y, 120, 10, "", kCheck});
        list.push_back({ui::Ctl::Button, CSetupPasswordNew::IDC_ALL_RIGHTS, 250, 380, 120, 10, "Enable All",
                        WS_VISIBLE | kCheck});
        for (int i = 0; i < 16; ++i)
            list.push_back({ui::Ctl::Button, CSetupPasswordNew::IDC_FIRST_CAMERA + i, 375, 20 + 12 * i, 90,
                            10, "", kCheck});
        list.push_back({ui::Ctl::Button, CSetupPasswordNew::IDC_ALL_CAMERAS, 375, 220, 90, 10, "Enable All",
                        WS_VISIBLE | kCheck});
        return list;
    }();
    static const ui::DlgTemplate tpl{CSetupPasswordNew::IDD, 0,       0, 535,  420, "Password Setup",
                                     WS_CHILD | WS_CAPTION,  nullptr, 0, items};
    return tpl;
}

// The bytes go to tolower as unsigned char, because a negative char value would be undefined
// there.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

// Cuts blanks and tabs at both ends and keeps those inside. For "  bob " the first kept index is 2
// and the last 4, so 3 characters are taken; a text of blanks alone gives an empty one.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The day of the week and the milliseconds stay 0, as the site's time is taken over in whole
// seconds.
SYSTEMTIME ToSystemTime(const CSiteDateTime& value) {
    SYSTEMTIME time{};
    time.wYear = static_cast<uint16_t>(value.GetYear());
    time.wMonth = static_cast<uint16_t>(value.GetMonth());
    time.wDay = static_cast<uint16_t>(value.GetDay());
    time.wHour = static_cast<uint16_t>(value.GetHour());
    time.wMinute = static_cast<uint16_t>(value.GetMinute());
    time.wSecond = static_cast<uint16_t>(value.GetSecond());
    return time;
}

// The file takes the place of the first %s; a text without that mark is shown as it is.
std::string UploadFailedText(const std::string& file) {
    std::string text = LoadResString(IDS_UPLOAD_FAILED);
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, file);
    return text;
}

} // namespace

// m_shown and m_store are built from m_ctx, so m_ctx has to be declared before them in the class:
// members are initialised in the order of declaration, not of this list. The priorities object
// must not be null, since it is used without a test, in variant 202 as well.
CSetupPasswordNew::CSetupPasswordNew(const SiteHandle& site, USERS_PAGE_CONTEXT context,
                                     std::unique_ptr<IUserPtzPriorities> ptz)
    : CPropertyPage(PageTemplate(), LoadResString(IDS_PASSWORD_SETUP).c_str()), m_site(site),
      m_ctx(std::move(context)), m_ptz(std::move(ptz)), m_shown(m_ctx.oemType, m_ctx.liteType),
      m_store(m_ctx.oemType) {
    MapCommand(IDC_APPLY, &CSetupPasswordNew::OnApplyUser);
    MapCommand(IDC_DELETE, &CSetupPasswordNew::OnDeleteUser);
    // Wrapped in a lambda because OnSend returns a value that a command has no use for;
    // OnApplyUser and OnDeleteUser call it directly too.
    MapCommand(IDC_SEND, [this] { OnSend(); });
    MapCommand(IDC_CLOSE, &CSetupPasswordNew::OnClose);
    MapCommand(IDC_ADD_USER, &CSetupPasswordNew::OnAddUser);
    MapCommand(IDC_CANCEL_EDIT, &CSetupPasswordNew::OnCancelEdit);
    MapCommand(IDC_ALL_RIGHTS, &CSetupPasswordNew::OnEnableAllRights);
    MapCommand(IDC_ALL_CAMERAS, &CSetupPasswordNew::OnEnableAllCameras);
    MapCommand(IDC_NEVER, &CSetupPasswordNew::OnNeverExpires);
    MapCommand(IDC_EXPIRES, &CSetupPasswordNew::OnExpiryDate);
    MapNotify(NM_CLICK, IDC_USER_LIST, &CSetupPasswordNew::OnClickUserList);
}

CSetupPasswordNew::~CSetupPasswordNew() = default;

// Carries the three edits to and from their members and attaches m_list to its control. The other
// controls are read and set one by one where they are needed.
void CSetupPasswordNew::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_USER_LIST, m_list);
    DDX_Text(dx, IDC_USER_NAME, m_strName);
    DDX_Text(dx, IDC_PASSWORD, m_strPassword);
    DDX_Text(dx, IDC_CONFIRM, m_strConfirm);
}

// Just state 1 of the site's slot counts, and a slot outside the table counts as no data. This
// decides whether validity is shown, checked, saved and uploaded.
bool CSetupPasswordNew::HasExpiryData() const {
    const int slot = Site().slot;
    return m_ctx.oemType != kOem202 && slot >= 0 && slot < kMaxSiteContexts && g_anSiteExpiryState[slot] == 1;
}

bool CSetupPasswordNew::IsLoginMaster() const {
    return IsRightBitSet(m_ctx.loginPsa1, RIGHT_MASTER);
}

// A slot outside the table is treated as state 2. The same name must serve the download, the local
// save and the upload, so all three ask here.
std::string CSetupPasswordNew::UserFileName() const {
    const int slot = Site().slot;
    const int state = slot >= 0 && slot < kMaxSiteContexts ? g_anSiteExpiryState[slot] : 2;
    return GetUserFileName(m_ctx.oemType, state);
}

// Caption 0 stands for the product title, and an empty caption is passed on as null.
int CSetupPasswordNew::Message(UINT textId, UINT captionId, UINT type) {
    const std::string caption = captionId ? LoadResString(captionId) : m_ctx.productTitle;
    return MessageBox(LoadResString(textId), caption.empty() ? nullptr : caption.c_str(), type);
}

BOOL CSetupPasswordNew::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_btnApply.SubclassDlgItem(IDC_APPLY, this);
    m_btnClose.SubclassDlgItem(IDC_CLOSE, this);
    m_btnHelp.SubclassDlgItem(IDC_HELP, this);
    for (int id : {IDC_PASSWORD, IDC_USER_NAME, IDC_CONFIRM})
        if (auto* edit = static_cast<CEdit*>(GetDlgItem(id)))
            edit->LimitText(kMaxTextLength);
    SetControlTexts();
    ArrangeControls();

    // The user file afresh from the site; the validity list is the copy the connect fetched.
    CServiceManager* session = Site().session;
    const std::string fileName = UserFileName();
    bool downloaded = false;
    if (session) {
        // The old local copy goes first, so a failed download cannot leave an earlier list to be
        // taken for the present one. A failure to remove it is ignored, since the load below also
        // requires the download to have succeeded.
        std::error_code ec;
        std::filesystem::remove(LocalFilePath(session->GetSiteFolder() + fileName), ec);
        users_ui::CallPumping([&] { downloaded = session->DownloadSetupFile(fileName, kSetupFileKind); });
    }
    // Without a session downloaded stays false and the session pointer is not touched here.
    const bool loaded = downloaded && m_store.LoadFrom(session->GetSiteFolder() + fileName) == 1;
    // Building the list asks the site for its time, which waits on the session.
    if (session)
        users_ui::CallPumping([&] { m_pExpiry = std::make_unique<CUserExpiryList>(session); });
    else
        m_pExpiry = std::make_unique<CUserExpiryList>(std::string(), SITE_CLOCK{});
    bool expiryLoaded = true;
    // A validity list that fails to load counts as an error only where the site has validity data.
    if (m_ctx.oemType != kOem202)
        expiryLoaded = m_pExpiry->Load() == 1 || !HasExpiryData();
    // A store without the site's users would replace them all at the first upload.
    m_bRefuseEdits = !loaded || !expiryLoaded;

    // The priorities before the first user is shown, who is shown his.
    if (m_ctx.oemType != kOem202 && session)
        m_ptz->Load(session->GetSiteFolder());
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    LoadUserIcon();
    // The order matters: the list is filled, the user in row 0 is copied into m_shown, and
    // ShowCurrentUser further down paints him. An empty store has received its LOGOUT entry by
    // then, so there is a row to show.
    RefreshUserList();
    if (m_store.GetCount() > 0)
        ShowStoredUser(StoredNameOf(m_list.GetItemText(0, 0)));
    // The range is set before ShowCurrentUser puts the slider at a priority. The slider stays
    // disabled: it shows the value, and CollectUser takes the priority from m_ptz instead.
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_PTZ_SLIDER))) {
        slider->SetRange(1, 30);
        slider->SetTicFreq(5);
        slider->EnableWindow(FALSE);
    }
    for (int id : {IDC_PTZ_LABEL, IDC_PTZ_VALUE, IDC_PTZ_SLIDER})
        if (m_ctx.oemType == kOem202)
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    m_nEditMode = 0;
    if (m_ctx.hideDivision)
        GetDlgItem(1351)->ShowWindow(SW_HIDE);
    ShowCurrentUser();
    if (m_ctx.oemType == kOem202)
        for (int id : {IDC_EXPIRY_GROUP, IDC_NEVER, IDC_EXPIRES, IDC_FIRST_DAY, IDC_LAST_DAY, IDC_START_TIME,
                       IDC_END_TIME, IDC_ACTIVE_TIME_LABEL, IDC_FIRST_DAY_LABEL, IDC_LAST_DAY_LABEL,
                       IDC_START_TIME_LABEL, IDC_END_TIME_LABEL})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    // The separator and the skinned OK, Close and Help where the layout table puts the sheet's
    // command row; Setup (1003) keeps its place and a plain face.
    CSetupPage::PlaceButtonRow(*this, m_btnApply, m_btnClose, m_btnHelp);
    if (m_bRefuseEdits) {
        Message(IDS_LIST_UNREAD, IDS_PASSWORD_SETUP);
        for (int id : {IDC_APPLY, IDC_DELETE, IDC_SEND, IDC_ADD_USER})
            GetDlgItem(id)->EnableWindow(FALSE);
    }
    return TRUE;
}

// Must run before ArrangeControls, which replaces the general camera texts set here by the site's
// own camera names.
void CSetupPasswordNew::SetControlTexts() {
    const bool oem202 = m_ctx.oemType == kOem202;
    ui::ApplyCaptions(*this, kTexts);
    SetDlgItemText(IDC_USER_NOTE, oem202 ? std::string() : LoadResString(65215));
    const int slot = Site().slot;
    // Any state but 0 keeps the expiry caption; state 0 changes it and disables the group box.
    const bool expiry = slot >= 0 && slot < kMaxSiteContexts && g_anSiteExpiryState[slot] != 0;
    SetDlgItemText(IDC_EXPIRY_GROUP, LoadResString(expiry ? 65374 : 65382));
    if (!expiry)
        GetDlgItem(IDC_EXPIRY_GROUP)->EnableWindow(FALSE);
    for (const RIGHT_BOX& box : kRightBoxes) {
        // Box 1371, for example, takes text 65381 in variant 202 and 65188 in the others. A box
        // whose text is 0 keeps what the template gave it.
        const UINT text = oem202 && box.text202 ? box.text202 : box.text;
        if (text)
            SetDlgItemText(box.id, LoadResString(text));
    }
    // Box 1373 has no text id in the table, so variant 202 keeps the template's "ACP".
    if (!oem202)
        SetDlgItemText(1373, "QTX");
    // The ids run on with the cameras, from 2024 for the first to 2039 for the sixteenth.
    for (int i = 0; i < 16; ++i)
        SetDlgItemText(IDC_FIRST_CAMERA + i, LoadResString(static_cast<UINT>(2024 + i)));
}

// Decides which rights and cameras can be seen and closes the gaps that hidden ones would leave. A
// hidden box still exists: ShowCurrentUser ticks it from the record and CollectUser reads it back,
// so a right that is not shown survives a change to the user.
void CSetupPasswordNew::ArrangeControls() {
    const bool oem202 = m_ctx.oemType == kOem202;
    const bool lite = m_ctx.liteType != 0;
    const auto isShown = [&](Shown shown) {
        switch (shown) {
        case Shown::Always:
            return true;
        case Shown::Oem202Only:
            return oem202;
        case Shown::Division:
            return !m_ctx.hideDivision;
        case Shown::NotLite:
            return !lite;
        case Shown::TextOverlay:
            return Site().session && Site().session->HasTextOverlay();
        case Shown::NotLiteNot202:
            return !lite && !oem202;
        case Shown::Not202:
            return !oem202;
        }
        return false;
    };
    // One column of the shown rights, then one of the cameras in use.
    int y = 40;
    // Places are in pixels, 20 to a shown box; a hidden box takes no room. The size from the
    // template is kept.
    for (const RIGHT_BOX& box : kRightBoxes) {
        CWnd* control = GetDlgItem(box.id);
        control->ShowWindow(SW_HIDE);
        if (!isShown(box.shown))
            continue;
        CRect rect;
        control->GetWindowRect(&rect);
        control->SetWindowPos(nullptr, 400, y, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
        // The vertical line starts beside box 1347, 3 pixels higher. In variants other than 202
        // eight boxes stand above it, so it lies at y 200 and the line at 197; in 202 the alarm
        // button's box pushes them to 220 and 217.
        if (box.id == 1347)
            GetDlgItem(IDC_RIGHTS_LINE)->SetWindowPos(nullptr, 390, y - 3, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        y += 20;
    }
    GetDlgItem(IDC_ALL_RIGHTS)->SetWindowPos(nullptr, 400, y + 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    y = 40;
    for (int i = 0; i < 16; ++i) {
        CWnd* control = GetDlgItem(IDC_FIRST_CAMERA + i);
        control->ShowWindow(SW_HIDE);
        if (!m_ctx.cameraInUse[static_cast<size_t>(i)])
            continue;
        CRect rect;
        control->GetWindowRect(&rect);
        control->SetWindowPos(nullptr, 600, y, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
        // A camera without a name of its own keeps the general text from SetControlTexts.
        if (!m_ctx.cameraNames[static_cast<size_t>(i)].empty())
            control->SetWindowText(m_ctx.cameraNames[static_cast<size_t>(i)]);
        y += 20;
    }
    GetDlgItem(IDC_ALL_CAMERAS)->SetWindowPos(nullptr, 600, y + 10, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    if (oem202) {
        for (int id : {IDC_EXPIRY_GROUP, IDC_NEVER, IDC_EXPIRES, IDC_FIRST_DAY_LABEL, IDC_LAST_DAY_LABEL,
                       IDC_FIRST_DAY, IDC_LAST_DAY})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    }
}

// Both tests make a repeated call harmless: the list is created once, and the icon is added while
// there is none, which keeps it at index 0.
void CSetupPasswordNew::LoadUserIcon() {
    if (!m_icons.GetSafeHandle())
        m_icons.Create(kUserIconSize, kUserIconSize, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (m_icons.GetImageCount() == 0)
        m_icons.Add(ui::LoadIconFile(ui::ArtworkFolder() / UserIconFileName(m_ctx.oemType)));
    m_list.SetImageList(&m_icons, LVSIL_NORMAL);
}

// Turns the text of a row into the key of the store. Variant 202 shows "YELTA" in capitals while
// the store may hold "yelta"; the exact look-up then fails and the lower-case one finds it. The
// result is empty when neither is there.
std::string CSetupPasswordNew::StoredNameOf(const std::string& text) const {
    // The LOGOUT entry the store adds keeps its capitals: the row is looked up as it stands first.
    if (m_store.Contains(text))
        return text;
    const std::string lower = Lower(text);
    return m_store.Contains(lower) ? lower : std::string();
}

// Fills the members and paints nothing, so ShowCurrentUser has to follow. A name that is empty or
// not in the store leaves the user shown before in place. A user without a stored priority gets
// the default.
void CSetupPasswordNew::ShowStoredUser(const std::string& storedName) {
    tagUSER_INFO record{};
    if (storedName.empty() || !m_store.GetUser(storedName, record))
        return;
    m_shown.FromRecord(record);
    m_strShownStored = storedName;
    m_nShownPriority = m_ptz->Find(storedName).value_or(IUserPtzPriorities::kDefaultPriority);
}

// Rebuilds the rows from m_store, columns included. It selects nobody and leaves m_shown alone.
void CSetupPasswordNew::RefreshUserList() {
    m_list.DeleteAllItems();
    while (m_list.DeleteColumn(0)) {
    }
    CRect client;
    m_list.GetClientRect(&client);
    // The column is 20 pixels narrower than the list but never below 20.
    m_list.InsertColumn(0, "User Name", LVCFMT_LEFT, std::max(20, client.Width() - 20));
    // An empty store gets a LOGOUT user without rights. OnSend sends nothing from an empty store,
    // so this also lets the deletion of the last user reach the site.
    if (m_store.GetCount() == 0) {
        tagUSER_INFO logout{};
        std::strcpy(logout.name, kLogout);
        m_store.AddUser(logout);
    }
    int row = 0;
    std::vector<std::string> listed;
    // Variant 202 puts its built-in users on top, in this order and spelling, when the store holds
    // them. A store with bob, logout and yelta gives the rows YELTA, LOGOUT and bob.
    if (m_ctx.oemType == kOem202)
        for (const char* builtIn : {"YELTA", kLogout})
            for (int i = 0; i < m_store.GetCount(); ++i)
                if (EqualsNoCase(m_store.GetNameAt(i), builtIn)) {
                    m_list.InsertItem(row++, builtIn, kUserIconImage);
                    listed.push_back(Lower(builtIn));
                    break;
                }
    for (int i = 0; i < m_store.GetCount(); ++i) {
        const std::string name = m_store.GetNameAt(i);
        // Leaves out the built-in users that already have their row; in other variants the rows
        // follow the store.
        if (std::find(listed.begin(), listed.end(), Lower(name)) != listed.end() && m_ctx.oemType == kOem202)
            continue;
        m_list.InsertItem(row++, name.c_str(), kUserIconImage);
    }
}

void CSetupPasswordNew::EnableExpiryControls(BOOL enable) {
    for (int id :
         {IDC_NEVER, IDC_EXPIRES, IDC_FIRST_DAY, IDC_LAST_DAY, IDC_FIRST_DAY_LABEL, IDC_LAST_DAY_LABEL,
          IDC_ACTIVE_TIME_LABEL, IDC_START_TIME, IDC_END_TIME, IDC_START_TIME_LABEL, IDC_END_TIME_LABEL})
        GetDlgItem(id)->EnableWindow(enable);
}

// Sets the rights, cameras, password edits, Delete and the validity controls together. Callers
// that want one of these otherwise must set it after this call, as ShowCurrentUser does.
void CSetupPasswordNew::EnableRightControls(BOOL enable) {
    GetDlgItem(IDC_ALL_RIGHTS)->EnableWindow(enable);
    GetDlgItem(IDC_ALL_CAMERAS)->EnableWindow(enable);
    for (const RIGHT_BOX& box : kRightBoxes)
        GetDlgItem(box.id)->EnableWindow(enable);
    for (int i = 0; i < 16; ++i)
        GetDlgItem(IDC_FIRST_CAMERA + i)->EnableWindow(enable);
    // The priority is for show here, so these stay disabled whatever enable says.
    for (int id : {IDC_PTZ_SLIDER, IDC_PTZ_LABEL, IDC_PTZ_VALUE})
        GetDlgItem(id)->EnableWindow(FALSE);
    // While a new user is entered m_shown still holds the user shown before, so LOGOUT counts only
    // in mode 0. LOGOUT has no password to change, no validity and cannot be deleted.
    const bool logout = EqualsNoCase(m_shown.name, kLogout) && m_nEditMode == 0;
    for (int id : {IDC_CONFIRM, IDC_PASSWORD, IDC_DELETE})
        GetDlgItem(id)->EnableWindow(logout ? FALSE : enable);
    EnableExpiryControls(!logout && HasExpiryData() ? enable : FALSE);
}

// Paints the page for the present mode: 0 shows the user in m_shown, 1 is a blank form for a new
// one. The enabling steps build on each other, the later ones overruling the earlier, so their
// order must be kept.
void CSetupPasswordNew::ShowCurrentUser() {
    const bool oem202 = m_ctx.oemType == kOem202;
    GetDlgItem(IDC_DELETE)->EnableWindow(m_store.GetCount() > 0);
    if (m_nEditMode == 0) {
        // A master may change everybody, but a master's own validity stays locked. Another login
        // may change users who are not masters, and nobody's validity.
        if (IsLoginMaster()) {
            EnableRightControls(TRUE);
            if (IsShownMaster())
                EnableExpiryControls(FALSE);
        } else {
            EnableRightControls(IsShownMaster() ? FALSE : TRUE);
            EnableExpiryControls(FALSE);
        }
        if (HasExpiryData()) {
            const std::string name = m_shown.name;
            const bool never = m_pExpiry->GetMode(name) == UEX_NO_LIMIT;
            CheckDlgButton(IDC_NEVER, never ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(IDC_EXPIRES, never ? BST_UNCHECKED : BST_CHECKED);
            // Comes after the enabling above, since a user who never expires has no dates to edit
            // even when a master is logged in.
            if (never)
                for (int id : kDateTimeControls)
                    GetDlgItem(id)->EnableWindow(FALSE);
            SetPicker(IDC_FIRST_DAY, m_pExpiry->GetStartDate(name));
            SetPicker(IDC_LAST_DAY, m_pExpiry->GetEndDate(name));
            SetPicker(IDC_START_TIME, m_pExpiry->GetStartDateTime(name));
            SetPicker(IDC_END_TIME, m_pExpiry->GetEndDateTime(name));
        }
        GetDlgItem(IDC_USER_NAME)->EnableWindow(FALSE);
        GetDlgItem(IDC_ADD_USER)->EnableWindow(!m_bRefuseEdits);
        m_list.EnableWindow(TRUE);
        // Stored passwords are not shown: empty edits keep the stored one.
        m_strPassword.clear();
        m_strConfirm.clear();
        m_strName = m_shown.name;
        // Shows the built-in names in capitals, whatever the spelling in the record.
        if (oem202 && (EqualsNoCase(m_strName, "YELTA") || EqualsNoCase(m_strName, kLogout)))
            m_strName = EqualsNoCase(m_strName, kLogout) ? kLogout : "YELTA";
        if (std::string(m_shown.name) == kLogout)
            for (int id : {IDC_USER_NAME, IDC_PASSWORD, IDC_CONFIRM, IDC_DELETE})
                GetDlgItem(id)->EnableWindow(FALSE);
        SetDlgItemText(IDC_CURRENT_USER, LoadResString(IDS_CURRENT_USER_NAMED) + " " + m_shown.name);
        for (const RIGHT_BOX& box : kRightBoxes) {
            // A right for which m_shown has no flag is shown unticked, and CollectUser passes over
            // it.
            const int* flag = m_shown.FlagOf(box.word, box.bit);
            CheckDlgButton(box.id, flag && *flag ? BST_CHECKED : BST_UNCHECKED);
        }
        for (int i = 0; i < 16; ++i)
            CheckDlgButton(IDC_FIRST_CAMERA + i, m_shown.m_bCamera[i] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(IDC_ALL_RIGHTS, BST_UNCHECKED);
        CheckDlgButton(IDC_ALL_CAMERAS, BST_UNCHECKED);
        UpdateData(FALSE);
    }
    if (oem202) {
        // The built-in YELTA keeps its rights: everything is locked, and a logged-in master gets
        // back the two password edits alone.
        if (EqualsNoCase(m_shown.name, "YELTA") && m_nEditMode == 0) {
            EnableRightControls(FALSE);
            GetDlgItem(IDC_ADD_USER)->EnableWindow(!m_bRefuseEdits);
            if (IsLoginMaster())
                for (int id : {IDC_PASSWORD, IDC_CONFIRM})
                    GetDlgItem(id)->EnableWindow(TRUE);
        } else if (IsLoginMaster()) {
            EnableRightControls(TRUE);
        }
    }
    // m_shown and m_strShownStored are left as they are in this mode, so that OnCancelEdit can
    // return to the user shown before.
    if (m_nEditMode == 1) {
        EnableRightControls(TRUE);
        if (HasExpiryData()) {
            EnableExpiryControls(IsLoginMaster() ? TRUE : FALSE);
            CheckDlgButton(IDC_EXPIRES, BST_CHECKED);
            CheckDlgButton(IDC_NEVER, BST_UNCHECKED);
            // Proposes validity from today for 90 days, all day long: on 10 May the last day
            // becomes 8 August. The dates come from the site's time as the validity list gives it,
            // not from this station.
            const CSiteDateTime now = m_pExpiry->GetNow();
            SetPicker(IDC_FIRST_DAY, now);
            SetPicker(IDC_LAST_DAY, now.AddDays(90));
            SetPicker(IDC_START_TIME, now.WithTime(0, 0));
            SetPicker(IDC_END_TIME, now.WithTime(23, 59));
            // A master starts with never expires. For another login the expiry choice stays ticked
            // with its controls locked, so the proposed 90 days are what the new user gets.
            if (IsLoginMaster()) {
                CheckDlgButton(IDC_NEVER, BST_CHECKED);
                CheckDlgButton(IDC_EXPIRES, BST_UNCHECKED);
                OnNeverExpires();
            }
        }
        for (int id : {IDC_USER_NAME, IDC_PASSWORD, IDC_CONFIRM})
            GetDlgItem(id)->EnableWindow(TRUE);
        GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
        GetDlgItem(IDC_ADD_USER)->EnableWindow(FALSE);
        m_strName.clear();
        m_strPassword.clear();
        m_strConfirm.clear();
        UpdateData(FALSE);
        // With the list locked, no click can bring another user into m_shown while the form is
        // being filled.
        m_list.EnableWindow(FALSE);
        for (const RIGHT_BOX& box : kRightBoxes)
            CheckDlgButton(box.id, BST_UNCHECKED);
        for (int id : kUnusedBoxes)
            CheckDlgButton(id, BST_UNCHECKED);
        for (int i = 0; i < 16; ++i)
            CheckDlgButton(IDC_FIRST_CAMERA + i, BST_UNCHECKED);
        CheckDlgButton(IDC_ALL_RIGHTS, BST_UNCHECKED);
        CheckDlgButton(IDC_ALL_CAMERAS, BST_UNCHECKED);
    }
    // Without a name there is nobody to delete.
    if (m_strName.empty())
        GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
    if (m_ctx.oemType != kOem202) {
        // A new user is shown the default priority, as CollectUser will also find none stored for
        // the name.
        const int priority = m_nEditMode == 0 ? m_nShownPriority : IUserPtzPriorities::kDefaultPriority;
        static_cast<CSliderCtrl*>(GetDlgItem(IDC_PTZ_SLIDER))->SetPos(priority);
        SetDlgItemText(IDC_PTZ_VALUE, std::to_string(priority));
    }
    // Must stay last, because the steps above may have enabled these buttons again.
    if (m_bRefuseEdits)
        for (int id : {IDC_APPLY, IDC_DELETE, IDC_SEND, IDC_ADD_USER})
            GetDlgItem(id)->EnableWindow(FALSE);
}

// Reads the controls into m_shown and makes the result the shown user. The edits must have been
// fetched with UpdateData before, and m_nEditMode must still tell whether the user is new.
void CSetupPasswordNew::CollectUser() {
    // Both this and the stored record are read before Reset, which takes away the flags and the
    // name they depend on.
    const bool keepMaster = m_nEditMode == 0 && IsShownMaster();
    tagUSER_INFO stored{};
    const bool hadStored = m_nEditMode == 0 && m_store.GetUser(m_strShownStored, stored);
    m_shown.Reset();
    // A changed user keeps the name the store holds; a new one is stored in lower case.
    const std::string name = m_nEditMode == 0 ? m_strShownStored : Lower(m_strName);
    // At most one byte less than the field is copied, which leaves room for the closing NUL.
    std::memcpy(m_shown.name, name.data(), std::min(name.size(), sizeof m_shown.name - 1));
    // An empty password entry keeps the stored password.
    const std::string password =
        m_strPassword.empty() && hadStored ? std::string(stored.password) : m_strPassword;
    std::memcpy(m_shown.password, password.data(), std::min(password.size(), sizeof m_shown.password - 1));
    // Hidden boxes are read too; they hold what ShowCurrentUser set from the record.
    for (const RIGHT_BOX& box : kRightBoxes)
        if (int* flag = m_shown.FlagOf(box.word, box.bit))
            *flag = IsDlgButtonChecked(box.id) == BST_CHECKED ? 1 : 0;
    for (int i = 0; i < 16; ++i)
        m_shown.m_bCamera[i] = IsDlgButtonChecked(IDC_FIRST_CAMERA + i) == BST_CHECKED ? 1 : 0;
    // The page has no box for the master right. It is carried over for a changed user, and a new
    // user is never made a master here.
    m_shown.m_bMaster = keepMaster ? 1 : 0;
    if (m_ctx.oemType != kOem202) {
        // The stored priority is written back unchanged, or the default for a name that has none.
        // This gives a new user his entry before OnSend saves the priorities.
        const int priority = m_ptz->Find(name).value_or(IUserPtzPriorities::kDefaultPriority);
        m_ptz->Set(name, priority);
        m_nShownPriority = priority;
    }
    m_strShownStored = name;
}

// Counts the users other than name and admin who are masters and also hold the password right.
// With masters A and B, B lacking that right, the count for A is 0: nobody else could manage the
// users.
int CSetupPasswordNew::CountOtherMasterUsers(const std::string& name) const {
    int count = 0;
    for (int i = 0; i < m_store.GetCount(); ++i) {
        const std::string other = m_store.GetNameAt(i);
        tagUSER_INFO record{};
        if (EqualsNoCase(other, name) || EqualsNoCase(other, kAdmin) || !m_store.GetUser(other, record))
            continue;
        if (IsRightBitSet(record.psa1, RIGHT_MASTER) && IsRightBitSet(record.psa, RIGHT_PASSWORD_SETUP))
            ++count;
    }
    return count;
}

// Unlike CountOtherMasterUsers this counts admin as well and does not ask for the password right.
// If admin and A are the only masters, A is not the sole one here, yet the other count for A is 0.
bool CSetupPasswordNew::IsSoleMasterUser() const {
    int count = 0;
    for (int i = 0; i < m_store.GetCount(); ++i) {
        tagUSER_INFO record{};
        if (m_store.GetUser(m_store.GetNameAt(i), record) && IsRightBitSet(record.psa1, RIGHT_MASTER))
            ++count;
    }
    return count == 1;
}

// True when a change must stop, with the reason already shown. OnApplyUser and OnDeleteUser ask
// before they touch anything.
bool CSetupPasswordNew::RefuseWhenEmergencyOrUnread() {
    if (m_ctx.oemType != kOem202 && m_ctx.emergency) {
        const UINT text = m_ctx.oemType == 201   ? 65402
                          : m_ctx.oemType == 203 ? 27239
                          : m_ctx.oemType == 204 ? 65403
                                                 : 27238;
        MessageBox(LoadResString(text), nullptr, MB_OK);
        return true;
    }
    // The separator and the skinned OK, Close and Help where the layout table puts the sheet's
    // command row; Setup (1003) keeps its place and a plain face.
    CSetupPage::PlaceButtonRow(*this, m_btnApply, m_btnClose, m_btnHelp);
    if (m_bRefuseEdits) {
        Message(IDS_LIST_UNREAD, IDS_PASSWORD_SETUP);
        return true;
    }
    return false;
}

// Gives zero in all parts when the control is not there. The date and the time pickers are read in
// the same way, so callers use just the part that the picker shows.
CSiteDateTime CSetupPasswordNew::PickerValue(int id) const {
    SYSTEMTIME time{};
    if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(id)))
        picker->GetTime(&time);
    return {time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond};
}

// An invalid value leaves the picker as it was, so a user without stored dates keeps showing what
// the picker held before.
void CSetupPasswordNew::SetPicker(int id, const CSiteDateTime& value) {
    if (!value.IsValid())
        return;
    const SYSTEMTIME time = ToSystemTime(value);
    if (auto* picker = static_cast<CDateTimeCtrl*>(GetDlgItem(id)))
        picker->SetTime(&time);
}

// Reads and checks the validity entries. False means that the operator has been told why and that
// the caller must change nothing.
bool CSetupPasswordNew::TakeValidity(bool newUser, CSiteDateTime& first, CSiteDateTime& last,
                                     CSiteDateTime& start, CSiteDateTime& end, bool& never) {
    const CSiteDateTime now = m_pExpiry->GetNow();
    never = IsDlgButtonChecked(IDC_NEVER) == BST_CHECKED;
    // The list gets a full set of values here as well: today, 90 days on, and the whole day from
    // 0:00 to 23:59. The pickers are set to match what is stored.
    if (never) {
        first = now.DateOnly();
        last = first.AddDays(90);
        start = first;
        end = now.WithTime(23, 59);
        SetPicker(IDC_FIRST_DAY, first);
        SetPicker(IDC_LAST_DAY, last);
        SetPicker(IDC_START_TIME, start);
        SetPicker(IDC_END_TIME, end);
        return true;
    }
    first = PickerValue(IDC_FIRST_DAY);
    last = PickerValue(IDC_LAST_DAY);
    start = PickerValue(IDC_START_TIME);
    end = PickerValue(IDC_END_TIME);
    // Just a new user must start today or later. For a changed user an earlier first day is
    // allowed, as his validity may have begun long ago.
    if (newUser && (first < now.DateOnly() || last < now.DateOnly())) {
        Message(IDS_LATER_THAN_NOW, IDS_PASSWORD_SETUP);
        return false;
    }
    // Compared by day, so the first and the last day may be the same.
    if (first.DateOnly() > last.DateOnly()) {
        Message(IDS_FIRST_AFTER_LAST, IDS_PASSWORD_SETUP);
        return false;
    }
    // Seconds do not count: 8:00:10 and 8:00:50 are the same time here.
    if (start.GetHour() == end.GetHour() && start.GetMinute() == end.GetMinute()) {
        Message(IDS_START_EQUALS_END, IDS_WARNING);
        return false;
    }
    // The daily time cannot run over midnight; 22:00 to 6:00 is refused.
    if (start.GetHour() > end.GetHour() ||
        (start.GetHour() == end.GetHour() && start.GetMinute() > end.GetMinute())) {
        Message(IDS_START_AFTER_END, IDS_WARNING);
        return false;
    }
    // Moves a first day in the past up to now, provided the last day begins after now. At noon on
    // the 10th a span from the 1st to the 20th starts now, while one that ends on the 10th keeps
    // its first day, because the 10th began before noon.
    if (!newUser && first < now) {
        CSiteDateTime lastDay = last;
        CUserExpiryList::TruncateToDayStart(lastDay);
        if (lastDay > now)
            first = now;
    }
    return true;
}

// Serves a new user and a changed one, by m_nEditMode. In both cases the checks come first, then
// the validity list, then CollectUser and the store, and the upload last.
void CSetupPasswordNew::OnApplyUser() {
    if (RefuseWhenEmergencyOrUnread())
        return;
    UpdateData(TRUE);
    m_strName = Trim(m_strName);
    // An empty name, the reserved one or two differing passwords end the call with nothing
    // changed.
    if (m_strName.empty() || EqualsNoCase(m_strName, kAdmin) || m_strPassword != m_strConfirm)
        return;
    CSiteDateTime first, last, start, end;
    bool never = false;
    if (m_nEditMode == 1) {
        // Case is ignored because new names are stored in lower case: "Bob" would meet an existing
        // "bob".
        for (int i = 0; i < m_store.GetCount(); ++i)
            if (EqualsNoCase(m_store.GetNameAt(i), m_strName)) {
                Message(IDS_NAME_EXISTS, 0, MB_OK | MB_ICONINFORMATION);
                return;
            }
        // Taken before CollectUser, so a refused date leaves m_shown and the store as they were
        // and the form still open.
        if (HasExpiryData()) {
            if (!TakeValidity(true, first, last, start, end, never))
                return;
            m_pExpiry->AddUserWithTimes(m_strName, first, last, start, end, never);
            m_pExpiry->Save();
        }
        CollectUser();
        tagUSER_INFO record{};
        m_shown.ToRecord(record);
        m_store.AddUser(record);
        RefreshUserList();
        // Cleared after CollectUser, which would otherwise store the new entries under the name
        // and password of the user shown before. It comes ahead of ShowCurrentUser, which then
        // shows the new user instead of a blank form.
        m_nEditMode = 0;
        ShowCurrentUser();
        OnSend();
        return;
    }
    // A user who is not a master changes no master's rights or validity.
    if (IsShownMaster() && !IsLoginMaster()) {
        Message(IDS_MASTER_ONLY, IDS_PASSWORD_SETUP);
        return;
    }
    // The last master with the password right must keep it, or no one could change the users any
    // more. The box is read from the page, as m_shown still holds the old state.
    if (IsShownMaster() && CountOtherMasterUsers(m_shown.name) == 0 &&
        IsDlgButtonChecked(IDC_PASSWORD_SETUP) != BST_CHECKED) {
        Message(IDS_NEED_MASTER_SETUP, IDS_PASSWORD_SETUP);
        return;
    }
    // LOGOUT has no validity, so its entries are neither checked nor saved.
    if (HasExpiryData() && !EqualsNoCase(m_shown.name, kLogout)) {
        if (!TakeValidity(false, first, last, start, end, never))
            return;
        m_pExpiry->SetUserWithTimes(m_shown.name, first, last, start, end, never);
        m_pExpiry->Save();
    }
    const std::string stored = m_strShownStored;
    CollectUser();
    tagUSER_INFO record{};
    m_shown.ToRecord(record);
    // A changed user is replaced by a removal and an addition under the same key.
    if (m_store.Contains(stored))
        m_store.RemoveUser(stored);
    m_store.AddUser(record);
    RefreshUserList();
    ShowCurrentUser();
    OnSend();
}

void CSetupPasswordNew::OnDeleteUser() {
    if (RefuseWhenEmergencyOrUnread())
        return;
    GetDlgItem(IDC_DELETE)->EnableWindow(FALSE);
    // The account of the present login cannot be deleted; case does not matter.
    if (EqualsNoCase(m_shown.name, m_ctx.loginUser)) {
        MessageBox(LoadResString(IDS_OWN_ACCOUNT), nullptr, MB_OK);
        return;
    }
    if (IsShownMaster() && !IsLoginMaster()) {
        Message(IDS_MASTER_ONLY, IDS_PASSWORD_SETUP);
        return;
    }
    // Two rules guard the masters: the only master stays, and so does the last one besides admin
    // who may set passwords.
    if (IsSoleMasterUser() && IsShownMaster()) {
        Message(IDS_NEED_MASTER, IDS_PASSWORD_SETUP);
        GetDlgItem(IDC_DELETE)->EnableWindow(TRUE);
        return;
    }
    if (CountOtherMasterUsers(m_shown.name) == 0 && IsShownMaster()) {
        Message(IDS_NEED_MASTER_SETUP, IDS_PASSWORD_SETUP);
        return;
    }
    const std::string stored = m_strShownStored;
    if (!m_store.Contains(stored))
        return;
    m_store.RemoveUser(stored);
    if (m_ctx.oemType != kOem202) {
        m_pExpiry->RemoveUser(stored);
        m_pExpiry->Save();
        m_ptz->Remove(stored);
    }
    // Runs before OnSend because it gives an emptied store its LOGOUT entry, without which nothing
    // would be sent.
    RefreshUserList();
    OnSend();
    // The deleted user is still in m_shown, so another takes his place before the page is painted:
    // the one in the last row.
    const int last = m_list.GetItemCount() - 1;
    if (last >= 0)
        ShowStoredUser(StoredNameOf(m_list.GetItemText(last, 0)));
    ShowCurrentUser();
}

// Writes the user file and the priorities into the site folder and uploads what belongs to the
// site's variant. An unread list is not sent, since it would replace the site's users.
bool CSetupPasswordNew::OnSend() {
    if (m_store.GetCount() == 0 || m_bRefuseEdits)
        return false;
    CServiceManager* session = Site().session;
    if (!session)
        return false;
    const std::string folder = session->GetSiteFolder();
    std::vector<std::string> files;
    if (m_store.SaveTo(folder + UserFileName()) == 1)
        files.push_back(UserFileName());
    else
        MessageBox(UploadFailedText(UserFileName()), nullptr, MB_OK);
    // The validity list was already written by the Save calls of Apply and Delete; here it is just
    // queued for upload.
    if (HasExpiryData())
        files.push_back(kExpiryFile);
    // Queued only when it could be written.
    if (m_ctx.oemType != kOem202 && m_ptz->Save(folder))
        files.push_back("PTZUser.dat");
    bool all = true;
    // The files go one after another, and one that fails does not keep the next from being tried.
    for (const std::string& file : files) {
        bool sent = false;
        users_ui::CallPumping([&] { sent = session->UploadSetupFile(folder, file, kSetupFileKind); });
        if (!sent) {
            // The copy in the site folder keeps the change; the operator learns the site lacks it.
            MessageBox(UploadFailedText(file), nullptr, MB_OK);
            all = false;
        }
    }
    // The uploads kept the event loop turning while they waited; nothing more is pumped here.
    return all;
}

// Closes the whole sheet by way of its OK button, since a page cannot close itself alone.
void CSetupPasswordNew::OnClose() {
    if (CPropertySheet* sheet = GetSheet())
        sheet->PressButton(PSBTN_OK);
}

// Opens the blank form; the store is not touched until Apply.
void CSetupPasswordNew::OnAddUser() {
    m_nEditMode = 1;
    ShowCurrentUser();
}

// Goes back to the user shown before, whose record is still in m_shown. His priority is looked up
// afresh, and nothing has to be undone in the store.
void CSetupPasswordNew::OnCancelEdit() {
    m_nEditMode = 0;
    if (!m_strShownStored.empty())
        m_nShownPriority = m_ptz->Find(m_strShownStored).value_or(IUserPtzPriorities::kDefaultPriority);
    ShowCurrentUser();
}

// Gives all rights boxes the state of this one, hidden ones included. Nothing is stored until
// Apply reads the boxes.
void CSetupPasswordNew::OnEnableAllRights() {
    const UINT state = IsDlgButtonChecked(IDC_ALL_RIGHTS);
    for (const RIGHT_BOX& box : kRightBoxes)
        CheckDlgButton(box.id, state);
    for (int id : kUnusedBoxes)
        CheckDlgButton(id, state);
}

// Works on all 16 camera boxes, also those of cameras not in use, which are hidden.
void CSetupPasswordNew::OnEnableAllCameras() {
    const UINT state = IsDlgButtonChecked(IDC_ALL_CAMERAS);
    for (int i = 0; i < 16; ++i)
        CheckDlgButton(IDC_FIRST_CAMERA + i, state);
}

// Locks the pickers and leaves their values, so a return to the expiry choice finds them again.
void CSetupPasswordNew::OnNeverExpires() {
    for (int id : kDateTimeControls)
        GetDlgItem(id)->EnableWindow(FALSE);
}

void CSetupPasswordNew::OnExpiryDate() {
    for (int id : kDateTimeControls)
        GetDlgItem(id)->EnableWindow(TRUE);
}

void CSetupPasswordNew::OnClickUserList(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(header);
    // A click beside the rows carries the index -1 and keeps the present user.
    if (click->iItem < 0 || click->iItem >= m_list.GetItemCount())
        return;
    ShowStoredUser(StoredNameOf(m_list.GetItemText(click->iItem, 0)));
    ShowCurrentUser();
}
