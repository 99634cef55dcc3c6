// The main window's search layout: the Search command from live view to playback, the date, time,
// speed and picture controls, the playback buttons and search cameras, the calendar, the day
// click and picture placement, the search-site steps and the jumps to a moment. It works on the
// playback part, the live view, the sliders' state and the audio window it is handed, and reaches
// the main window only through CMainSearch::Window. The playback threads and the search panel
// reach the window through the playback link it makes (DizudePlaybackLink.h); the play state is
// the playback part's.
#pragma once

#include "platform/tools/VTime.h"
#include "platform/ui/WinDefs.h"
#include "source/center/common/windows/MainWindowCalls.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CClientConfig;
class CDialog;
class CDizudePlaybackLink;
class CLiveViewPart;
class CViewerCalls;
class CPlaybackPart;
class CSearchPanelDlg;
class CServiceManager;
class CSkinButton;
class CVThreadPlay;
class CWnd;
struct SearchSliderState;
namespace liveview {
class CWaveOut;
class IWaveOutOwner;
} // namespace liveview

class CMainSearch {
public:
    static constexpr int IDC_BPLAY = 1213;
    static constexpr int IDC_PLAY = 1215;
    static constexpr int IDC_PLAY_FIRST_FRAME = 1216;
    static constexpr int IDC_STEP_BACK = 1217;
    static constexpr int IDC_STEP_FORWARD = 1218;
    static constexpr int IDC_SHARP_RESET = 1226;
    static constexpr int IDC_OWN_SIZE = 1227;
    static constexpr int IDC_SAVE_CD = 1230;
    // The playback threads' window work, posted (wParam: PostedKind).
    static constexpr UINT WM_PLAYBACK_STATE = 0x7E30;
    // What the threads' calls post to the window (WM_PLAYBACK_STATE's wParam).
    enum PostedKind : uintptr_t {
        kPostTimeFields = 0,      // the date and time fields
        kPostPlayButton = 1,      // lParam: PostedPair{which, state}
        kPostFrameSkip = 2,       // the speed display
        kPostCameraButtons = 3,   // lParam: enable
        kPostPanelPlayButton = 4, // lParam: PostedPair{which, state}
        kPostIndexProgress = 5,   // lParam: PostedPair{phase, kind}
        kPostPanelTime = 6,       // the panel's time line to the play time
    };
    // Two small values carried in one posted word, each in 8 bits.
    struct PostedPair {
        int first = 0;
        int second = 0;
        constexpr intptr_t Word() const { return (first & 0xFF) << 8 | (second & 0xFF); }
        static constexpr PostedPair FromWord(intptr_t word) {
            return {static_cast<int>(word >> 8 & 0xFF), static_cast<int>(word & 0xFF)};
        }
    };

    // What the search needs of the main window, all on the window's thread.
    class Window : public CMainWindowCalls {
    public:
        // The search's commands, mapped to the window.
        virtual void MapCommands(UINT first, UINT last, std::function<void(UINT)> handler) = 0;
        // The window as the search draws on it: the parent of its dialogs and message boxes, its
        // painting and its controls by id.
        virtual CWnd& Frame() = 0;
        virtual CSkinButton* GetSkinButton(int id) = 0;
        // The layouts' placing of a control (MainWindowIds.h's ids) and a skinned button's face.
        virtual void PlaceControl(int id, int x, int y, int cx, int cy, bool show) = 0;
        virtual void ShowControl(int id, bool show) = 0;
        virtual void SetButtonFace(int id, int cellX, int cellY, int cx, int cy) = 0;
        virtual bool IsSkinned() = 0;
        // The search layout: shown (its status panel folded, the live camera buttons hidden) or
        // not, the camera tree told to follow it.
        virtual bool IsSearchLayout() = 0;
        virtual void ShowSearchLayout() = 0;
        // The skinned search layout's side panel (the sliding status panel with the calendar)
        // hidden and closed, its slide stopped, without a repaint.
        virtual void HideSidePanel() = 0;
        virtual void UpdateCameraTree() = 0;
        // The window's start has got as far as letting a search open.
        virtual bool IsSearchReady() = 0;
        // The site step of the window itself.
        virtual void StepSite(bool up) = 0;
        // The connections: one under way, a handed-over request being carried out, a command-port
        // form running.
        virtual bool IsConnecting() = 0;
        virtual bool IsCarryingOutRequest() = 0;
        virtual bool IsCommandRunning() = 0;
        // The user rights: whether the site keeps a user file, the current user's psa1 word, an
        // auto-login user's psa1 word (-1 without an entry), and a camera's search right.
        virtual bool HasUserFile() = 0;
        virtual int SitePsa1() = 0;
        virtual int AutoLinkPsa1(const std::string& siteId) = 0;
        virtual bool IsCameraAllowed(int camera) = 0;
        // The command port's find that waited for the search layout, carried out now.
        virtual void RunPendingFind(const std::string& text, const std::string& time) = 0;
        // The live link as the audio window's owner.
        virtual liveview::IWaveOutOwner* AudioOwner() = 0;
        // The viewers, the display window and the popup frame, and the enlarged playback cell of
        // single-window mode (-1 for none).
        virtual CViewerCalls& LiveCalls() = 0;
        virtual int EnlargedPlaybackCell() = 0;
        virtual void SetEnlargedPlaybackCell(int cell) = 0;
    };

    // What the search panel asks of the main window, on the window's thread: the news that the
    // site's index went idle (the panel's picture controls may be reset after a step), and through
    // the playback link the current user's camera state word (negative without an auto-login
    // entry) and what its buttons start: the video area in full screen or not, help, the text-data
    // manager for a kind of text data and its database's download over parent.
    class PanelWindow {
    public:
        virtual ~PanelWindow() = default;
        virtual void OnPlaybackIdle() = 0;
        virtual int SiteCamState() = 0;
        virtual void SetFullScreen(bool on) = 0;
        virtual void StartHelp() = 0;
        virtual void TextDataSearch(int kind) = 0;
        virtual void DownloadDatabase(int kind, CWnd* parent) = 0;
    };

    // The feature objects the search works on, the window's: they outlive the search.
    struct Parts {
        CPlaybackPart& playback;
        CLiveViewPart& live;
        SearchSliderState& sliders;
        CClientConfig& config;
        // The audio-play switch the live link and the playback share.
        std::atomic<int>& audioPlaySwitch;
        // The playback's audio window and the search panel while they exist, made and ended here.
        std::unique_ptr<liveview::CWaveOut>& audioOut;
        CWnd*& searchPanel;
        // ":n:m" of the recording chosen in the source dialog; empty: no limit.
        std::string& recordCameras;
        // The playback link the search makes, kept by the window so that it outlives the playback
        // part's thread, which calls it.
        std::unique_ptr<CDizudePlaybackLink>& link;
        // Whether the mosaic ran before the search took it down, for the Close that ends it; the
        // search's site step under way (1) or not (0), which the window's mosaic heeds.
        bool& mosaicBeforeSearch;
        uint8_t& siteSearchStep;
    };

    // Maps the search layout's commands to the window, and wires the playback part once to the live
    // view's cells. The window maps the playback threads' posted work (WM_PLAYBACK_STATE) to
    // OnPlaybackState.
    CMainSearch(Window& window, PanelWindow& panelWindow, const Parts& parts);
    ~CMainSearch();
    CMainSearch(const CMainSearch&) = delete;
    CMainSearch& operator=(const CMainSearch&) = delete;

    // Ends the search (thread, panel, audio window) without touching the layout.
    void EndSearchPlayback();
    // Back to live pictures after a search was torn down.
    void RestoreLiveAfterSearch();

    bool ApplySearchCameraSelection();
    // The single display window made ready for the pictures of the cameras (none: nothing).
    void PrepareSearchDisplay(uint16_t cameras);
    bool SetSearchCameras(int16_t mask);
    void SetPlaybackTime(const SYSTEMTIME& local);
    // Moves the search panel and the playback to a moment: the day loaded, the time line, the
    // month's recorded days and the date and time fields.
    void MoveSearchToTime(const CVTime& time);
    void ResetPictureZoom();
    void FitPictureToVideoArea();
    void EnableSearchCameraButtons(bool enable);
    // The skin's date and time areas repainted.
    void InvalidatePlayTimeAreas();
    // Time jump (the 30-character text, or a backup's history and camera texts); JumpTo answers
    // false when it could not run.
    bool JumpTo(const std::string& text, int thousandths);
    void JumpToBackupMoment(const std::string& history, int thousandths);
    // The search panel while it exists.
    CSearchPanelDlg* Panel() const;
    // The playback threads' posted work (WM_PLAYBACK_STATE).
    LRESULT OnPlaybackState(WPARAM kind, LPARAM value);
    // Whether the drive has room for the file (a local path), for Save; when not, or when either
    // size is unknown, a box over the window says why.
    bool CheckFreeSpace(char drive, const std::filesystem::path& file);

    // A search of the local command port waiting for the Search command (the thousandths of its
    // moment, and its time-jump text), and the moment and cameras a backup's description names (the
    // source dialog fills them).
    std::string m_strPendingFindTime;
    std::string m_strPendingFindText;
    // The bookmark dialog while it runs: it ends with result 0 when the search ends.
    CDialog* m_pOpenBookmarks = nullptr;

private:
    // Command 1004: live view to playback.
    void OnSearch();
    // The Search command's steps: the live view left (false: the search does not open), the source
    // dialog's thread, the viewers turned to playback, the panel, the search layout's controls.
    bool LeaveLiveForSearch(CServiceManager* session, bool connected);
    // The search's play thread made, started and at the site's present moment; false when no
    // source was chosen.
    bool StartSearchPlayback(CServiceManager* session, bool connected);
    // What the command port or the source dialog asked to be played once the layout is open.
    void PlayPendingMoments(bool connected);
    std::unique_ptr<CVThreadPlay> ChooseLocalSource();
    void TurnViewersToPlayback(bool popup);
    void OpenSearchPanel(CServiceManager& session, bool popup);
    void ShowSearchControls();
    // A skinned button latched or released.
    void LatchButton(int id, bool latched);
    // Date, time, speed and picture controls.
    void OnClockButton(int id); // 1201-1210
    void OnDateList();          // 1113
    void OnSpeedButton(bool up);
    void OnDelayButton(bool up);
    void OnResetPicture(); // 1226
    void OnOwnSize();      // 1227
    // Playback buttons and search cameras.
    void OnPlayButton(int id);        // 1213-1219
    void OnSearchCameraButton(int n); // 0-15
    int RevertSearchButtons();
    // The calendar.
    void RefreshPlayDateTime();
    void MarkRecordedDays(const CVTime& date);
    void DrawCalendarDays();
    void SelectCalendarDay(int cell);
    void OnBackUpTools();
    // Search-site steps.
    void OnSearchSiteUp();
    void OnSearchSiteDown();
    void StepSearchSite(bool up);
    Window& m_window;
    PanelWindow& m_panelWindow;
    Parts m_parts;
    bool m_bSearchCamerasEnabled = true;
    bool m_bBackUpTools = false;
    bool m_bDateListOpen = false;
    int m_bSearchSiteBusy = 0;
    uint8_t m_bSearchBusy = 0;
    int m_nPictureZoom = 100;
    int m_nPictureX = 0;
    std::string m_strBackupHistory;
    std::string m_strBackupCameras;
};
