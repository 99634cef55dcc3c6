/*
 * Builds a page of two switches and sixteen camera boxes, loads it from the site's files and sends
 * two of them back. OnInitDialog fetches the hardware record and both audio files, asks for the
 * site's capabilities, and then lets ReadCard derive m_card, on which the camera rules depend.
 * IsCameraSelectable combines that card with the hardware record, the model's camera count and the
 * user's rights. OnSend turns the boxes back into switches and a mask, in which camera n is bit n
 * - 1, and relies on the two fetched flags set during loading.
 */
#include "source/center/setup/windows/DizudeAudioSetup.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DialogKit.h"
#include "source/center/common/AppUtil.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/setup/RecordFile.h"
#include "source/center/setup/windows/SetupHost.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t IDS_AUDIO_TITLE = 60201;
constexpr uint32_t IDS_AUDIO_AVAILABLE = 65315;

constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;

constexpr const char* kCameraNames[16] = {
    "Camera 1", "Camera 2",  "Camera 3",  "Camera 4",  "Camera 5",  "Camera 6",  "Camera 7",  "Camera 8",
    "Camera 9", "Camera 10", "Camera 11", "Camera 12", "Camera 13", "Camera 14", "Camera 15", "Camera 16"};

// Two rows of eight; the second row's ids do not follow on from the first's.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 20, .y = 90, .cx = 50, .cy = 10, .perLine = 8, .stepX = 52, .lineY = 16};
// The eighth box starts at 20 + 7 * 52 = 384 and ends at 434, inside the group box that ends at
// 445; the second row sits at 90 + 16 = 106.
constexpr auto kCameraRows = [] {
    auto rows = ui::CameraButtons(CDizudeAudioSetup::IDC_CAMERA_FIRST, kCameraGrid,
                                  WS_TABSTOP | BS_AUTOCHECKBOX, kCameraNames);
    // Index 8 is camera 9 and gets 1759, index 15 gets 1766. Running on from the first row would
    // give camera 9 the id 1757, which belongs to the card text.
    for (std::size_t n = 8; n < rows.size(); ++n)
        rows[n].id = CDizudeAudioSetup::IDC_CAMERA_NINTH + static_cast<int>(n) - 8;
    return rows;
}();

constexpr ui::DlgItem kRowsBeforeCameras[] = {
    {ui::Ctl::Button, CDizudeAudioSetup::IDC_GROUP_AUDIO, 5, 5, 440, 55, "Audio Settings",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Button, CDizudeAudioSetup::IDC_SAVE, 20, 20, 200, 12, "Enable Audio Recording", kCheck},
    {ui::Ctl::Button, CDizudeAudioSetup::IDC_PLAY, 20, 38, 200, 12, "Enable Audio Playback", kCheck},
    {ui::Ctl::Button, CDizudeAudioSetup::IDC_GROUP_CAMERA, 5, 70, 440, 80, "Associate Audio with Camera",
     WS_VISIBLE | BS_GROUPBOX},
};
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Static, CDizudeAudioSetup::IDC_CARD_TEXT, 20, 128, 410, 12, "", WS_VISIBLE | SS_CENTER},
    {ui::Ctl::Button, CDizudeAudioSetup::IDC_SINGLE_GROUP, 5, 160, 200, 40, "Camera",
     WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::ComboBox, CDizudeAudioSetup::IDC_SINGLE_LIST, 20, 175, 100, 120, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems = ui::JoinRows(kRowsBeforeCameras, kCameraRows, kRowsAfterCameras, SetupButtonRows());
constexpr ui::DlgTemplate kTemplate{
    CDizudeAudioSetup::IDD, 0,       0, kSetupPageCx, kSetupPageCy, "Audio Setting",
    WS_CHILD | DS_CONTROL,  nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {CDizudeAudioSetup::IDC_GROUP_CAMERA, 65320}, // "Associate Audio with Camera"
    {CDizudeAudioSetup::IDC_SAVE, 60202},         // "Enable Audio Recording"
    {CDizudeAudioSetup::IDC_PLAY, 60203},         // "Enable Audio Playback"
    {CDizudeAudioSetup::IDC_GROUP_AUDIO, 60204},  // "Audio Settings"
    {IDC_SETUP_SEND, 64284},                      // "Senddata"
    {IDC_SETUP_CLOSE, 64308},                     // "Close"
};

// The device codes of the capture units in the capability reply the session keeps.
std::vector<uint32_t> CaptureUnitCodes(const CServiceManager& session) {
    uint8_t caps[CServiceManager::kCapabilitiesSize] = {};
    session.GetSiteCapabilities(caps);
    return CapabilityDeviceCodes(caps);
}

// The local copy of a fetched file, up to a bound far above the 4 bytes the site sends.
std::string ReadSiteCopy(const std::string& path) {
    constexpr std::streamsize kBound = 4096;
    std::ifstream in(LocalFilePath(path), std::ios::binary);
    std::string bytes(static_cast<size_t>(kBound), '\0');
    in.read(bytes.data(), kBound);
    // gcount is what was really read, so a short file gives just its own bytes and a file that
    // cannot be opened gives an empty string.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

} // namespace

CDizudeAudioSetup::CDizudeAudioSetup(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    // Without a store the model falls back to the store's initial value, and without a host the
    // program counts as not the lite type.
    const int32_t model = Site().store ? Site().store->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
    m_nCameraCount = AudioCameraCount(model, g_pSetupHost && g_pSetupHost->IsLiteType());
}

CDizudeAudioSetup::~CDizudeAudioSetup() = default;

int CDizudeAudioSetup::CameraCheckId(int camera) {
    if (camera < 1 || camera > 16)
        return 0;
    // Camera 8 gives 1749 + 7 = 1756 and camera 12 gives 1759 + 3 = 1762.
    return camera <= 8 ? IDC_CAMERA_FIRST + camera - 1 : IDC_CAMERA_NINTH + camera - 9;
}

void CDizudeAudioSetup::SetControlTexts() {
    const std::string title = LoadResString(IDS_AUDIO_TITLE);
    if (!title.empty())
        SetWindowText(title);
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

// Shows a box when the low four bits of the camera's byte are not zero: 0x31 shows it, 0x30 hides
// it. It reads the record held in the store, not m_abHwSetup, so it can run before the page
// fetches anything; without a store all boxes are hidden. A camera count of 4 also hides 5 to 16,
// a count of 8 hides 9 to 16, and other counts hide nothing more.
void CDizudeAudioSetup::ShowCameraChecks() {
    static const uint8_t none[16] = {};
    const uint8_t* bytes = Site().store ? Site().store->m_abHwSetup : none;
    for (int n = 1; n <= 16; ++n) {
        bool shown = (bytes[n - 1] & 0x0F) != 0;
        if (n >= 5 && n <= 8 && m_nCameraCount == 4)
            shown = false;
        if (n >= 9 && (m_nCameraCount == 4 || m_nCameraCount == 8))
            shown = false;
        GetDlgItem(CameraCheckId(n))->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
}

bool CDizudeAudioSetup::IsCameraSelectable(int camera) const {
    // The range is tested first because the host counts cameras from 0: it is asked about 0 to 15
    // only. With no host, no user restriction applies.
    const bool allowed =
        camera >= 1 && camera <= 16 && (!g_pSetupHost || g_pSetupHost->IsCameraAllowed(camera - 1));
    return IsAudioCameraSelectable(camera, m_nCameraCount, m_abHwSetup, allowed, m_card);
}

void CDizudeAudioSetup::TransferCameraMask(uint16_t& mask, bool toControls) {
    // The cameras whose boxes carry their bit: 1..8 always, 9..16 where the card has them.
    const uint16_t carried = static_cast<uint16_t>(0x00FF | CarriedAudioMask(0xFFFF, m_card));
    for (int n = 1; n <= 16; ++n) {
        // Camera 1 is 0x0001 and camera 9 is 0x0100. A bit outside carried is skipped in both
        // directions, so the caller's value for it stays as it was.
        const auto bit = static_cast<uint16_t>(1u << (n - 1));
        if (!(carried & bit))
            continue;
        if (toControls) {
            if (mask & bit)
                CheckDlgButton(CameraCheckId(n), BST_CHECKED);
        } else if (IsDlgButtonChecked(CameraCheckId(n)) == BST_CHECKED) {
            mask = static_cast<uint16_t>(mask | bit);
        } else {
            mask = static_cast<uint16_t>(mask & ~bit);
        }
    }
}

// The answer depends on m_card, m_abHwSetup and the user's rights, so this has to run again
// whenever one of them may have changed.
void CDizudeAudioSetup::UpdateCameraChecks() {
    for (int n = 1; n <= 16; ++n)
        if (!IsCameraSelectable(n))
            CheckDlgButton(CameraCheckId(n), BST_UNCHECKED);
    for (int n = 1; n <= 16; ++n)
        GetDlgItem(CameraCheckId(n))->EnableWindow(IsCameraSelectable(n) ? TRUE : FALSE);
}

// The card kind comes from the audio record, so that file must have been read before this runs.
// Board channels are counted only for the board kind and only with a session; otherwise
// m_nChannels keeps its value, 0 at first.
void CDizudeAudioSetup::ReadCard() {
    const int kind = GetCardKind();
    if (kind == kAudioCardBoards && Site().session)
        m_nChannels = CountBoardAudioChannels(CaptureUnitCodes(*Site().session));
    m_card = AudioCardOf(kind, m_nChannels);
    m_strCard = AudioCardText(kind, m_card, LoadResString(IDS_AUDIO_AVAILABLE));
}

BOOL CDizudeAudioSetup::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    ShowCameraChecks();
    GetDlgItem(IDC_SINGLE_LIST)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_SINGLE_GROUP)->ShowWindow(SW_HIDE);
    SetControlTexts();

    // The site's files, each fetched once for the life of the page; no busy dialog and no
    // message for a failed fetch.
    std::memset(m_abHwSetup, 0, sizeof m_abHwSetup);
    // Either failure wipes the record again, so the camera rules see zeros and not whatever a
    // failed read left behind.
    if (!FetchFile("HWSetup.Dat") ||
        !ReadRecordFile(SiteFile("HWSetup.Dat"), m_abHwSetup, sizeof m_abHwSetup))
        std::memset(m_abHwSetup, 0, sizeof m_abHwSetup);
    // Set only when the file both arrived and was read as a record; OnSend writes this file back
    // on no other condition.
    m_bSaveFetched = FetchFile(kSaveFile) && m_Audio.ReadCFGAudio(SiteFile(kSaveFile).c_str()) == 1;
    // Cleared first, so that a failed fetch leaves the playback box unticked.
    m_nPlay = 0;
    m_bPlayFetched = FetchFile(kPlayFile);
    if (m_bPlayFetched)
        ReadRecordFile(SiteFile(kPlayFile), &m_nPlay, sizeof m_nPlay);
    m_nSave = m_Audio.IsAudioSave();
    // Has to come before ReadCard, which counts board channels from the reply the session keeps.
    if (CServiceManager* session = Site().session)
        CallPumping([&] { session->RequestSiteCapabilities(); });
    ReadCard();

    // With an unknown card neither switch can be changed, though both still show the site's
    // values.
    const bool known = m_card.known;
    GetDlgItem(IDC_SAVE)->EnableWindow(known ? TRUE : FALSE);
    GetDlgItem(IDC_PLAY)->EnableWindow(known ? TRUE : FALSE);
    UpdateCameraChecks();
    CheckDlgButton(IDC_SAVE, m_nSave ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PLAY, m_nPlay ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(IDC_CARD_TEXT, m_strCard);
    // A copy, because TransferCameraMask takes its mask by reference; in this direction it only
    // reads it.
    uint16_t mask = m_Audio.GetMaskAudioSave();
    TransferCameraMask(mask, true);
    // A box checked for a camera that cannot carry audio would be shown checked until the page
    // is shown; clear it now.
    UpdateCameraChecks();
    PlaceButtonRow();
    return result;
}

void CDizudeAudioSetup::OnShowWindow(BOOL show, UINT status) {
    // The message can come before the window or its controls exist, hence the test. The boxes are
    // refreshed here because the host's answer on allowed cameras may differ from the last time.
    if (m_hWnd && GetDlgItem(IDC_CAMERA_FIRST))
        UpdateCameraChecks();
    CSetupPage::OnShowWindow(show, status);
}

void CDizudeAudioSetup::OnSend() {
    if (RefuseEmergencySend())
        return;
    // A switch whose box still shows it keeps the site's value (any non-zero value shows ticked).
    TakeCheck(IDC_SAVE, m_nSave, m_nSave != 0);
    // For example, a site value of 2 shows ticked; if the box is still ticked at this point, the
    // value stays 2.
    TakeCheck(IDC_PLAY, m_nPlay, m_nPlay != 0);
    // Starting from 0 means a camera among 9 to 16 that the card does not carry goes out with its
    // bit clear.
    uint16_t mask = 0;
    TransferCameraMask(mask, false);
    m_Audio.SetAudioSave(m_nSave);
    m_Audio.SetMaskAudioSave(mask);

    std::vector<std::string> notSent;
    // Only a record the site gave goes back: its card kind and the rest are the site's own.
    if (m_bSaveFetched) {
        // A failed write skips the upload, so an outdated local copy is not sent. Either failure
        // only notes the name, and the other file is still tried.
        if (!m_Audio.WriteCFGAudio(SiteFile(kSaveFile).c_str(), nullptr) || !UploadFile(kSaveFile))
            notSent.push_back(kSaveFile);
    }
    // The switch goes at the start of the file the site gave; a longer file keeps its tail.
    if (m_bPlayFetched) {
        const std::string path = SiteFile(kPlayFile);
        std::string bytes = ReadSiteCopy(path);
        // A file shorter than 4 bytes is padded with zeros so the copy fits. In a 10-byte file
        // bytes 0 to 3 are replaced and 4 to 9 stay.
        if (bytes.size() < sizeof m_nPlay)
            bytes.resize(sizeof m_nPlay);
        std::memcpy(bytes.data(), &m_nPlay, sizeof m_nPlay);
        if (!WriteRecordFile(path, bytes.data(), bytes.size()) || !UploadFile(kPlayFile))
            notSent.push_back(kPlayFile);
    }
    ReportNotSent(notSent);
}
