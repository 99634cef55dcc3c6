/*
 * Builds the search panel window at run time and keeps its controls placed, enabled and masked as
 * the panel expands, collapses and changes mode. The constructor maps the messages and creates the
 * window; OnInitDialog makes the layout, the pictures and the search control, and its call of
 * ToggleExpand leads to the first PlaceControls. That method makes missing controls, moves
 * existing ones, and ends with LockForPlayback and ShowToolGroup. The layout and m_nExpanded are
 * shared by these steps, so both must be set before controls are placed. Clicks come back through
 * OnButtonClicked, which finds the button by its window handle.
 */
#include "source/center/playback/windows/SearchPanelDlg.h"

#include "platform/strings/ResString.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/Resources.h"
#include "source/center/playback/windows/SearchPanelRules.h"

#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

using namespace search_panel;

// The template holds only the ten placeholders the spinners take over; everything else is made
// at run time and placed by the layout.
constexpr ui::DlgItem Placeholder(int id, int n) {
    // Places the placeholders side by side, 12 units apart: n = 9 starts at 2 + 9 * 12 = 110 and
    // ends at 120, inside the template's width of 160.
    return {ui::Ctl::Static, id, 2 + n * 12, 2, 10, 8, "", WS_VISIBLE};
}
constexpr ui::DlgItem kItems[] = {
    Placeholder(kSpinHour, 0),       Placeholder(kSpinMinute, 1),   Placeholder(kSpinZoom, 2),
    Placeholder(kSpinBrightness, 3), Placeholder(kSpinContrast, 4), Placeholder(kSpinNoise, 5),
    Placeholder(kSpinDeskew, 6),     Placeholder(kSpinGamma, 7),    Placeholder(kSpinSmooth, 8),
    Placeholder(kSpinRotation, 9),
};
constexpr ui::DlgTemplate kTemplate{
    CSearchPanelDlg::IDD, 0, 0, 160, 40, nullptr, WS_CHILD, nullptr, 0, kItems};

constexpr int kPush = 1002;
constexpr int kToggle = 1003;

// The spinners' control ids in the layout's order.
constexpr int kSpinIds[QSS_COUNT] = {kSpinHour,   kSpinMinute, kSpinZoom,   kSpinBrightness, kSpinContrast,
                                     kSpinSmooth, kSpinNoise,  kSpinDeskew, kSpinGamma,      kSpinRotation};

// Where the panel puts the transport buttons on the row y = 734.
struct FixedPlace {
    int button;
    int x;
    int y;
};
// From left to right on screen: first, step back, back play, stop, play, step forward, last.
// PlaceControls writes these over the layout's own positions, and the order of the rows has no
// effect on the places.
constexpr FixedPlace kTransport[] = {
    {QSB_STOP, 819, 734}, {QSB_STEPBACK, 765, 734}, {QSB_PLAY, 847, 734},     {QSB_STEPFORWARD, 873, 734},
    {QSB_LAST, 900, 734}, {QSB_FIRST, 737, 734},    {QSB_BACKPLAY, 793, 734},
};
// The image spinners' areas, in the layout's order from brightness.
constexpr POINT kAdjustAreas[] = {{897, 622}, {944, 622}, {897, 645}, {944, 645},
                                  {897, 671}, {944, 671}, {897, 694}};

// The buttons with fixed cells: cell origin and size, place, kind, tooltip (string id or text),
// group.
struct FixedButton {
    int button;
    CVRect cell;
    POINT pos;
    int kind;
    uint32_t tipId;
    const char* tipText;
    DWORD group;
};
// A tipId other than 0 wins over tipText; with neither, the button gets no tooltip. The three
// download buttons share one picture cell.
const FixedButton kFixedButtons[] = {
    {CSearchPanelDlg::BTN_ADJUST, CVRect::At(134, 506, 34, 15), {910, 587}, kToggle, 0, nullptr, 0x520000},
    {CSearchPanelDlg::BTN_HELP, CVRect(497, 477, 524, 502), {951, 734}, kPush, 58069, nullptr, 0x530000},
    {CSearchPanelDlg::BTN_POS, CVRect::At(388, 567, 31, 28), {900, 614}, kPush, 0, "POS", 0x500000},
    {CSearchPanelDlg::BTN_DOWNLOAD1,
     CVRect::At(388, 538, 31, 28),
     {964, 614},
     kPush,
     58070,
     nullptr,
     0x510000},
    {CSearchPanelDlg::BTN_CARD, CVRect::At(388, 595, 31, 28), {900, 644}, kPush, 0, "Card Access", 0x500000},
    {CSearchPanelDlg::BTN_DOWNLOAD3,
     CVRect::At(388, 538, 31, 28),
     {964, 644},
     kPush,
     58070,
     nullptr,
     0x510000},
    {CSearchPanelDlg::BTN_COUNT_OBJECTS,
     CVRect::At(388, 623, 31, 28),
     {900, 674},
     kPush,
     58071,
     nullptr,
     0x500000},
    {CSearchPanelDlg::BTN_DOWNLOAD4,
     CVRect::At(388, 538, 31, 28),
     {964, 674},
     kPush,
     58070,
     nullptr,
     0x510000},
};

// The string is made on the first call, so the folder can be set at any point of start-up without
// depending on the order in which globals are built.
std::string& ImageFolder() {
    static std::string folder;
    return folder;
}

} // namespace

// Read once, in OnInitDialog, so a change does not reach a panel already open. An empty folder
// means the default artwork.
void CSearchPanelDlg::SetImageFolder(const std::string& folder) {
    ImageFolder() = folder;
}

CSearchPanelDlg::CSearchPanelDlg(CSearchPanelOwner& frame, CSearchPlayState& play, CSearchFacts& facts,
                                 CSearchViewers& viewers, CWnd* mainWnd)
    : CDialog(kTemplate, mainWnd), m_frame(frame), m_play(play), m_facts(facts), m_viewers(viewers),
      m_pMain(mainWnd), m_bar(nullptr) {
    // The handlers are mapped before Create, since messages can arrive while the window is being
    // made.
    MapMessage(WM_EXTBUTTON_CLICKED, &CSearchPanelDlg::OnButtonClicked);
    MapMessage(WM_IMAGESLIDER_MOVED, &CSearchPanelDlg::OnSliderMoved);
    MapMessage(WM_VSPIN_STEPPED, &CSearchPanelDlg::OnSpinStepped);
    MapMessage(WM_QUILLASEARCH_EVENT, &CSearchPanelDlg::OnSearchEvent);
    MapMessage(WM_BUTTONBAR_PRESSED, &CSearchPanelDlg::OnBarPressed);
    MapMessage(WM_ACTIVATE, &CSearchPanelDlg::OnActivate);
    MapMessage(WM_DOWNLOAD_PROGRESS, [this](WPARAM w, LPARAM l) -> LRESULT {
        if (CWnd* main = MainWnd())
            return main->SendMessage(WM_DOWNLOAD_PROGRESS, w, l);
        return 0;
    });
    // Called in the constructor body, when all members exist. Virtual calls made meanwhile stop at
    // this class, so an override in a derived class would not be reached.
    Create(kTemplate, mainWnd);
}

CSearchPanelDlg::~CSearchPanelDlg() {
    // The layout goes first: OnShowWindow, OnPaint and RebuildRegion test it and skip their layout
    // work while the window is torn down. DestroyWindow is called here, while the object is still
    // a CSearchPanelDlg, so that its own OnDestroy can run and bring back the main window's Close.
    m_pLayout.reset();
    if (m_hWnd)
        DestroyWindow();
}

bool CSearchPanelDlg::InPopupMode() {
    return m_viewers.IsPopupViewerMode();
}

uint16_t CSearchPanelDlg::GetAllowedCameras() {
    const CameraCounts counts =
        SearchCameraCounts(m_facts.GetSiteModel(), m_facts.IsLiteEdition(), m_facts.GetSiteChannelValue());
    // With 4 cameras the mask is (1 << 4) - 1 = 0x000F. From 16 up the full mask is given
    // directly, which also avoids a shift wider than the type.
    const uint16_t firstCameras =
        static_cast<uint16_t>(counts.cameras >= 16 ? 0xFFFF : (1u << counts.cameras) - 1);
    // A camera must pass all three masks: state 0x0035, present 0x00FF and first four 0x000F leave
    // 0x0005, the cameras with index 0 and 2.
    return static_cast<uint16_t>(m_facts.GetSiteCamState() & m_facts.GetPresentCameras() & firstCameras);
}

// In popup mode a selected cell counts as the single cell, -1 meaning none; otherwise the display
// decides. A missing frame or display gives 0.
int CSearchPanelDlg::CurrentSingleCell() {
    if (InPopupMode()) {
        CSearchPopupFrame* frame = m_viewers.GetPopupFrame();
        return frame && frame->GetSelectedCell() != -1 ? 1 : 0;
    }
    CSearchDisplay* display = m_viewers.GetDisplay();
    return display && display->IsSingleCell() ? 1 : 0;
}

BOOL CSearchPanelDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The spinners take over the placeholders by id, so kSpinIds has to follow the order of the
    // QSS_ indexes used on m_spins.
    for (int i = 0; i < QSS_COUNT; ++i)
        m_spins[static_cast<size_t>(i)].SubclassDlgItem(static_cast<UINT>(kSpinIds[i]), this);

    m_pLayout = std::make_unique<COemSiteQSPosCenter>();
    m_pLayout->m_dwShowFlag &= ~QS_GROUP_RECORD;
    m_barCell = m_pLayout->m_button[QSB_BAR].cell;

    // A bitmap that cannot be read leaves the panel without pictures; nothing is reported.
    const std::string folder =
        ImageFolder().empty() ? (ui::ArtworkFolder() / "image").string() : ImageFolder();
    m_mainImage.Open(folder + "/QscMain.bmp");
    m_btnImage.Open(folder + "/QscBtn.bmp");

    CreateSearchControl();
    CreateButtonBar();
    // Flips the state from its starting value and thereby makes and places the controls for the
    // first time, so the layout, the pictures and the search control have to be set up by now.
    ToggleExpand();

    RefreshFromMainWindow();
    LoadDay(m_play.PlayTime());

    SYSTEMTIME st{};
    // LoadDay was given the play time itself, so its month check returned early and set no marks.
    // The first marks come from the play state's month mask instead.
    if (m_play.PlayTime().GetLocalSystemTime(m_play.TimeZone(), &st, nullptr)) {
        m_search.ClearDateMark();
        int days[31];
        const int n = MarkedDays(m_play.MonthDays(), days);
        for (int i = 0; i < n; ++i)
            m_search.AddDateMark(st.wYear, st.wMonth, days[i]);
    }

    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    OnPanorama(false);
    EnableSearchControls(1);
    LockForPlayback(0);
    EnableControlGroups(QS_GROUP_FULLSCREEN, TRUE);
    return TRUE;
}

// An existing button is moved and nothing more: a new cell, kind or tooltip passed for it is
// ignored. That is why ToggleExpand changes the skin itself and PlaceControls destroys the Bar
// button first. Of pos, just the left and top count; the size is taken from the cell.
void CSearchPanelDlg::CreateSkinButton(int button, const CVRect& cell, const CVRect& pos, int kind,
                                       const char* tooltip, DWORD group) {
    if (group && !m_pLayout->IsCtrlShow(group))
        return; // never destroyed when its group disappears: only not made or moved
    CExtButton& b = m_buttons[static_cast<size_t>(button)];
    if (b.m_hWnd) {
        b.SetWindowPos(&wndTop, pos.left, pos.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    const tagBTNSKININFO skin{{cell.Width(), cell.Height()}, {cell.left, cell.top}};
    if (!b.CreateImageButton(WS_CHILD | WS_VISIBLE, static_cast<UINT>(button), &m_btnImage, skin, "Hide",
                             nullptr, kind == kToggle ? EXTBUTTON_TOGGLE : EXTBUTTON_PUSH, 0, nullptr, this,
                             this))
        return;
    b.Resize();
    b.SetWindowPos(nullptr, pos.left, pos.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (tooltip && *tooltip)
        b.SetToolTip(tooltip);
}

void CSearchPanelDlg::ToggleExpand() {
    // The state serves both as an index into the layout's arrays and as a flag, so the collapsed
    // one has to be 0 and the expanded one not.
    const int state =
        m_nExpanded ? COemSiteQSPosCenter::kStateCollapsed : COemSiteQSPosCenter::kStateExpanded;
    // Done before a button is made, as CreateSkinButton asks the layout which groups are shown in
    // the new state.
    m_pLayout->SetControlShowFlag(state);
    const tagQSBUTTONPOS& expand = m_pLayout->m_expand[static_cast<size_t>(state)];
    CreateSkinButton(BTN_EXPAND, expand.cell, expand.pos, kPush, nullptr, QS_GROUP_EXPAND);
    CExtButton& b = m_buttons[BTN_EXPAND];
    if (b.m_hWnd)
        b.ChangeSkin({{expand.cell.Width(), expand.cell.Height()}, {expand.cell.left, expand.cell.top}});
    m_nExpanded = state;
    PlaceControls();
    CSearchPanelPlay* play = m_play.PanelPlay();
    // PlaceControls has just made a new Bar button, so it must be disabled again in index mode or
    // while the play time may not change.
    if (m_search.IsIndexMode() || (play && !play->IsPossibleTimeChange()))
        EnableControlGroups(QS_GROUP_BAR, FALSE);
    m_search.Invalidate(FALSE);
}

// The mask is a snapshot of the present places, so this has to run again after a change of the
// window's size, its state or the controls shown. Without a layout it leaves the old mask.
void CSearchPanelDlg::RebuildRegion() {
    QWidget* w = GetWidget();
    if (!w || !m_pLayout)
        return;
    CRect r;
    GetWindowRect(&r);
    const int top = m_pLayout->m_nTop[static_cast<size_t>(m_nExpanded)];
    const QPolygon polygon({QPoint(0, top), QPoint(r.Width(), top), QPoint(r.Width(), r.Height()),
                            QPoint(0, r.Height()), QPoint(0, top)});
    QRegion region(polygon, Qt::WindingFill);
    // A control counts when it is shown within its parent, whether or not that is shown yet.
    const auto placeOf = [this](const CWnd& control) -> std::optional<QRect> {
        const QWidget* widget = control.m_hWnd ? control.GetWidget() : nullptr;
        if (!widget || !widget->parentWidget() || !widget->isVisibleTo(widget->parentWidget()))
            return std::nullopt;
        CRect c;
        control.GetWindowRect(&c);
        ScreenToClient(&c);
        return QRect(c.left, c.top, c.Width(), c.Height());
    };
    CWnd* main = MainWnd();
    QRegion hole;
    // The collapsed strip shows no cameras of its own: the main window's search camera row above
    // it is where a person chooses them, so the strip leaves that row whole, as one band.
    if (!m_nExpanded && main) {
        // Uniting rectangles gives the one that encloses them all: cameras at x 10 to 30 and 40 to
        // 60 make a band from 10 to 60, gap included. Hidden or missing buttons add nothing.
        QRect row;
        for (int id = IDC_MAIN_CAMERA_FIRST; id <= IDC_MAIN_CAMERA_FIRST + 15; ++id)
            if (const CWnd* camera = main->GetDlgItem(id))
                if (const auto place = placeOf(*camera))
                    row |= *place;
        if (const CWnd* all = main->GetDlgItem(IDC_MAIN_ALL_CAMERAS))
            if (const auto place = placeOf(*all))
                row |= *place;
        hole += row;
    }
    if (!hole.isEmpty()) {
        // The panel's own shown controls are taken out of the hole, so they stay visible where
        // they overlap the row.
        for (const CExtButton& b : m_buttons)
            if (const auto own = placeOf(b))
                hole -= *own;
        for (const CVSpinCtrl& spin : m_spins)
            if (const auto own = placeOf(spin))
                hole -= *own;
        for (const CWnd* own : {static_cast<const CWnd*>(&m_search), static_cast<const CWnd*>(&m_skip),
                                static_cast<const CWnd*>(&m_delay)})
            if (const auto place = placeOf(*own))
                hole -= *place;
        region -= hole;
    }
    // Qt neither draws the widget nor gives it mouse events outside the mask, so clicks in the
    // hole do not land on the panel.
    w->setMask(region);
}

// The first call with the group shown sets the spinner up from its spec; later ones just move it,
// so a value changed since is not reset. Group 0 stands for no group and counts as shown. A group
// hidden later leaves its spinner where it was.
void CSearchPanelDlg::PlaceSpinner(int index, DWORD group, const CVRect& area) {
    CVSpinCtrl& spin = m_spins[static_cast<size_t>(index)];
    if (!spin.m_hWnd)
        return;
    const bool shown = !group || m_pLayout->IsCtrlShow(group);
    if (!spin.IsInitialized()) {
        if (!shown)
            return;
        const SpinnerSpec& s = Spinners()[static_cast<size_t>(index)];
        const tagQSSPINPOS& p = m_pLayout->m_spin[static_cast<size_t>(index)];
        const std::string tipUp = s.tipUp ? LoadResString(s.tipUp) : std::string();
        const std::string tipDown = s.tipDown ? LoadResString(s.tipDown) : std::string();
        const tagSPINSTYLE style{s.minimum, s.maximum, s.initial, s.step, area, CVRect(), s.style1, s.style2};
        const tagSPINBUTTON up{p.upCell, p.upOffset, 65, static_cast<UINT>(s.repeatMs), tipUp.c_str()};
        const tagSPINBUTTON down{p.downCell, p.downOffset, 65, static_cast<UINT>(s.repeatMs),
                                 tipDown.c_str()};
        spin.InitControl(style, &m_btnImage, up, down);
        return;
    }
    if (shown)
        spin.SetWindowPos(&wndTop, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CSearchPanelDlg::PlaceControls() {
    COemSiteQSPosCenter& L = *m_pLayout;
    const size_t state = static_cast<size_t>(m_nExpanded);
    const CVRect& panel = L.m_rcPanel[state];
    MoveWindow(panel.left, panel.top, panel.Width(), panel.Height(), TRUE);
    // The window is resized first because the region is worked out from its current rectangle.
    // ShowToolGroup rebuilds it at the end, when the controls are in place.
    RebuildRegion();
    const CVRect& search = L.m_rcSearch[state];
    if (m_search.m_hWnd)
        m_search.MoveWindow(search.left, search.top, search.Width(), search.Height(), TRUE);

    const auto layoutButton = [&](int b, int kind, const char* tip, DWORD group) {
        CreateSkinButton(b, L.m_button[static_cast<size_t>(b)].cell, L.m_button[static_cast<size_t>(b)].pos,
                         kind, tip, group);
    };
    layoutButton(QSB_DIV4, kPush, nullptr, QS_GROUP_DIVISION);
    layoutButton(QSB_DIV9, kPush, nullptr, QS_GROUP_DIVISION);
    layoutButton(QSB_DIV16, kPush, nullptr, QS_GROUP_DIVISION);
    m_tips[QSB_FULLSCREEN] = LoadResString(65050);
    layoutButton(QSB_FULLSCREEN, kPush, m_tips[QSB_FULLSCREEN].c_str(), QS_GROUP_FULLSCREEN);
    // The Bar toggle is the one button made again at every placement, with the current cell.
    m_buttons[QSB_BAR].Destroy();
    CreateSkinButton(QSB_BAR, m_barCell, L.m_button[QSB_BAR].pos, kPush, nullptr, QS_GROUP_BAR);

    // The positions are changed before the buttons are made, because layoutButton reads them from
    // the layout.
    for (const FixedPlace& t : kTransport)
        L.m_button[static_cast<size_t>(t.button)].pos.MovePoint(t.x, t.y);
    for (const FixedPlace& t : kTransport)
        layoutButton(t.button, t.button == QSB_PLAY || t.button == QSB_BACKPLAY ? kToggle : kPush, nullptr,
                     QS_GROUP_TRANSPORT);

    m_tips[QSB_RECORD] = LoadResString(63227);
    const CVRect& recordCell = L.m_recordCell[m_facts.GetCacheRecording() ? 1 : 0];
    CreateSkinButton(QSB_RECORD, recordCell, L.m_button[QSB_RECORD].pos, kPush, m_tips[QSB_RECORD].c_str(),
                     QS_GROUP_RECORD);
    ShowRecordState();
    L.m_button[QSB_ZOOMTOOL].pos.MovePoint(830, 592);
    NextZoomTool(false);

    const struct {
        int button;
        int kind;
        uint32_t tip;
        DWORD group;
        POINT pos;
    } tools[] = {
        {QSB_AUDIO, kPush, 63226, QS_GROUP_AUDIO, {774, 620}},
        {QSB_HIDE, kPush, 0, QS_GROUP_HIDE, {-1, -1}},
        {QSB_BACKUP, kPush, 63224, QS_GROUP_BACKUP, {802, 620}},
        {QSB_PRINT, kPush, 63223, QS_GROUP_PRINT, {746, 620}},
        {QSB_PANORAMA, kToggle, 63217, QS_GROUP_PANORAMA, {774, 592}},
        {QSB_BOOKMARK, kPush, 63225, QS_GROUP_BOOKMARK, {830, 620}},
        {QSB_REFRESH, kPush, 63222, QS_GROUP_REFRESH, {858, 592}},
        {QSB_CLOSE, kPush, 0, QS_GROUP_CLOSE, {982, 734}},
    };
    for (const auto& t : tools) {
        // An x of -1 keeps the layout's own place, as for QSB_HIDE.
        if (t.pos.x >= 0)
            L.m_button[static_cast<size_t>(t.button)].pos.MovePoint(t.pos.x, t.pos.y);
        m_tips[static_cast<size_t>(t.button)] = t.tip ? LoadResString(t.tip) : std::string();
        layoutButton(t.button, t.kind, m_tips[static_cast<size_t>(t.button)].c_str(), t.group);
    }

    PlaceSpinner(QSS_HOUR, QS_GROUP_TIMESPIN, L.m_spin[QSS_HOUR].area);
    PlaceSpinner(QSS_MINUTE, QS_GROUP_TIMESPIN, L.m_spin[QSS_MINUTE].area);
    PlaceSpinner(QSS_ZOOM, 0, L.m_spin[QSS_ZOOM].area);
    // The seven image spinners fill a grid of two columns, at 897 and 944; Undo then takes the
    // free eighth place at 944, 694.
    for (int i = 0; i < 7; ++i) {
        tagQSSPINPOS& p = L.m_spin[static_cast<size_t>(QSS_BRIGHTNESS + i)];
        p.area.MovePoint(kAdjustAreas[i].x, kAdjustAreas[i].y);
        PlaceSpinner(QSS_BRIGHTNESS + i, QS_GROUP_ADJUST, p.area);
    }
    L.m_button[QSB_UNDO].pos.MovePoint(944, 694);
    m_tips[QSB_UNDO] = LoadResString(63236);
    layoutButton(QSB_UNDO, kPush, m_tips[QSB_UNDO].c_str(), QS_GROUP_ADJUST);

    // The sliders are made once, a little left of and below their layout places.
    if (!m_skip.m_hWnd && L.IsCtrlShow(QS_GROUP_SKIP)) {
        CVRect r = L.m_skip.pos;
        r.MovePoint(r.left - 35, r.top + 8);
        m_skip.Create(r, &m_btnImage, L.m_skip.thumbCell, L.m_skip.trackCell, 0, 30, 1000, 6, this, 1700);
        // A slider made now has missed any earlier refresh, so it takes its value from the play
        // state here.
        m_skip.SetPos(m_play.Speed(), TRUE);
    }
    if (!m_delay.m_hWnd && L.IsCtrlShow(QS_GROUP_DELAY)) {
        CVRect r = L.m_delay.pos;
        r.MovePoint(r.left - 35, r.top + 18);
        m_delay.Create(r, &m_btnImage, L.m_delay.thumbCell, L.m_delay.trackCell, 0, 50, 1000, 6, this, 1701);
        m_delay.SetPos(m_play.DelayIndex(), TRUE);
    }
    // Run once the buttons, spinners and sliders it switches exist, so that the ones just made
    // also get the state that suits the current view.
    LockForPlayback(CurrentSingleCell());

    if (m_facts.CanSearchTextData())
        CreateSkinButton(BTN_TEXTDATA, CVRect::At(134, 522, 34, 15), CVRect::At(945, 587, 34, 15), kToggle,
                         nullptr, 0x520000);
    for (const FixedButton& f : kFixedButtons) {
        m_tips[static_cast<size_t>(f.button)] =
            f.tipId ? LoadResString(f.tipId) : std::string(f.tipText ? f.tipText : "");
        CreateSkinButton(f.button, f.cell, CVRect::At(f.pos.x, f.pos.y, f.cell.Width(), f.cell.Height()),
                         f.kind, m_tips[static_cast<size_t>(f.button)].c_str(), f.group);
    }
    // Each placement ends with the image tools, so expanding or collapsing the panel closes the
    // text data tools if they were open.
    ShowToolGroup(kToolAdjust);
}

// Handles each group whose bit is set, but passes over one the layout does not show; its controls
// keep their earlier state until a call made after it appears. The Bar button belongs to two
// groups, so either of them switches it.
void CSearchPanelDlg::EnableControlGroups(DWORD groups, BOOL enable) {
    const struct {
        DWORD group;
        std::initializer_list<int> buttons;
    } kGroups[] = {
        {QS_GROUP_DIVISION, {QSB_DIV16, QSB_DIV9, QSB_DIV4, QSB_BAR}},
        {QS_GROUP_BAR, {QSB_BAR}},
        {QS_GROUP_TRANSPORT,
         {QSB_STOP, QSB_STEPBACK, QSB_PLAY, QSB_STEPFORWARD, QSB_LAST, QSB_FIRST, QSB_BACKPLAY}},
        {QS_GROUP_AUDIO, {QSB_AUDIO}},
        {QS_GROUP_RECORD, {QSB_RECORD}},
        {QS_GROUP_BACKUP, {QSB_BACKUP}},
        {QS_GROUP_PRINT, {QSB_PRINT}},
        {QS_GROUP_CLOSE, {QSB_CLOSE}},
        {QS_GROUP_EXPAND, {BTN_EXPAND}},
        {QS_GROUP_ADJUST, {QSB_UNDO}},
        {QS_GROUP_BOOKMARK, {QSB_BOOKMARK}},
        {QS_GROUP_REFRESH, {QSB_REFRESH}},
        {QS_GROUP_ZOOMTOOL, {QSB_ZOOMTOOL}},
        {QS_GROUP_PANORAMA, {QSB_PANORAMA}},
        {QS_GROUP_FULLSCREEN, {QSB_FULLSCREEN}},
    };
    for (const auto& g : kGroups) {
        if (!(groups & g.group) || !m_pLayout->IsCtrlShow(g.group))
            continue;
        for (int b : g.buttons)
            if (m_buttons[static_cast<size_t>(b)].m_hWnd)
                m_buttons[static_cast<size_t>(b)].EnableWindow(enable);
    }
    const auto enableWnd = [&](DWORD group, CWnd& wnd) {
        if ((groups & group) && m_pLayout->IsCtrlShow(group) && wnd.m_hWnd)
            wnd.EnableWindow(enable);
    };
    enableWnd(QS_GROUP_DELAY, m_delay);
    enableWnd(QS_GROUP_SKIP, m_skip);
    enableWnd(QS_GROUP_ZOOMSPIN, m_spins[QSS_ZOOM]);
    for (int i = QSS_BRIGHTNESS; i < QSS_COUNT; ++i)
        enableWnd(QS_GROUP_ADJUST, m_spins[static_cast<size_t>(i)]);
}

void CSearchPanelDlg::EnableSearchControls(int enable) {
    const BOOL on = enable ? TRUE : FALSE;
    m_search.EnableDatePicker(on);
    m_search.EnableIndexSearch(on);
    m_search.EnablePannel(on);
    m_search.ViewLock(!on);
    EnableControlGroups(
        QS_GROUP_REFRESH | QS_GROUP_BOOKMARK | QS_GROUP_CLOSE | QS_GROUP_PRINT | QS_GROUP_BACKUP, on);
    // Index mode overrides the argument: the cameras, Panorama and Bar stay off there even when
    // the rest is enabled.
    if (m_search.IsIndexMode()) {
        m_search.EnableCamera(FALSE);
        EnableControlGroups(QS_GROUP_PANORAMA | QS_GROUP_BAR, FALSE);
    } else {
        m_search.EnableCamera(on);
        EnableControlGroups(QS_GROUP_PANORAMA | QS_GROUP_BAR, on);
    }
    int selected = -1;
    if (InPopupMode()) {
        CSearchPopupFrame* frame = m_viewers.GetPopupFrame();
        selected = frame ? frame->GetSelectedCell() : -1;
    } else {
        selected = m_viewers.GetPlaybackCell();
    }
    // The image tools also need a selected cell to work on; -1 means there is none.
    EnableControlGroups(QS_GROUP_ADJUST, on && selected != -1);
    if (CWnd* main = MainWnd()) {
        for (int id : {IDC_MAIN_SITE_UP, IDC_MAIN_SITE_DOWN})
            if (CWnd* item = main->GetDlgItem(id))
                item->EnableWindow(on);
    }
}

void CSearchPanelDlg::LockForPlayback(int singleCell) {
    // In index mode a single cell locks the view and switches off the index search, refresh,
    // bookmark, audio and transport controls; a call with 0 frees them again.
    if (m_search.IsIndexMode()) {
        m_search.ShowPannel(FALSE);
        m_search.ViewLock(singleCell ? TRUE : FALSE);
        const BOOL free = singleCell ? FALSE : TRUE;
        m_search.EnablePannel(free);
        m_search.EnableIndexSearch(free);
        EnableControlGroups(QS_GROUP_REFRESH | QS_GROUP_BOOKMARK | QS_GROUP_AUDIO | QS_GROUP_TRANSPORT, free);
    }
    CSearchPanelPlay* play = m_play.PanelPlay();
    // While playback forbids a change of time, the image tools keep their state and
    // ResetImageAdjust is not called.
    if (!play || play->IsPossibleTimeChange()) {
        EnableControlGroups(QS_GROUP_ADJUST, singleCell ? TRUE : FALSE);
        if (singleCell)
            ResetImageAdjust(kAdjustRestore);
    }
    // Without a single cell the zoom goes back to its default, so a value set for one cell is not
    // carried into the next.
    if (!singleCell && m_spins[QSS_ZOOM].IsInitialized())
        m_spins[QSS_ZOOM].SetValue(m_spins[QSS_ZOOM].GetDefault());
    BOOL zoomOn = singleCell ? TRUE : FALSE;
    // In popup mode the popup frame's selection replaces the argument; no frame means zoom off.
    if (InPopupMode()) {
        CSearchPopupFrame* frame = m_viewers.GetPopupFrame();
        zoomOn = frame && frame->GetSelectedCell() != -1 ? TRUE : FALSE;
    }
    EnableControlGroups(QS_GROUP_ZOOMTOOL | QS_GROUP_ZOOMSPIN, zoomOn);
}

void CSearchPanelDlg::ShowToolGroup(int area) {
    m_nToolArea = area;
    const bool adjust = area == kToolAdjust, text = area == kToolTextData;
    if (m_buttons[BTN_ADJUST].m_hWnd)
        m_buttons[BTN_ADJUST].SetCheck(adjust);
    if (m_buttons[BTN_TEXTDATA].m_hWnd)
        m_buttons[BTN_TEXTDATA].SetCheck(text);
    const int show = adjust ? SW_SHOW : SW_HIDE;
    for (int i = QSS_BRIGHTNESS; i < QSS_COUNT; ++i)
        if (m_spins[static_cast<size_t>(i)].m_hWnd)
            m_spins[static_cast<size_t>(i)].ShowWindow(show);
    if (m_buttons[QSB_UNDO].m_hWnd)
        m_buttons[QSB_UNDO].ShowWindow(show);
    // OEM variant 202 shows only POS and its download; the lite edition has no object count.
    const bool oem202 = m_facts.GetOemVariant() == 202, lite = m_facts.IsLiteEdition();
    const struct {
        int button;
        bool shown;
    } textButtons[] = {
        {BTN_POS, text},
        {BTN_DOWNLOAD1, text},
        {BTN_CARD, text && !oem202},
        {BTN_DOWNLOAD3, text && !oem202},
        {BTN_COUNT_OBJECTS, text && !oem202 && !lite},
        {BTN_DOWNLOAD4, text && !oem202 && !lite},
    };
    for (const auto& t : textButtons)
        if (m_buttons[static_cast<size_t>(t.button)].m_hWnd)
            m_buttons[static_cast<size_t>(t.button)].ShowWindow(t.shown ? SW_SHOW : SW_HIDE);
    // The tools shown take their places over the main window's Close.
    RebuildRegion();
}

void CSearchPanelDlg::OnPaint() {
    CPaintDC dc(this);
    const size_t state = static_cast<size_t>(m_nExpanded);
    // The conditional yields a copy in both branches, and the reference keeps that copy alive to
    // the end of the method.
    const CVRect& cell = m_pLayout ? m_pLayout->m_rcBackground[state] : CVRect();
    const int top = m_pLayout ? m_pLayout->m_nTop[state] : 0;
    // Without a layout or a drawable picture the background is filled with a plain colour from the
    // top edge down. The layout is tested first, so Draw is not called with an empty cell.
    if (!m_pLayout || !m_mainImage.Draw(&dc, 0, top, cell.left, cell.top, cell.Width(), cell.Height())) {
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(0, top, client.Width(), client.Height() - top, RGB(44, 48, 56));
    }
    if (!m_pLayout)
        return;
    CFont font;
    font.CreateFont(12, 0, 0, 0, 600, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    // The earlier font is put back at the end because font is destroyed before dc, which would
    // otherwise be left holding a deleted font.
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    const CPoint skip = m_pLayout->m_skip.label, delay = m_pLayout->m_delay.label;
    if (m_nExpanded) {
        if (m_pLayout->IsCtrlShow(QS_GROUP_SKIP))
            dc.TextOut(skip.x + 5, skip.y - 5, LoadResString(65234));
        if (m_pLayout->IsCtrlShow(QS_GROUP_DELAY))
            dc.TextOut(delay.x + 5, delay.y + 5, LoadResString(65236));
    } else {
        dc.TextOut(skip.x, skip.y, std::string(1, static_cast<char>(0xD2)));
        dc.TextOut(delay.x, delay.y, std::string(1, static_cast<char>(0xD4)));
    }
    dc.SelectObject(old);
}

void CSearchPanelDlg::CoverMainClose(bool cover) {
    // The panel's own Close stands where the main window's does (and its Help and Undo over that
    // Close's corners): while the panel is shown, the main window's Close stays hidden under it,
    // so a person sees and presses the panel's buttons whole; it comes back with the panel gone.
    CWnd* main = MainWnd();
    CWnd* close = main && main->m_hWnd ? main->GetDlgItem(IDC_MAIN_CLOSE) : nullptr;
    if (close && close->m_hWnd)
        close->ShowWindow(cover ? SW_HIDE : SW_SHOW);
}

void CSearchPanelDlg::OnDestroy() {
    // Covers a panel destroyed while still shown, so Close does not depend on a hide message to
    // come back.
    CoverMainClose(false);
    CDialog::OnDestroy();
}

void CSearchPanelDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    CoverMainClose(show != FALSE);
    // There is no layout before OnInitDialog makes it or once the destructor has begun, and the
    // refresh is left out then.
    if (m_pLayout)
        RefreshFromMainWindow();
}

LRESULT CSearchPanelDlg::OnActivate(WPARAM wParam, LPARAM) {
    // Activated other than by a click: the keys go on to the main window.
    if (LOWORD(wParam) == WA_ACTIVE)
        if (CWnd* main = MainWnd())
            main->SetFocus();
    return 0;
}

int CSearchPanelDlg::ButtonFromHandle(HWND hwnd) const {
    // The null test matters: buttons not yet made have a null handle too, and the first of them
    // would match.
    for (int i = 0; i < BTN_TOTAL; ++i)
        if (hwnd && m_buttons[static_cast<size_t>(i)].m_hWnd == hwnd)
            return i;
    return -1;
}

LRESULT CSearchPanelDlg::OnButtonClicked(WPARAM, LPARAM lParam) {
    // The image buttons tell their id in wParam; the window handle names the button.
    const int button = ButtonFromHandle(reinterpret_cast<HWND>(lParam));
    if (button < 0)
        return 0;
    // The Bar button goes on with the button bar left as it is, so OnPanelButton finds it in its
    // present state; a click on another button hides the bar first.
    if (button == QSB_BAR) {
        OnPanelButton(button);
        return 0;
    }
    if (m_bar.m_hWnd)
        m_bar.ShowWindow(SW_HIDE);
    OnPanelButton(button);
    return 0;
}
