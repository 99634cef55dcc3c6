/*
 * Builds the main window when the dialog starts, takes it down again, and gives the rest of the
 * class small helpers. OnInitDialog publishes the window through two global pointers, then sizes
 * and hides controls around CreateSkinControls, with the CD and command-line cases applied last.
 * PlaceControl, ShowControl and SetButtonFace do the moving and skinning, and skip an id that has
 * no control. The questions about the site read the current session and store afresh at each call
 * and have an answer for when there is none. The two slide handlers only swap the buttons and
 * start the timer they share.
 */
#include "source/center/shell/DizudeDlg.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/PaintDC.h"
#include "source/center/common/AppUtil.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/shell/DizudeDlgTemplate.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

CDizudeDlg* g_pDizudeDlg = nullptr;
std::string g_strImageDir;
uint8_t g_bSearchLayout = 0;
std::string g_strFirstSearchCamera;
int g_nSearchLayoutCount = 0;
uint8_t g_bCommandLineConnect = 0;

namespace {

// Placing flags of the layouts: shown or hidden, never redrawn by the move itself.
constexpr UINT kPlaceShow = SWP_SHOWWINDOW | SWP_NOREDRAW; // 72
constexpr UINT kPlaceHide = SWP_HIDEWINDOW | SWP_NOREDRAW; // 136
// Stops the build if the platform's SWP flags differ: 64 + 8 is 72 for showing, 128 + 8 is 136 for
// hiding.
static_assert(kPlaceShow == 72 && kPlaceHide == 136);

// The saved connection type: the first word of Data\ModemA.cfg; 3 is the LAN (or a router).
constexpr int32_t kConnectionTypeLan = 3;
constexpr const char* kModemSettingsFile = "\\Data\\ModemA.cfg";

// File systems of a CD-ROM.
constexpr long kIso9660Magic = 0x9660;
constexpr long kUdfMagic = 0x15013346;

// Hardware record offsets (HWSetup.dat).
constexpr size_t kHwSensorInUse = 736;

} // namespace

// Judges by the file system under the program's folder; a folder that cannot be queried counts as
// not on a CD.
bool IsStationOnCdRom() {
    struct statfs info {};
    if (statfs(LocalFilePath(GetAppDirectory()).c_str(), &info) != 0)
        return false;
    const long type = static_cast<long>(info.f_type);
    return type == kIso9660Magic || type == kUdfMagic;
}

CDizudeDlg::CDizudeDlg(CWnd* parent)
    : CDialog(MainWindowTemplate(), parent), m_pPtzSpec(std::make_unique<CPtzSpecTable>()) {
    // Without a skin the knobs keep the positions the class gives them.
    if (g_pSkinInfo) {
        m_ptSharpKnob = CPoint(g_pSkinInfo->m_ptSharpSlider);
        m_ptSizeKnob = CPoint(g_pSkinInfo->m_ptSizeKnob);
    }
    MapCommand(IDC_SLIDE_OPEN, &CDizudeDlg::OnSlideOpen);
    MapCommand(IDC_SLIDE_CLOSE, &CDizudeDlg::OnSlideClose);
    MapSmallHandlers();
}

CDizudeDlg::~CDizudeDlg() {
    // Each global is cleared only while it still points here, so destroying this window cannot
    // unhook another that has registered since.
    if (g_pDizudeDlg == this)
        g_pDizudeDlg = nullptr;
    if (g_pMainWindowLink == this)
        g_pMainWindowLink = nullptr;
}

void CDizudeDlg::ShowStatusPanel(BOOL) {}
// FALSE makes OnInitDialog skip its step for the close, minimise and maximise buttons.
BOOL CDizudeDlg::HasCaptionButtons() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook1() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook2() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook3() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook4() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook5() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook6() {
    return FALSE;
}
BOOL CDizudeDlg::HasExtendedFeatures() {
    return FALSE;
}
BOOL CDizudeDlg::QueryHook8() {
    return FALSE;
}

void CDizudeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    const std::span<const int> ids = MainSkinButtonIds();
    // A button's place in MainSkinButtonIds is also its index in m_aSkinButton. GetSkinButton
    // relies on the same order, so the array needs an element for every id in the list.
    for (size_t i = 0; i < ids.size(); ++i)
        DDX_Control(dx, ids[i], m_aSkinButton[i]);
    DDX_Control(dx, IDC_PATTERN_COMBO, m_comboPreset);
    DDX_Control(dx, IDC_SITE_LIST, m_listSites);
}

BOOL CDizudeDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // SWP_NOMOVE makes the two zeros meaningless: only the size changes.
    SetWindowPos(nullptr, 0, 0, kMainWidth, kMainHeight, SWP_NOMOVE | SWP_NOZORDER);
    g_pDizudeDlg = this;
    g_pMainWindowLink = this;

    if (g_pSkinInfo) {
        const RECT& rc = g_pSkinInfo->m_rcProgress;
        m_Progress.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_PROGRESS);
        m_Progress.SetRange(0, 1);
        m_Progress.SetPos(0);
    }
    // These four are shrunk to nothing rather than hidden, so their visible flag stays as it was.
    for (int id :
         {IDC_PTZ_SPEED_FIRST + 2, IDC_PTZ_SPEED_FIRST + 3, IDC_PTZ_SPEED_FIRST, IDC_PTZ_SPEED_FIRST + 1})
        if (CWnd* w = GetDlgItem(id))
            w->MoveWindow(0, 0, 0, 0);

    ShowControl(IDC_AUDIO_PLAY_SET, false);
    LoadSkinBitmaps();

    // The caption buttons: close and minimise, maximise out of sight, P2P outside the command-line
    // connect mode.
    if (HasCaptionButtons() && g_pSkinInfo) {
        for (const auto& [id, group] : {std::pair{IDC_CAPTION_CLOSE, &g_pSkinInfo->m_CaptionClose},
                                        std::pair{IDC_MINIMIZE, &g_pSkinInfo->m_CaptionMinimize}}) {
            SetButtonFace(id, group->bx, group->by, group->cx, group->cy);
            PlaceControl(id, group->x, group->y, group->cx, group->cy, true);
        }
        if (CWnd* w = GetDlgItem(IDC_MAXIMIZE))
            w->SetWindowPos(nullptr, -10, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    if (g_pSkinInfo && !g_bCommandLineConnect) {
        const SKIN_GROUP& p2p = g_pSkinInfo->m_CaptionP2P;
        SetButtonFace(IDC_P2P, p2p.bx, p2p.by, p2p.cx, p2p.cy);
        PlaceControl(IDC_P2P, p2p.x, p2p.y, p2p.cx, p2p.cy, true);
    } else {
        ShowControl(IDC_P2P, false);
    }

    // What no layout shows until it needs it, and the keypad of another variant.
    constexpr int kConnectIds[] = {IDC_CONNECT, IDC_DISCONNECT, IDC_SITE_UP, IDC_SITE_DOWN};
    if (g_bCommandLineConnect)
        for (int id : kConnectIds)
            ShowControl(id, false);
    std::vector<int> parked(CalendarCellIds().begin(), CalendarCellIds().end());
    for (int id : {IDC_SLIDE_OPEN, IDC_SLIDE_CLOSE, IDC_TOOL_FIRST + 4, IDC_BACKUP, IDC_IRIS_OPEN,
                   IDC_IRIS_CLOSE, IDC_FULL_SCREEN, IDC_FAVORITES})
        parked.push_back(id);
    for (int id = IDC_PRESET_FIRST; id <= IDC_PRESET_FIRST + 10; ++id)
        parked.push_back(id);
    // Indexes 8 to 15 are the upper eight of sixteen outputs; the first eight are not parked.
    for (int n = 8; n < 16; ++n)
        parked.push_back(IDC_OUTPUT_FIRST + n);
    for (int n = 0; n < 3; ++n)
        parked.push_back(IDC_KEYPAD_FIRST + n);
    for (int n = 0; n < 7; ++n)
        parked.push_back(IDC_KEYPAD_KEY_FIRST + n);
    // Parking also sets the size to zero. ShowControl keeps the size, so a parked control needs
    // PlaceControl, or another call that gives it a size, before it can be seen.
    for (int id : parked)
        if (CWnd* w = GetDlgItem(id))
            w->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_HIDEWINDOW);

    m_bRunFromCd = IsStationOnCdRom() ? 1 : 0;
    CreateSkinControls(FALSE);

    // Comes after CreateSkinControls, so whatever that step did with these controls, a station run
    // from a CD ends up without its setup, connect and site list controls.
    if (m_bRunFromCd) {
        m_Progress.ShowWindow(SW_HIDE);
        for (int id : {IDC_CURRENT_SCREEN, IDC_SETUP, IDC_ABOUT, IDC_HELP, IDC_CONNECT, IDC_DISCONNECT,
                       IDC_SHOW_TREE, IDC_SITE_UP, IDC_SITE_DOWN, IDC_P2P})
            if (CWnd* w = GetDlgItem(id))
                w->SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_HIDEWINDOW);
        ShowControl(IDC_SITE_LIST, false);
    }
    // Repeated from above because CreateSkinControls has run since; the connect buttons must end
    // hidden in this mode.
    if (g_bCommandLineConnect)
        for (int id : kConnectIds)
            ShowControl(id, false);
    // TRUE leaves the first keyboard focus to the dialog's default choice.
    return TRUE;
}

void CDizudeDlg::OnDestroy() {
    KillTimer(kSlideTimer);
    KillTimer(kRepaintTimer);
    // The link goes here, before the base class handles the destruction, while g_pDizudeDlg stays
    // set until the destructor.
    if (g_pMainWindowLink == this)
        g_pMainWindowLink = nullptr;
    CDialog::OnDestroy();
}

void CDizudeDlg::OnPaint() {
    // Needed even if the panel draws nothing: the paint DC validates the region, and without it
    // the paint message would keep coming.
    CPaintDC dc(this);
    DrawStatusPanel(&dc);
}

CSkinButton* CDizudeDlg::GetSkinButton(int id) {
    const std::span<const int> ids = MainSkinButtonIds();
    const auto it = std::find(ids.begin(), ids.end(), id);
    // The pointer leads into this window's own array, so it must not outlive the window. Callers
    // have to expect null for an id that is no skin button.
    return it == ids.end() ? nullptr : &m_aSkinButton[it - ids.begin()];
}

bool CDizudeDlg::IsLanMode() {
    if (g_bCommandLineConnect)
        return true;
    // The file is read at every call, so a changed connection type counts at once. The first four
    // bytes are taken in the machine's byte order: 03 00 00 00 gives 3 on a little-endian machine,
    // which is LAN. A missing file or one shorter than four bytes means not LAN.
    std::ifstream file(LocalFilePath(GetAppDirectory() + kModemSettingsFile), std::ios::binary);
    int32_t type = -1;
    if (!file.read(reinterpret_cast<char*>(&type), sizeof type))
        return false;
    return type == kConnectionTypeLan;
}

uint16_t CDizudeDlg::GetLiveCameraMask() {
    return g_pCurSiteStore ? g_pCurSiteStore->m_wCameraMask1 : 0;
}

// Puts the control at the bottom of the Z order as well. The flags suppress redrawing, so the
// caller must see to repainting. Position and size are set even when hiding.
void CDizudeDlg::PlaceControl(int id, int x, int y, int cx, int cy, bool show) {
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowPos(&wndBottom, x, y, cx, cy, show ? kPlaceShow : kPlaceHide);
}

void CDizudeDlg::ShowControl(int id, bool show) {
    if (CWnd* w = GetDlgItem(id))
        w->SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | (show ? kPlaceShow : kPlaceHide));
}

void CDizudeDlg::SetButtonFace(int id, int cellX, int cellY, int cx, int cy) {
    if (CSkinButton* button = GetSkinButton(id))
        button->SetSkin(m_pSkinButtons.get(), cellX, cellY, cx, cy);
}

// --- the current site ---

bool CDizudeDlg::IsSessionConnected() const {
    return g_pCurSession && g_pCurSession->IsConnected();
}

bool CDizudeDlg::IsSiteConnected() {
    // Outside LAN mode the session is not asked; the modem line's flag alone decides.
    return IsLanMode() ? IsSessionConnected() : m_bModemLineConnected != 0;
}

int CDizudeDlg::GetSiteModel() const {
    return g_pCurSiteStore ? g_pCurSiteStore->m_nSiteModel : CSiteSetupStore::kInitialSiteModel;
}

// Bit n stands for camera n, counted from 0, and is set when the low four bits of its hardware
// byte are not zero. Bytes 01, 10, 02 (hex) followed by zeros give mask 5: the second byte has
// only high bits and does not count.
WORD CDizudeDlg::GetPresentCameraMask() const {
    WORD mask = 0;
    if (g_pCurSiteStore)
        for (int n = 0; n < 16; ++n)
            if (g_pCurSiteStore->m_abHwSetup[n] & 0x0F)
                mask |= static_cast<WORD>(1u << n);
    return mask;
}

bool CDizudeDlg::IsSensorInstalled(int index) const {
    // The flags fill bytes 736 to 751 of the hardware record, so index 3 reads byte 739. An index
    // outside 0 to 15 is answered with false before the record is read.
    return g_pCurSiteStore && index >= 0 && index < 16 &&
           g_pCurSiteStore->m_abHwSetup[kHwSensorInUse + index] != 0;
}

bool CDizudeDlg::IsOutputInstalled(int index) const {
    return g_pCurSiteStore && index >= 0 && index < 16 && g_pCurSiteStore->m_abAcSetup[index] != 0;
}

bool CDizudeDlg::HasSixteenOutputs() const {
    return g_pCurSiteStore && g_pCurSiteStore->m_nCcValue == 1;
}

int CDizudeDlg::GetPtzCamera() const {
    // The text counts cameras from 1, the result from 0: "5" gives 4. Text that is empty or no
    // number gives -1, which callers must not use as an index.
    return std::atoi(m_szPtzCamera) - 1;
}

// --- the status panel's slide ---

void CDizudeDlg::OnSlideOpen() {
    if (!IsSkinned() || !g_pSkinInfo)
        return;
    const SKIN_GROUP& open = g_pSkinInfo->m_SlideOpen;
    if (CWnd* w = GetDlgItem(IDC_SLIDE_OPEN))
        w->EnableWindow(FALSE);
    if (CWnd* w = GetDlgItem(IDC_SLIDE_CLOSE))
        w->EnableWindow(TRUE);
    // The pressed button is hidden at its skin position and the opposite one is already enabled,
    // so the next request can only be the other way.
    PlaceControl(IDC_SLIDE_OPEN, open.x, open.y, open.cx, open.cy, false);
    SetTimer(kSlideTimer, kSlideTimerMs);
}

void CDizudeDlg::OnSlideClose() {
    if (!IsSkinned() || !g_pSkinInfo)
        return;
    const SKIN_GROUP& close = g_pSkinInfo->m_SlideClose;
    // The panel is told to hide before the timer starts, unlike opening, which leaves both the
    // panel and m_bPanelShown alone.
    ShowStatusPanel(FALSE);
    m_bPanelShown = 0; // the play time goes at once
    if (CWnd* w = GetDlgItem(IDC_SLIDE_CLOSE))
        w->EnableWindow(FALSE);
    if (CWnd* w = GetDlgItem(IDC_SLIDE_OPEN))
        w->EnableWindow(TRUE);
    PlaceControl(IDC_SLIDE_CLOSE, close.x, close.y, close.cx, close.cy, false);
    // Same timer id as in OnSlideOpen, so a slide still running has its timer replaced, not
    // doubled; OnDestroy kills it.
    SetTimer(kSlideTimer, kSlideTimerMs);
}
