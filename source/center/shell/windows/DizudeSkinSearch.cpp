// The search layout: the search background, the playback buttons and spinners, the search camera
// row, and the status panel that slides down under the search panel with its date spinners and
// month calendar.
#include "source/center/shell/windows/DizudeSkinDlg.h"

#include "source/center/common/StationFlags.h"
#include "source/center/look/SkinInfo.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace {

bool IsFourCameraModel(int model) {
    return model == 1004 || model == 4000;
}

// How far the search camera row goes for a site model, by edition. Unlike the live row, the
// lite edition's limits compare the model for equality.
enum class SearchLimit {
    Always,
    NotFourCamera, // hidden for models 1004 and 4000
    NotFourOr1006, // hidden for 1004, 4000 and exactly 1006
    NotFourOr1010, // hidden for 1004, 4000 and exactly 1010
};
struct SearchCameraLimit {
    int firstCamera; // 0-based, inclusive
    int lastCamera;
    SearchLimit full;
    SearchLimit lite;
    bool shiftedForFour; // moved by the four-camera shift for models 1004 and 4000
};
constexpr SearchCameraLimit kSearchCameraLimits[] = {
    {0, 3, SearchLimit::Always, SearchLimit::Always, true},
    {4, 5, SearchLimit::NotFourCamera, SearchLimit::Always, false},
    {6, 9, SearchLimit::NotFourCamera, SearchLimit::NotFourOr1006, false},
    {10, 15, SearchLimit::NotFourCamera, SearchLimit::NotFourOr1010, false},
};

bool Allows(SearchLimit limit, int model) {
    switch (limit) {
    case SearchLimit::Always:
        return true;
    case SearchLimit::NotFourCamera:
        return !IsFourCameraModel(model);
    case SearchLimit::NotFourOr1006:
        return !IsFourCameraModel(model) && model != 1006;
    case SearchLimit::NotFourOr1010:
        return !IsFourCameraModel(model) && model != 1010;
    }
    return true;
}

const SearchCameraLimit& LimitOf(int camera) {
    for (const SearchCameraLimit& limit : kSearchCameraLimits)
        if (camera >= limit.firstCamera && camera <= limit.lastCamera)
            return limit;
    return kSearchCameraLimits[0];
}

// Where "AllS" stands, by edition and model.
enum class AllSearchAt { AfterCamera, AtCamera };
struct AllSearchPlace {
    bool lite;
    bool (*matches)(int model);
    AllSearchAt at;
    int camera; // 0-based
    bool shifted;
};
constexpr AllSearchPlace kAllSearchPlaces[] = {
    {false, IsFourCameraModel, AllSearchAt::AfterCamera, 3, true},
    {true, IsFourCameraModel, AllSearchAt::AfterCamera, 5, true},
    {true, [](int model) { return model == 1010; }, AllSearchAt::AtCamera, 10, false},
};
constexpr int kAllSearchGap = 3;

// The recording's camera list: ":0:3" names cameras 1 and 4. Each item is the text after a colon
// up to the next colon or the end; a text that is not a number counts as 0. A number outside 0-15
// (a negative one too) answers -1: it has no button.
std::vector<std::string> SplitCameraList(std::string_view list) {
    std::vector<std::string> items;
    size_t colon = list.find(':');
    while (colon != std::string_view::npos) {
        const size_t next = list.find(':', colon + 1);
        items.emplace_back(list.substr(colon + 1, next == std::string_view::npos ? next : next - colon - 1));
        colon = next;
    }
    return items;
}

int CameraNumber(const std::string& item) {
    size_t start = 0;
    while (start < item.size() && (item[start] == ' ' || item[start] == '\t'))
        ++start;
    if (start < item.size() && item[start] == '+')
        ++start;
    long value = 0;
    const auto result = std::from_chars(item.data() + start, item.data() + item.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return -1;
    if (result.ec != std::errc{})
        return 0;
    return value < 0 || value >= kSkinCameras ? -1 : static_cast<int>(value);
}

// Log list colours of the search layout.
constexpr COLORREF kLogListBack = RGB(83, 88, 94);
constexpr COLORREF kLogListText = RGB(255, 255, 200);

} // namespace

void CDizudeSkinDlg::ShowSearchLayout(BOOL show) {
    if (!g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    const bool s = show != 0;
    const bool l = !s;
    const int oem = GetOemType();
    const bool lanMode = IsLanMode();
    const bool connected = currentsite::IsSessionConnected();

    // 1. The flags; back in the live layout the rows return.
    if (s) {
        m_bSearchLayout = 1;
        m_Notices.Tell(CMainWindowNotices::LayoutChanged{true});
    } else {
        m_bSearchLayout = 0;
        m_Notices.Tell(CMainWindowNotices::LayoutChanged{false});
        ShowCameraButtons(TRUE, currentsite::PresentCameraMask(), 0);
    }

    // 2. and 3. The column, the help buttons and the top tools.
    PlaceGroup(IDC_SEARCH, skin.m_Search, l);
    const RECT& bar = skin.m_rcProgress;
    if (m_bRunFromCd) {
        PlaceControl(IDC_PROGRESS, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, false);
        PlaceGroup(IDC_CURRENT_SCREEN, skin.m_CurrentScreen, false);
        PlaceGroup(IDC_SETUP, skin.m_Setup, false);
        PlaceGroup(IDC_ABOUT, skin.m_About, false);
        PlaceGroup(IDC_HELP, skin.m_Help, false);
        const SKIN_PLACE& log = skin.m_rcShowLogCd;
        PlaceControl(IDC_SHOW_LOG, log.x, log.y, log.cx, log.cy, false);
        for (int n = 0; n < SKIN_TOP_TOOLS; ++n)
            PlaceGroup(IDC_TOP_TOOL_FIRST + n, skin.m_aTopTool[n], false);
    } else {
        PlaceControl(IDC_PROGRESS, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, l);
        PlaceGroup(IDC_CURRENT_SCREEN, skin.m_CurrentScreen, l);
        PlaceGroup(IDC_SETUP, skin.m_Setup, l);
        PlaceGroup(IDC_ABOUT, skin.m_About, l);
        PlaceGroup(IDC_HELP, skin.m_Help, l);
        if (oem == OEM_202)
            PlaceGroup(IDC_SHOW_LOG, skin.m_ShowLog, l);
        for (int n = 0; n < SKIN_TOP_CENTRAL_WORK; ++n)
            PlaceGroup(IDC_TOP_TOOL_FIRST + n, skin.m_aTopTool[n], l);
        PlaceGroup(IDC_TOP_TOOL_FIRST + SKIN_TOP_CENTRAL_WORK, skin.m_aTopTool[SKIN_TOP_CENTRAL_WORK],
                   l && IsCentralStation());
    }

    // 4. The site list, in the search layout's colours.
    const SKIN_PLACE& list = skin.m_rcLogList;
    PlaceControl(IDC_SITE_LIST, skin.m_ptLogListSearch.x, oem == OEM_202 ? skin.m_nLogListYOem202 : list.y,
                 list.cx, list.cy, !m_bRunFromCd && lanMode && l);
    m_listSites.SetBkColor(kLogListBack);
    m_listSites.SetTextBkColor(kLogListBack);
    m_listSites.SetTextColor(kLogListText);

    // 5. to 7.
    PlaceGroup(IDC_SHOW_TREE, skin.m_ShowTree, !m_bRunFromCd && l);
    if (!IsConnectHeld())
        PlaceGroup(IDC_CONNECT, skin.m_Connect, !m_bRunFromCd && l && !g_bCommandLineConnect);
    const bool siteSteps = !m_bRunFromCd && lanMode && !g_bCommandLineConnect && l;
    PlaceGroup(IDC_DISCONNECT, skin.m_Disconnect, siteSteps);
    PlaceGroup(IDC_SITE_UP, skin.m_SiteUp, siteSteps);
    PlaceGroup(IDC_SITE_DOWN, skin.m_SiteDown, siteSteps);

    // 8. Full screen: at its search place in the search layout (its live place there lies over
    // search camera buttons 10 and 11), at its live place while a connected site's search panel
    // is up outside it.
    const SKIN_GROUP& full = skin.m_FullScreen;
    if (!g_bCommandLineConnect && connected && m_pSearchPanel && !s)
        PlaceGroup(IDC_FULL_SCREEN, full, true);
    else if (!g_bCommandLineConnect && s)
        PlaceControl(IDC_FULL_SCREEN, skin.m_ptFullScreenSearch.x, skin.m_ptFullScreenSearch.y, full.cx,
                     full.cy, true);
    else
        ShowControl(IDC_FULL_SCREEN, false);

    // 9. and 10. Spinners, playback buttons and picture tools.
    for (int n = 0; n < SKIN_DATE_SPINNERS; ++n)
        PlaceGroup(IDC_DATE_SPINNER_FIRST + n, skin.m_aDateSpinner[n], false);
    for (int n = 0; n < SKIN_SPEED_SPINNERS; ++n)
        PlaceGroup(IDC_SPEED_FIRST + n, skin.m_aSpeedSpinner[n], s);
    for (int n = 0; n < SKIN_PLAY_BUTTONS; ++n)
        PlaceGroup(IDC_PLAY_FIRST + n, skin.m_aPlayButton[n], s);
    for (int n = 0; n < SKIN_TOOL_BUTTONS; ++n)
        PlaceGroup(IDC_TOOL_FIRST + n, skin.m_aToolButton[n], false);
    PlaceGroup(IDC_BACKUP, skin.m_BackUp, s);
    // The date list belongs to the search layout (Search shows it).
    if (!s)
        ShowControl(IDC_DATE_LIST, false);

    // 11. The search site buttons.
    const bool searchSites = !m_bRunFromCd && connected && s;
    const POINT up = searchSites ? skin.m_ptSearchSiteUp : skin.m_ptSearchSiteUpHidden;
    const POINT down = searchSites ? skin.m_ptSearchSiteDown : skin.m_ptSearchSiteDownHidden;
    PlaceControl(IDC_SEARCH_SITE_UP, up.x, up.y, skin.m_SiteUp.cx, skin.m_SiteUp.cy, searchSites);
    PlaceControl(IDC_SEARCH_SITE_DOWN, down.x, down.y, skin.m_SiteDown.cx, skin.m_SiteDown.cy, searchSites);

    // 12. The divisions.
    for (int n = 0; n < 3; ++n)
        PlaceControl(IDC_DIVISION_4 + n, skin.m_ptDivision.x, skin.m_ptDivision.y, skin.m_szDivision.cx,
                     skin.m_szDivision.cy, false);

    // 13. The search camera row and "AllS" by the model and the edition.
    const int model = currentsite::SiteModel();
    const bool lite = IsLiteType() != 0;
    const POINT shift = skin.m_ptFourCameraShift;
    auto cameraPlace = [&](int n) {
        const SKIN_GROUP& g = skin.m_aSearchCameraButton[n];
        const bool shifted = LimitOf(n).shiftedForFour && IsFourCameraModel(model);
        return POINT{g.x + (shifted ? shift.x : 0), g.y + (shifted ? shift.y : 0)};
    };
    for (int n = 0; n < kSkinCameras; ++n) {
        const SearchCameraLimit& limit = LimitOf(n);
        const POINT at = cameraPlace(n);
        const SKIN_GROUP& g = skin.m_aSearchCameraButton[n];
        PlaceControl(IDC_SEARCH_CAMERA_FIRST + n, at.x, at.y, g.cx, g.cy,
                     s && Allows(lite ? limit.lite : limit.full, model));
    }
    const SKIN_GROUP& last = skin.m_aSearchCameraButton[kSkinCameras - 1];
    POINT all = {last.x + last.cx + kAllSearchGap, last.y};
    for (const AllSearchPlace& place : kAllSearchPlaces)
        if (place.lite == lite && place.matches(model)) {
            const SKIN_GROUP& g = skin.m_aSearchCameraButton[place.camera];
            all =
                place.at == AllSearchAt::AtCamera ? POINT{g.x, g.y} : POINT{g.x + g.cx + kAllSearchGap, g.y};
            if (place.shifted)
                all = {all.x + shift.x, all.y + shift.y};
            break;
        }
    PlaceControl(IDC_ALL_SEARCH_CAMERAS, all.x, all.y, skin.m_szAllSearchCamera.cx,
                 skin.m_szAllSearchCamera.cy, s);

    // 14. "Audio Play Set" and "Close" in the faces of the layout.
    if (s) {
        SetButtonFace(IDC_AUDIO_PLAY_SET, skin.m_AudioPlay.bx, skin.m_AudioPlay.by, skin.m_szAudioPlayCell.cx,
                      skin.m_szAudioPlayCell.cy);
        // A shown search panel stands over this Close with its own Close in its place.
        const bool panelShown = m_pSearchPanel && m_pSearchPanel->m_hWnd && m_pSearchPanel->IsWindowVisible();
        const SKIN_GROUP& close = skin.m_CloseSearch;
        SetButtonFace(IDC_MAIN_CLOSE, close.bx, close.by, close.cx, close.cy);
        PlaceGroup(IDC_MAIN_CLOSE, close, !panelShown);
    } else {
        const SKIN_GROUP& close = skin.m_CloseLive;
        SetButtonFace(IDC_MAIN_CLOSE, close.bx, close.by, close.cx, close.cy);
        PlaceGroup(IDC_MAIN_CLOSE, close, true);
    }

    // 15. and 16. The slide arrows; "Audio Play Set" for local playback.
    PlaceGroup(IDC_SLIDE_OPEN, skin.m_SlideOpen, s);
    PlaceGroup(IDC_SLIDE_CLOSE, skin.m_SlideClose, false);
    PlaceGroup(IDC_AUDIO_PLAY_SET, skin.m_AudioPlay, s && !connected);

    // 17. A recording limits the cameras to those it holds. Only cameras 0-15 have buttons: any
    // other number, a negative one included, is passed over.
    if (s && !m_strRecordCameras.empty()) {
        for (int n = 0; n < kSkinCameras; ++n)
            ShowControl(IDC_SEARCH_CAMERA_FIRST + n, false);
        ShowControl(IDC_ALL_SEARCH_CAMERAS, false);
        const std::vector<std::string> items = SplitCameraList(m_strRecordCameras);
        for (const std::string& item : items) {
            const int camera = CameraNumber(item);
            if (camera < 0 || camera >= kSkinCameras)
                continue;
            ShowControl(IDC_SEARCH_CAMERA_FIRST + camera, true);
        }
        g_MosaicState.SetFirstSearchCamera(items.size() == 1 ? items.front() : std::string());
    }

    // 18. and 19.
    if (s)
        g_nSearchLayoutCount = 0;
    ShowStatusPanel(FALSE);
    Invalidate(TRUE);
}

void CDizudeSkinDlg::ShowStatusPanel(BOOL show) {
    if (!g_pSkinInfo)
        return;
    const tagSKIN_INFO& skin = *g_pSkinInfo;
    // The year, month, hour and minute spinners; the day is the calendar's.
    for (int n = 0; n < SKIN_DATE_SPINNERS; ++n) {
        const bool day = n == SKIN_DAY_UP || n == SKIN_DAY_DOWN;
        PlaceGroup(IDC_DATE_SPINNER_FIRST + n, skin.m_aDateSpinner[n], show && !day);
    }
    const std::span<const int> days = CalendarCellIds();
    for (size_t k = 0; k < days.size(); ++k)
        PlaceControl(days[k], skin.m_ptCalendar.x + skin.m_szCalendarCell.cx * static_cast<int>(k % 7),
                     skin.m_ptCalendar.y + skin.m_szCalendarCell.cy * static_cast<int>(k / 7),
                     skin.m_szCalendarCell.cx, skin.m_szCalendarCell.cy, show != 0);
}
