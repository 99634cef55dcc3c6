/*
 * Edits the text overlay record of one camera at a time, over a still picture on which text areas
 * are drawn, moved and sized with the mouse. The records live in m_config, and ExchangeCamera is
 * the only bridge between the current one and the controls: true stores the controls, false shows
 * the record and rebuilds the tracker rectangles from it. Handlers therefore store before they
 * change the camera or the selected area, and show afterwards. The file is loaded once at
 * initialisation, and edits stay in memory until OnSend saves and uploads it.
 */
#include "source/center/setup/windows/DizudeTextOverlay.h"
#include "source/center/setup/SetupVersion.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogKit.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Pen.h"
#include "platform/ui/RectTracker.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/look/windows/CameraSelectDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/windows/SetupHost.h"
#include "source/center/setup/windows/StillPreviewPaint.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using P = CDizudeTextOverlay;

constexpr const char* kFile = "display.dat";
// Sites before this version keep no display.dat to fetch.
constexpr int IDC_COLOR_LABEL = 5412;
constexpr int IDC_BRIGHTNESS_LABEL = 5413;
constexpr int IDC_CHARS_LABEL = 5414;
constexpr int IDC_LINES_LABEL = 5415;
constexpr int IDC_SCROLL_LABEL = 5416;
constexpr int IDC_TEXT_DELAY_LABEL = 5417;
constexpr int IDC_AUTO_LABEL = 5418;
constexpr int IDC_BLACK_LABEL = 5419;
constexpr int IDC_WHITE_LABEL = 5420;
constexpr int IDC_START_X_LABEL = 1825;
constexpr int IDC_START_Y_LABEL = 1826;
constexpr int IDC_MS_LABEL = 5661;
constexpr uint32_t IDS_CAMERA = 58001;
constexpr uint32_t IDS_AREA = 9575;
constexpr uint32_t IDS_NO_AREA = 9576;
constexpr uint32_t IDS_INITIALISING = 63010;
constexpr int kCameras = CTextOverlayConfig::kCameras;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLabel = WS_VISIBLE;

// The camera buttons lie below the still picture, eight to a row.
constexpr ui::ButtonGrid kCameraGrid{
    .x = 10, .y = 175, .cx = 14, .cy = 14, .perLine = 8, .stepX = 16, .lineY = 16};
// Index 9, for example, is the second button of the second row: x = 10 + 16 = 26, y = 175 + 16 =
// 191. Its lower edge at 205 still lies inside the group box, which ends at 163 + 48 = 211.
constexpr auto kCameraRows = ui::CameraButtons(P::IDC_CAMERA_FIRST, kCameraGrid, kButton);

constexpr ui::DlgItem kRowsBeforeCameras[] = {
    {ui::Ctl::Button, P::IDC_CAMERA_GROUP, 5, 163, 135, 48, "Camera", WS_VISIBLE | BS_GROUPBOX},
};
// WS_GROUP on the Auto button starts the radio group and WS_GROUP on the slider ends it. Auto,
// Black and White must stay in this order between the two, because DDX_Radio turns their position
// into the colour values 0, 1 and 2.
constexpr ui::DlgItem kRowsAfterCameras[] = {
    {ui::Ctl::Button, P::IDC_CURRENT_SCREEN, 150, 175, 64, 14, "Current Screen", kButton},
    {ui::Ctl::Static, IDC_COLOR_LABEL, 258, 8, 80, 10, "Text Color", kLabel},
    {ui::Ctl::Button, P::IDC_COLOR_AUTO, 262, 20, 10, 10, "",
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_AUTO_LABEL, 274, 20, 60, 10, "Auto", kLabel},
    {ui::Ctl::Button, P::IDC_COLOR_BLACK, 262, 32, 10, 10, "", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_BLACK_LABEL, 274, 32, 60, 10, "Black", kLabel},
    {ui::Ctl::Button, P::IDC_COLOR_WHITE, 262, 44, 10, 10, "", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Static, IDC_WHITE_LABEL, 274, 44, 60, 10, "White", kLabel},
    {ui::Ctl::Static, IDC_BRIGHTNESS_LABEL, 258, 60, 80, 10, "Brightness", kLabel},
    {ui::Ctl::Slider, P::IDC_BRIGHTNESS, 258, 72, 150, 16, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP},
    {ui::Ctl::Static, IDC_SCROLL_LABEL, 258, 96, 80, 10, "Scroll Delay", kLabel},
    {ui::Ctl::Edit, P::IDC_SCROLL_DELAY, 345, 94, 40, 12, "", kEdit},
    {ui::Ctl::Static, IDC_TEXT_DELAY_LABEL, 258, 112, 80, 10, "Text Delay Time", kLabel},
    {ui::Ctl::Edit, P::IDC_TEXT_DELAY, 345, 110, 40, 12, "", kEdit},
    {ui::Ctl::Static, IDC_MS_LABEL, 390, 112, 20, 10, "ms", kLabel},
    {ui::Ctl::Button, P::IDC_AREA_GROUP, 252, 128, 200, 78, "No selected area", WS_VISIBLE | BS_GROUPBOX},
    {ui::Ctl::Static, IDC_CHARS_LABEL, 258, 142, 100, 10, "Number of Characters", kLabel},
    {ui::Ctl::Edit, P::IDC_CHARS, 370, 140, 40, 12, "", kEdit},
    {ui::Ctl::Static, IDC_LINES_LABEL, 258, 158, 100, 10, "Number of Lines", kLabel},
    {ui::Ctl::Edit, P::IDC_LINES, 370, 156, 40, 12, "", kEdit},
    {ui::Ctl::Static, IDC_START_X_LABEL, 258, 174, 110, 10, "Horizontal Start Position", kLabel},
    {ui::Ctl::Edit, P::IDC_START_X, 370, 172, 40, 12, "", kEdit},
    {ui::Ctl::Static, IDC_START_Y_LABEL, 258, 190, 110, 10, "Vertical Start Positon", kLabel},
    {ui::Ctl::Edit, P::IDC_START_Y, 370, 188, 40, 12, "", kEdit},
    {ui::Ctl::Button, P::IDC_SHOW_LIVE, 258, 214, 120, 10, "Show Text Overlay",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, P::IDC_DISABLE, 258, 228, 120, 10, "Disable Text Overlay",
     WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
    {ui::Ctl::Button, P::IDC_COPY_TO, 258, 246, 60, 14, "Copy To", kButton},
    {ui::Ctl::Button, P::IDC_DEFAULT, 324, 246, 60, 14, "Default", kButton},
    {ui::Ctl::Static, IDC_SETUP_SEPARATOR, 5, 360, 450, 2, "", WS_VISIBLE | SS_ETCHEDHORZ},
};
constexpr auto kItems = ui::JoinRows(kRowsBeforeCameras, kCameraRows, kRowsAfterCameras,
                                     SetupButtonRows({.sendText = "SETUP", .closeText = "CLOSE"}));
constexpr ui::DlgTemplate kTemplate{
    P::IDD, 0, 0, kSetupPageCx, kSetupPageCy, "Text Overlay", WS_CHILD | DS_CONTROL, nullptr, 0, kItems};

constexpr ui::Caption kCaptions[] = {
    {IDC_AUTO_LABEL, 65152},        // "Auto"
    {IDC_BLACK_LABEL, 65153},       // "Black"
    {IDC_WHITE_LABEL, 65154},       // "White"
    {IDC_COLOR_LABEL, 65151},       // "Text Color"
    {IDC_BRIGHTNESS_LABEL, 65155},  // "Brightness"
    {IDC_SCROLL_LABEL, 65160},      // "Scroll Delay"
    {IDC_TEXT_DELAY_LABEL, 65162},  // "Text Delay Time"
    {IDC_CHARS_LABEL, 65158},       // "Number of Characters"
    {IDC_LINES_LABEL, 65166},       // "Number of Lines"
    {IDC_START_X_LABEL, 65159},     // "Horizontal Start Position"
    {IDC_START_Y_LABEL, 65161},     // "Vertical Start Positon"
    {P::IDC_SHOW_LIVE, 65156},      // "Show Text Overlay"
    {P::IDC_DISABLE, 65157},        // "Disable Text Overlay"
    {P::IDC_COPY_TO, 65164},        // "Copy To"
    {P::IDC_DEFAULT, 65165},        // "Default"
    {P::IDC_CURRENT_SCREEN, 64155}, // "Current Screen"
};

// The settings controls that the site's live mode greys.
constexpr int kLiveModeGreyed[] = {P::IDC_SHOW_LIVE,    P::IDC_DISABLE,     P::IDC_BRIGHTNESS,
                                   P::IDC_SCROLL_DELAY, P::IDC_TEXT_DELAY,  P::IDC_COLOR_AUTO,
                                   P::IDC_COLOR_BLACK,  P::IDC_COLOR_WHITE, P::IDC_CHARS,
                                   P::IDC_LINES,        P::IDC_START_X,     P::IDC_START_Y};
// These four describe the selected area rather than the camera, so ExchangeCamera enables them
// only while an area is selected.
constexpr int kAreaEdits[] = {P::IDC_CHARS, P::IDC_LINES, P::IDC_START_X, P::IDC_START_Y};

// Without a store every camera reads as absent. The zero bytes are static because the caller keeps
// the pointer after the return.
const uint8_t* HardwareBytes(const CSiteSetupStore* store) {
    static const uint8_t none[16] = {};
    return store ? store->m_abHwSetup : none;
}

// Without a setup host no camera is barred.
bool Allowed(int camera) {
    return !g_pSetupHost || g_pSetupHost->IsCameraAllowed(camera);
}

std::string Res(uint32_t id, const char* fallback) {
    std::string text = LoadResString(id);
    return text.empty() ? fallback : text;
}

} // namespace

// The button id minus IDC_CAMERA_FIRST is the camera index used throughout the page. Only the
// character and line counts react while typing; the start positions are taken over at the next
// store.
CDizudeTextOverlay::CDizudeTextOverlay(const SiteHandle& site) : CSetupPage(kTemplate, site) {
    MapCommandRange(IDC_CAMERA_FIRST, IDC_CAMERA_FIRST + 15,
                    [this](UINT id) { OnCameraButton(static_cast<int>(id) - IDC_CAMERA_FIRST); });
    MapCommand(IDC_DEFAULT, &CDizudeTextOverlay::OnDefault);
    MapCommand(IDC_COPY_TO, &CDizudeTextOverlay::OnCopyTo);
    MapCommand(IDC_CURRENT_SCREEN, &CDizudeTextOverlay::OnCurrentScreen);
    MapCommand(IDC_DISABLE, &CDizudeTextOverlay::OnDisableCheck);
    MapControl(EN_CHANGE, IDC_CHARS, &CDizudeTextOverlay::OnCharactersChange);
    MapControl(EN_CHANGE, IDC_LINES, &CDizudeTextOverlay::OnLinesChange);
}

CDizudeTextOverlay::~CDizudeTextOverlay() = default;

// Each DDV check follows the exchange of its own field directly, since a failed check reports the
// control exchanged last. The four area numbers have no check here because ExchangeCamera passes
// them through LimitStoredArea before they reach the record.
void CDizudeTextOverlay::DoDataExchange(CDataExchange* dx) {
    CSetupPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_COLOR_AUTO, m_nColor);
    DDX_Slider(dx, IDC_BRIGHTNESS, m_nBrightness);
    DDX_Text(dx, IDC_SCROLL_DELAY, m_nScrollDelay);
    DDV_MinMaxInt(dx, m_nScrollDelay, 0, 3000);
    DDX_Text(dx, IDC_TEXT_DELAY, m_nTextDelay);
    DDV_MinMaxInt(dx, m_nTextDelay, 0, 3000);
    DDX_Text(dx, IDC_CHARS, m_nChars);
    DDX_Text(dx, IDC_LINES, m_nLines);
    DDX_Text(dx, IDC_START_X, m_nStartX);
    DDX_Text(dx, IDC_START_Y, m_nStartY);
    DDX_Check(dx, IDC_SHOW_LIVE, m_nShowLive);
    DDX_Check(dx, IDC_DISABLE, m_nDisable);
}

// A caption whose string resource is missing keeps the English text of the template.
void CDizudeTextOverlay::SetControlTexts() {
    ui::ApplyCaptions(*this, kCaptions, ui::MissingText::KeepTemplate);
}

void CDizudeTextOverlay::PlaceButtons() {
    const CLayoutTable* layout = g_pLayoutTable;
    for (int n = 0; n < kCameras; ++n) {
        CSkinButton& button = m_btnCamera[n];
        button.SubclassDlgItem(IDC_CAMERA_FIRST + n, this);
        button.SetKind(SKIN_BUTTON_LATCH, 100);
        if (layout)
            SkinFromLayout(button, layout->m_aCameraButton[n], false);
    }
    PlaceButtonRow();
}

// The order counts. The capture unit code has to be in m_config before LoadSettings, which may
// fall back to defaults that depend on it, and the live mode has to be known before ApplyLiveMode.
// No camera is chosen yet; OnSetActive does that.
BOOL CDizudeTextOverlay::OnInitDialog() {
    const BOOL result = CSetupPage::OnInitDialog();
    OpenBusy(IDS_INITIALISING);
    CServiceManager* session = Site().session;
    if (session) {
        // The unit code decides the default width of area 1 and how far areas reach.
        if (SessionCaptureUnitCode(session) == 0)
            CallPumping([session] { session->RequestSiteCapabilities(); });
        // The code is read again because the capabilities request above may have filled it in.
        m_config.SetCaptureUnitCode(SessionCaptureUnitCode(session));
        // No answer counts as "FALSE" (the query stores what it got in the session).
        CallPumping([session] { session->QueryOverlayLiveMode(); });
        m_bLiveMode = session->IsOverlayLiveModeSet();
    }
    ApplyLiveMode();
    LoadSettings();
    SetControlTexts();
    PlaceButtons();
    // The range has to be set before a camera is shown, as ExchangeCamera reads the slider
    // position back to learn what brightness it can really display.
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_BRIGHTNESS))) {
        slider->SetRange(0, 255);
        slider->SetTicFreq(15);
    }
    // OEM variant 202 works with a single area. The loops over trackers stop at this count, so
    // further areas in a record are neither drawn nor copied there.
    m_trackers.count = g_pSetupHost && g_pSetupHost->GetOemType() == 202 ? 1 : kTextAreas;
    for (SIZE& min : m_trackers.minSize)
        min = SIZE{kTextTrackerMin, kTextTrackerMin};
    ShowCameraButtons(true);
    for (int id : kAreaEdits)
        GetDlgItem(id)->EnableWindow(FALSE);
    CloseBusy();
    return result;
}

// In live mode the per-camera settings are greyed and the buttons that would change whole records
// are hidden, while choosing a camera and taking a still remain possible.
void CDizudeTextOverlay::ApplyLiveMode() {
    if (m_bLiveMode)
        m_nShowLive = m_nDisable = 0;
    for (int id : kLiveModeGreyed)
        GetDlgItem(id)->EnableWindow(m_bLiveMode ? FALSE : TRUE);
    GetDlgItem(IDC_COPY_TO)->ShowWindow(m_bLiveMode ? SW_HIDE : SW_SHOW);
    GetDlgItem(IDC_DEFAULT)->ShowWindow(m_bLiveMode ? SW_HIDE : SW_SHOW);
}

void CDizudeTextOverlay::LoadSettings() {
    CServiceManager* session = Site().session;
    // The file is always read and written in the site folder: a fetch that failed leaves no copy
    // there (FetchFile deletes it first), so nothing stale is read or sent.
    m_config.m_strFileName = SiteFile(kFile);
    // The conditions are tested from left to right, so a fetch is tried only on a connected
    // session whose site is new enough. m_bFetched keeps the outcome for OnSend.
    m_bFetched = session && session->IsConnected() &&
                 IsSiteVersionAtLeast(session->GetSiteVersion(), kVersionAnalytics) && FetchFile(kFile);
    if (m_bFetched) {
        m_config.Load();
        return;
    }
    // The page stays usable with default records, but m_bFetched is false and OnSend will refuse
    // to upload them.
    m_config.SetAllDefaults();
    ShowMessage(IDS_TEXT_NO_FILE);
}

// The range test comes first so that an index of -1, meaning no camera, never reaches the byte
// array.
bool CDizudeTextOverlay::CameraInUse(int camera) const {
    return camera >= 0 && camera < kCameras && HardwareBytes(Site().store)[camera] != 0;
}

// The two tests can differ: a byte of 0x10 has its low four bits clear, so the button is hidden at
// initialisation, yet the byte is not 0 and the button appears once OnSetActive calls this with
// false. A camera the user may not use is shown but disabled.
void CDizudeTextOverlay::ShowCameraButtons(bool initial) {
    const uint8_t* bytes = HardwareBytes(Site().store);
    for (int n = 0; n < kCameras; ++n) {
        // At initialisation the low four bits say whether the camera is there.
        const bool shown = initial ? (bytes[n] & 0x0F) != 0 : bytes[n] != 0;
        m_btnCamera[n].ShowWindow(shown ? SW_SHOW : SW_HIDE);
        m_btnCamera[n].EnableWindow(Allowed(n) ? TRUE : FALSE);
    }
}

// Latches one button and releases the others; an index of -1 releases all of them. Handlers also
// call it with the old camera to undo the latch of a press they turned down.
void CDizudeTextOverlay::LatchCamera(int camera) {
    for (int n = 0; n < kCameras; ++n)
        m_btnCamera[n].SetLatched(n == camera);
}

// Only the first activation that finds a usable camera selects one. Later activations keep the
// chosen camera and whatever was edited on it, and merely refresh the buttons.
BOOL CDizudeTextOverlay::OnSetActive() {
    ShowCameraButtons(false);
    int first = -1;
    for (int n = 0; n < kCameras && first < 0; ++n)
        if (CameraInUse(n) && Allowed(n))
            first = n;
    if (first >= 0 && m_nCamera < 0) {
        m_nCamera = first;
        LatchCamera(first);
        // A provisional picture size for the press box, valid until TakeStill obtains a picture
        // and replaces it with the real size.
        m_capture = Unit360() ? SIZE{360, 240} : SIZE{320, 240};
        m_preview.SelectCamera(first);
        ExchangeCamera(false);
        TakeStill();
    }
    EndSettingsWait(m_preview);
    return CSetupPage::OnSetActive();
}

// Returns false when a control holds a value that is not accepted, and also when asked to store
// with no camera chosen; callers must then leave camera and selection as they are. Showing with no
// camera does nothing and succeeds.
bool CDizudeTextOverlay::ExchangeCamera(bool store) {
    if (m_nCamera < 0)
        return !store;
    tagTEXT_OVERLAY& o = m_config.m_overlay[m_nCamera];
    const int selected = m_trackers.selected;
    if (store) {
        if (!UpdateData(TRUE))
            return false;
        // A switch or brightness left as loaded keeps the site's value, one no control can show
        // included (a brightness above 255, a switch of 2).
        if (m_nDisable != m_shown.disable)
            o.nEnable = m_nDisable ? 0 : 1;
        if (m_nShowLive != m_shown.showLive)
            o.nShowOnLive = m_nShowLive ? 1 : 0;
        // -1 means no radio button is set, which happens when the site's colour is outside 0 to 2.
        // That colour then stays in the record until the user picks one.
        if (m_nColor >= 0)
            o.nColor = m_nColor;
        if (m_nBrightness != m_shown.brightness)
            o.nBrightness = m_nBrightness;
        if (selected >= 0) {
            // An area with a size or start of 0 is not an area: the camera starts again from
            // its defaults, and the store goes on with what the controls then show.
            if (m_nChars == 0 || m_nLines == 0 || m_nStartX == 0 || m_nStartY == 0)
                OnDefault();
            // The selection is read afresh instead of using the local copy, because OnDefault
            // moves it to 0. If area 3 (index 2) had 0 lines, the members now hold area 1, and
            // writing them to index 2 would duplicate area 1 there.
            if (m_trackers.selected >= 0) {
                const TextArea area = LimitStoredArea({m_nChars, m_nLines, m_nStartX, m_nStartY});
                SetTextArea(o, m_trackers.selected, area);
                m_trackers.rect[m_trackers.selected] = TextAreaToRect(area);
            }
        }
        o.nScrollDelay = m_nScrollDelay;
        o.nTextDelay = m_nTextDelay;
        Invalidate();
        return true;
    }
    // With no area selected the four area members keep their former numbers. That does no harm,
    // since the store branch ignores them while the selection is -1.
    const bool hasArea = selected >= 0 && selected < m_trackers.count;
    if (hasArea) {
        SetDlgItemText(IDC_AREA_GROUP, Res(IDS_AREA, "Area") + " " + std::to_string(selected + 1));
        const TextArea area = GetTextArea(o, selected);
        m_nChars = area.chars;
        m_nLines = area.lines;
        m_nStartX = area.x;
        m_nStartY = area.y;
    } else {
        SetDlgItemText(IDC_AREA_GROUP, Res(IDS_NO_AREA, "No selected area"));
    }
    for (int id : kAreaEdits)
        GetDlgItem(id)->EnableWindow(hasArea ? TRUE : FALSE);
    m_nDisable = o.nEnable == 0 ? 1 : 0;
    m_nShowLive = o.nShowOnLive ? 1 : 0;
    // A colour outside 0 to 2 has no button, so none is checked.
    m_nColor = o.nColor >= 0 && o.nColor <= 2 ? o.nColor : -1;
    m_nBrightness = o.nBrightness;
    // Clamping keeps the shown value within the range DoDataExchange checks; otherwise an
    // untouched field could block every later store. Unlike brightness, the clamped delay is what
    // gets stored: 5000 is shown as 3000 and becomes 3000 in the record.
    m_nScrollDelay = std::clamp(o.nScrollDelay, 0, 3000);
    m_nTextDelay = std::clamp(o.nTextDelay, 0, 3000);
    // Rectangles beyond the usable count are emptied, so nothing left from another camera can be
    // hit or drawn.
    for (int k = 0; k < kTextAreas; ++k)
        m_trackers.rect[k] = k < m_trackers.count ? TextAreaToRect(GetTextArea(o, k)) : RECT{};
    // Filling the edits raises EN_CHANGE. Without this flag the change handlers would store the
    // controls back into the record while only some of them had been filled.
    m_bLoading = true;
    UpdateData(FALSE);
    m_bLoading = false;
    m_shown.disable = m_nDisable;
    m_shown.showLive = m_nShowLive;
    auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_BRIGHTNESS));
    // Takes the slider's own position, not the record's value, for the later comparison. A
    // brightness of 300 puts the slider at 255; the next store reads 255, finds it equal to this
    // value and leaves 300 in the record.
    m_shown.brightness = slider ? slider->GetPos() : m_nBrightness;
    SetDlgItemText(IDC_CAMERA_GROUP, Res(IDS_CAMERA, "Camera") + " " + std::to_string(m_nCamera + 1));
    GetDlgItem(IDC_SHOW_LIVE)->EnableWindow(!m_nDisable && !m_bLiveMode ? TRUE : FALSE);
    Invalidate();
    return true;
}

// The picture size follows the still only when one is there, so a failed load leaves the last
// known size in use.
void CDizudeTextOverlay::TakeStill() {
    CServiceManager* session = Site().session;
    if (session && m_nCamera >= 0 && m_nCamera < kCameras) {
        const int camera = m_nCamera;
        LoadStill(m_preview, session, camera);
        if (m_preview.GetCurrent())
            m_capture = m_preview.GetPictureSize();
    }
    Invalidate();
}

// The hardware byte is tested again at the press, and a camera that has gone loses its button. The
// selected area index carries over to the new camera. Pressing the current camera's button stores
// its values, shows them again and takes a fresh still.
void CDizudeTextOverlay::OnCameraButton(int camera) {
    if (!CameraInUse(camera)) {
        m_btnCamera[camera].ShowWindow(SW_HIDE);
        LatchCamera(m_nCamera);
        return;
    }
    // A camera whose controls hold a value they may not keeps the focus (and the message).
    if (m_nCamera >= 0 && !ExchangeCamera(true)) {
        LatchCamera(m_nCamera);
        return;
    }
    m_nCamera = camera;
    LatchCamera(camera);
    m_preview.SelectCamera(camera);
    ExchangeCamera(false);
    TakeStill();
}

void CDizudeTextOverlay::OnCurrentScreen() {
    TakeStill();
}

// Reached from the button, from a store that finds a 0 in the selected area, and from ClearArea.
// It shows the record but never stores the controls, so the call from within ExchangeCamera(true)
// cannot loop.
void CDizudeTextOverlay::OnDefault() {
    if (m_nCamera < 0)
        return;
    m_config.SetDefault(m_nCamera);
    m_trackers.selected = 0;
    ExchangeCamera(false);
    TakeStill();
}

void CDizudeTextOverlay::OnCopyTo() {
    CCameraSelectDlg dlg(this, [this](int camera) { return CameraInUse(camera) && Allowed(camera); });
    if (dlg.DoModal() != IDOK || m_nCamera < 0)
        return;
    // The source record has to hold the current controls before it is copied. Showing it again
    // afterwards makes any limit applied by the store visible.
    if (!ExchangeCamera(true))
        return;
    ExchangeCamera(false);
    const tagTEXT_OVERLAY& from = m_config.m_overlay[m_nCamera];
    for (int n = 0; n < kCameras; ++n) {
        if (!dlg.m_anSelect[n] || !CameraInUse(n) || n == m_nCamera)
            continue;
        tagTEXT_OVERLAY& to = m_config.m_overlay[n];
        to.nEnable = from.nEnable;
        to.nShowOnLive = from.nShowOnLive;
        to.nColor = from.nColor;
        to.nBrightness = from.nBrightness;
        to.nScrollDelay = from.nScrollDelay;
        to.nTextDelay = from.nTextDelay;
        // Only areas within the usable count are copied; with a count of 1 the target keeps its
        // other areas as they were.
        for (int k = 0; k < m_trackers.count; ++k)
            SetTextArea(to, k, GetTextArea(from, k));
    }
}

// The two switches move together: ticking Disable clears Show, and unticking it ticks Show again
// even if it was off before. Only members and check boxes change here; the record follows at the
// next store.
void CDizudeTextOverlay::OnDisableCheck() {
    m_nDisable = IsDlgButtonChecked(IDC_DISABLE) == BST_CHECKED ? 1 : 0;
    m_nShowLive = m_nDisable ? 0 : 1;
    CheckDlgButton(IDC_SHOW_LIVE, m_nShowLive ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(IDC_SHOW_LIVE)->EnableWindow(!m_nDisable && !m_bLiveMode ? TRUE : FALSE);
}

int CDizudeTextOverlay::ReadEditNumber(int id) {
    std::string text;
    GetDlgItemText(id, text);
    // The leading digits, as the edit's own conversion would read them; none reads as 0.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Each keystroke is limited and stored at once, so the drawn rectangle follows the typing. The
// flag covers the corrected text, whose own EN_CHANGE would otherwise run this handler a second
// time. Without a selected area there is nothing to apply the number to.
void CDizudeTextOverlay::OnCharactersChange() {
    if (m_bLoading || m_trackers.selected < 0 || m_nCamera < 0)
        return;
    const int typed = ReadEditNumber(IDC_CHARS);
    const int kept = LimitTypedChars(m_trackers, typed, Unit360());
    if (kept != typed) {
        m_bLoading = true;
        SetDlgItemText(IDC_CHARS, std::to_string(kept));
        m_bLoading = false;
    }
    ExchangeCamera(true);
}

// Works like OnCharactersChange, except that the line limit does not depend on the width of the
// capture unit.
void CDizudeTextOverlay::OnLinesChange() {
    if (m_bLoading || m_trackers.selected < 0 || m_nCamera < 0)
        return;
    const int typed = ReadEditNumber(IDC_LINES);
    const int kept = LimitTypedLines(m_trackers, typed);
    if (kept != typed) {
        m_bLoading = true;
        SetDlgItemText(IDC_LINES, std::to_string(kept));
        m_bLoading = false;
    }
    ExchangeCamera(true);
}

// A true result from ClearTextArea makes the whole camera start again from its defaults, which
// also selects area 1.
void CDizudeTextOverlay::ClearArea(int area) {
    if (m_nCamera < 0)
        return;
    if (ClearTextArea(m_trackers, m_config.m_overlay[m_nCamera], area, m_config.GetCaptureUnitCode()))
        OnDefault();
}

// Runs after a drag has changed a rectangle. The scope operator picks the free function, which
// returns one bit for each area to remove: a result of 5 (binary 101) clears the areas with index
// 0 and 2.
void CDizudeTextOverlay::ClipAreas() {
    const unsigned removed = ::ClipAreas(m_trackers, TextBox(Unit360()));
    for (int k = 0; k < kTextAreas; ++k)
        if (removed & (1u << k))
            ClearArea(k);
    // The selection is read only now because ClearArea may have reset it to 0. The selected
    // rectangle must be in the record before the controls are shown, as ExchangeCamera(false)
    // rebuilds all rectangles from the record and would otherwise throw the drag away.
    const int s = m_trackers.selected;
    if (m_nCamera >= 0 && s >= 0 && TextRectInUse(m_trackers.rect[s]))
        SetTextArea(m_config.m_overlay[m_nCamera], s, RectToTextArea(m_trackers.rect[s]));
    ExchangeCamera(false);
}

// Where areas overlap the lowest index wins, the same order OnSetCursor uses, so a press takes the
// area the cursor announced. Returns -1 when the point is on none.
int CDizudeTextOverlay::HoveredAt(CPoint point) const {
    for (int k = 0; k < m_trackers.count; ++k) {
        if (!TextRectInUse(m_trackers.rect[k]))
            continue;
        CRectTracker tracker(&m_trackers.rect[k], kTrackerStyle);
        if (tracker.HitTest(point) != CRectTracker::hitNothing)
            return k;
    }
    return -1;
}

// Only the page's own surface is tested; child controls keep their cursors. Returning TRUE after a
// hit stops the base class from putting the ordinary cursor back.
BOOL CDizudeTextOverlay::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    if (wnd == this) {
        for (int k = 0; k < m_trackers.count; ++k) {
            if (!TextRectInUse(m_trackers.rect[k]))
                continue;
            CRectTracker tracker(&m_trackers.rect[k], kTrackerStyle);
            if (tracker.SetCursor(this, hitTest)) {
                m_trackers.hovered = k;
                m_bOnTracker = true;
                return TRUE;
            }
        }
        m_trackers.hovered = -1;
        m_bOnTracker = false;
    }
    return CSetupPage::OnSetCursor(wnd, hitTest, message);
}

// Stores the old selection, selects the area under the press, or none, and then either drags that
// area or arms the drawing of a new one. If the store fails, the selection stays and no drag
// begins.
void CDizudeTextOverlay::OnLButtonDown(UINT flags, CPoint point) {
    // The area under the press, as the cursor over it would name it.
    m_trackers.hovered = HoveredAt(point);
    m_bOnTracker = m_trackers.hovered >= 0;
    if (m_nCamera >= 0) {
        // What the controls hold goes to the record before they show the pressed area.
        if (!ExchangeCamera(true)) {
            CSetupPage::OnLButtonDown(flags, point);
            return;
        }
        m_trackers.selected = m_trackers.hovered;
        ExchangeCamera(false);
    } else {
        m_trackers.selected = m_trackers.hovered;
    }
    // A press outside the picture's press box still changes the selection above, but starts
    // neither a drag nor a new area.
    if (!CRect(TextPressBox(m_capture, Unit360())).PtInRect(point) || m_nCamera < 0) {
        m_bOnTracker = false;
        CSetupPage::OnLButtonDown(flags, point);
        return;
    }
    m_ptPress = point;
    // Armed means that the next mouse move begins a new area at m_ptPress. A press on an existing
    // area disarms it at once, because Track follows the mouse itself until the button is
    // released.
    m_bArmed = true;
    if (m_bOnTracker) {
        m_bArmed = false;
        const int k = m_trackers.hovered;
        CRectTracker tracker(&m_trackers.rect[k], kTrackerStyle);
        tracker.m_sizeMin = CSize(m_trackers.minSize[k].cx, m_trackers.minSize[k].cy);
        if (tracker.Track(this, point, FALSE)) {
            m_trackers.rect[k] = tracker.m_rect;
            ClipAreas();
        }
        Invalidate();
    }
    m_bOnTracker = false;
    CSetupPage::OnLButtonDown(flags, point);
}

// Disarming first ensures that one press starts at most one rubber band. The new area takes the
// first free slot: with areas 1 and 3 in use, k stops at index 1 and it becomes area 2. With every
// slot taken nothing is drawn.
void CDizudeTextOverlay::OnMouseMove(UINT flags, CPoint point) {
    if (m_bArmed && !m_bOnTracker) {
        m_bArmed = false;
        int k = 0;
        while (k < m_trackers.count && TextRectInUse(m_trackers.rect[k]))
            ++k;
        if (k < m_trackers.count) {
            // The new area's corner follows the mouse from the press, at least 4 x 4.
            CRectTracker tracker;
            tracker.m_nStyle = kTrackerStyle;
            tracker.m_sizeMin = CSize(kTextDrawMin, kTextDrawMin);
            if (tracker.TrackRubberBand(this, m_ptPress, FALSE)) {
                // The new slot must be selected before ClipAreas runs, since that writes only the
                // selected rectangle to the record.
                m_trackers.selected = k;
                m_trackers.minSize[k] = SIZE{kTextDrawnMin, kTextDrawnMin};
                m_trackers.rect[k] = tracker.m_rect;
                // Clipping removes an area left below 8 x 8 and stores the one kept.
                ClipAreas();
            }
            Invalidate();
        }
    }
    CSetupPage::OnMouseMove(flags, point);
}

// Draws the handles of each area in use and a green frame around the true rectangle, which
// includes them. The null brush keeps the still visible inside the frame. The old pen goes back
// after each frame, so the green one is no longer selected when it is destroyed.
void CDizudeTextOverlay::DrawTrackers(CDC* dc) {
    CPen green(PS_SOLID, 2, RGB(0, 255, 0));
    for (int k = 0; k < m_trackers.count; ++k) {
        if (!TextRectInUse(m_trackers.rect[k]))
            continue;
        CRectTracker tracker(&m_trackers.rect[k], kTrackerStyle);
        tracker.Draw(dc);
        CRect outline;
        tracker.GetTrueRect(&outline);
        CPen* old = dc->SelectObject(&green);
        void* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&outline);
        dc->SelectObject(old);
        if (oldBrush)
            dc->SelectObject(static_cast<CBrush*>(oldBrush));
    }
}

// The still is painted first because the trackers have to lie on top of it.
void CDizudeTextOverlay::OnPaint() {
    CPaintDC dc(this);
    PaintStillPreview(&dc, m_preview, kPreviewOrigin, Unit360());
    DrawTrackers(&dc);
}

void CDizudeTextOverlay::OnDestroy() {
    m_preview.Clear();
    CSetupPage::OnDestroy();
}

// Sends the records of all cameras in one file, not just the one shown. An unaccepted value in the
// current camera's controls stops the send before anything is written.
void CDizudeTextOverlay::OnSend() {
    if (RefuseEmergencySend() || m_nCamera < 0)
        return;
    if (!ExchangeCamera(true))
        return;
    ExchangeCamera(false);
    // Only a file fetched from the site goes back: defaults made after a failed fetch would
    // overwrite the site's settings of every camera.
    if (!m_bFetched) {
        ShowMessage(IDS_TEXT_NO_FILE);
        return;
    }
    std::vector<std::string> notSent;
    // The local copy has to be written first, as the upload works from it. If Save fails, the
    // upload is skipped, so an outdated copy does not go out, and the file is reported as not
    // sent.
    if (!m_config.Save() || !UploadFile(kFile))
        notSent.push_back(kFile);
    ReportNotSent(notSent);
}
