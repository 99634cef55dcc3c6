// The main window's playback-and-search part: the one playback thread the Search command makes
// (over the connected site or a local source, through the playback controller) and ends, and what
// playback keeps beside it: the play time under its own lock (the threads report it from their own
// threads, straight to the part), the speed and delay the threads read, the search cameras handed
// to the thread, the month's recorded days with the calendar built from them, and the session whose
// recordings the remote thread reads. The search panel is given the part once and calls the running
// thread through the part's controller. The threads it makes hand their pictures to the sink it was
// given (the live view's cells), never through the window; the cells drive the running thread through
// the part too (IPlaybackControl). The part has no window: the buttons, the panel and the audio
// window stay with the main window, which the part tells of a moved play time.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"
#include "source/center/common/PlaybackControl.h"
#include "source/center/playback/PlayOutlets.h"
#include "source/center/playback/PlaybackController.h"
#include "source/center/playback/SearchPlayRules.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CDizudeDlgPlayback;
class CDizudeIndexAdapter;
class CServiceManager;
class CVIFManager;
class CVThreadPlay;

class CPlaybackPart : public CPlayTiming, public CSearchPlayState, public IPlaybackControl {
public:
    // Runs a call that waits for the thread while the owner's loop keeps turning (the thread's last
    // calls reach the owner's window).
    using RunPumping = std::function<void(const std::function<void()>&)>;

    explicit CPlaybackPart(RunPumping pump);
    // A thread still running is ended without turning the owner's loop (the owner ends it first).
    ~CPlaybackPart() override;
    CPlaybackPart(const CPlaybackPart&) = delete;
    CPlaybackPart& operator=(const CPlaybackPart&) = delete;

    // --- the thread (the user-interface thread) ---
    // The remote thread over the session's index client, caching on drive (0: drive C) in the
    // folder of the SUID the site's login gave; the session becomes the searched one. Null without
    // a session.
    std::unique_ptr<CVThreadPlay> MakeRemote(CServiceManager* session, char drive);
    // The thread of a local source by the source dialog's kind; null for another kind.
    std::unique_ptr<CVThreadPlay> MakeLocal(int kind, const std::string& folder, const GUID& site,
                                            const CVIFManager& info);
    // The thread becomes the running one (one still running is ended first); the caller starts it
    // (it reads the part's pointer to it from its first call on).
    CVThreadPlay* Take(std::unique_ptr<CVThreadPlay> thread);
    // Ends the running thread and deletes it: its pointer stays while it ends, the owner's loop
    // turning. The searched session and site are forgotten.
    void End();
    CVThreadPlay* Thread() const { return m_pPlayThread.get(); }
    // The running thread as the search panel calls it; null without one.
    CSearchPanelPlay* PanelPlay() override { return m_pPlayThread ? &m_Controller : nullptr; }
    CPlaybackController& Controller() { return m_Controller; }
    // The connected site's information, kept for the search panel while the search runs.
    void SetSearchSite(const CVIFManager* site) { m_pSearchVif = site; }
    const CVIFManager* SearchSite() const { return m_pSearchVif; }
    // The remote thread reads this session's recordings.
    bool Searches(const CServiceManager* session) const { return session && session == m_pSearchSession; }
    // The searched site's zone (the thread's site information); null: this machine's.
    const TIME_ZONE_INFORMATION* TimeZone() const override;
    // A thread runs and allows a new play time (stopped or paused).
    bool CanChangeTime() const;
    bool IsPlaying() const;

    // --- the play time (any thread) ---
    CVTime PlayTime() const override;
    void SetPlayTime(const CVTime& time) override;
    // Moves playback to time when CanChangeTime: the thread restarts from its first frame there.
    // False, and nothing changed, otherwise.
    bool MoveTo(const CVTime& time);
    // A thread reports the time of the frame it shows (mode 0; 1 and 2: past the day's end or
    // before its start, shown as 23:59 and 00:00). answer: 1, or 0 for a time of another day,
    // which changes nothing. moved: the play time changed and went to the thread as its start (a
    // frame of a step that a time asked for meanwhile overtook moves nothing); panelTime: the
    // search panel's time line follows it.
    struct FrameTime {
        int answer = 1;
        bool moved = false;
        bool panelTime = false;
    };
    FrameTime FollowFrame(const CVTime& time, int mode);
    // A thread's report: FollowFrame, and the notice told what changed.
    int ReportFrameTime(const CVTime& time, int mode) override;
    // What a play time taken from a thread changed, told on that thread: the window posts its work.
    using FrameTimeNotice = std::function<void(const FrameTime&)>;
    // The thread's hour (0-23) and minute (0-59) of the play time, the seconds then cleared
    // (with the minute); true when the time changed and went to the thread.
    bool SetHour(int hour);
    bool SetMinute(int minute);

    // --- wiring (once, before the first thread) ---
    // The threads this part makes call the window's side through window, hand their pictures to
    // pictures (the live view's cells) and report their times to this part, which tells notice.
    void Connect(CDizudeDlgPlayback* window, ILivePictureSink* pictures, FrameTimeNotice notice);
    // What the threads are given: the window, the picture sink and this part.
    PlayOutlets Outlets() { return {m_pWindow, m_pPictures, this}; }
    // The audio-play switch the window keeps (read on any thread); SetAudioPlayback sets it and
    // reads it. Until then the part keeps its own, on.
    void ShareAudioSwitch(std::atomic<int>& audioSwitch) { m_pAudioSwitch = &audioSwitch; }

    // --- the running thread as the viewers' cells drive it (the user-interface thread) ---
    bool HasPlaybackThread() const override { return m_pPlayThread != nullptr; }
    bool CanPlaybackChangeTime() const override;
    int GetPlayStatus() const override;
    void SetPlayStatus(int status) override;
    void EnablePlaybackAudio(bool on) override;
    void SelectPlaybackCameras(WORD mask) override;
    void RestorePlaybackCameras() override;
    void SetAudioPlayback(int on, int camera) override;

    // --- speed and delay: the frame-skip step and the pause between frames ---
    int Speed() const override { return m_nPlaySpeed; }
    int DelayIndex() const override { return m_nPlayDelayIndex; }
    // What the threads read, from their own threads.
    uint32_t DelayMs() const override { return m_nPlayDelay.load(); }
    int FrameSkip() const { return m_nFrameSkipShared.load(); }
    // The speed buttons: the step wraps within 0..1 for a connected site, else 0..3; the thread
    // gets it as its frame-skip count.
    void StepSpeed(bool up, bool connected);
    // The delay buttons: the step wraps within 0..50; the pause is the delay table's.
    void StepDelay(bool up);
    // The search panel's skip count and delay.
    void SetSpeed(int count) override;
    void SetDelay(int position, long delayMs) override;
    // A thread clears the skip it was given; the window's speed follows once it takes it.
    void ClearFrameSkip() { m_nFrameSkipShared = 0; }
    void TakeFrameSkip() { m_nPlaySpeed = m_nFrameSkipShared.load(); }

    // --- the search cameras ---
    uint16_t SearchCameras() const override { return static_cast<uint16_t>(m_wSearchCameras); }
    void SetSearchCameras(uint16_t mask) override { m_wSearchCameras = mask; }
    // The mask is the selection and goes to the thread.
    void SelectCameras(uint16_t mask);
    uint16_t FixedDivisionCameras() const override { return static_cast<uint16_t>(m_wFixedDivisionCameras); }
    void SetFixedDivisionCameras(uint16_t mask) override { m_wFixedDivisionCameras = mask; }

    // --- the month's recorded days and the calendar ---
    uint32_t MonthDays() const override { return m_dwMonthDays; }
    // Asks the thread for the recorded days of the time's month and keeps them (0 when it fails).
    long AskMonthDays(const CVTime& time);
    // The 42 cells for the play time's month; false (cells kept) when the time has no local date.
    bool RefreshCalendar();
    // Marks the month's cells with recordings, and the date's cell as the selected one.
    void MarkRecordedDays(const CVTime& date);
    // A day cell picked: the play time moves to that day at the same minute (CanChangeTime, a cell
    // of the month with recordings not already selected) and the cell becomes the selected one.
    std::optional<CVTime> PickDay(int cell);
    const searchplay::CalendarDays& CalendarDays() const { return m_aCalendarDays; }
    int CalendarCell() const { return m_nCalendarCell; }
    int SelectedDayCell() const { return m_nSelectedDayCell; }

    // --- the Search command ---
    // The play time becomes now, the speed 0, and the month of now is asked for its days.
    void BeginSearch(const CVTime& now);
    // Whether a search panel exists; the threads read it.
    void SetPanelExists(bool exists) { m_bPanelExists = exists; }
    bool PanelExists() const { return m_bPanelExists.load(); }

private:
    void EndThread();
    // The play time and the thread's start time, set together.
    void PutPlayTime(const CVTime& time);
    // The play time's local fields as change leaves them (false: no change), within the site's
    // zone; the new time goes to the thread.
    bool ChangeTimeOfDay(const std::function<bool(SYSTEMTIME&)>& change);

    RunPumping m_pump;
    CDizudeDlgPlayback* m_pWindow = nullptr;
    ILivePictureSink* m_pPictures = nullptr;
    std::atomic<int> m_ownAudioSwitch{1};
    std::atomic<int>* m_pAudioSwitch = &m_ownAudioSwitch;
    FrameTimeNotice m_frameTimeNotice;
    std::unique_ptr<CVThreadPlay> m_pPlayThread;
    CPlaybackController m_Controller{[this] { return m_pPlayThread.get(); }};
    // The session whose recordings the remote thread reads, and its index client's adapter.
    CServiceManager* m_pSearchSession = nullptr;
    std::unique_ptr<CDizudeIndexAdapter> m_pIndexAdapter;
    const CVIFManager* m_pSearchVif = nullptr;
    // The shown frame's time; the threads write it.
    mutable std::mutex m_csPlayTime;
    CVTime m_timePlay;
    int m_nPlaySpeed = 0;
    int m_nPlayDelayIndex = 0;
    std::atomic<uint32_t> m_nPlayDelay{0};
    std::atomic<int> m_nFrameSkipShared{0};
    int32_t m_wSearchCameras = 0;
    int32_t m_wFixedDivisionCameras = 15;
    uint32_t m_dwMonthDays = 0;
    searchplay::CalendarDays m_aCalendarDays{};
    int m_nCalendarCell = -1;
    int m_nSelectedDayCell = -1;
    std::atomic<bool> m_bPanelExists{false};
};
