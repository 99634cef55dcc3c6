// The Search command: from live view to playback. It chooses the source (the connected site, or a
// local source picked in the source dialog), makes the window's one playback thread over it with a
// fresh audio output window, sets the play time to the site's last recorded minute (its present
// time when it has none), and switches the window to its search layout, with the search panel for
// sites new enough to have one.
#include "source/center/playback/windows/MainSearch.h"
#include "libs/playengine/VThreadPlay.h"
#include "platform/ui/Prompter.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/StationFlags.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/liveview/MosaicState.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/liveview/windows/MainLiveCalls.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/RecordedPeriods.h"
#include "source/center/playback/SearchPlayRules.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/windows/DizudePlaybackLink.h"
#include "source/center/playback/windows/SearchModeSelectDlg.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/playback/windows/SearchSliderState.h"
#include "source/center/session/CurrentSite.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/users/windows/PumpingCall.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// Decoder and output types of the now-screen store's recordings.
constexpr long kNowScreenDecoder = 121;
constexpr long kNowScreenOutput = 202;
// The byte of the login's 16-byte time-zone data that says whether the site keeps daylight time.
constexpr size_t kZoneDaylightByte = 12;
// The skin layout that shows Save, SaveCD and Print in the search layout instead of the date list.
constexpr LONG kLayoutKindTools = 68;

// The site's present time in its own zone when it tells it, else the station's: a search of the
// connected site starts there when the site has recorded nothing before it. Whether the site's
// clock reading is daylight time is the login's time-zone data's to say.
CVTime SiteNow(CServiceManager& session, const TIME_ZONE_INFORMATION* zone, const CVTime& station) {
    session.RequestSiteTime();
    uint8_t zoneData[16] = {};
    session.GetSiteTimeZone(zoneData);
    const int daylight = static_cast<int8_t>(zoneData[kZoneDaylightByte]);
    uint8_t block[CServiceManager::kDateTimeSize] = {};
    session.GetSiteDateTime(block);
    SYSTEMTIME site{};
    std::memcpy(&site, block, sizeof site);
    CVTime siteNow;
    if (site.wYear != 0 && siteNow.SetLocalTime(site.wYear, site.wMonth, site.wDay, site.wHour, site.wMinute,
                                                site.wSecond, 0, zone, daylight))
        return siteNow;
    return station;
}

// The camera list of a recording chosen in the source dialog: the cameras its record names, or,
// when it names none (a backup a site announced), those its store recorded from the moment it is
// played at, so that the chosen recording plays its own cameras. Empty when neither is known.
std::string RecordingCameraList(CVThreadPlay& thread, const std::string& history,
                                const std::string& cameras) {
    if (searchplay::ParseCameraList(cameras) != 0)
        return cameras;
    const std::optional<searchplay::JumpMoment> moment = searchplay::ParseJumpText(history);
    if (!moment)
        return {};
    const CVIFManager* site = thread.GetVSiteInformation();
    CVTime from;
    if (!from.SetLocalTime(moment->year, moment->month, moment->day, moment->hour, moment->minute,
                           moment->second, 0, site ? site->GetTimeZoneInfo() : nullptr, 1))
        return {};
    return searchplay::CameraListText(CPlaybackController::RecordedCameras(thread, from));
}

} // namespace

CMainSearch::CMainSearch(Window& window, PanelWindow& panelWindow, const Parts& parts)
    : m_window(window), m_panelWindow(panelWindow), m_parts(parts) {
    m_parts.link = std::make_unique<CDizudePlaybackLink>(*this, m_window, m_panelWindow, m_parts);
    // The play threads show their pictures in the live view's cells and report their times to
    // the playback part; the window only posts what a moved play time changes on its face.
    m_parts.playback.Connect(m_parts.link.get(), &m_parts.live.Viewers(),
                             [this](const CPlaybackPart::FrameTime& t) {
                                 if (t.moved)
                                     m_parts.link->PostMessage(WM_PLAYBACK_STATE, kPostTimeFields, 0);
                                 // The panel's time line follows the play time on the window's thread.
                                 if (t.panelTime)
                                     m_parts.link->PostMessage(WM_PLAYBACK_STATE, kPostPanelTime, 0);
                             });
    // The display window's playback cells drive the running thread through the part, which shares
    // the window's audio-play switch.
    m_parts.playback.ShareAudioSwitch(m_parts.audioPlaySwitch);
    m_parts.live.UsePlayback(&m_parts.playback);
    const auto map = [this](UINT id, std::function<void()> handler) {
        m_window.MapCommands(id, id, [h = std::move(handler)](UINT) { h(); });
    };
    map(IDC_SEARCH, [this] { OnSearch(); });
    m_window.MapCommands(IDC_DATE_SPINNER_FIRST, IDC_DATE_SPINNER_FIRST + 9,
                         [this](UINT id) { OnClockButton(static_cast<int>(id)); });
    map(IDC_DATE_LIST, [this] { OnDateList(); });
    map(IDC_SPEED_FIRST, [this] { OnSpeedButton(true); });
    map(IDC_SPEED_FIRST + 1, [this] { OnSpeedButton(false); });
    map(IDC_SPEED_FIRST + 2, [this] { OnDelayButton(true); });
    map(IDC_SPEED_FIRST + 3, [this] { OnDelayButton(false); });
    map(IDC_SHARP_RESET, [this] { OnResetPicture(); });
    map(IDC_OWN_SIZE, [this] { OnOwnSize(); });
    m_window.MapCommands(IDC_PLAY_FIRST, IDC_PLAY_FIRST + 6,
                         [this](UINT id) { OnPlayButton(static_cast<int>(id)); });
    m_window.MapCommands(IDC_SEARCH_CAMERA_FIRST, IDC_SEARCH_CAMERA_FIRST + 15, [this](UINT id) {
        OnSearchCameraButton(static_cast<int>(id) - IDC_SEARCH_CAMERA_FIRST);
    });
    for (int cell = 0; cell < searchplay::kCalendarCells; ++cell)
        map(static_cast<UINT>(searchplay::CalendarIdOfCell(cell)), [this, cell] { SelectCalendarDay(cell); });
    map(IDC_BACKUP, [this] { OnBackUpTools(); });
    map(IDC_SAVE_CD, [] {});
    map(IDC_SEARCH_SITE_UP, [this] { OnSearchSiteUp(); });
    map(IDC_SEARCH_SITE_DOWN, [this] { OnSearchSiteDown(); });
}

CMainSearch::~CMainSearch() = default;

CSearchPanelDlg* CMainSearch::Panel() const {
    return dynamic_cast<CSearchPanelDlg*>(m_parts.searchPanel);
}

void CMainSearch::EndSearchPlayback() {
    // A bookmark dialog works on the search: it ends with it.
    if (m_pOpenBookmarks && m_pOpenBookmarks->m_hWnd)
        m_pOpenBookmarks->EndDialog(0);
    if (m_parts.audioOut)
        m_parts.audioOut->CloseWave();
    // The thread's last calls reach the window: it stays served while the thread ends.
    m_parts.playback.End();
    if (m_parts.searchPanel) {
        CWnd* panel = m_parts.searchPanel;
        m_parts.searchPanel = nullptr;
        m_parts.playback.SetPanelExists(false);
        if (panel->m_hWnd)
            panel->DestroyWindow();
        delete panel;
    }
    if (m_parts.audioOut) {
        if (m_parts.audioOut->m_hWnd)
            m_parts.audioOut->DestroyWindow();
        m_parts.audioOut.reset();
    }
}

void CMainSearch::OnSearch() {
    CServiceManager* session = m_window.CurrentSite().session;
    const bool connected = session && session->IsConnected();
    if (!LeaveLiveForSearch(session, connected))
        return;
    if (!StartSearchPlayback(session, connected))
        return;
    const bool popup = m_parts.config.GetRenderMode() != 0;
    TurnViewersToPlayback(popup);
    // A site new enough for it searches through the panel (its version compared byte by byte).
    if (connected && searchplay::OpensSearchPanel(session->GetSiteVersion()))
        OpenSearchPanel(*session, popup);
    ShowSearchControls();
    PlayPendingMoments(connected);
}

bool CMainSearch::StartSearchPlayback(CServiceManager* session, bool connected) {
    // The search's thread over the connected site or a source chosen in the source dialog, with a
    // fresh audio window; it reads the part's pointer to it from its first call on.
    EndSearchPlayback();
    // A recording chosen in the source dialog limits the search cameras; the site's search does not.
    m_parts.recordCameras.clear();
    m_parts.audioOut = std::make_unique<liveview::CWaveOut>(nullptr, m_window.AudioOwner());
    std::unique_ptr<CVThreadPlay> made =
        connected ? m_parts.playback.MakeRemote(session, m_parts.config.GetSaveDrive()) : ChooseLocalSource();
    if (!made)
        return false;
    CVThreadPlay* thread = m_parts.playback.Take(std::move(made));
    thread->CreateVThread(0, 0);
    thread->SetWaterMarkCheck(m_parts.config.GetWatermarkProof() != 0);
    if (!connected)
        if (CSkinButton* search = m_window.GetSkinButton(IDC_SEARCH))
            search->ResetPress();
    const CVTime station = CVTime::GetTickCount();
    CVTime start = connected ? SiteNow(*session, m_parts.playback.TimeZone(), station) : station;
    // The site's present minute holds no recording yet: the search starts at the last minute the
    // site recorded, so the first moment shown, and the first period a backup offers, hold video.
    if (connected)
        if (const std::optional<CVTime> latest = recorded::LatestMinute(m_parts.playback.Controller(), start))
            start = *latest;
    if (m_window.IsSearchLayout())
        m_window.UpdateCameraTree();
    // The play time, speed 0, and the month's recorded days as the thread tells them.
    m_parts.playback.BeginSearch(start);
    if (connected)
        m_window.ShowControl(IDC_AUDIO_PLAY_SET, false);
    return true;
}

void CMainSearch::PlayPendingMoments(bool connected) {
    // A moment the command port asked for while it opened the layout: played from here.
    const std::string findTime = std::exchange(m_strPendingFindTime, {});
    const std::string findText = std::exchange(m_strPendingFindText, {});
    if (!findTime.empty() && !findText.empty())
        m_window.RunPendingFind(findText, findTime);
    // A backup period chosen in the source dialog starts playing at its moment.
    if (!connected && !m_strBackupHistory.empty()) {
        const std::string history = m_strBackupHistory;
        JumpToBackupMoment(history, 0);
        m_strBackupHistory.clear();
        m_strBackupCameras.clear();
    }
}

bool CMainSearch::LeaveLiveForSearch(CServiceManager* session, bool connected) {
    if (!m_window.IsSearchReady())
        return false;
    if (connected) {
        bool overlay = false;
        users_ui::CallPumping([&] { overlay = session->QueryTextOverlay(); });
        session->SetTextOverlayReply(overlay ? "TRUE" : "FALSE");
    }
    // A site that enforces user rights searches only with the search right of psa1.
    if (m_window.HasUserFile() && !(m_window.SitePsa1() & 0x0002))
        return false;
    if (m_bSearchBusy)
        return false;
    if (CSkinButton* search = m_window.GetSkinButton(IDC_SEARCH))
        search->ResetPress();
    // A search opened afresh remembers whether the live view ran, for the Close that ends it; a
    // search opened again within the layout (another site's) keeps what the first one found. A
    // search another program asked for took the live view down itself, or came before there was
    // one (a site connected straight into the search): its Close brings the site's live view.
    if (!m_window.IsSearchLayout())
        m_parts.mosaicBeforeSearch = g_bCurrentScreen != 0 || m_window.IsCarryingOutRequest();
    if (g_bCurrentScreen)
        m_window.RunCommand(IDC_CURRENT_SCREEN);
    g_MosaicState.SetCurrentScreen(false);
    return !m_parts.live.IsLeavingMosaic();
}

std::unique_ptr<CVThreadPlay> CMainSearch::ChooseLocalSource() {
    CSearchModeSelectDlg dialog(&m_window.Frame());
    m_strBackupHistory.clear();
    m_strBackupCameras.clear();
    dialog.SetPendingTexts(&m_strBackupHistory, &m_strBackupCameras);
    m_bSearchBusy = 1;
    const INT_PTR answer = dialog.DoModal();
    m_bSearchBusy = 0;
    if (answer != IDOK)
        return nullptr;
    GUID site{};
    CVUtil::StringToSUID(dialog.GetSite().c_str(), &site);
    const std::string folder = dialog.GetSiteFolder();
    uint8_t head[8];
    std::memcpy(head, &site, sizeof head);
    if (folder == "\\" || dialog.GetSite().empty() ||
        std::all_of(head, head + 8, [](uint8_t b) { return b == 0; }))
        return nullptr;
    CVIFManager info;
    info.ReadVIF(vdb::LocalPath(folder + "\\vsinfo.vif").string().c_str(), 0);
    std::unique_ptr<CVThreadPlay> made =
        m_parts.playback.MakeLocal(dialog.GetSourceKind(), folder, site, info);
    if (!made)
        return nullptr;
    made->AttachAudioOutput(m_parts.audioOut.get());
    if (dialog.GetSourceKind() == search_source::kKindNowScreen)
        made->ChangeDecompressType(kNowScreenDecoder, kNowScreenOutput);
    if (!made->IsReadControllerCreate())
        return nullptr;
    // Read before the thread runs, while nothing else reads its source.
    m_parts.recordCameras = RecordingCameraList(*made, m_strBackupHistory, m_strBackupCameras);
    return made;
}

void CMainSearch::TurnViewersToPlayback(bool popup) {
    // The still windows are laid out afresh for the search (the cell holders keep none of their
    // own, so nothing moves today).
    m_parts.live.Viewers().TileImageWindows();
    // The viewers show the playback from now on.
    if (!popup)
        CVideoDisplayDlg::SetOverlayMode(2);
    else {
        SetImageSource(2);
        if (g_pPopupFrame)
            g_pPopupFrame->SetLiveMode(false);
    }
    // The search's cameras, the hidden "Time" command, then the live viewers out of the way
    // until the first played pictures arrive.
    m_window.LiveCalls().ViewerSetCameras(m_parts.playback.SearchCameras());
    m_window.Frame().SendMessage(WM_COMMAND, IDC_PLAY_TIME, 0);
    m_window.LiveCalls().ViewersShow(false);
    m_window.LiveCalls().ViewersCloseAll();

    // Picture placement and the two knobs.
    m_parts.sliders.m_nSharpLevel = 100;
    if (m_parts.sliders.m_sizePicture.cx != 0 || m_parts.sliders.m_sizePicture.cy != 0)
        m_parts.sliders.m_sizePicture = CSize(360, 240);
    if (g_pSkinInfo) {
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        const SKIN_PLACE& area = skin.m_rcSearchVideo;
        m_parts.sliders.m_ptPicture = CPoint(area.x + area.cx / 2 - m_parts.sliders.m_sizePicture.cx / 2,
                                             area.y + area.cy / 2 - m_parts.sliders.m_sizePicture.cy / 2);
        m_parts.sliders.m_ptSharpKnob =
            CPoint(skin.m_ptSharpSlider.x + skin.m_nSliderWidth / 2 - skin.m_szSliderKnob.cx / 2,
                   skin.m_ptSharpSlider.y);
        m_parts.sliders.m_ptSizeKnob = CPoint(skin.m_ptSizeKnob.x, skin.m_ptSizeKnob.y);
    }
    m_parts.sliders.m_bSharpDrag = 0;
    m_parts.sliders.m_bSizeDrag = 0;
    // The first played picture of each cell lays the display out anew.
    if (!popup)
        if (CVideoDisplayDlg* display = m_parts.live.DisplayWindow()) {
            display->ForgetPictureSizes();
            m_window.Frame().Invalidate(FALSE);
        }
}

void CMainSearch::OpenSearchPanel(CServiceManager& session, bool popup) {
    m_parts.playback.SetSearchSite(session.GetVIFManager());
    // The panel is given the window's frame, the playback part, the facts and the viewers once.
    CDizudePlaybackLink& link = *m_parts.link;
    m_parts.searchPanel = new CSearchPanelDlg(link, m_parts.playback, link, link, &m_window.Frame());
    m_parts.playback.SetPanelExists(true);
    m_parts.searchPanel->ShowWindow(SW_SHOW);
    if (!popup) {
        if (CVideoDisplayDlg* display = m_parts.live.DisplayWindow())
            display->SetPackedMode(false);
    } else if (g_pPopupFrame) {
        g_pPopupFrame->SetFixedDivision(false);
    }
}

void CMainSearch::ShowSearchControls() {
    m_window.ShowSearchLayout();
    m_window.Frame().Invalidate(FALSE);
    if (m_window.IsSkinned() && g_pSkinInfo) {
        // One layout keeps the still tools in the search layout; the others the date list there.
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        const SKIN_GROUP& dates = skin.m_DateButton;
        m_window.SetButtonFace(IDC_DATE_LIST, dates.bx, dates.by, dates.cx, dates.cy);
        const bool tools = skin.m_nSkinStyle == kLayoutKindTools;
        for (int id : {IDC_SAVE_STILL, IDC_SAVE_CD, IDC_PRINT_STILL}) {
            const SKIN_GROUP& tool = skin.m_aToolButton[id - IDC_TOOL_FIRST];
            m_window.PlaceControl(id, tool.x, tool.y, tool.cx, tool.cy, tools);
        }
        m_window.PlaceControl(IDC_DATE_LIST, dates.x, dates.y, dates.cx, dates.cy, !tools);
        m_bBackUpTools = false;
        RefreshPlayDateTime();
        m_window.Frame().UpdateWindow();
        m_window.RunCommand(IDC_SLIDE_OPEN);
    }

    // The layout's Close has its place now: the panel leaves it uncovered.
    if (CSearchPanelDlg* panel = Panel())
        panel->RebuildRegion();

    m_parts.playback.SetSearchCameras(0);
    SetSearchCameras(0);
    m_window.ShowControl(IDC_CAPTION_CLOSE, false);
    m_window.ShowControl(IDC_MAXIMIZE, false);
}

LRESULT CMainSearch::OnPlaybackState(WPARAM kind, LPARAM value) {
    switch (kind) {
    case kPostTimeFields:
        InvalidatePlayTimeAreas();
        break;
    case kPostPlayButton: {
        const auto [which, state] = PostedPair::FromWord(value);
        const int id = which ? IDC_PLAY : IDC_BPLAY;
        if (CSkinButton* b = m_window.GetSkinButton(id); b && b->IsLatched() != (state != 0))
            b->SetLatched(state != 0);
        if (CSearchPanelDlg* panel = Panel())
            panel->CheckPlayButton(which, state);
        break;
    }
    case kPostFrameSkip:
        m_parts.playback.TakeFrameSkip();
        if (g_pSkinInfo) {
            const RECT r = g_pSkinInfo->m_rcSpeedStep;
            m_window.Frame().InvalidateRect(&r, FALSE);
        }
        break;
    case kPostCameraButtons:
        EnableSearchCameraButtons(value != 0);
        break;
    case kPostPanelPlayButton:
        if (CSearchPanelDlg* panel = Panel()) {
            const auto [which, state] = PostedPair::FromWord(value);
            panel->CheckPlayButton(which, state);
        }
        break;
    case kPostPanelTime:
        if (CSearchPanelDlg* panel = Panel())
            panel->SetCurrentTime(m_parts.playback.PlayTime(), 0);
        break;
    case kPostIndexProgress:
        if (CSearchPanelDlg* panel = Panel()) {
            const auto [phase, kindOfIndex] = PostedPair::FromWord(value);
            panel->IndexSearchProgress(phase, kindOfIndex, nullptr, nullptr, nullptr);
            if (phase == 1 && kindOfIndex == CThreadPlayCenterDizude::kProgressIdle)
                m_panelWindow.OnPlaybackIdle();
        }
        break;
    default:
        break;
    }
    return 0;
}
