/*
 * Shows the local display and sound options and carries them between the controls, the host and
 * the files on disk. Opening loads the options into m_option, the page's own copy, and takes the
 * sort order, the password switch and the unknown-server sound through the host. OK reads the
 * controls back into m_option and then tries the account file. Only when that is written does
 * m_option replace the host's configuration and get saved, followed by the sound file and a reload
 * of the site list. A change of render mode takes the viewers down first, so both ways out of OK
 * have to build them again.
 */
#include "source/center/look/windows/SetupDisplay.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileWrite.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/UnknownSoundFile.h"
#include "source/center/look/ProductTitle.h"
#include "source/center/look/windows/LocalOptionsHost.h"
#include "source/center/users/AccountFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The template's controls that only this file names.
constexpr int IDC_SAVE_GROUP = 1174;
constexpr int IDC_SAVE_DRIVE_LABEL = 1196;
constexpr int IDC_WATERMARK_GROUP = 1575;
constexpr int IDC_SORT_GROUP = 3152;
constexpr int IDC_SOUND_DURATION_LABEL = 3175;
constexpr int IDC_ALARM_GROUP = 3177;
constexpr int IDC_DISPLAY_MODE_GROUP = 3180;

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kGroup = WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

// The order and the WS_GROUP marks matter as much as the positions. A radio group runs from one
// WS_GROUP control to the next, so DirectX and RGB form one group and Ascending, Descending and
// None another, closed by the sound check box. IDC_INTERVAL lacks WS_VISIBLE: the operator does
// not see it, but OnInitDialog fills it and OnOK reads it back, so removing it would change the
// saved reconnect time.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, IDC_STATIC, 7, 7, 153, 34, "", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_SENSOR_BAR, 13, 15, 135, 10, "Display Sensor Status Bar", kCheck},
    {ui::Ctl::Button, CSetupDisplay::IDC_CONTROL_BAR, 13, 27, 135, 10, "Display Control Status Bar", kCheck},
    {ui::Ctl::Button, IDC_WATERMARK_GROUP, 7, 44, 153, 27, "Watermark", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_WATERMARK, 13, 54, 126, 15, "Display WATERMARK logo", kCheck},
    {ui::Ctl::Button, IDC_STATIC, 7, 72, 153, 23, "", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_START_PASSWORD, 13, 80, 78, 10, "Start with Password", kCheck},
    {ui::Ctl::Button, IDC_SAVE_GROUP, 7, 96, 153, 56, "Received data save setup", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_SAVE_CURRENT, 13, 104, 126, 13, "Current screen data save", kCheck},
    {ui::Ctl::Button, CSetupDisplay::IDC_SAVE_SEARCH, 13, 120, 126, 8, "Dizude search data save", kCheck},
    {ui::Ctl::Static, IDC_SAVE_DRIVE_LABEL, 13, 138, 58, 8, "Select save drive", kLabel},
    {ui::Ctl::ComboBox, CSetupDisplay::IDC_DRIVE, 104, 134, 48, 71, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Button, IDC_DISPLAY_MODE_GROUP, 7, 158, 153, 23, "Display Mode", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_DIRECTX, 17, 168, 39, 10, "DirectX", kRadio | WS_GROUP},
    {ui::Ctl::Button, CSetupDisplay::IDC_RGB, 95, 168, 31, 10, "RGB", kRadio},
    {ui::Ctl::Button, IDC_SORT_GROUP, 169, 7, 158, 54, "Sort Server Info by Alphabetic Order", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_ASCENDING, 174, 21, 49, 10, "Ascending", kRadio | WS_GROUP},
    {ui::Ctl::Button, CSetupDisplay::IDC_DESCENDING, 174, 34, 54, 10, "Descending", kRadio},
    {ui::Ctl::Button, CSetupDisplay::IDC_NONE, 174, 45, 33, 10, "None", kRadio},
    {ui::Ctl::Button, IDC_ALARM_GROUP, 168, 66, 156, 87, "Emergency Alarm", kGroup},
    {ui::Ctl::Button, CSetupDisplay::IDC_PLAY_SOUND, 175, 80, 119, 10, "Play sound with unknown server",
     kCheck | WS_GROUP},
    {ui::Ctl::Edit, CSetupDisplay::IDC_SOUND_PATH, 175, 94, 113, 14, "",
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
    {ui::Ctl::Button, CSetupDisplay::IDC_BROWSE, 297, 93, 15, 14, ".....", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::Static, IDC_SOUND_DURATION_LABEL, 174, 117, 84, 8, "Duration of Sound Wave", kLabel},
    {ui::Ctl::Static, CSetupDisplay::IDC_DURATION_TEXT, 264, 117, 28, 8, "0", kLabel},
    {ui::Ctl::Static, IDC_STATIC, 174, 128, 5, 8, "0", kLabel},
    {ui::Ctl::Static, IDC_STATIC, 292, 128, 30, 8, "99 secs", kLabel},
    {ui::Ctl::Slider, CSetupDisplay::IDC_DURATION, 179, 127, 112, 12, "",
     WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS},
    {ui::Ctl::Edit, CSetupDisplay::IDC_INTERVAL, 187, 15, 24, 12, "", WS_BORDER | ES_NUMBER},
};
constexpr ui::DlgTemplate kTemplate{CSetupDisplay::IDD,    0,       0, 334,   214, "Configuration Setup",
                                    WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

// Texts by string id; the technical ones come through the English-for loader.
struct PageText {
    int id;
    UINT stringId;
    bool english;
};
// Controls left out of this table, such as the display mode group with its two radio buttons, keep
// the text given in kItems.
constexpr PageText kTexts[] = {
    {CSetupDisplay::IDC_SENSOR_BAR, 65384, false},
    {CSetupDisplay::IDC_CONTROL_BAR, 64593, false},
    {IDC_WATERMARK_GROUP, 61128, true},
    {CSetupDisplay::IDC_WATERMARK, 61130, true},
    {CSetupDisplay::IDC_START_PASSWORD, 65347, false},
    {IDC_SAVE_GROUP, 64684, true},
    {CSetupDisplay::IDC_SAVE_CURRENT, 64685, true},
    {CSetupDisplay::IDC_SAVE_SEARCH, 64686, true},
    {IDC_SAVE_DRIVE_LABEL, 64687, true},
    {IDC_SORT_GROUP, 65343, false},
    {CSetupDisplay::IDC_ASCENDING, 65344, false},
    {CSetupDisplay::IDC_DESCENDING, 65345, false},
    {CSetupDisplay::IDC_NONE, 65346, false},
    {IDC_ALARM_GROUP, 64796, false},
    {CSetupDisplay::IDC_PLAY_SOUND, 64802, false},
    {IDC_SOUND_DURATION_LABEL, 65254, false},
};

// The drive pictures of bitmap 144, by the type of the drive's root.
constexpr int kFixedImage = 0;
constexpr int kCdRomImage = 1;
constexpr int kRemovableImage = 2;
constexpr int kNetworkImage = 3;
constexpr UINT kDriveBitmap = 144;
// Room for one byte per drive letter, at most 26, and the zero that ends the list.
constexpr int kDriveBufferBytes = 32;
// Upper end of the slider in seconds; the fixed "99 secs" label in kItems has to agree with it.
constexpr int kDurationMax = 99;

// Fixed drives have no case of their own: they share the default with every type not named here,
// so a row always gets a valid picture.
int ImageOfDrive(char letter) {
    switch (plat::GetDriveType(letter)) {
    case plat::kDriveRemovable:
        return kRemovableImage;
    case plat::kDriveRemote:
        return kNetworkImage;
    case plat::kDriveCdRom:
        return kCdRomImage;
    default:
        return kFixedImage;
    }
}

// Used for both reading and writing, so the page finds at its next opening what OnOK stored.
std::filesystem::path SoundFilePath() {
    return LocalFilePath(GetAppDirectory() + unknownsound::kFileName);
}

} // namespace

CSetupDisplay::CSetupDisplay(CLocalOptionsHost& host) : CPropertyPage(kTemplate), m_host(host) {
    MapCommand(IDC_PLAY_SOUND, &CSetupDisplay::OnPlaySound);
    MapCommand(IDC_BROWSE, &CSetupDisplay::OnBrowse);
    // The flag is already 1 once the page has opened, because OnInitDialog calls OnPlaySound;
    // these handlers raise it again on later edits.
    for (int id : {IDC_CONTROL_BAR, IDC_SENSOR_BAR})
        MapCommand(static_cast<UINT>(id), [this] { m_bChanged = 1; });
    for (int id : {IDC_INTERVAL, IDC_SOUND_PATH})
        MapControl(EN_CHANGE, static_cast<UINT>(id), [this] { m_bChanged = 1; });
}

// Only part of the page passes through here. The status bars, render mode, interval and sound are
// read and written by hand in OnInitDialog and OnOK, so a new option needs its place in one of the
// two ways.
void CSetupDisplay::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DRIVE, m_drives);
    DDX_Control(dx, IDC_DURATION, m_duration);
    DDX_Check(dx, IDC_SAVE_CURRENT, m_saveCurrentScreen);
    DDX_Check(dx, IDC_SAVE_SEARCH, m_saveDizudeSearch);
    DDX_Check(dx, IDC_WATERMARK, m_showWatermark);
    DDX_Check(dx, IDC_START_PASSWORD, m_startWithPassword);
    DDX_Radio(dx, IDC_ASCENDING, m_sortOrder);
}

void CSetupDisplay::Caption(std::string& out) const {
    out = ProductTitle();
}

BOOL CSetupDisplay::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const PageText& t : kTexts)
        SetDlgItemText(t.id, t.english ? LoadResStringEnglishFor(t.stringId) : LoadResString(t.stringId));

    // Edits gather in this copy, and the host's configuration stays as it is until OnOK assigns
    // the copy to it.
    m_option.Load();
    SetDlgItemText(IDC_INTERVAL, std::to_string(m_option.GetReconnectSec()));
    CheckDlgButton(IDC_CONTROL_BAR, m_option.GetControlStatusBar() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SENSOR_BAR, m_option.GetSensorStatusBar() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WATERMARK, m_option.GetWatermarkProof() ? BST_CHECKED : BST_UNCHECKED);

    m_sortOrder = m_host.GetSiteSortOrder();
    m_startWithPassword = m_host.GetStartWithPassword();
    // With any other stored mode neither button is ticked, and OnOK then takes the mode as 0,
    // since it asks only whether RGB is ticked.
    if (m_option.GetRenderMode() == 0)
        CheckDlgButton(IDC_DIRECTX, BST_CHECKED);
    else if (m_option.GetRenderMode() == 1)
        CheckDlgButton(IDC_RGB, BST_CHECKED);
    m_saveCurrentScreen = m_option.GetSaveNowScreen();
    m_saveDizudeSearch = m_option.GetSaveSearchData();
    m_showWatermark = m_option.GetWatermarkProof();
    // The members have to be set before this call, which copies them into the controls. FillDrives
    // needs m_drives attached to its control, so it cannot come earlier.
    UpdateData(FALSE); // binds the selector and the slider first
    FillDrives();
    UpdateData(FALSE);

    m_duration.SetRange(0, kDurationMax);
    m_duration.SetTicFreq(10);

    // The file is read over the main window's sound: one cut short keeps what it lacks.
    unknownsound::Setting sound;
    m_host.GetUnknownSound(sound.path, sound.seconds);
    if (!unknownsound::Read(SoundFilePath(), sound))
        sound = {};
    // An empty path stands for "no sound" and clears the check box. The seconds are held to the
    // slider's range, so a stored 150 becomes 99. The host gets the cleaned pair now, before any
    // OK.
    const std::string path = sound.path;
    const int seconds = std::clamp(sound.seconds, 0, kDurationMax);
    m_host.SetUnknownSound(path, seconds);
    CheckDlgButton(IDC_PLAY_SOUND, path.empty() ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemText(IDC_SOUND_PATH, path);
    m_duration.SetPos(seconds);
    SetDlgItemText(IDC_DURATION_TEXT, std::to_string(seconds));
    // Called for its effect on the path edit and the slider, which must be enabled or greyed to
    // match the box just set.
    OnPlaySound();
    return TRUE;
}

// Lists the local drives with their pictures and selects the saved one. The image list and the
// rows are emptied first, so filling again does not add to the old content.
void CSetupDisplay::FillDrives() {
    m_images.DeleteImageList();
    m_images.Create(16, 16, 0, 4, 1);
    CBitmap strip;
    // Magenta is the strip's transparent colour. If the bitmap does not load, the rows are still
    // added by their text.
    if (strip.LoadBitmap(kDriveBitmap))
        m_images.Add(&strip, RGB(255, 0, 255));
    m_drives.SetImageList(&m_images);
    m_drives.ResetContent();

    char letters[kDriveBufferBytes] = {};
    CVUtil::GetLocalDrives(1, 1, 1, 1, 0, letters, sizeof(letters));
    const char current = m_option.GetSaveDrive();
    for (const char* p = letters; *p; ++p) {
        COMBOBOXEXITEM item;
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
        item.text = std::string(1, *p) + ":\\";
        item.iImage = item.iSelectedImage = ImageOfDrive(*p);
        // The row carries the letter's distance from A, which OnOK turns back: C is stored as 2,
        // and 'A' + 2 gives C again.
        item.lParam = *p - 'A';
        const int at = m_drives.InsertItem(&item);
        // When the saved drive is not in the list no row is selected here, and OnOK then keeps the
        // saved letter unless the operator picks one.
        if (at >= 0 && *p == current)
            m_drives.SetCurSel(at);
    }
}

void CSetupDisplay::OnPlaySound() {
    m_bChanged = 1;
    const BOOL on = IsDlgButtonChecked(IDC_PLAY_SOUND) == BST_CHECKED ? TRUE : FALSE;
    if (CWnd* edit = GetDlgItem(IDC_SOUND_PATH))
        edit->EnableWindow(on);
    m_duration.EnableWindow(on);
}

void CSetupDisplay::OnBrowse() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                       "WAV file(*.wav)|*.wav||", this);
    // The dialog structure takes only a pointer, so this string has to live until DoModal returns.
    const std::string folder = LocalFilePath(GetAppDirectory() + "\\WAV").string();
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    if (dialog.DoModal() == IDOK)
        SetDlgItemText(IDC_SOUND_PATH, dialog.GetPathName());
}

// A slider reports through the same message as a scroll bar, so the sender is told apart by
// comparing its address with m_duration.
void CSetupDisplay::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar) {
    // Only the end of a drag moves the figure; keys leave it as it was.
    if (code == TB_THUMBPOSITION && reinterpret_cast<CWnd*>(scrollBar) == &m_duration)
        SetDlgItemText(IDC_DURATION_TEXT, std::to_string(static_cast<int>(pos)));
    CPropertyPage::OnHScroll(code, pos, scrollBar);
}

void CSetupDisplay::OnOK() {
    UpdateData(TRUE);
    // An empty text reads as 0 and ends at the minimum: 45 becomes 60, 90 stays 90. The upper
    // limit keeps the value within int32_t where long is wider.
    const long interval = std::strtol(GetDlgItemText(IDC_INTERVAL).c_str(), nullptr, 10);
    m_option.SetReconnectSec(interval < kMinInterval ? kMinInterval
                                                     : static_cast<int32_t>(std::min(interval, 0x7FFFFFFFL)));
    m_option.ShowControlStatusBar(IsDlgButtonChecked(IDC_CONTROL_BAR) == BST_CHECKED);
    m_option.ShowSensorStatusBar(IsDlgButtonChecked(IDC_SENSOR_BAR) == BST_CHECKED);

    const uint8_t rgb = IsDlgButtonChecked(IDC_RGB) == BST_CHECKED ? 1 : 0;
    bool recreate = false;
    if (rgb != m_option.GetRenderMode()) {
        // The viewers go before the mode changes and return only after the host holds the new
        // configuration; recreate remembers that this is owed.
        m_host.DestroyViewers();
        m_option.SetRenderMode(rgb);
        recreate = true;
    }
    m_option.SetSaveNowScreen(m_saveCurrentScreen);
    m_option.SetSaveSearchData(m_saveDizudeSearch);
    if (const int sel = m_drives.GetCurSel(); sel >= 0)
        m_option.SetSaveDrive(static_cast<char>('A' + static_cast<int>(m_drives.GetItemData(sel))));
    m_option.SetWatermarkProof(m_showWatermark);
    m_host.SetSiteSortOrder(m_sortOrder);
    m_host.SetStartWithPassword(m_startWithPassword);

    // Lines 2 and 3 go into a new file beside the old one, which keeps the password's line as it
    // is; a failure leaves the old file and everything after it unchanged.
    users::AccountFileLines lines;
    // The file is rewritten whole from these lines, so nothing may be written unless the read
    // succeeded.
    bool written = users::ReadAccountFile(lines) == users::kAccountFileRead;
    if (written) {
        lines.line2 = m_startWithPassword ? "TRUE" : "FALSE";
        lines.line3 = std::to_string(m_sortOrder);
        written = users::WriteAccountFile(lines) == 0;
    }
    if (!written) {
        std::string caption;
        Caption(caption);
        ::MessageBox(m_hWnd, LoadResString(IDS_COULD_NOT_OPEN), caption.empty() ? nullptr : caption.c_str(),
                     MB_OK);
        // The live view is never left without its windows.
        if (recreate) {
            // The host still holds the old mode here. Without putting it back, a second OK would
            // find the chosen mode already in m_option and leave the viewers standing in the old
            // one.
            m_option.SetRenderMode(m_host.GetClientConfig().GetRenderMode());
            m_host.CreateViewers();
        }
        return;
    }

    // The display mode is stored as 0 whichever radio button is chosen; their choice is kept as
    // the render mode.
    m_option.SetDisplayMode(0);
    m_host.GetClientConfig() = m_option;
    m_option.Save();
    if (recreate)
        m_host.CreateViewers();

    // With the box unticked both values stay empty and 0, which OnInitDialog shows as no sound.
    std::string path;
    int seconds = 0;
    if (IsDlgButtonChecked(IDC_PLAY_SOUND) == BST_CHECKED) {
        path = GetDlgItemText(IDC_SOUND_PATH).substr(0, unknownsound::kPathBytes - 1);
        seconds = m_duration.GetPos();
    }
    m_host.SetUnknownSound(path, seconds);
    const std::filesystem::path file = SoundFilePath();
    std::error_code ec;
    // The error_code form does not throw, so a failure here does not break off the rest of OK.
    std::filesystem::create_directories(file.parent_path(), ec);
    plat::ReplaceFileContents(file, unknownsound::FileBytes({path, seconds}), 0644);

    // Comes last, when the host already has the new sort order.
    m_host.LoadSiteList();
}
