// The main window's search layout: the Search command from live view to playback, the date, time,
// speed and picture controls, the playback buttons and search cameras, the calendar, the day
// click and picture placement, the search-site steps and the jumps to a moment. The playback
// threads and the search panel reach the window through CDizudePlaybackLink; the play state is
// the window's playback part's.
#pragma once

#include "platform/tools/VTime.h"
#include "platform/ui/WinDefs.h"

#include <cstdint>
#include <memory>
#include <string>

class CDizudeDlg;
class CServiceManager;
class CVThreadPlay;
class CDialog;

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
    // The playback threads' window work, posted (wParam: CDizudePlaybackLink::PostedKind).
    static constexpr UINT WM_PLAYBACK_STATE = 0x7E30;

    // Maps the search layout's commands and the playback threads' posted work to the window, and
    // wires the playback part once to the live view's cells.
    explicit CMainSearch(CDizudeDlg& dlg);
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
    LRESULT OnPlaybackState(WPARAM kind, LPARAM value);
    // Date, time, speed and picture controls.
    void OnClockButton(int id); // 1201-1210
    void OnDateList();          // 1113
    void OnSpeedButton(bool up);
    void OnDelayButton(bool up);
    void OnResetPicture(); // 1226
    void OnOwnSize();      // 1227
    bool CheckFreeSpace(char drive, const std::string& file);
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
    // Keeps the window served for ms of the clock.
    void PumpFor(uint32_t ms);

    CDizudeDlg& m_dlg;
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
