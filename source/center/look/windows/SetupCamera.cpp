#include "source/center/look/windows/SetupCamera.h"

#include "platform/strings/CodePage.h"
#include "platform/strings/ResString.h"
#include "platform/ui/CustomDraw.h"
#include "platform/ui/DC.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Icon.h"
#include "platform/ui/Keys.h"
#include "source/center/look/windows/MainWindowLink.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

CSetupCamera* g_pSetupCamera = nullptr;

namespace {

constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Button, CSetupCamera::IDC_EXIT, 3, 268, 53, 14, "E&xit", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::TreeView, CSetupCamera::IDC_TREE, 3, 3, 53, 260, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_FULLROWSELECT},
};
constexpr ui::DlgTemplate kTemplate{CSetupCamera::IDD,      0,       0, 59,    285, nullptr,
                                    WS_POPUP | WS_DLGFRAME, nullptr, 0, kItems};

// Where the window stands, in screen pixels, by the screen and the main window's layout.
struct Placement {
    int x;
    int y;
    int cx;
    int cy;
    UINT show; // SWP_SHOWWINDOW, SWP_HIDEWINDOW or 0 (visibility unchanged)
};
constexpr Placement kBesideMain{CSetupCamera::kMainWidth, 0, 256, 768, 0};
constexpr Placement kSearchLayout{5, 77, 135, 486, SWP_HIDEWINDOW};
// At the right edge of a narrow screen (x from the screen's width).
constexpr int kEdgeInset = 5;
constexpr int kEdgeY = 20;
// Called up on a narrow screen: over the main window's right panel.
constexpr Placement kCalledUp{900, 197, 124, 566, SWP_SHOWWINDOW};
constexpr int kTreeInset = 3;
constexpr int kTreeBottomGap = 50;
constexpr int kExitFromBottom = 40;
constexpr int kExitWidth = 110;
constexpr int kExitHeight = 23;

// A site record's fixed fields.
constexpr size_t kSiteIdBound = sizeof(CSiteInfo::szSiteID);
constexpr size_t kCameraNameOffset = 16;
constexpr size_t kCameraNameBound = 14;
constexpr int kCameras = 16;
static_assert(kCameraNameOffset + kCameraNameBound * kCameras <= CSiteSetupStore::kHwSetupSize);

} // namespace

CSetupCamera::CSetupCamera() : CDialog(kTemplate, nullptr) {
    MapMessage(WM_CAMERA_TREE_UPDATE, &CSetupCamera::OnCameraTreeUpdate);
    MapCommand(IDC_EXIT, &CSetupCamera::OnExit);
    MapNotify(NM_CUSTOMDRAW, IDC_TREE, [this](NMHDR* hdr, LRESULT* result) { OnCustomDraw(hdr, result); });
}

BOOL CSetupCamera::Create(CWnd* parent) {
    return CDialog::Create(kTemplate, parent);
}

void CSetupCamera::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TREE, m_tree);
}

BOOL CSetupCamera::OnInitDialog() {
    CDialog::OnInitDialog();
    CDC display;
    if (display.CreateDC("DISPLAY", nullptr, nullptr, nullptr)) {
        m_nScreenWidth = display.GetDeviceCaps(HORZRES);
        m_nScreenHeight = display.GetDeviceCaps(VERTRES);
    }
    PlaceWindow();

    m_images.Create(16, 16, ILC_MASK, 0, 4);
    const HICON site = ui::LoadIconResource(kSiteIcon);
    for (int i = 0; i < 4; ++i)
        m_images.Add(site);
    m_images.Add(ui::LoadIconResource(kCameraIcon));
    m_images.SetBkColor(kImageBack);
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
    m_tree.SetBkColor(kTreeBack);
    m_tree.SetTextColor(kTreeText);

    if (g_pMainWindowLink)
        g_pMainWindowLink->SetCameraWindow(m_hWnd);
    SetDlgItemText(IDC_EXIT, LoadResString(IDS_EXIT).c_str());

    FillTree();
    ShowWindow(SW_SHOWNA);
    return TRUE;
}

bool CSetupCamera::IsSearchLayout() const {
    return g_pMainWindowLink && g_pMainWindowLink->IsSearchPanelShown();
}

BOOL CSetupCamera::PlaceWindow() {
    // Owned by the main window, it stands over it and goes behind other programs' windows with it
    // (a top-most window would cover them too); it never takes the activation from the main window.
    constexpr UINT kFlags = SWP_NOACTIVATE | SWP_NOZORDER;
    if (m_nScreenWidth > kMainWidth) {
        const Placement& p = kBesideMain;
        SetWindowPos(nullptr, p.x, p.y, p.cx, p.cy, kFlags | p.show);
        // Standing beside the main window for good, the window is all tree: the template's
        // narrow tree would cut the camera names.
        FillWithTree();
    } else if (IsSearchLayout()) {
        const Placement& p = kSearchLayout;
        SetWindowPos(nullptr, p.x, p.y, p.cx, p.cy, kFlags | p.show);
    } else {
        SetWindowPos(nullptr, m_nScreenWidth - kEdgeInset, kEdgeY, 0, 0,
                     kFlags | SWP_NOSIZE | SWP_HIDEWINDOW);
    }
    return TRUE;
}

void CSetupCamera::CallUp() {
    PlaceWindow();
    CRect client;
    if (m_nScreenWidth > kMainWidth) {
        FillWithTree();
        return;
    }
    if (IsSearchLayout())
        return; // PlaceWindow left it hidden at its search-layout place
    const Placement& p = kCalledUp;
    // Called up over the main window, whose video area it stands on.
    SetWindowPos(&wndTop, p.x, p.y, p.cx, p.cy, SWP_NOACTIVATE | p.show);
    GetClientRect(&client);
    m_tree.SetWindowPos(nullptr, kTreeInset, kTreeInset, client.Width() - 2 * kTreeInset,
                        client.Height() - kTreeBottomGap, SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* exitButton = GetDlgItem(IDC_EXIT))
        exitButton->SetWindowPos(nullptr, kTreeInset, client.bottom - kExitFromBottom, kExitWidth,
                                 kExitHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CSetupCamera::FillWithTree() {
    if (!m_tree.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    m_tree.SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* exitButton = GetDlgItem(IDC_EXIT))
        exitButton->ShowWindow(SW_HIDE);
}

void CSetupCamera::OnExit() {
    PlaceWindow();
}

LRESULT CSetupCamera::OnCameraTreeUpdate(WPARAM, LPARAM action) {
    switch (action) {
    case CAMERA_TREE_SHOW:
        ShowWindow(SW_SHOWNA);
        if (IsSearchLayout())
            FillTree();
        PlaceWindow();
        FillTree();
        break;
    case CAMERA_TREE_REFILL:
        FillTree();
        break;
    case CAMERA_TREE_REPAINT:
        m_tree.Invalidate();
        break;
    case CAMERA_TREE_CALL_UP:
        CallUp();
        break;
    case CAMERA_TREE_PLACE:
        PlaceWindow();
        break;
    default:
        break;
    }
    return 1;
}

void CSetupCamera::FillTree() {
    if (!m_tree.m_hWnd)
        return;
    m_tree.DeleteAllItems();
    // The stack is filled from slot 0 without gaps; nothing is listed while the current session
    // is down, as the sites' records are then not to be trusted. The window outlives every site:
    // each fill takes the current site afresh.
    const SiteHandle current = CurrentSiteHandle();
    for (int slot = 0; slot < kMaxSiteContexts; ++slot) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        if (!store || !current.session || !current.session->IsConnected())
            break;
        // The site ID fills its 8 bytes when it is 8 characters long, and the camera names their
        // 14: neither needs to end with a zero.
        std::string siteText = store->m_pSiteInfo
                                   ? plat::FixedFieldToUtf8(store->m_pSiteInfo->szSiteID, kSiteIdBound)
                                   : std::string();
        siteText += ' ';
        const HTREEITEM site =
            m_tree.InsertItem(siteText.c_str(), kSiteImage, kSiteSelectedImage, TVI_ROOT, TVI_LAST);
        m_tree.SetItemData(site, CSiteTreeCtrl::kSiteItemData);
        for (int camera = 0; camera < kCameras; ++camera) {
            if (store->m_abHwSetup[camera] == 0)
                continue;
            const auto* name = reinterpret_cast<const char*>(store->m_abHwSetup + kCameraNameOffset +
                                                             kCameraNameBound * camera);
            const std::string cameraText = plat::FixedFieldToUtf8(name, kCameraNameBound);
            const HTREEITEM row =
                m_tree.InsertItem(cameraText.c_str(), kCameraImage, kCameraImage, site, TVI_LAST);
            m_tree.SetItemData(row, static_cast<uintptr_t>(slot * CSiteTreeCtrl::kSlotFactor + camera));
        }
    }
}

void CSetupCamera::OnCustomDraw(NMHDR* hdr, LRESULT* result) {
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
    *result = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        if (m_tree.GetCount() > 0)
            *result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT)
        return;
    const auto data = static_cast<uintptr_t>(draw->nmcd.lItemlParam);
    if (data == CSiteTreeCtrl::kSiteItemData)
        return;
    const int slot = static_cast<int>(data / CSiteTreeCtrl::kSlotFactor);
    const int camera = static_cast<int>(data % CSiteTreeCtrl::kSlotFactor);
    if (camera >= kCameras)
        return;
    const uint16_t mask = CSiteTreeCtrl::ShownCameraMask(slot);
    draw->clrText = (mask & (1u << camera)) ? kShownCamera : kOtherCamera;
}

void CSetupCamera::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_ESCAPE && m_tree.IsDragging()) {
        CancelDragDrop();
        return;
    }
    CDialog::OnKeyDown(ch, repeat, flags);
}

void CSetupCamera::OnDestroy() {
    if (g_pMainWindowLink && g_pMainWindowLink->GetCameraWindow() == m_hWnd)
        g_pMainWindowLink->SetCameraWindow(nullptr);
    CDialog::OnDestroy();
}
