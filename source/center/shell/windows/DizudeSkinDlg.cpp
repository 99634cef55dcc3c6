// The skinned main window: its pictures, and each skinned button's face and kind.
#include "source/center/shell/windows/DizudeSkinDlg.h"

#include "source/center/look/SkinInfo.h"

namespace {

// Periods of the button kinds: the repeat delay of the auto-repeat kind, the blink period of the
// blinking kind, the long press of the latching kind keeps its own.
constexpr int kButtonPeriodMs = 100;
constexpr int kSpinnerPeriodMs = 1000;

MAIN_SKIN_FACE Face(int id, const SKIN_GROUP& g, int kind = SKIN_BUTTON_PLAIN, int period = 0) {
    return {id, {g.bx, g.by}, {g.cx, g.cy}, kind, period};
}
MAIN_SKIN_FACE Face(int id, POINT cell, SIZE size, int kind = SKIN_BUTTON_PLAIN, int period = 0) {
    return {id, cell, size, kind, period};
}

} // namespace

std::vector<MAIN_SKIN_FACE> GetMainSkinFaces(const tagSKIN_INFO& s) {
    std::vector<MAIN_SKIN_FACE> faces = {
        Face(IDC_CURRENT_SCREEN, s.m_CurrentScreen),
        Face(IDC_SEARCH, s.m_Search),
        Face(IDC_SETUP, s.m_Setup),
        Face(IDC_CONNECT, s.m_Connect),
        Face(IDC_DISCONNECT, s.m_Disconnect),
        Face(IDC_SITE_UP, s.m_SiteUp),
        Face(IDC_SITE_DOWN, s.m_SiteDown),
        // The search layout's site buttons wear the faces of the live ones.
        Face(IDC_SEARCH_SITE_UP, s.m_SiteUp),
        Face(IDC_SEARCH_SITE_DOWN, s.m_SiteDown),
        Face(IDC_MAIN_CLOSE, s.m_CloseLive),
        Face(IDC_FULL_SCREEN, s.m_FullScreen),
        Face(IDC_SHOW_TREE, s.m_ShowTree),
        Face(IDC_ABOUT, s.m_About),
        Face(IDC_HELP, s.m_Help),
        Face(IDC_SHOW_LOG, s.m_ShowLog),
        Face(IDC_ALL_CAMERAS, s.m_ptAllCameraCell, s.m_szAllCamera, SKIN_BUTTON_LATCH, kButtonPeriodMs),
        Face(IDC_IRIS_OPEN, s.m_IrisOpen, SKIN_BUTTON_ONE_SHOT, kButtonPeriodMs),
        Face(IDC_IRIS_CLOSE, s.m_IrisClose, SKIN_BUTTON_ONE_SHOT, kButtonPeriodMs),
        Face(IDC_PRESET_MODE, s.m_PresetMode, SKIN_BUTTON_LATCH, kButtonPeriodMs),
        Face(IDC_PATTERN_PRESET, s.m_PatternPreset, SKIN_BUTTON_LATCH, kButtonPeriodMs),
        Face(IDC_DATE_LIST, s.m_DateButton, SKIN_BUTTON_REPEAT, kSpinnerPeriodMs),
        Face(IDC_BACKUP, s.m_BackUp),
        Face(IDC_ALL_SEARCH_CAMERAS, s.m_ptAllSearchCameraCell, s.m_szAllSearchCamera, SKIN_BUTTON_LATCH,
             kButtonPeriodMs),
        Face(IDC_SLIDE_OPEN, s.m_SlideOpen),
        Face(IDC_SLIDE_CLOSE, s.m_SlideClose),
    };
    for (int n = 0; n < 3; ++n)
        faces.push_back(Face(IDC_DIVISION_4 + n, s.m_aptDivisionCell[n], s.m_szDivision));
    for (int n = 0; n < kSkinCameras; ++n) {
        faces.push_back(Face(IDC_CAMERA_FIRST + n, s.m_aCameraButton[n], SKIN_BUTTON_LATCH, kButtonPeriodMs));
        // The sensor indicators wear the faces of the outputs of the same number.
        faces.push_back(Face(IDC_SENSOR_FIRST + n, s.m_aOutputButton[n], SKIN_BUTTON_LATCH, kButtonPeriodMs));
        faces.push_back(Face(IDC_OUTPUT_FIRST + n, s.m_aOutputButton[n], SKIN_BUTTON_LATCH, kButtonPeriodMs));
        faces.push_back(Face(IDC_SEARCH_CAMERA_FIRST + n, s.m_aSearchCameraButton[n], SKIN_BUTTON_LATCH,
                             kButtonPeriodMs));
    }
    for (int n = 0; n < SKIN_PTZ_BUTTONS; ++n)
        faces.push_back(Face(IDC_PTZ_FIRST + n, s.m_aPtzButton[n], SKIN_BUTTON_ONE_SHOT, kButtonPeriodMs));
    for (int n = 0; n < 4; ++n)
        faces.push_back(Face(IDC_AUX_FIRST + n, s.m_aAuxButton[n], SKIN_BUTTON_LATCH, kButtonPeriodMs));
    for (int k = 0; k < kSkinPresets; ++k) // 1232-1236, then 1238-1242 past "Presset"
        faces.push_back(Face(IDC_PRESET_FIRST + k + (k >= 5 ? 1 : 0), s.m_aPresetButton[k],
                             SKIN_BUTTON_REPEAT, kButtonPeriodMs));
    for (int n = 0; n < SKIN_DATE_SPINNERS; ++n)
        faces.push_back(
            Face(IDC_DATE_SPINNER_FIRST + n, s.m_aDateSpinner[n], SKIN_BUTTON_REPEAT, kSpinnerPeriodMs));
    for (int n = 0; n < SKIN_SPEED_SPINNERS; ++n)
        faces.push_back(
            Face(IDC_SPEED_FIRST + n, s.m_aSpeedSpinner[n], SKIN_BUTTON_REPEAT, kSpinnerPeriodMs));
    for (int n = 0; n < SKIN_PLAY_BUTTONS; ++n) {
        // Backward and forward play blink while they play; the others are plain.
        const bool play = n == SKIN_PLAY_BACKWARD || n == SKIN_PLAY_FORWARD;
        faces.push_back(Face(IDC_PLAY_FIRST + n, s.m_aPlayButton[n],
                             play ? SKIN_BUTTON_TOGGLE : SKIN_BUTTON_PLAIN, play ? kButtonPeriodMs : 0));
    }
    for (int n = 0; n < SKIN_TOOL_BUTTONS; ++n)
        faces.push_back(Face(IDC_TOOL_FIRST + n, s.m_aToolButton[n]));
    const std::span<const int> days = CalendarCellIds();
    for (size_t k = 0; k < days.size(); ++k)
        faces.push_back(
            Face(days[k], k % 7 == 0 ? s.m_ptCalendarSundayCell : s.m_ptCalendarDayCell, s.m_szCalendarCell));
    for (int n = 0; n < SKIN_TOP_TOOLS; ++n)
        faces.push_back(Face(IDC_TOP_TOOL_FIRST + n, s.m_aTopTool[n]));
    return faces;
}

namespace {

// Reads the picture on a worker; one that cannot be read comes empty, as LoadSkinBitmaps keeps it.
std::future<std::unique_ptr<CDibEx>> ReadAhead(const std::string& file) {
    return std::async(std::launch::async, [file] {
        auto dib = std::make_unique<CDibEx>();
        if (!dib->ReadDib(file))
            dib->Empty();
        return dib;
    });
}

} // namespace

CDizudeSkinDlg::CDizudeSkinDlg(CMainConnectCalls* connectCalls) : CDizudeDlg(nullptr, connectCalls) {
    // The live layout's pictures are the first the window paints: their files are read while the
    // window is made (the image folder is known by now at the start).
    if (!g_strImageDir.empty()) {
        m_aheadLive.file = g_strImageDir + kSkinLiveFile;
        m_aheadLive.picture = ReadAhead(m_aheadLive.file);
        m_aheadButtons.file = g_strImageDir + kSkinButtonsFile;
        m_aheadButtons.picture = ReadAhead(m_aheadButtons.file);
    }
}

CDizudeSkinDlg::~CDizudeSkinDlg() = default;

void CDizudeSkinDlg::PlaceGroup(int id, const SKIN_GROUP& group, bool show) {
    PlaceControl(id, group.x, group.y, group.cx, group.cy, show);
}

const CDibEx* CDizudeSkinDlg::SearchBackground() {
    if (!m_pSkinSearch)
        return nullptr;
    if (!m_bSkinSearchRead) {
        m_bSkinSearchRead = true;
        // As the other pictures: one that cannot be read leaves its layout unpainted.
        if (!m_pSkinSearch->ReadDib(g_strImageDir + kSkinSearchFile))
            m_pSkinSearch->Empty();
    }
    return m_pSkinSearch.get();
}

void CDizudeSkinDlg::ReadSkinPicture(CDibEx& dib, SkinReadAhead& ahead, const std::string& file) {
    // A read ahead serves once, and only the file it read: a later load reads the file again.
    if (ahead.picture.valid() && ahead.file == file) {
        const std::unique_ptr<CDibEx> read = ahead.picture.get();
        dib.TakeFrom(*read);
        return;
    }
    if (!dib.ReadDib(file))
        dib.Empty();
}

void CDizudeSkinDlg::LoadSkinBitmaps() {
    for (std::unique_ptr<CDibEx>* dib : {&m_pSkinMain, &m_pSkinSearch, &m_pSkinButtons})
        if (!*dib)
            *dib = std::make_unique<CDibEx>();

    // A picture that cannot be read stays empty: its part of the window goes unpainted and its
    // buttons work without faces; nothing is reported.
    m_bSkinSearchRead = false;
    ReadSkinPicture(*m_pSkinMain, m_aheadLive, g_strImageDir + kSkinLiveFile);
    ReadSkinPicture(*m_pSkinButtons, m_aheadButtons, g_strImageDir + kSkinButtonsFile);

    if (!g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const std::vector<MAIN_SKIN_FACE> faces = GetMainSkinFaces(skin);
    for (const MAIN_SKIN_FACE& face : faces)
        SetButtonFace(face.id, face.cell.x, face.cell.y, face.size.cx, face.size.cy);

    if (IsConnectHeld())
        ShowControl(IDC_CONNECT, false);

    for (const MAIN_SKIN_FACE& face : faces)
        if (face.kind != SKIN_BUTTON_PLAIN)
            if (CSkinButton* button = GetSkinButton(face.id))
                button->SetKind(face.kind, face.periodMs);

    const SKIN_PLACE& combo = skin.m_rcPatternCombo;
    m_comboPreset.MoveWindow(combo.x, combo.y, combo.cx, combo.cy);
    m_comboPreset.SetOption(0);
    // The pattern list belongs to the PTZ panel's presets: hidden until a panel with presets shows.
    ShowControl(IDC_PATTERN_COMBO, false);

    ShowSearchLayout(FALSE);
    CreateSkinControls(FALSE);
}
