// The main window's smaller camera, rights and notice handlers: the two select-all camera buttons,
// the rights of the connected site's auto-login user, the user file, the log list, a site's
// location for printing, and the notices of other windows.
#include "source/center/shell/windows/DizudeDlg.h"

#include "platform/base/FileLookup.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/WaitNoticeDlg.h"
#include "source/center/liveview/windows/PopupViewerFrame.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr UINT IDS_CONNECT_FIRST = 9593;   // "Please connect to a server !"
constexpr UINT IDS_LOG_LIST_WAIT = 9594;   // "Downloading the log list, Please wait!"
constexpr UINT IDS_LOG_LIST_FAILED = 9595; // "Program can not get the log file list ..."

// The site information record: the location stands at offset 8, at most 40 characters.
constexpr size_t kSysInfoReadSize = 1215;
constexpr size_t kLocationOffset = 8;
constexpr size_t kLocationSize = 40;
constexpr const char* kNotFound = "Not found";
constexpr const char* kSitesFolder = "\\Dizude\\";

std::string Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

// --- the select-all buttons ---

void CDizudeDlg::OnAllCameras() {
    const SiteHandle site = CurrentSiteHandle();
    CSkinButton* all = GetSkinButton(IDC_ALL_CAMERAS);
    if (!all)
        return;
    if (g_bCurrentScreen) {
        // The mosaic keeps its cameras: All goes back to what the site shows, and says why.
        const WORD full = currentsite::ModelCameraMask(currentsite::SiteModel());
        all->SetLatched(site.store && (site.store->m_wCameraMask1 & full) == full);
        TellWhyNothingChanged(LoadResString(IDS_CAMERAS_IN_MOSAIC).c_str());
        return;
    }
    const bool latched = all->IsLatched();
    const WORD present = currentsite::PresentCameraMask();
    for (int i = 0; i < 16; ++i) {
        if (!(present & (1u << i)))
            continue;
        CSkinButton* button = GetSkinButton(IDC_CAMERA_FIRST + i);
        if (button && button->IsLatched() != latched) {
            button->SetLatched(latched);
            RunCommand(IDC_CAMERA_FIRST + i);
        }
    }
}

void CDizudeDlg::OnAllSearchCameras() {
    CSkinButton* all = GetSkinButton(IDC_ALL_SEARCH_CAMERAS);
    if (!all)
        return;
    const bool latched = all->IsLatched();
    for (int i = 0; i < 16; ++i) {
        CSkinButton* button = GetSkinButton(IDC_SEARCH_CAMERA_FIRST + i);
        if (button && button->IsLatched() != latched) {
            button->SetLatched(latched);
            RunCommand(IDC_SEARCH_CAMERA_FIRST + i);
        }
    }
}

// --- the auto-login user's rights ---

// The rights of the current site's auto-login user, looked up by the store's site ID; false when
// no site is connected.
bool CDizudeDlg::CurrentSiteRights(AUTOLINK_RIGHTS& rights) {
    const SiteHandle site = CurrentSiteHandle();
    if (!currentsite::IsSessionConnected())
        return false;
    std::string id;
    if (site.store && site.store->m_pSiteInfo) {
        const char* field = site.store->m_pSiteInfo->szSiteID;
        id.assign(field, strnlen(field, sizeof site.store->m_pSiteInfo->szSiteID));
    }
    if (!GetAutoLinkRights(id, rights))
        rights = AUTOLINK_RIGHTS{}; // no entry: no rights
    return true;
}

int CDizudeDlg::GetSiteCamState() {
    AUTOLINK_RIGHTS rights;
    return CurrentSiteRights(rights) ? rights.camState : -1;
}

int CDizudeDlg::GetSitePsa() {
    AUTOLINK_RIGHTS rights;
    return CurrentSiteRights(rights) ? rights.psa : -1;
}

int CDizudeDlg::GetSitePsa1() {
    AUTOLINK_RIGHTS rights;
    return CurrentSiteRights(rights) ? rights.psa1 : -1;
}

int CDizudeDlg::CheckPsa1Right(int) {
    return GetSitePsa1() & kPsa1ZoneEdit;
}

bool CDizudeDlg::HasUserFile() {
    const SiteHandle site = CurrentSiteHandle();
    if (!site.session)
        return false;
    const bool noExpiryList =
        site.slot >= 0 && site.slot < kMaxSiteContexts && g_anSiteExpiryState[site.slot] == 0;
    const char* name = GetOemType() == OEM_202 || noExpiryList ? "user.dat" : "user_org.dat";
    std::error_code error;
    return std::filesystem::is_regular_file(LocalFilePath(site.session->GetSiteFolder() + name), error);
}

// --- the log list ---

void CDizudeDlg::OnShowLog() {
    const SiteHandle site = CurrentSiteHandle();
    if (!currentsite::IsSessionConnected()) {
        MessageBox(LoadResString(IDS_CONNECT_FIRST));
        return;
    }
    // The log viewer is the View Log right of psa.
    const int psa = GetSitePsa();
    if (psa < 0 || !(psa & PSA_VIEW_LOG))
        return;
    const std::string folder = site.session->GetSiteFolder() + "logs\\";
    CWaitNoticeDlg notice(this);
    notice.Create(this);
    notice.SetText(LoadResString(IDS_LOG_LIST_WAIT));
    notice.ShowWindow(SW_SHOW);
    bool fetched = false;
    CServiceManager* session = site.session;
    CallPumping([&] { fetched = session->FetchLogList("loglist.ini", folder); });
    notice.DestroyWindow();
    if (fetched)
        OpenLogViewer();
    else
        MessageBox(LoadResString(IDS_LOG_LIST_FAILED));
}

// --- a site's location ---

std::string CDizudeDlg::GetSiteLocation(std::string_view siteFolderName) {
    // The name comes from the site list: it must stay one folder below the sites' folder.
    const std::string name = Trim(siteFolderName);
    const auto folder = plat::SafeJoin(LocalFilePath(GetAppDirectory() + kSitesFolder), name);
    if (!folder)
        return kNotFound;
    std::ifstream file(plat::ResolveBelow(*folder, "SysInfo.dat"), std::ios::binary);
    if (!file)
        return kNotFound;
    char record[kSysInfoReadSize] = {};
    file.read(record, sizeof record);
    if (static_cast<size_t>(file.gcount()) <= kLocationOffset)
        return kNotFound;
    const char* location = record + kLocationOffset;
    return std::string(location, strnlen(location, kLocationSize));
}

void CDizudeDlg::SendPtzAuxCommand(int32_t id, const std::string& text, int32_t parameter) {
    const SiteHandle site = CurrentSiteHandle();
    if (CServiceManager* session = site.session)
        CallPumping([&] { session->SendCommandEx(id, text, parameter); });
}

// --- notices ---

LRESULT CDizudeDlg::OnBookmarks(WPARAM, LPARAM) {
    if (m_pSearchPanel)
        m_pSearchPanel->EnableWindow(FALSE);
    LiveCalls().EnableVideoWindow(false);
    RunBookmarkDialog();
    if (m_pSearchPanel)
        m_pSearchPanel->EnableWindow(TRUE);
    LiveCalls().EnableVideoWindow(true);
    return 0;
}

LRESULT CDizudeDlg::OnSetUserCheck(WPARAM wParam, LPARAM) {
    m_bCheckUserExpiry = wParam != 0 ? 1 : 0;
    return 0;
}

LRESULT CDizudeDlg::OnActivateMessage(WPARAM wParam, LPARAM) {
    // Activated other than by a click: the popup viewers' frame, which may lie over the main
    // window, is painted afresh.
    if (LOWORD(wParam) == WA_ACTIVE)
        if (CPopupViewerFrame* frame = m_LiveView.Viewers().GetFrame(); frame && frame->m_hWnd)
            frame->InvalidateFrame(true);
    return 0;
}

LRESULT CDizudeDlg::OnViewerCellSelected(WPARAM wParam, LPARAM) {
    if (!g_pSkinInfo)
        return 0;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    LONG knobX = skin.m_ptSharpSlider.x + skin.m_nSliderWidth / 2;
    if (!IsSkinned())
        knobX -= skin.m_szSliderKnob.cx / 2;
    Sliders().m_ptSharpKnob = CPoint(knobX, skin.m_ptSharpSlider.y);
    Sliders().m_ptSizeKnob = CPoint(skin.m_ptSizeSlider.x, skin.m_ptSizeSlider.y);
    Sliders().m_nSharpLevel = 100;
    for (const POINT& origin : {skin.m_ptSharpSlider, skin.m_ptSizeSlider}) {
        const CRect area(origin.x, origin.y, origin.x + skin.m_nSliderWidth,
                         origin.y + skin.m_szSliderKnob.cy);
        InvalidateRect(&area, FALSE);
    }
    // The cell that left the zoom gets its picture back unadjusted.
    const int cell = static_cast<int>(wParam);
    if (cell != -1)
        if (CPopupViewerFrame* frame = m_LiveView.Viewers().GetFrame(); frame && frame->m_hWnd)
            frame->RestoreCell(cell);
    return 0;
}
