// The Search command: from live view to playback. It chooses the source (the connected site, or a
// local source picked in the source dialog), makes the window's one playback thread over it with a
// fresh audio output window, sets the play time to the site's last recorded minute (its present
// time when it has none), and switches the window to its search layout, with the search panel for
// sites new enough to have one.
#include "source/center/shell/windows/MainSearch.h"
#include "libs/playengine/VThreadPlay.h"
#include "platform/ui/Prompter.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "source/center/common/StationFlags.h"
#include "source/center/liveview/windows/PopupImageViewer.h"
#include "source/center/liveview/windows/PopupViewerManager.h"
#include "source/center/liveview/windows/SingleWindowDisplay.h"
#include "source/center/liveview/windows/VideoDisplayDlg.h"
#include "source/center/liveview/windows/WaveOut.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/playback/RecordedPeriods.h"
#include "source/center/playback/ThreadPlayCenterDizude.h"
#include "source/center/playback/windows/SearchModeSelectDlg.h"
#include "source/center/playback/windows/SearchPanelDlg.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include "source/center/connect/windows/MainConnect.h"
#include "source/center/shell/windows/DizudeLiveLink.h"
#include "source/center/shell/windows/DizudePlaybackLink.h"
#include "source/center/shell/windows/MainCommandPort.h"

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

CMainSearch::CMainSearch(CDizudeDlg& dlg) : m_dlg(dlg) {
    m_dlg.m_pPlaybackLink = std::make_unique<CDizudePlaybackLink>(
        m_dlg,
        CDizudePlaybackLink::Shared{m_dlg.m_ClientConfig, m_dlg.m_pSearchPanel, m_dlg.m_nAudioPlaySwitch});
    // The play threads show their pictures in the live view's cells and report their times to
    // the playback part; the window only posts what a moved play time changes on its face.
    m_dlg.m_Playback.Connect(
        m_dlg.m_pPlaybackLink.get(), &m_dlg.m_LiveView.Viewers(), [this](const CPlaybackPart::FrameTime& t) {
            if (t.moved)
                m_dlg.m_pPlaybackLink->PostMessage(WM_PLAYBACK_STATE, CDizudePlaybackLink::kPostTimeFields,
                                                   0);
            // The panel's time line follows the play time on the window's thread.
            if (t.panelTime)
                m_dlg.m_pPlaybackLink->PostMessage(WM_PLAYBACK_STATE, CDizudePlaybackLink::kPostPanelTime, 0);
        });
    // The display window's playback cells drive the running thread through the part, which shares
    // the window's audio-play switch.
    m_dlg.m_Playback.ShareAudioSwitch(m_dlg.m_nAudioPlaySwitch);
    m_dlg.m_LiveView.UsePlayback(&m_dlg.m_Playback);
    m_dlg.MapCommand(IDC_SEARCH, [this] { OnSearch(); });
    m_dlg.MapCommandRange(IDC_DATE_SPINNER_FIRST, IDC_DATE_SPINNER_FIRST + 9,
                          [this](UINT id) { OnClockButton(static_cast<int>(id)); });
    m_dlg.MapCommand(IDC_DATE_LIST, [this] { OnDateList(); });
    m_dlg.MapCommand(IDC_SPEED_FIRST, [this] { OnSpeedButton(true); });
    m_dlg.MapCommand(IDC_SPEED_FIRST + 1, [this] { OnSpeedButton(false); });
    m_dlg.MapCommand(IDC_SPEED_FIRST + 2, [this] { OnDelayButton(true); });
    m_dlg.MapCommand(IDC_SPEED_FIRST + 3, [this] { OnDelayButton(false); });
    m_dlg.MapCommand(IDC_SHARP_RESET, [this] { OnResetPicture(); });
    m_dlg.MapCommand(IDC_OWN_SIZE, [this] { OnOwnSize(); });
    m_dlg.MapCommandRange(IDC_PLAY_FIRST, IDC_PLAY_FIRST + 6,
                          [this](UINT id) { OnPlayButton(static_cast<int>(id)); });
    m_dlg.MapCommandRange(IDC_SEARCH_CAMERA_FIRST, IDC_SEARCH_CAMERA_FIRST + 15, [this](UINT id) {
        OnSearchCameraButton(static_cast<int>(id) - IDC_SEARCH_CAMERA_FIRST);
    });
    for (int cell = 0; cell < searchplay::kCalendarCells; ++cell)
        m_dlg.MapCommand(static_cast<UINT>(searchplay::CalendarIdOfCell(cell)),
                         [this, cell] { SelectCalendarDay(cell); });
    m_dlg.MapCommand(IDC_BACKUP, [this] { OnBackUpTools(); });
    m_dlg.MapCommand(IDC_SAVE_CD, [] {});
    m_dlg.MapCommand(IDC_SEARCH_SITE_UP, [this] { OnSearchSiteUp(); });
    m_dlg.MapCommand(IDC_SEARCH_SITE_DOWN, [this] { OnSearchSiteDown(); });
    m_dlg.MapMessage(WM_PLAYBACK_STATE, [this](WPARAM w, LPARAM l) { return OnPlaybackState(w, l); });
}

CMainSearch::~CMainSearch() = default;

void CMainSearch::EndSearchPlayback() {
    // A bookmark dialog works on the search: it ends with it.
    if (m_pOpenBookmarks && m_pOpenBookmarks->m_hWnd)
        m_pOpenBookmarks->EndDialog(0);
    if (m_dlg.m_pAudioOut)
        m_dlg.m_pAudioOut->CloseWave();
    // The thread's last calls reach the window: it stays served while the thread ends.
    m_dlg.m_Playback.End();
    if (m_dlg.m_pSearchPanel) {
        CWnd* panel = m_dlg.m_pSearchPanel;
        m_dlg.m_pSearchPanel = nullptr;
        m_dlg.m_Playback.SetPanelExists(false);
        if (panel->m_hWnd)
            panel->DestroyWindow();
        delete panel;
    }
    if (m_dlg.m_pAudioOut) {
        if (m_dlg.m_pAudioOut->m_hWnd)
            m_dlg.m_pAudioOut->DestroyWindow();
        m_dlg.m_pAudioOut.reset();
    }
}

void CMainSearch::OnSearch() {
    CServiceManager* session = g_pCurSession;
    const bool connected = session && session->IsConnected();
    if (!LeaveLiveForSearch(session, connected))
        return;
    if (!StartSearchPlayback(session, connected))
        return;
    const bool popup = m_dlg.m_ClientConfig.GetRenderMode() != 0;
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
    m_dlg.m_strRecordCameras.clear();
    m_dlg.m_pAudioOut = std::make_unique<liveview::CWaveOut>(nullptr, m_dlg.m_pLiveLink.get());
    std::unique_ptr<CVThreadPlay> made =
        connected ? m_dlg.m_Playback.MakeRemote(session, m_dlg.m_ClientConfig.GetSaveDrive())
                  : ChooseLocalSource();
    if (!made)
        return false;
    CVThreadPlay* thread = m_dlg.m_Playback.Take(std::move(made));
    thread->CreateVThread(0, 0);
    thread->SetWaterMarkCheck(m_dlg.m_ClientConfig.GetWatermarkProof() != 0);
    if (!connected)
        if (CSkinButton* search = m_dlg.GetSkinButton(IDC_SEARCH))
            search->ResetPress();
    const CVTime station = CVTime::GetTickCount();
    CVTime start = connected ? SiteNow(*session, m_dlg.m_Playback.TimeZone(), station) : station;
    // The site's present minute holds no recording yet: the search starts at the last minute the
    // site recorded, so the first moment shown, and the first period a backup offers, hold video.
    if (connected)
        if (const std::optional<CVTime> latest = recorded::LatestMinute(m_dlg.m_Playback.Controller(), start))
            start = *latest;
    if (m_dlg.m_bSearchLayout)
        m_dlg.PostCameraTreeUpdate(1);
    // The play time, speed 0, and the month's recorded days as the thread tells them.
    m_dlg.m_Playback.BeginSearch(start);
    if (connected)
        m_dlg.ShowControl(IDC_AUDIO_PLAY_SET, false);
    return true;
}

void CMainSearch::PlayPendingMoments(bool connected) {
    // A moment the command port asked for while it opened the layout: played from here.
    const std::string findTime = std::exchange(m_strPendingFindTime, {});
    const std::string findText = std::exchange(m_strPendingFindText, {});
    if (!findTime.empty() && !findText.empty())
        m_dlg.m_pCommandPort->RunPendingFind(findText, findTime);
    // A backup period chosen in the source dialog starts playing at its moment.
    if (!connected && !m_strBackupHistory.empty()) {
        const std::string history = m_strBackupHistory;
        JumpToBackupMoment(history, 0);
        m_strBackupHistory.clear();
        m_strBackupCameras.clear();
    }
}

bool CMainSearch::LeaveLiveForSearch(CServiceManager* session, bool connected) {
    if (!m_dlg.m_bSearchReady)
        return false;
    if (connected) {
        bool overlay = false;
        CDizudeDlg::CallPumping([&] { overlay = session->QueryTextOverlay(); });
        session->SetTextOverlayReply(overlay ? "TRUE" : "FALSE");
    }
    // A site that enforces user rights searches only with the search right of psa1.
    if (m_dlg.HasUserFile() && !(m_dlg.GetSitePsa1() & 0x0002))
        return false;
    if (m_bSearchBusy)
        return false;
    if (CSkinButton* search = m_dlg.GetSkinButton(IDC_SEARCH))
        search->ResetPress();
    // A search opened afresh remembers whether the live view ran, for the Close that ends it; a
    // search opened again within the layout (another site's) keeps what the first one found. A
    // search another program asked for took the live view down itself, or came before there was
    // one (a site connected straight into the search): its Close brings the site's live view.
    if (!m_dlg.m_bSearchLayout)
        m_dlg.m_bMosaicBeforeSearch = g_bCurrentScreen != 0 || m_dlg.m_pConnect->IsCarryingOutRequest();
    if (g_bCurrentScreen)
        m_dlg.RunCommand(IDC_CURRENT_SCREEN);
    g_MosaicState.SetCurrentScreen(false);
    return !m_dlg.m_LiveView.IsLeavingMosaic();
}

std::unique_ptr<CVThreadPlay> CMainSearch::ChooseLocalSource() {
    CSearchModeSelectDlg dialog(&m_dlg);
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
        m_dlg.m_Playback.MakeLocal(dialog.GetSourceKind(), folder, site, info);
    if (!made)
        return nullptr;
    made->AttachAudioOutput(m_dlg.m_pAudioOut.get());
    if (dialog.GetSourceKind() == search_source::kKindNowScreen)
        made->ChangeDecompressType(kNowScreenDecoder, kNowScreenOutput);
    if (!made->IsReadControllerCreate())
        return nullptr;
    // Read before the thread runs, while nothing else reads its source.
    m_dlg.m_strRecordCameras = RecordingCameraList(*made, m_strBackupHistory, m_strBackupCameras);
    return made;
}

void CMainSearch::TurnViewersToPlayback(bool popup) {
    // The still windows are laid out afresh for the search (the cell holders keep none of their
    // own, so nothing moves today).
    m_dlg.m_LiveView.Viewers().TileImageWindows();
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
    m_dlg.LiveCalls().ViewerSetCameras(m_dlg.m_Playback.SearchCameras());
    m_dlg.SendMessage(WM_COMMAND, IDC_PLAY_TIME, 0);
    m_dlg.LiveCalls().ViewersShow(false);
    m_dlg.LiveCalls().ViewersCloseAll();

    // Picture placement and the two knobs.
    m_dlg.Sliders().m_nSharpLevel = 100;
    if (m_dlg.Sliders().m_sizePicture.cx != 0 || m_dlg.Sliders().m_sizePicture.cy != 0)
        m_dlg.Sliders().m_sizePicture = CSize(360, 240);
    if (g_pSkinInfo) {
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        const SKIN_PLACE& area = skin.m_rcSearchVideo;
        m_dlg.Sliders().m_ptPicture = CPoint(area.x + area.cx / 2 - m_dlg.Sliders().m_sizePicture.cx / 2,
                                             area.y + area.cy / 2 - m_dlg.Sliders().m_sizePicture.cy / 2);
        m_dlg.Sliders().m_ptSharpKnob =
            CPoint(skin.m_ptSharpSlider.x + skin.m_nSliderWidth / 2 - skin.m_szSliderKnob.cx / 2,
                   skin.m_ptSharpSlider.y);
        m_dlg.Sliders().m_ptSizeKnob = CPoint(skin.m_ptSizeKnob.x, skin.m_ptSizeKnob.y);
    }
    m_dlg.Sliders().m_bSharpDrag = 0;
    m_dlg.Sliders().m_bSizeDrag = 0;
    // The first played picture of each cell lays the display out anew.
    if (!popup)
        if (CVideoDisplayDlg* display = m_dlg.m_LiveView.DisplayWindow()) {
            display->ForgetPictureSizes();
            m_dlg.Invalidate(FALSE);
        }
    m_dlg.m_bPanelOpen = 0;
    m_dlg.m_bPanelShown = 0;
    m_dlg.m_nPanelSlide = 0;
}

void CMainSearch::OpenSearchPanel(CServiceManager& session, bool popup) {
    m_dlg.m_Playback.SetSearchSite(session.GetVIFManager());
    // The panel is given the window's frame, the playback part, the facts and the viewers once.
    m_dlg.m_pSearchPanel = new CSearchPanelDlg(*m_dlg.m_pPlaybackLink, m_dlg.m_Playback,
                                               *m_dlg.m_pPlaybackLink, *m_dlg.m_pPlaybackLink, &m_dlg);
    m_dlg.m_Playback.SetPanelExists(true);
    m_dlg.m_pSearchPanel->ShowWindow(SW_SHOW);
    if (!popup) {
        if (CVideoDisplayDlg* display = m_dlg.m_LiveView.DisplayWindow())
            display->SetPackedMode(false);
    } else if (g_pPopupFrame) {
        g_pPopupFrame->SetFixedDivision(false);
    }
}

void CMainSearch::ShowSearchControls() {
    m_dlg.ShowCameraButtons(FALSE, currentsite::PresentCameraMask(), m_dlg.CameraButtonMask());
    m_dlg.ShowSearchLayout(TRUE);
    m_dlg.Invalidate(FALSE);
    if (m_dlg.IsSkinned() && g_pSkinInfo) {
        // One layout keeps the still tools in the search layout; the others the date list there.
        const tagSKIN_INFO& skin = *g_pSkinInfo;
        const SKIN_GROUP& dates = skin.m_DateButton;
        m_dlg.SetButtonFace(IDC_DATE_LIST, dates.bx, dates.by, dates.cx, dates.cy);
        const bool tools = skin.m_nSkinStyle == kLayoutKindTools;
        for (int id : {IDC_SAVE_STILL, IDC_SAVE_CD, IDC_PRINT_STILL}) {
            const SKIN_GROUP& tool = skin.m_aToolButton[id - IDC_TOOL_FIRST];
            m_dlg.PlaceControl(id, tool.x, tool.y, tool.cx, tool.cy, tools);
        }
        m_dlg.PlaceControl(IDC_DATE_LIST, dates.x, dates.y, dates.cx, dates.cy, !tools);
        m_bBackUpTools = false;
        RefreshPlayDateTime();
        m_dlg.UpdateWindow();
        m_dlg.RunCommand(IDC_SLIDE_OPEN);
    }

    // The layout's Close has its place now: the panel leaves it uncovered.
    if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
        panel->RebuildRegion();

    m_dlg.m_Playback.SetSearchCameras(0);
    SetSearchCameras(0);
    m_dlg.ShowControl(IDC_CAPTION_CLOSE, false);
    m_dlg.ShowControl(IDC_MAXIMIZE, false);
}

LRESULT CMainSearch::OnPlaybackState(WPARAM kind, LPARAM value) {
    switch (kind) {
    case CDizudePlaybackLink::kPostTimeFields:
        InvalidatePlayTimeAreas();
        break;
    case CDizudePlaybackLink::kPostPlayButton: {
        const auto [which, state] = CDizudePlaybackLink::PostedPair::FromWord(value);
        const int id = which ? IDC_PLAY : IDC_BPLAY;
        if (CSkinButton* b = m_dlg.GetSkinButton(id); b && b->IsLatched() != (state != 0))
            b->SetLatched(state != 0);
        if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
            panel->CheckPlayButton(which, state);
        break;
    }
    case CDizudePlaybackLink::kPostFrameSkip:
        m_dlg.m_Playback.TakeFrameSkip();
        if (g_pSkinInfo) {
            const RECT r = g_pSkinInfo->m_rcSpeedStep;
            m_dlg.InvalidateRect(&r, FALSE);
        }
        break;
    case CDizudePlaybackLink::kPostCameraButtons:
        EnableSearchCameraButtons(value != 0);
        break;
    case CDizudePlaybackLink::kPostPanelPlayButton:
        if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg()) {
            const auto [which, state] = CDizudePlaybackLink::PostedPair::FromWord(value);
            panel->CheckPlayButton(which, state);
        }
        break;
    case CDizudePlaybackLink::kPostPanelTime:
        if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg())
            panel->SetCurrentTime(m_dlg.m_Playback.PlayTime(), 0);
        break;
    case CDizudePlaybackLink::kPostIndexProgress:
        if (CSearchPanelDlg* panel = m_dlg.GetSearchPanelDlg()) {
            const auto [phase, kindOfIndex] = CDizudePlaybackLink::PostedPair::FromWord(value);
            panel->IndexSearchProgress(phase, kindOfIndex, nullptr, nullptr, nullptr);
            if (phase == 1 && kindOfIndex == CThreadPlayCenterDizude::kProgressIdle)
                m_dlg.m_pLiveLink->OnPlaybackIdle();
        }
        break;
    default:
        break;
    }
    return 0;
}
