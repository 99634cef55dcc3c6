// The main window's connections: the Connect and Disconnect commands, the site list view's double
// click, the favorites, the links made at the start and the activation requests of the station's
// other programs. It owns the connection procedures and the host they reach the window through,
// and the one close of a site's slot that the Disconnect command and a lost site share.
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/WinDefs.h"
#include "source/center/connect/ConnectProcedure.h"
#include "source/center/connect/SiteListFile.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class CDizudeDlg;
class CSecureChInfo;

class CMainConnect {
public:
    // How many 100 ms steps a close waits for the frame in hand to be dispatched; the session
    // thread is joined afterwards all the same.
    static constexpr int kReceiveIdleSteps = 50;

    // Maps the commands, the list view's notices and the activation message to the window, and
    // makes the connect host, the procedures' windows and the slots' secure-channel records.
    explicit CMainConnect(CDizudeDlg& dlg);
    ~CMainConnect();
    CMainConnect(const CMainConnect&) = delete;
    CMainConnect& operator=(const CMainConnect&) = delete;

    // The connect road: the window's start (with its start-up connections), a connection under
    // way, and the carrying out of a handed-over request or a command-port form. Their steps serve
    // the window's messages while they wait for a site, so a request taken there would run
    // between their steps, which then undo it or connect its site a second time. A span marks
    // the road while it lives; a request that comes meanwhile waits until the last span ends.
    class RoadSpan {
    public:
        explicit RoadSpan(CMainConnect& part);
        ~RoadSpan();
        RoadSpan(const RoadSpan&) = delete;
        RoadSpan& operator=(const RoadSpan&) = delete;

    private:
        CMainConnect& m_part;
    };
    bool IsRoadBusy() const { return m_nRoadDepth > 0; }
    // Runs the work at once when the road is free; else it waits, in the order it came, and runs
    // from the window's own message once the road has ended.
    void WhenRoadFree(std::function<void()> work);

    // Command 1006 and the favorites: runs the connection that fits the mode; prepared connects
    // the site of the connection record (SetConnectRecord) instead of asking. True for a new LAN
    // connection, and in dial-up mode when Connect closed the open line.
    bool ConnectSite(bool prepared);
    // The site the next ConnectSite(true) connects.
    void SetConnectRecord(const CSiteInfo& site) { m_ConnectRecord = site; }
    const CSiteInfo& ConnectRecord() const { return m_ConnectRecord; }
    // Command 1010: disconnects the current site, asking first unless told not to.
    void DisconnectSite(bool noPrompt);
    // The Disconnect command's quiet branch: no question, the camera selection kept.
    void DisconnectQuietly();
    // Tears the current site down and pops its context; an empty context is left when none is.
    void CloseCurrentSite();
    // Closes the current site without asking; 0 when nothing was connected, else 1.
    int CloseCurrentSiteQuietly();
    // Connects the listed site next to the sites already open; nothing for null.
    void ConnectListedSite(const CSiteItem* item);
    // Connects every listed site whose autolink.dat section asks for it; once, at the start.
    void AutoLinkAtStart();
    // Makes each open site current in turn and restores its camera selection.
    void RestoreAllSiteCameras();
    // Applies the saved (CameraList.dat) or the command port's camera selection to the current
    // site; 0 when the file cannot be opened.
    int RestoreCameraSelection(const std::string& site);
    // Sets the title "(LAN)" or "(PSTN)" by the saved connection type; always true.
    bool ResetConnectionTitle();
    const std::string& GetSiteTitle() const { return m_strSiteTitle; }
    void SetSiteTitle(const std::string& title) { m_strSiteTitle = title; }

    // How a slot closes: what differs between the Disconnect command and a lost site.
    struct SlotClose {
        // The wait before each camera leaves the mosaic, the window served (a lost site beside
        // others leaves it camera by camera, 100 ms apart).
        uint32_t cameraWaitMs = 0;
        // A site closed by hand leaves the automatic connection list; a lost one is listed again
        // by the handler.
        bool leaveAutoConnect = true;
    };
    // Closes the current site's slot, for the Disconnect command and for a lost site alike: the
    // site leaves the automatic connection list (as told), its cameras leave the multi-site mosaic,
    // the store's setup blocks are cleared, its session ends and its users let it go before it is
    // deleted, the viewers close with the last site, the context goes (an empty one is opened when
    // none is left, and made current), the dial-up line is hung up and the site's title goes.
    void CloseSiteSlot(const SlotClose& how);
    // The window brought in line after a slot closed, alike for both ways: with no site left the
    // live pictures end and the window takes its not-connected look; with the mosaic on and no
    // cameras of any site in it the mosaic goes off; the remaining sites' mosaic goes on; the
    // buttons follow the now current site, whose user the window takes; an emergency display
    // ends with its site.
    void SettleAfterSlotClosed();
    // Drops a slot opened for a connection that failed: its session closed, its context gone, an
    // empty one when none is left, the current slot's session and store current again.
    void DropFailedSlot(int slot);

    // The connection procedures, and the procedures' word that a connection has finished.
    CConnectProcedure& Procedure() { return m_Connect; }
    int ConnectFinished() const { return m_bConnectFinished; }
    void SetConnectFinished(int value) { m_bConnectFinished = value; }
    // The watermark setting and record the last connection brought.
    uint8_t (&WatermarkSetting())[12] { return m_abWatermarkSetting; }
    uint8_t (&WatermarkRecord())[16] { return m_abWatermarkRecord; }

    // Sites are being connected one after another (the favorites): no site is replaced first and
    // no camera selection is restored.
    uint8_t m_bBatchConnect = 0;
    // What the local command port leaves for the connections: set while one of its forms is
    // carried out (a site it closes keeps its camera selection), set while it runs a find, fdip
    // or text-data command (no selection is restored), its camera mask applied once, and the
    // single camera its selection left.
    uint8_t m_bCommandPortAction = 0;
    uint8_t m_bCommandRunning = 0;
    int32_t m_nViewCamMask = -1;
    int32_t m_nSingleCameraPick = -1;
    // Another program's request is being carried out (a form of the command port, or an
    // activation request): a search it opens took the live view down on its own, or found none.
    bool IsCarryingOutRequest() const { return m_bCommandPortAction != 0 || m_bActivationSearch; }
    // Latches the cameras the live view of the current site shows after its connection: the
    // site's saved selection, else every camera it has; nothing while cameras are latched.
    void LatchLiveCameras();

private:
    class Host;
    class FavoritesHost;
    // The connect host, the procedures' windows and the slots' secure-channel records.
    void MakeHost();
    void OnConnect();
    void OnDisconnect();
    void OnFavorites();
    void OnSiteListDblClk(NMHDR* header, LRESULT* result);
    void OnSiteListCustomDraw(NMHDR* header, LRESULT* result);
    LRESULT OnActivateProgramMessage(WPARAM request, LPARAM);
    // The activation request's steps after the window has come forward, on a free road.
    void TakeActivationRequest(WPARAM request);
    // The window's own message: the work that waited for the road runs.
    LRESULT OnRoadFree(WPARAM, LPARAM);
    // The steps after a connect: the view, and (outside a batch) the camera selection and the
    // mosaic again.
    void PostConnectRefresh();
    // The command-line connect's view: every camera the site has, then the mosaic.
    void ShowAllSiteCameras();
    // The selection refresh of the listed-site connection.
    void RefreshCameraSelection(const std::string& siteId);
    // After a connect the auto-login entry is loaded; a wrong one disconnects at once and asks for
    // the password. False then.
    bool AcceptAutoLogin(const std::string& siteId);
    // Pumps until the service channel is between frames, at most kReceiveIdleSteps steps.
    void WaitReceiveIdle();
    // Closes the current session's links and threads, keeping the window served.
    void ShutdownCurrentSession();
    // A notice to the person in a box captioned with the product title.
    void Inform(const std::string& text);
    // The activation request's steps.
    void ConnectOrSwitchTo(const CSiteInfo& site);
    void CarryOutActivationRequest();
    // The live request's camera (1-16): toggled, then the mosaic after a second.
    void ShowRequestedCamera(int camera);

    CDizudeDlg& m_dlg;
    // The connection procedures and the windows they open; they reach the window through the
    // connect host.
    std::unique_ptr<CConnectMainWindow> m_pConnectHost;
    std::unique_ptr<CConnectWindows> m_pConnectWindows;
    CConnectProcedure m_Connect;
    int m_bConnectFinished = 0;
    std::unique_ptr<CSecureChInfo[]> m_pSecureChInfo; // one per site slot
    uint8_t m_abWatermarkSetting[12] = {};
    uint8_t m_abWatermarkRecord[16] = {};
    int m_bQuietDisconnect = 0;
    std::string m_strLinkKind;
    std::string m_strSiteTitle;
    CSiteInfo m_ConnectRecord{};       // the preset site of ConnectSite(true)
    bool m_bListActionRunning = false; // a double click is being handled
    int32_t m_bListActionDone = 1;
    bool m_bAutoLinkStart = false;
    // The spans of the connect road that are open, and the work waiting for its end.
    int m_nRoadDepth = 0;
    std::deque<std::function<void()>> m_roadWaiting;
    // The activation requests: live, search, setup.
    uint8_t m_bLiveRequest = 0;
    uint8_t m_bSearchRequest = 0;
    uint8_t m_bSetupRequest = 0;
    bool m_bActivationSearch = false; // the search request's Search runs
};
