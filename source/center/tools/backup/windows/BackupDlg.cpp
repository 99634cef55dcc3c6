/*
 * Asks what to back up at once, from which period and to where, and leaves the answer in
 * m_Schedule. The chosen kind, m_nKind, steers the rest: SetBackupType enables the groups it
 * needs, FillMediaList offers its drives, and UpdateControls corrects the period, rebuilds the
 * part lengths and decides whether OK can be pressed. The target is written into m_Schedule as
 * soon as it is picked, while period, cameras and compressor are read only in OnOK. Allowed kinds,
 * names and site details must be in place before the window opens, since OnInitDialog builds
 * everything from them. Disc tools run on a worker thread while the window keeps painting.
 */
#include "source/center/tools/backup/windows/BackupDlg.h"

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/media/CompressorTable.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/LanguageName.h"
#include "source/center/tools/backup/DiscBackup.h"
#include "source/center/tools/backup/windows/SelectMediaDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

// The template's controls that only this file names.
constexpr int IDC_TIME_GROUP = 1150;
// Several of these numbers also appear in AddScheduleDlg.cpp; a control ID has to be unique only
// within its own dialog.
constexpr int IDC_MEDIA_GROUP = 1156;
constexpr int IDC_OPTION_GROUP = 1163;
constexpr int IDC_PRIORITY_LABEL = 1164;
constexpr int IDC_START_LABEL = 1703;
constexpr int IDC_END_LABEL = 1704;
constexpr int IDC_TYPE_GROUP = 1761;
constexpr int IDC_TOTAL_TIME_LABEL = 1794;
constexpr int IDC_AVI_CAPTION_LABEL = 1811;

constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
// Auto radio buttons clear each other within a group, which begins at the control with WS_GROUP;
// in kItems that is the Snapshot button.
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kList = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kDate = WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT;
constexpr DWORD kTime = WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT;

// Camera boxes: four rows of four, each wide enough for a site's camera title (up to 14
// characters, "Camera 16" and the like).
#define DZ_CAMERA(n, text)                                                                                   \
    {                                                                                                        \
        ui::Ctl::Button, CBackupDlg::IDC_CAMERA_FIRST + (n), 12 + ((n) % 4) * 77, 167 + ((n) / 4) * 13, 75,  \
            10, text, kCheck                                                                                 \
    }

// Some controls share a place or exist twice. The drive list and the AVI path both sit at 12, 101,
// and UpdateControls shows one of them. There are two pairs of OK and Cancel, one for each layout,
// and two tiny markers whose lower edges tell SetFullLayout where the window ends. Camera n goes
// to column n % 4 and row n / 4: camera 6 lands at x 12 + 2 * 77 = 166 and y 167 + 13 = 180.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_TYPE_GROUP, 7, 5, 150, 28, "Type", kGroup},
    {ui::Ctl::Button, CBackupDlg::IDC_KIND_STILL, 12, 16, 46, 10, "Snapshot", kRadio | WS_GROUP},
    {ui::Ctl::Button, CBackupDlg::IDC_KIND_COPY, 60, 16, 48, 10, "Encrypted", kRadio},
    {ui::Ctl::Button, CBackupDlg::IDC_KIND_AVI, 112, 16, 40, 10, "AVI", kRadio},
    {ui::Ctl::Button, IDC_TIME_GROUP, 7, 36, 150, 50, "Date/Time", kGroup},
    {ui::Ctl::Static, IDC_START_LABEL, 12, 50, 26, 8, "Start", kLabel},
    {ui::Ctl::DateTime, CBackupDlg::IDC_START_DATE, 38, 48, 70, 13, "", kDate},
    {ui::Ctl::DateTime, CBackupDlg::IDC_START_TIME, 110, 48, 44, 13, "", kTime},
    {ui::Ctl::Static, IDC_END_LABEL, 12, 68, 26, 8, "End", kLabel},
    {ui::Ctl::DateTime, CBackupDlg::IDC_END_DATE, 38, 66, 70, 13, "", kDate},
    {ui::Ctl::DateTime, CBackupDlg::IDC_END_TIME, 110, 66, 44, 13, "", kTime},
    {ui::Ctl::Button, IDC_MEDIA_GROUP, 7, 89, 150, 50, "Backup Media", kGroup},
    {ui::Ctl::ComboBox, CBackupDlg::IDC_DRIVES, 12, 101, 70, 80, "", kList},
    {ui::Ctl::Edit, CBackupDlg::IDC_AVI_PATH, 12, 101, 140, 13, "",
     WS_VISIBLE | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL},
    {ui::Ctl::Button, CBackupDlg::IDC_SELECT_MEDIA, 12, 119, 60, 14, "Select Media", kPush},
    {ui::Ctl::Button, CBackupDlg::IDC_FORMAT_CD, 86, 101, 66, 14, "Format CDR/CDRW", kPush},
    {ui::Ctl::Button, CBackupDlg::IDC_EJECT_CD, 86, 119, 66, 14, "Incd Eject", kPush},
    {ui::Ctl::Button, IDC_OPTION_GROUP, 163, 5, 160, 84, "Option", kGroup},
    {ui::Ctl::Button, CBackupDlg::IDC_OVERWRITE, 168, 16, 150, 18,
     "Delete old data when free space insufficient", kCheck | BS_MULTILINE},
    {ui::Ctl::Static, IDC_PRIORITY_LABEL, 168, 42, 50, 8, "Priority", kLabel},
    {ui::Ctl::ComboBox, CBackupDlg::IDC_PRIORITY, 238, 40, 80, 60, "", kList},
    {ui::Ctl::Static, IDC_TOTAL_TIME_LABEL, 168, 62, 68, 8, "Total Recording Time", kLabel},
    {ui::Ctl::ComboBox, CBackupDlg::IDC_PART_LENGTH, 238, 60, 80, 80, "", kList},
    {ui::Ctl::Button, CBackupDlg::IDC_OK_REDUCED, 208, 124, 54, 14, "OK", kPush},
    {ui::Ctl::Button, CBackupDlg::IDC_CANCEL_REDUCED, 268, 124, 54, 14, "Cancel", kPush},
    {ui::Ctl::Static, CBackupDlg::IDC_MARK_REDUCED, 0, 141, 1, 4, "", 0},
    {ui::Ctl::Button, CBackupDlg::IDC_CAMERA_GROUP, 7, 155, 316, 77, "Camera", kGroup},
    DZ_CAMERA(0, "Cam0"),
    DZ_CAMERA(1, "Cam1"),
    DZ_CAMERA(2, "Cam2"),
    DZ_CAMERA(3, "Cam3"),
    DZ_CAMERA(4, "Cam4"),
    DZ_CAMERA(5, "Cam5"),
    DZ_CAMERA(6, "Cam6"),
    DZ_CAMERA(7, "Cam7"),
    DZ_CAMERA(8, "Cam8"),
    DZ_CAMERA(9, "Cam9"),
    DZ_CAMERA(10, "CamA"),
    DZ_CAMERA(11, "CamB"),
    DZ_CAMERA(12, "CamC"),
    DZ_CAMERA(13, "CamD"),
    DZ_CAMERA(14, "CamE"),
    DZ_CAMERA(15, "CamF"),
    {ui::Ctl::Button, CBackupDlg::IDC_CAMERA_ALL, 12, 219, 36, 10, "All", kCheck},
    {ui::Ctl::Static, CBackupDlg::IDC_COMPRESSOR_LABEL, 7, 238, 72, 8, "Select Compressor :", kLabel},
    {ui::Ctl::Button, CBackupDlg::IDC_COMPRESSOR, 82, 235, 241, 14, "", kPush},
    {ui::Ctl::Static, IDC_AVI_CAPTION_LABEL, 7, 256, 72, 8, "AVI Caption :", kLabel},
    {ui::Ctl::Button, CBackupDlg::IDC_CAPTION, 82, 253, 160, 14, "", kPush},
    {ui::Ctl::Button, CBackupDlg::IDC_POSITION, 246, 253, 77, 14, "", kPush},
    {ui::Ctl::Button, IDOK, 208, 274, 54, 14, "OK", kPush | BS_DEFPUSHBUTTON},
    {ui::Ctl::Button, IDCANCEL, 268, 274, 54, 14, "Cancel", kPush},
    {ui::Ctl::Static, CBackupDlg::IDC_MARK_FULL, 0, 291, 1, 4, "", 0},
};
#undef DZ_CAMERA

constexpr ui::DlgTemplate kTemplate{
    CBackupDlg::IDD, 0, 0,     330, 296, "Backup", WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif", 8, kItems};

constexpr ui::Caption kTexts[] = {
    {IDC_TYPE_GROUP, 64700},                   // "Type"
    {CBackupDlg::IDC_KIND_STILL, 64645},       // "Snapshot"
    {CBackupDlg::IDC_KIND_COPY, 64646},        // "Encrypted"
    {CBackupDlg::IDC_KIND_AVI, 64701},         // "AVI"
    {IDC_TIME_GROUP, 64647},                   // "Date/Time"
    {IDC_START_LABEL, 64648},                  // "Start"
    {IDC_END_LABEL, 64649},                    // "End"
    {IDC_MEDIA_GROUP, 64650},                  // "Backup Media"
    {CBackupDlg::IDC_SELECT_MEDIA, 63238},     // "Select Media"
    {CBackupDlg::IDC_FORMAT_CD, 9574},         // "Format CDR/CDRW"
    {CBackupDlg::IDC_EJECT_CD, 65111},         // "Incd Eject"
    {IDC_OPTION_GROUP, 64651},                 // "Option"
    {CBackupDlg::IDC_OVERWRITE, 64652},        // "Delete old data when free space insufficient"
    {IDC_PRIORITY_LABEL, 64653},               // "Priority"
    {IDC_TOTAL_TIME_LABEL, 65017},             // "Total Recording Time"
    {CBackupDlg::IDC_CAMERA_GROUP, 64702},     // "Camera"
    {CBackupDlg::IDC_COMPRESSOR_LABEL, 64704}, // "Select Compressor :"
    {IDC_AVI_CAPTION_LABEL, 65024},            // "AVI Caption :"
    {IDOK, 64654},                             // "OK"
    {IDCANCEL, 64655},                         // "Cancel"
};

// What a snapshot has no use for: the period, the overwrite choice and the priority.
// EnableTimeControls switches these together.
constexpr int kTimeIds[] = {IDC_TIME_GROUP,
                            IDC_START_LABEL,
                            CBackupDlg::IDC_START_DATE,
                            CBackupDlg::IDC_START_TIME,
                            IDC_END_LABEL,
                            CBackupDlg::IDC_END_DATE,
                            CBackupDlg::IDC_END_TIME,
                            IDC_OPTION_GROUP,
                            CBackupDlg::IDC_OVERWRITE,
                            IDC_PRIORITY_LABEL,
                            CBackupDlg::IDC_PRIORITY};
// The AVI controls that follow the kind alone. The camera boxes are not among them, because each
// also depends on whether that camera is usable.
constexpr int kAviIdsAfterCameras[] = {CBackupDlg::IDC_CAMERA_ALL, CBackupDlg::IDC_COMPRESSOR_LABEL,
                                       CBackupDlg::IDC_COMPRESSOR, IDC_AVI_CAPTION_LABEL,
                                       CBackupDlg::IDC_CAPTION,    CBackupDlg::IDC_POSITION,
                                       IDC_TOTAL_TIME_LABEL,       CBackupDlg::IDC_PART_LENGTH};

// The index is the menu row, the offset of the command ID and the value of m_nCaption, so the
// order matters. Entry 0 is empty and means no caption. The tokens stay in m_strCaptionFormat;
// only the text shown to the person has them replaced.
constexpr const char* kCaptionTemplates[] = {
    "", "[<NO>] [<NC>] [<DT>] [<TM>]", "[<NO>] [<DT>] [<TM>]", "[<NC>] [<DT>] [<TM>]", "[<NO>]", "[<NC>]"};
constexpr uint32_t IDS_NO_USE = 65028;
constexpr uint32_t IDS_PATH = 63240;
constexpr uint32_t IDS_CAPTION = 64656;
constexpr uint32_t IDS_LOW = 64658;
constexpr uint32_t IDS_HIGH = 64657;
constexpr uint32_t IDS_POSITION_BASE = 65099; // + position 2 .. 10
// With the base above, positions 2 to 10 use the strings 65101 to 65109.
constexpr int kMinPosition = 2;
constexpr int kMaxPosition = 10;
constexpr UINT kDriveBitmap = 144;
// Drive images of bitmap 144.
constexpr int kFixedImage = 0;
constexpr int kCdRomImage = 1;
constexpr int kRemovableImage = 2;
constexpr int kNetworkImage = 3;
constexpr int kFloppyImage = 4;

// The search goes on behind the inserted text, so a replacement that contains the token itself
// cannot loop forever. The token must not be empty, because an empty one is found at every
// position.
std::string Replace(std::string text, std::string_view token, const std::string& with) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
    return text;
}

// The caption menu's text of template k: its tokens in the user's words.
std::string CaptionText(int k) {
    // Template 0 is empty and would give a blank menu row, so it has a text of its own.
    if (k == 0)
        return LoadResString(IDS_NO_USE);
    std::string text = kCaptionTemplates[k];
    text = Replace(text, "<NO>", LoadResString(65029));
    text = Replace(text, "<NC>", LoadResString(65027));
    text = Replace(text, "<DT>", LoadResString(65025));
    return Replace(text, "<TM>", LoadResString(65026));
}

// The present moment in the station's local time, taken from plat::Now; OnOK passes it on as the
// moment of the request.
SYSTEMTIME StationNow() {
    const time_t now = std::chrono::system_clock::to_time_t(plat::Now());
    std::tm tm{};
    localtime_r(&now, &tm);
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    t.wDay = static_cast<uint16_t>(tm.tm_mday);
    t.wHour = static_cast<uint16_t>(tm.tm_hour);
    t.wMinute = static_cast<uint16_t>(tm.tm_min);
    t.wSecond = static_cast<uint16_t>(tm.tm_sec);
    return t;
}

// Fills in only the date and leaves the time at zero, which is enough for the ranges of the date
// pickers it is used for.
SYSTEMTIME FromCTime(time_t value) {
    std::tm tm{};
    localtime_r(&value, &tm);
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
    t.wDay = static_cast<uint16_t>(tm.tm_mday);
    return t;
}

} // namespace

// The zone is kept as a pointer until OnOK uses it, so the caller's record must outlive the
// dialog.
CBackupDlg::CBackupDlg(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME& initial, CWnd* parent)
    : CDialog(kTemplate, parent), m_pZone(zone), m_initial(initial) {
    // SetBackupType comes first because the two calls after it read m_nKind.
    MapCommand(IDC_KIND_STILL, [this] { SetBackupType(kStill), UpdateControls(), FillMediaList(); });
    MapCommand(IDC_KIND_COPY, [this] { SetBackupType(kCopy), UpdateControls(), FillMediaList(); });
    MapCommand(IDC_KIND_AVI, [this] { SetBackupType(kAvi), UpdateControls(), FillMediaList(); });
    MapNotify(NM_KILLFOCUS, IDC_START_DATE, [this](NMHDR*, LRESULT*) { UpdateControls(); });
    MapNotify(NM_KILLFOCUS, IDC_END_DATE, [this](NMHDR*, LRESULT*) { UpdateControls(); });
    // Leaving a time field can also rename the generated AVI file, so the time pickers have a
    // handler of their own.
    MapNotify(NM_KILLFOCUS, IDC_START_TIME, [this](NMHDR*, LRESULT*) { OnTimeLeft(); });
    MapNotify(NM_KILLFOCUS, IDC_END_TIME, [this](NMHDR*, LRESULT*) { OnTimeLeft(); });
    MapControl(CBN_SELCHANGE, IDC_DRIVES, &CBackupDlg::OnDriveChanged);
    MapControl(CBN_SELCHANGE, IDC_PART_LENGTH, &CBackupDlg::OnPartLengthChanged);
    // A click on a camera can change whether OK is possible, since an AVI export needs at least
    // one.
    for (int n = 0; n < kCameras; ++n)
        MapCommand(static_cast<UINT>(IDC_CAMERA_FIRST + n), [this] { UpdateControls(); });
    MapCommand(IDC_CAMERA_ALL, &CBackupDlg::OnAll);
    MapCommand(IDC_COMPRESSOR, &CBackupDlg::PopCompressorMenu);
    MapCommand(IDC_CAPTION, &CBackupDlg::PopCaptionMenu);
    MapCommand(IDC_POSITION, &CBackupDlg::PopPositionMenu);
    MapCommand(IDC_SELECT_MEDIA, &CBackupDlg::OnSelectMedia);
    MapCommand(IDC_FORMAT_CD, &CBackupDlg::OnFormatCd);
    MapCommand(IDC_EJECT_CD, &CBackupDlg::OnEjectCd);
    // The second pair of buttons calls the same handlers, so both layouts close in the same way.
    MapCommand(IDC_OK_REDUCED, [this] { OnOK(); });
    MapCommand(IDC_CANCEL_REDUCED, [this] { OnCancel(); });
    // Leaves room for 255 compressors, the menu adding the list index to the first ID. A row
    // beyond that would have no handler here.
    MapCommandRange(ID_COMPRESSOR_FIRST, ID_COMPRESSOR_FIRST + 254, [this](UINT id) { OnCompressor(id); });
    MapCommandRange(ID_CAPTION_FIRST, ID_CAPTION_FIRST + 127, [this](UINT id) { OnCaption(id); });
    MapCommandRange(ID_POSITION_FIRST, ID_POSITION_FIRST + 127, [this](UINT id) { OnPosition(id); });
}

// An empty list is refused, and the names set before, or else the template's texts, stay. The
// boxes are labelled in OnInitDialog, so the names have to be given before the dialog opens.
bool CBackupDlg::SetCameraNames(const std::vector<std::string>& names) {
    if (names.empty())
        return false;
    m_cameraNames = names;
    return true;
}

// The flag, not the list's size, tells FillCompressorList to skip its own search, so an empty list
// given here does mean that there is no compressor.
void CBackupDlg::SetCompressors(std::vector<std::string> names) {
    m_compressors = std::move(names);
    m_bCompressorsGiven = true;
}

// allowedKinds is a bit mask with 1 << kind for each kind on offer. It is stored before the base
// call because OnInitDialog, which runs inside that call, reads it.
INT_PTR CBackupDlg::DoModal(int allowedKinds) {
    m_nAllowed = allowedKinds;
    return CDialog::DoModal();
}

// Returns the password as stored in m_szPassword, so one longer than that buffer is cut in both
// places. It is derived from info whatever the outcome was; a caller that must tell a failed read
// from a good one passes read.
std::string CBackupDlg::ReadTransferClientInfo(lanmere::ClientInfoRead* read) {
    tagCFG_CLIENT_INFO info{};
    const lanmere::ClientInfoRead outcome = lanmere::ReadTransferClientInfo(info);
    if (read)
        *read = outcome;
    const std::string password = lanmere::TransferClientPassword(info);
    std::snprintf(m_szPassword, sizeof m_szPassword, "%s", password.c_str());
    return m_szPassword;
}

// Ties the members to their controls. They can be used only after the first exchange, which
// CDialog::OnInitDialog performs; that is why the base call comes first there.
void CBackupDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DRIVES, m_drives);
    DDX_Control(dx, IDC_START_DATE, m_startDate);
    DDX_Control(dx, IDC_START_TIME, m_startTime);
    DDX_Control(dx, IDC_END_DATE, m_endDate);
    DDX_Control(dx, IDC_END_TIME, m_endTime);
}

BOOL CBackupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(LoadResString(IDS_CAPTION));
    ui::ApplyCaptions(*this, kTexts);
    // With fewer names than cameras, the remaining boxes get an empty text. Without any names the
    // loop does not run and the template's texts stay.
    for (int n = 0; n < kCameras && !m_cameraNames.empty(); ++n)
        SetDlgItemText(IDC_CAMERA_FIRST + n, static_cast<size_t>(n) < m_cameraNames.size()
                                                 ? m_cameraNames[static_cast<size_t>(n)]
                                                 : "");

    m_images.Create(16, 16, 0, 5, 4);
    CBitmap strip;
    // Magenta is the mask colour, so those pixels of the strip are drawn transparent.
    if (strip.LoadBitmap(kDriveBitmap))
        m_images.Add(&strip, RGB(255, 0, 255));
    // This has to come before FillMediaList, which writes the first drive into Media[0]; clearing
    // the record later would lose it.
    std::memset(&m_Schedule, 0, sizeof m_Schedule);

    // InitTimeControls: the priority list, the pickers' ranges and the initial time.
    auto* priority = static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY));
    // The low priority is row 0 but has the value 1, and the high one is row 1 with the value 0,
    // so OnOK reads the item data and not the row.
    priority->SetItemData(priority->AddString(LoadResString(IDS_LOW).c_str()), 1);
    priority->SetItemData(priority->AddString(LoadResString(IDS_HIGH).c_str()), 0);
    priority->SetCurSel(0);
    const SYSTEMTIME low = FromCTime(1);
    const SYSTEMTIME startHigh = FromCTime(0x7F000000);
    const SYSTEMTIME endHigh = FromCTime(0x7F100000);
    m_startDate.SetRange(&low, &startHigh);
    m_endDate.SetRange(&low, &endHigh);
    for (CDateTimeCtrl* picker : {&m_startDate, &m_startTime, &m_endDate, &m_endTime})
        picker->SetTime(&m_initial);

    // The first allowed kind is preselected; the others' radios are disabled.
    if (m_nAllowed & (1 << kStill))
        m_nKind = kStill;
    else
        GetDlgItem(IDC_KIND_STILL)->EnableWindow(FALSE);
    // Each kind is taken only if no earlier one was allowed: with Encrypted and AVI permitted,
    // Encrypted is preselected.
    if (m_nAllowed & (1 << kCopy)) {
        if (m_nKind != kStill)
            m_nKind = kCopy;
    } else {
        GetDlgItem(IDC_KIND_COPY)->EnableWindow(FALSE);
        // Not the final state: if AVI is the only kind allowed, SetBackupType below switches the
        // period controls on again.
        EnableTimeControls(false);
    }
    if (m_nAllowed & (1 << kAvi)) {
        if (m_nKind != kStill && m_nKind != kCopy)
            m_nKind = kAvi;
    } else {
        GetDlgItem(IDC_KIND_AVI)->EnableWindow(FALSE);
        EnableAviControls(false);
    }
    // Needs m_nKind settled, because the drives offered depend on the kind.
    FillMediaList();
    for (int id : {IDC_KIND_STILL, IDC_KIND_COPY, IDC_KIND_AVI})
        CheckDlgButton(id, BST_UNCHECKED);
    // With a negative kind no radio is checked and the group states set above remain.
    if (m_nKind >= 0) {
        constexpr int kRadios[] = {IDC_KIND_STILL, IDC_KIND_COPY, IDC_KIND_AVI};
        CheckDlgButton(kRadios[m_nKind], BST_CHECKED);
        SetBackupType(m_nKind);
    }
    UpdateControls();

    // A site of the required version or older gets the reduced layout (no AVI export there).
    const bool full =
        !m_nRemote || backup::UseFullLayout(m_strSiteVersion, LoadResString(backup::IDS_FULL_LAYOUT_VERSION));
    // Runs after the controls have been filled, as it only shows, hides and resizes. The
    // compressors are listed for the full layout alone, since the reduced one hides the AVI kind.
    SetFullLayout(full);
    if (full)
        FillCompressorList();

    // Starts with the first template that has tokens and the lowest position. Number, format and
    // button text are set together here, as OnCaption does later.
    m_nCaption = 1;
    m_strCaptionFormat = kCaptionTemplates[1];
    SetDlgItemText(IDC_CAPTION, CaptionText(1));
    m_nCaptionPosition = kMinPosition;
    SetDlgItemText(IDC_POSITION, LoadResString(IDS_POSITION_BASE + kMinPosition));
    return TRUE;
}

// Relies on the order snapshot, copy, AVI: the period is enabled for everything above snapshot,
// the AVI group only for what is above copy. Other values are ignored. It neither checks a radio
// nor refills the drives, so callers do that themselves.
void CBackupDlg::SetBackupType(int kind) {
    if (kind < kStill || kind > kAvi)
        return;
    EnableTimeControls(kind > kStill);
    EnableAviControls(kind > kCopy);
    m_nKind = kind;
}

void CBackupDlg::EnableTimeControls(bool on) {
    for (int id : kTimeIds)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on ? TRUE : FALSE);
}

void CBackupDlg::EnableAviControls(bool on) {
    GetDlgItem(IDC_CAMERA_GROUP)->EnableWindow(on ? TRUE : FALSE);
    for (int n = 0; n < kCameras; ++n) {
        // The mask counts only for a remote site, where bit n stands for camera n: a mask of
        // 0x0005 leaves cameras 0 and 2 usable. Without a remote site all sixteen can be chosen.
        const bool usable = m_nRemote == 0 || (m_wUsableCameras >> n) & 1;
        GetDlgItem(IDC_CAMERA_FIRST + n)->EnableWindow(on && usable ? TRUE : FALSE);
    }
    for (int id : kAviIdsAfterCameras)
        GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE);
}

// Takes the day from one picker and the hour and minute from the other. Seconds are set to zero,
// so 08:15:40 is read as 08:15:00.
SYSTEMTIME CBackupDlg::ReadPicker(int dateId, int timeId) const {
    SYSTEMTIME date{}, time{};
    static_cast<CDateTimeCtrl*>(GetDlgItem(dateId))->GetTime(&date);
    static_cast<CDateTimeCtrl*>(GetDlgItem(timeId))->GetTime(&time);
    date.wHour = time.wHour;
    date.wMinute = time.wMinute;
    date.wSecond = 0;
    date.wMilliseconds = 0;
    return date;
}

// Both pickers get the whole value, although one shows the date and the other the time.
void CBackupDlg::WritePicker(int dateId, int timeId, const SYSTEMTIME& t) {
    static_cast<CDateTimeCtrl*>(GetDlgItem(dateId))->SetTime(&t);
    static_cast<CDateTimeCtrl*>(GetDlgItem(timeId))->SetTime(&t);
}

// Bit n stands for camera n, so cameras 0 and 3 give 0x9. A checked box that is disabled does not
// count, which keeps out unusable cameras and makes the result 0 while the AVI group is off.
uint32_t CBackupDlg::CheckedCameras() const {
    uint32_t mask = 0;
    for (int n = 0; n < kCameras; ++n) {
        const CWnd* box = GetDlgItem(IDC_CAMERA_FIRST + n);
        if (IsDlgButtonChecked(IDC_CAMERA_FIRST + n) == BST_CHECKED && box->IsWindowEnabled())
            mask |= 1u << n;
    }
    return mask;
}

// In this case alone a missing compressor blocks OK; remote and server exports may go ahead
// without one.
bool CBackupDlg::IsLocalAviExport() const {
    return m_nKind == kAvi && !m_nRemote && !m_byServerAvi;
}

// Brings the whole window in line with its controls and is called after nearly every change. It
// may rewrite the pickers and rebuild the part lengths, so a handler must store its own choice
// before calling it.
void CBackupDlg::UpdateControls() {
    UpdateData(TRUE);
    SYSTEMTIME start = ReadPicker(IDC_START_DATE, IDC_START_TIME);
    SYSTEMTIME end = ReadPicker(IDC_END_DATE, IDC_END_TIME);
    // A snapshot uses no period, so its disabled pickers are left as they are.
    if (m_nKind == kCopy || m_nKind == kAvi) {
        backup::AdjustPeriod(start, end, 0);
        WritePicker(IDC_START_DATE, IDC_START_TIME, start);
        WritePicker(IDC_END_DATE, IDC_END_TIME, end);
    }
    const int selected = m_drives.GetCurSel();
    // Starts out true when a drive is selected; the tests below can only turn it off, so every one
    // of them must pass.
    bool ok = selected >= 0;
    bool cd = false;
    if (selected >= 0) {
        COMBOBOXEXITEM item;
        item.mask = CBEIF_LPARAM;
        item.iItem = selected;
        m_drives.GetItem(&item);
        // The drive letter travels in the row's lParam, so the text of the row need not be parsed.
        cd = plat::GetDriveType(static_cast<char>(item.lParam)) == plat::kDriveCdRom;
    }

    // The part-length list for the period; a preset chosen before stays chosen when offered.
    auto* parts = static_cast<CComboBox*>(GetDlgItem(IDC_PART_LENGTH));
    // The lengths on offer depend on the period, so the list is rebuilt each time, which also
    // drops its selection.
    parts->ResetContent();
    for (const backup::PartLength& p :
         backup::PartLengthList(backup::SpanMinutes(start, end), g_strLanguage == "Korean"))
        parts->SetItemData(parts->AddString(p.text.c_str()), static_cast<uintptr_t>(p.minutes));
    int choice = 0;
    // The earlier choice is looked up by its text, since its row can shift when the period
    // changes. A text no longer offered falls back to row 0, which is the default anyway and so
    // needs no search.
    if (m_nPartChoice > 0 && !m_strPartChoice.empty()) {
        const int found = parts->FindString(0, m_strPartChoice.c_str());
        if (found > 0)
            choice = found;
    }
    parts->SetCurSel(parts->GetCount() > 0 ? choice : -1);

    if (m_nKind == kAvi && CheckedCameras() == 0)
        ok = false;
    // A local export needs a compressor of this machine: without one the engine would refuse it.
    if (IsLocalAviExport() && m_nCompressor < 0)
        ok = false;
    // When the server writes the AVI, the drive list gives way to the path and its select button.
    const bool serverPath = m_nKind == kAvi && m_byServerAvi;
    m_drives.ShowWindow(serverPath ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_AVI_PATH)->ShowWindow(serverPath ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_SELECT_MEDIA)->ShowWindow(serverPath ? SW_SHOW : SW_HIDE);
    if (serverPath) {
        // A server export needs a file chosen first. The disc buttons then follow the drive of
        // that folder and no longer the hidden list's selection.
        if (m_Schedule.szAviTarget[0]) {
            ShowAviPath();
            cd = plat::GetDriveType(m_AviDest.szFolder[0]) == plat::kDriveCdRom;
        } else {
            SetDlgItemText(IDC_AVI_PATH, LoadResString(IDS_PATH) + ":");
            ok = false;
        }
    } else if (m_Schedule.Media[0].szDrive[0] == '\0') {
        // Media[0] stays empty until FillMediaList or OnDriveChanged has put a drive into it.
        ok = false;
    }
    // Both OK buttons get the same state, as either may be the visible one.
    GetDlgItem(IDOK)->EnableWindow(ok ? TRUE : FALSE);
    GetDlgItem(IDC_OK_REDUCED)->EnableWindow(ok ? TRUE : FALSE);
    GetDlgItem(IDC_FORMAT_CD)->EnableWindow(cd ? TRUE : FALSE);
    GetDlgItem(IDC_EJECT_CD)->EnableWindow(cd ? TRUE : FALSE);

    // The All box can only lose its tick here: one usable camera left unchecked clears it, but
    // checking the last camera does not set it.
    for (int n = 0; n < kCameras; ++n)
        if (((m_wUsableCameras >> n) & 1) && IsDlgButtonChecked(IDC_CAMERA_FIRST + n) != BST_CHECKED)
            CheckDlgButton(IDC_CAMERA_ALL, BST_UNCHECKED);
}

// Refills the drive list for the current kind and makes its first entry the target. The last
// switch given to GetLocalDrives is on for snapshots alone, which is why every change of kind ends
// with this call.
void CBackupDlg::FillMediaList() {
    m_drives.ResetContent();
    m_drives.SetImageList(&m_images);
    char letters[32] = {};
    CVUtil::GetLocalDrives(1, 1, 1, 1, m_nKind == kStill ? 1 : 0, letters, sizeof letters);
    int image = kFixedImage;
    for (const char* p = letters; *p; ++p) {
        switch (plat::GetDriveType(*p)) {
        case plat::kDriveRemovable:
            // A removable drive under A or B is shown as a floppy, any other as a removable disk.
            image = (*p == 'A' || *p == 'B' || *p == 'a' || *p == 'b') ? kFloppyImage : kRemovableImage;
            break;
        case plat::kDriveFixed:
            image = kFixedImage;
            break;
        case plat::kDriveRemote:
            image = kNetworkImage;
            break;
        case plat::kDriveCdRom:
            image = kCdRomImage;
            break;
        default:
            break; // keeps the image of the entry before
        }
        COMBOBOXEXITEM item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        item.text = std::string(1, *p) + ":\\";
        item.iImage = item.iSelectedImage = image;
        // UpdateControls, OnDriveChanged, OnSelectMedia and CdDriveLetter read the letter back
        // from here.
        item.lParam = *p;
        m_drives.InsertItem(&item);
    }
    if (m_drives.GetCount() > 0) {
        // Selecting a row from code sends no change notification, so the target is written here
        // and not left to OnDriveChanged. With the first letter C, szDrive becomes "C:". A server
        // AVI is left out, because OnSelectMedia sets its target from the chosen folder. If no
        // drive was found, Media[0] keeps what it had.
        m_drives.SetCurSel(0);
        if (!(m_nKind == kAvi && m_byServerAvi)) {
            std::memset(&m_Schedule.Media[0], 0, sizeof m_Schedule.Media[0]);
            std::snprintf(m_Schedule.Media[0].szDrive, sizeof m_Schedule.Media[0].szDrive, "%c:", letters[0]);
            m_Schedule.Media[0].dwType = BACKUP_MEDIA_LOCAL;
        }
    }
}

void CBackupDlg::OnDriveChanged() {
    const int selected = m_drives.GetCurSel();
    // For a server AVI the target comes from the chosen path, so the drive list must not overwrite
    // it.
    if (selected >= 0 && !(m_nKind == kAvi && m_byServerAvi)) {
        COMBOBOXEXITEM item;
        item.mask = CBEIF_LPARAM;
        item.iItem = selected;
        m_drives.GetItem(&item);
        // The slot is cleared first so that nothing of the previous medium stays behind.
        std::memset(&m_Schedule.Media[0], 0, sizeof m_Schedule.Media[0]);
        std::snprintf(m_Schedule.Media[0].szDrive, sizeof m_Schedule.Media[0].szDrive,
                      "%c:", static_cast<char>(item.lParam));
        m_Schedule.Media[0].dwType = BACKUP_MEDIA_LOCAL;
    }
    UpdateControls();
}

// Keeps the text as well as the row, because UpdateControls rebuilds the list and finds the choice
// again by its text.
void CBackupDlg::OnPartLengthChanged() {
    auto* parts = static_cast<CComboBox*>(GetDlgItem(IDC_PART_LENGTH));
    m_nPartChoice = parts->GetCurSel();
    m_strPartChoice = m_nPartChoice >= 0 ? GetDlgItemText(IDC_PART_LENGTH) : std::string();
}

// Passes the state of the All box on to the cameras that are enabled. Checking a box from code
// raises no click, so UpdateControls is called once at the end.
void CBackupDlg::OnAll() {
    const UINT check = IsDlgButtonChecked(IDC_CAMERA_ALL) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    for (int n = 0; n < kCameras; ++n)
        if (GetDlgItem(IDC_CAMERA_FIRST + n)->IsWindowEnabled())
            CheckDlgButton(IDC_CAMERA_FIRST + n, check);
    UpdateControls();
}

void CBackupDlg::FillCompressorList() {
    if (!m_bCompressorsGiven)
        m_compressors = plat::media::CompressorTable::ListVideoCompressors();
    // The last entry is preselected: of three compressors that is index 2. An empty list gives -1,
    // which blocks OK for a local AVI export.
    m_nCompressor = m_compressors.empty() ? -1 : static_cast<int>(m_compressors.size()) - 1;
    SetDlgItemText(IDC_COMPRESSOR,
                   m_nCompressor < 0 ? LoadResString(IDS_NO_COMPRESSOR) : m_compressors.back());
    // Needed because whether OK is possible can depend on the compressor just chosen.
    UpdateControls();
}

// Switches between the two layouts by showing one pair of OK and Cancel and cutting the window
// below the matching marker. Lower controls that are not hidden here, such as the caption buttons,
// then lie beyond the window's edge.
void CBackupDlg::SetFullLayout(bool full) {
    m_bFullLayout = full;
    GetDlgItem(IDOK)->ShowWindow(full ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDCANCEL)->ShowWindow(full ? SW_SHOW : SW_HIDE);
    GetDlgItem(IDC_OK_REDUCED)->ShowWindow(full ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_CANCEL_REDUCED)->ShowWindow(full ? SW_HIDE : SW_SHOW);
    const int show = full ? SW_SHOW : SW_HIDE;
    for (int id : {IDC_CAMERA_GROUP, IDC_CAMERA_ALL, IDC_KIND_AVI, IDC_COMPRESSOR_LABEL, IDC_COMPRESSOR})
        GetDlgItem(id)->ShowWindow(show);
    for (int n = 0; n < kCameras; ++n)
        GetDlgItem(IDC_CAMERA_FIRST + n)->ShowWindow(show);
    // The window keeps its width and place; its lower edge goes to the marker's.
    CRect window, marker;
    GetWindowRect(&window);
    GetDlgItem(full ? IDC_MARK_FULL : IDC_MARK_REDUCED)->GetWindowRect(&marker);
    // Both rectangles are in screen coordinates, so the height is a difference: a window top at
    // 100 and a marker bottom at 420 give 320.
    MoveWindow(window.left, window.top, window.Width(), marker.bottom - window.top);
}

// The entry's index is added to the first ID, and the choice comes back as a command to
// OnCompressor, which subtracts it again.
void CBackupDlg::PopCompressorMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    for (size_t n = 0; n < m_compressors.size(); ++n)
        menu.AppendMenu(MF_STRING | (static_cast<int>(n) == m_nCompressor ? MF_CHECKED : 0),
                        ID_COMPRESSOR_FIRST + n, m_compressors[n].c_str());
    CRect button;
    GetDlgItem(IDC_COMPRESSOR)->GetWindowRect(&button);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, button.left, button.bottom, this);
}

void CBackupDlg::PopCaptionMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    // The count must match kCaptionTemplates, and so must the upper limit in OnCaption.
    for (int k = 0; k < 6; ++k)
        menu.AppendMenu(MF_STRING | (k == m_nCaption ? MF_CHECKED : 0),
                        ID_CAPTION_FIRST + static_cast<UINT>(k), CaptionText(k).c_str());
    CRect button;
    GetDlgItem(IDC_CAPTION)->GetWindowRect(&button);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, button.left, button.bottom, this);
}

void CBackupDlg::PopPositionMenu() {
    CMenu menu;
    menu.CreatePopupMenu();
    // The position itself is the offset, so the IDs begin at ID_POSITION_FIRST + 2 and OnPosition
    // gets the position back by one subtraction.
    for (int p = kMinPosition; p <= kMaxPosition; ++p)
        menu.AppendMenu(MF_STRING | (p == m_nCaptionPosition ? MF_CHECKED : 0),
                        ID_POSITION_FIRST + static_cast<UINT>(p),
                        LoadResString(IDS_POSITION_BASE + static_cast<uint32_t>(p)).c_str());
    CRect button;
    GetDlgItem(IDC_POSITION)->GetWindowRect(&button);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, button.right, button.top, this);
}

void CBackupDlg::OnCompressor(UINT id) {
    // The subtraction is unsigned: an ID below the first would wrap to a huge number and be
    // refused by the same test as one beyond the list.
    const size_t n = id - ID_COMPRESSOR_FIRST;
    if (n >= m_compressors.size())
        return;
    m_nCompressor = static_cast<int>(n);
    SetDlgItemText(IDC_COMPRESSOR, m_compressors[n]);
    UpdateControls();
}

void CBackupDlg::OnCaption(UINT id) {
    const int k = static_cast<int>(id - ID_CAPTION_FIRST);
    if (k < 0 || k > 5)
        return;
    m_nCaption = k;
    m_strCaptionFormat = kCaptionTemplates[k];
    SetDlgItemText(IDC_CAPTION, CaptionText(k));
    // Without a caption there is nothing to place, so the position button is switched off.
    GetDlgItem(IDC_POSITION)->EnableWindow(k == 0 ? FALSE : TRUE);
}

void CBackupDlg::OnPosition(UINT id) {
    const int p = static_cast<int>(id - ID_POSITION_FIRST);
    // The command range is wider than the menu, so offsets outside 2 to 10 are dropped.
    if (p < kMinPosition || p > kMaxPosition)
        return;
    m_nCaptionPosition = p;
    SetDlgItemText(IDC_POSITION, LoadResString(IDS_POSITION_BASE + static_cast<uint32_t>(p)));
}

// The length is bounded by the array, so a path that fills it without a terminating zero is still
// read correctly.
void CBackupDlg::ShowAviPath() {
    // The schedule keeps the station's form ("c:\vdb\BACKUP_AVI\..."), which the site and the
    // backup server read; the person is shown the folder of this station the file is written to,
    // through the drive map, as the backup writes it.
    const std::string target(m_Schedule.szAviTarget,
                             strnlen(m_Schedule.szAviTarget, sizeof m_Schedule.szAviTarget));
    SetDlgItemText(IDC_AVI_PATH, LoadResString(IDS_PATH) + " : " + plat::ToLocalPath(target).string());
}

void CBackupDlg::OnSelectMedia() {
    // Folder and file name are suggested only the first time. byChosen is set before the dialog is
    // shown, so a cancelled first visit also counts and the next one starts from the stored
    // destination.
    if (!m_AviDest.byChosen) {
        const std::string suid = CVUtil::SUIDToString(&m_suid);
        char drive = 0;
        const int selected = m_drives.GetCurSel();
        if (selected >= 0) {
            COMBOBOXEXITEM item;
            item.mask = CBEIF_LPARAM;
            item.iItem = selected;
            m_drives.GetItem(&item);
            drive = static_cast<char>(item.lParam);
        } else {
            char letters[32] = {};
            CVUtil::GetLocalDrives(1, 1, 1, 1, 0, letters, sizeof letters);
            // Without a selected drive the first C or D in the list is taken, otherwise the first
            // drive of all, and C if there is none: the letters "EFD" give D, "EF" gives E.
            for (const char* p = letters; *p && !drive; ++p)
                if (*p == 'C' || *p == 'D')
                    drive = *p;
            drive = drive ? drive : letters[0] ? letters[0] : 'C';
        }
        // The cast keeps tolower within its defined range, as a negative char would be outside it.
        drive = static_cast<char>(std::tolower(static_cast<unsigned char>(drive)));
        SYSTEMTIME start{}, end{}, t{};
        m_startDate.GetTime(&start);
        m_startTime.GetTime(&t);
        start.wHour = t.wHour, start.wMinute = t.wMinute, start.wSecond = t.wSecond;
        m_endDate.GetTime(&end);
        m_endTime.GetTime(&t);
        end.wHour = t.wHour, end.wMinute = t.wMinute, end.wSecond = t.wSecond;
        std::snprintf(m_AviDest.szFileName, sizeof m_AviDest.szFileName, "%s",
                      backup::MakeDefaultAviName(start, end).c_str());
        std::snprintf(m_AviDest.szFolder, sizeof m_AviDest.szFolder, "%s",
                      backup::DefaultAviFolder(drive, suid).c_str());
        m_AviDest.cDrive = drive;
        m_AviDest.byChosen = 1;
    }
    CSelectMediaDlg select(this);
    // The folder offered as default is built from the stored drive letter, or from c when none is
    // stored.
    select.SetDefaultFolder(
        backup::DefaultAviFolder(m_AviDest.cDrive ? m_AviDest.cDrive : 'c', CVUtil::SUIDToString(&m_suid)));
    // On cancel the schedule keeps its earlier target.
    if (select.DoModal(&m_AviDest) != IDOK)
        return;
    const std::string path = backup::JoinAviPath(m_AviDest.szFolder, m_AviDest.szFileName);
    std::snprintf(m_Schedule.szAviTarget, sizeof m_Schedule.szAviTarget, "%s", path.c_str());
    std::memset(&m_Schedule.Media[0], 0, sizeof m_Schedule.Media[0]);
    // The medium's drive is the first letter of the folder, so a folder on d: gives "d:".
    std::snprintf(m_Schedule.Media[0].szDrive, sizeof m_Schedule.Media[0].szDrive,
                  "%c:", m_AviDest.szFolder[0]);
    m_Schedule.Media[0].dwType = BACKUP_MEDIA_LOCAL;
    ShowAviPath();
    // Has to follow the writing of szAviTarget, as an empty target would keep OK disabled.
    UpdateControls();
    GetDlgItem(IDC_AVI_PATH)->SetFocus();
}

void CBackupDlg::OnTimeLeft() {
    // Comes first because it may correct the period, and the new name must be made from the
    // corrected times.
    UpdateControls();
    if (!m_AviDest.byChosen || m_AviDest.szFileName[0] == '\0')
        return;
    SYSTEMTIME start{}, end{}, t{};
    m_startDate.GetTime(&start);
    m_startTime.GetTime(&t);
    start.wHour = t.wHour, start.wMinute = t.wMinute, start.wSecond = t.wSecond;
    m_endDate.GetTime(&end);
    m_endTime.GetTime(&t);
    end.wHour = t.wHour, end.wMinute = t.wMinute, end.wSecond = t.wSecond;
    const std::string fresh = backup::MakeDefaultAviName(start, end);
    const std::string stored = m_AviDest.szFileName;
    // The end of the shown path, as long as a generated name, is compared with the stored name. A
    // name of another length or text does not match and is kept; a name equal to the fresh one
    // needs no change.
    const std::string shown = GetDlgItemText(IDC_AVI_PATH);
    // Only a name the user kept as it was generated follows the period.
    if (stored == fresh || shown.size() < backup::kDefaultAviNameLength ||
        shown.compare(shown.size() - backup::kDefaultAviNameLength, std::string::npos, stored) != 0)
        return;
    // The name is held in three places, the destination, the schedule and the path on screen, and
    // all three are updated together.
    std::snprintf(m_AviDest.szFileName, sizeof m_AviDest.szFileName, "%s", fresh.c_str());
    const std::string path = std::string(m_AviDest.szFolder) + "\\" + fresh;
    std::snprintf(m_Schedule.szAviTarget, sizeof m_Schedule.szAviTarget, "%s", path.c_str());
    ShowAviPath();
}

void CBackupDlg::OnOK() {
    UpdateData(TRUE);
    // A snapshot needs none of this: m_Schedule then holds only the drive already written to
    // Media[0].
    if (m_nKind == kCopy || m_nKind == kAvi) {
        backup::IMMEDIATE_BACKUP in;
        in.now = StationNow();
        in.start = ReadPicker(IDC_START_DATE, IDC_START_TIME);
        in.end = ReadPicker(IDC_END_DATE, IDC_END_TIME);
        in.zone = m_pZone;
        in.overwrite = IsDlgButtonChecked(IDC_OVERWRITE) == BST_CHECKED;
        auto* priority = static_cast<CComboBox*>(GetDlgItem(IDC_PRIORITY));
        in.priority = static_cast<uint16_t>(priority->GetItemData(std::max(priority->GetCurSel(), 0)));
        if (m_nKind == kAvi) {
            in.avi = true;
            in.cameraBits = CheckedCameras();
            // No compressor is possible for a remote or server export; its fields then keep the
            // defaults of the input record.
            if (m_nCompressor >= 0) {
                const std::string& name = m_compressors[static_cast<size_t>(m_nCompressor)];
                // A name that the table does not know is still passed on, with a code of 0.
                const auto* entry = plat::media::CompressorTable::Find(name);
                in.fourcc = entry ? entry->fourcc : 0;
                in.compressor = name;
            }
            in.korean = g_strLanguage == "Korean";
            auto* parts = static_cast<CComboBox*>(GetDlgItem(IDC_PART_LENGTH));
            const int part = parts->GetCurSel() >= 0 ? parts->GetCurSel() : 0;
            // The item data holds the minutes, not the row; an empty list gives 0.
            in.partMinutes = parts->GetCount() > 0 ? static_cast<int32_t>(parts->GetItemData(part)) : 0;
        }
        // The record passed in already carries the target that the media handlers wrote when it
        // was picked.
        backup::FillImmediateSchedule(m_Schedule, in);
    }
    EndDialog(IDOK);
}

// Gives the drive the disc buttons act on: for a server AVI the first letter of the chosen folder,
// otherwise the selected drive, and '\0' when nothing is chosen.
char CBackupDlg::CdDriveLetter() {
    if (m_nKind == kAvi && m_byServerAvi)
        return m_AviDest.byChosen ? m_AviDest.szFolder[0] : '\0';
    const int selected = m_drives.GetCurSel();
    if (selected < 0)
        return '\0';
    COMBOBOXEXITEM item;
    item.mask = CBEIF_LPARAM;
    item.iItem = selected;
    m_drives.GetItem(&item);
    return static_cast<char>(item.lParam);
}

// Shared by formatting and ejecting, which differ only in the tool passed in. It does not return
// until the tool has finished.
void CBackupDlg::RunDiscTool(plat::disc::DiscResult (*tool)(const std::string& device)) {
    const char letter = CdDriveLetter();
    if (!backup::IsDiscDrive(letter))
        return;
    const std::string device = plat::disc::DiscDevice(letter);
    // The drive may take minutes: it works on a worker while this thread keeps painting, without
    // taking a second click meanwhile.
    plat::disc::DiscResult result = plat::disc::DiscResult::kNoDrive;
    plat::Event done(true, false);
    {
        // The inner block ends the wait cursor and the hold on input before a message box can
        // open, as that box needs the person's click.
        CWaitCursor wait;
        ui::UserInputHeld held;
        // The worker uses result, device and done by reference, so it must be joined before they
        // go out of scope. It stores the result before signalling, and the result is read only
        // after the join.
        std::thread worker([&] {
            result = tool(device);
            done.Set();
        });
        ui::WaitPumping(done, plat::kInfinite);
        worker.join();
    }
    // An empty text means there is nothing to report, so no box appears.
    const std::string text = backup::DiscToolFailureText(result);
    if (!text.empty())
        ::MessageBox(m_hWnd, text, LoadResString(IDS_CAPTION).c_str(), MB_OK | MB_ICONERROR);
}

// The letter is tested before the question, so no question appears for a drive that is not a disc
// drive. No is the default button, so pressing Enter by habit does not erase the disc.
void CBackupDlg::OnFormatCd() {
    // Formatting erases a rewritable disc for good: the person says yes to that first.
    const char letter = CdDriveLetter();
    if (!backup::IsDiscDrive(letter) ||
        ::MessageBox(m_hWnd, backup::FormatQuestionText(letter), LoadResString(IDS_CAPTION).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    RunDiscTool(&plat::disc::BlankDisc);
}

void CBackupDlg::OnEjectCd() {
    RunDiscTool(&plat::disc::EjectDisc);
}
