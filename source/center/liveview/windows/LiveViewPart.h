// The main window's live view part: the live frame queue the sessions fill (it carries the
// multi-site control, which a session's backlog pauses), the cameras asked of
// each site (the requested live masks), the multi-site control, the live decode thread, the
// viewers (the display window of single-window mode or the popup viewer frame) and the camera drop
// target over the video area. It makes them in one order and ends them in one order: the thread
// first (it hands pictures to the viewers and reads the sites), then the control stops the sites'
// live video, then the viewers go, all before the window closes its sites. It also keeps what the
// mosaic's commands keep between them: the Current screen button's debounce, whether the mosaic is
// being left and the dome input both viewers feed. The mosaic's state is the mosaic state's
// (MosaicState.h), which the window's commands set.
//
// A live picture goes from the queue through the decode thread and its workers to the viewers
// reading only what the part gives the thread (the requested masks, the multi-site control, the
// viewers) and the mosaic state: nothing of the window.
//
// The part takes no window: the live view's objects reach the window through their own interfaces
// (the window's live link answers them), and what the part itself needs of the window is its Host.
#pragma once

#include "platform/ui/Geometry.h"
#include "source/center/common/windows/MainWindowNotices.h"
#include "source/center/liveview/RequestedLiveMasks.h"
#include "source/center/liveview/windows/VideoDisplayOwner.h"
#include "source/center/session/FrameQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CCameraDropTarget;
class CLiveDecodeThread;
class CMultiSiteControl;
class CPopupViewerManager;
class CVideoDisplayDlg;
class CWnd;
class ICameraDropOwner;
class IDomeInput;
class ILiveViewOwner;
class IPopupViewerHost;

class CLiveViewPart : private CMainWindowNotices::Hearer<CMainWindowNotices::LayoutChanged>,
                      private CMainWindowNotices::Hearer<CMainWindowNotices::SiteAdopted>,
                      private CMainWindowNotices::Hearer<CMainWindowNotices::SiteClosed> {
public:
    static constexpr int kCameras = 16;
    // Presses of the Current screen button closer together than this are one press.
    static constexpr uint32_t kCurrentScreenDebounceMs = 800;
    // The tiles of a full mosaic, counted from the video area's corner in client coordinates.
    static constexpr POINT kMosaicTileOrigin{13, 28};
    static constexpr int kMosaicTileWidth = 220;
    static constexpr int kMosaicTileHeight = 165;
    static constexpr int kMosaicTileColumns = 4;

    // What the part needs of the window.
    class Host {
    public:
        virtual ~Host() = default;
        // Runs fn on a worker while the window's loop keeps turning; returns once fn has.
        virtual void RunPumping(const std::function<void()>& fn) = 0;
        // The window the display window lies in; null while there is none.
        virtual CWnd* VideoParent() = 0;
        // The client's save-current-screen mode (its options): in mode 1 the sites are asked for
        // no current-screen video.
        virtual int32_t NowScreenMode() = 0;
    };
    // The live view's objects reach the window through these; the display window's playback is
    // given apart (UsePlayback) by whoever makes the playback.
    struct Owners {
        Host& host;
        ILiveViewOwner& live;
        VideoDisplayOwners display; // with its frame: the viewers lie over its areas
        IPopupViewerHost& popup;
        ICameraDropOwner& drop;
    };

    // The part hears of the window's layout and of the sites' life from its notices: the mosaic
    // state enters or leaves the search layout with it; an adopted site's cells are drawn; after a
    // slot closed the live view ends with the last site, the mosaic goes off when it ends, and
    // otherwise the remaining sites' mosaic goes on (the facts are the notice's).
    CLiveViewPart(const Owners& owners, CMainWindowNotices& notices);
    ~CLiveViewPart();
    CLiveViewPart(const CLiveViewPart&) = delete;
    CLiveViewPart& operator=(const CLiveViewPart&) = delete;

    // --- the objects, made with the part ---
    CFrameQueue& FrameQueue() { return m_LiveFrameQueue; }
    CRequestedLiveMasks& RequestedLive() { return m_RequestedLive; }
    CMultiSiteControl& MultiSite() { return *m_pMultiSite; }
    CLiveDecodeThread& DecodeThread() { return *m_pLiveDecode; }
    CPopupViewerManager& Viewers() { return *m_pViewers; }
    // The display window of single-window mode; null in popup-viewer mode and while it is not made.
    CVideoDisplayDlg* DisplayWindow() const;

    // --- making and ending ---
    // The running playback that a display window made from now on drives (its cells' clicks) and
    // whose movement both viewers' played cells follow (their "A").
    void UsePlayback(IPlaybackControl* playback);
    // The viewers over the display owner's live and search areas, once the client options are known.
    void CreateViewers();
    // The drop target over the window; true once it is registered.
    bool RegisterDropTarget(CWnd* window);
    // Ends everything in its order (the drop target first); the objects stay, stopped and empty.
    void End();

    // --- the decode thread and the sessions' live calls ---
    // Starts the decode thread for the session (a no-op while it runs).
    void StartDecodeThread(intptr_t session);
    // Ends the decode thread within one frame, the window kept served.
    void ExitDecodeThread();
    // Runs the sessions' live requests of call on a worker, the window kept served: a request waits
    // for the one before it to leave. The worker holds the context stack's lock, so no site closes
    // under it while the window's loop turns.
    void RunLiveCall(const std::function<void()>& call);
    // The mosaic's sites start (each its requested cameras, the mosaic's pictures recorded when the
    // options say so) or stop.
    void StartMosaicVideo(uint16_t mask);
    void StopMosaicVideo();
    // Every open site stops recording the mosaic's pictures.
    void StopMosaicRecording();
    // A control paused within the running mosaic resumes.
    void ResumeIfPaused();

    // --- the current-screen requests ---
    // Asks the sites for the cameras of the first count used mosaic cells, or with count 1 for the
    // zoomed camera of the current site alone (none when zoomedCamera is no camera): every site
    // asked before is stopped and forgets its mask, then each site with a share is asked for it.
    void RequestCurrentScreen(int count, int zoomedCamera);
    // While the mosaic runs: the display window's cells go black (no picture of the cameras asked
    // before stays until the new ones come), then the sites are asked for the first count cells,
    // with count 1 for the zoomed cell's camera of the current site alone. Nothing is asked in the
    // save-current-screen mode 1.
    void RequestCurrentScreenVideo(int count);
    // The running mosaic goes off: its video is asked once more for its cells (the display window
    // goes black), the state leaves the current screen, the sites' live video stops, the decode
    // thread ends, the viewers are hidden (the display window's adjusted picture restored) and the
    // sites stop recording the mosaic. The window's own part (its button, the camera list) is the
    // window's.
    void LeaveMosaic();
    // After a site closed with others still open: the mosaic's mask to the multi-site control
    // (while the mosaic is on), no cell enlarged, a control paused within the running mosaic
    // resumed.
    void ResumeAfterClose(bool mosaicOn);
    // The last site is gone: the decode thread ends and the viewers are hidden and emptied.
    void EndLiveView();
    // The display window's zoomed cell gets back the picture it had before any adjustment.
    void ClearDisplayImageAdjust();
    // The camera of a mosaic cell: the popup frame's viewer channel or the display window's cell.
    int CellCamera(bool popup, int cell) const;
    // The tile (0..15) of a full mosaic under a point of the video area; -1 outside the tiles.
    static int MosaicTileAt(CPoint point);

    // --- what the mosaic's commands keep ---
    // A Current screen command is taken unless it is a press of the button (press) within the
    // debounce of the last press taken; taking it keeps now. The window's own commands are never a
    // second press.
    bool TakeCurrentScreenCommand(bool press, uint32_t now);
    // The mosaic is being left (the Search command refuses then).
    void SetLeavingMosaic(bool leaving);
    bool IsLeavingMosaic() const;
    // The dome-controller input that mouse PTZ of both viewers feeds; null until the PTZ tools
    // give the window one.
    void SetDomeInput(IDomeInput* input) { m_pDomeInput = input; }
    IDomeInput* GetDomeInput() const { return m_pDomeInput; }

private:
    // The mosaic state follows the layout.
    void Hear(const CMainWindowNotices::LayoutChanged& layout) override;
    // The adopted site's cells are drawn with the viewers' others.
    void Hear(const CMainWindowNotices::SiteAdopted& adopted) override;
    // The live view after a slot closed, by hand or lost alike.
    void Hear(const CMainWindowNotices::SiteClosed& closed) override;
    bool PopupMode() const;

    Host& m_host;
    ICameraDropOwner& m_dropOwner;
    VideoDisplayOwners m_displayOwners;
    ILiveViewOwner& m_liveOwner;
    CFrameQueue m_LiveFrameQueue;
    CRequestedLiveMasks m_RequestedLive;
    std::unique_ptr<CMultiSiteControl> m_pMultiSite;
    std::unique_ptr<CLiveDecodeThread> m_pLiveDecode;
    std::unique_ptr<CPopupViewerManager> m_pViewers;
    std::unique_ptr<CCameraDropTarget> m_pDropTarget;
    IDomeInput* m_pDomeInput = nullptr;
    // The tick of the last Current screen press taken; 0 before the first.
    uint32_t m_dwCurrentScreenTick = 0;
    mutable std::mutex m_lockUi;
    int m_bUiIdle = 1; // 0 while the mosaic is being left
    CMainWindowNotices::Subscription<CMainWindowNotices::LayoutChanged> m_subscription;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteAdopted> m_adoptions;
    CMainWindowNotices::Subscription<CMainWindowNotices::SiteClosed> m_closes;
};
