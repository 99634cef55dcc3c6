// CServiceManager: the client's session with one site. It owns the two links of the service
// channel (control and video), the session thread that hands every received frame to its
// dispatcher, the login exchange, the live receiver, the recorded-index requests, the setup-file
// transfer, the camera-control sender, and the small requests the rest of the client sends the
// site. The site context stack creates one per site the operator opens.
#pragma once

#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/base/WinTypes.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VThread.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/DizudeIndexClient.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/PtzRequestSender.h"
#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceLogin.h"
#include "source/center/session/SessionReply.h"
#include "source/center/session/TextParams.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CFrameQueue;

class CServiceManager : public CVThread {
public:
    static constexpr size_t kCapabilitiesSize = 84;
    static constexpr size_t kDateTimeSize = 16;
    static constexpr int kCameraCount = 16;
    // Size of a remote backup request record, and the part of it the plain request sends; the
    // byte at the plain size marks an extended request.
    static constexpr size_t kBackupRecordSize = 2784;
    static constexpr size_t kBackupPlainSize = 2524;

    CServiceManager();
    ~CServiceManager() override;

    // A number no other session of this process has had or will have: a session made at the
    // address of one deleted keeps apart from it by this, not by its address.
    uint64_t GetSerial() const { return m_nSerial; }
    // How many sessions of this process have begun to end (their destructor has started). A slot's
    // session changes only when a session ends, so a reader that saw this count unchanged since it
    // read a slot's session under the site context lock knows the slot still holds that session,
    // without taking the lock again.
    static uint64_t GetEndedCount();

    // --- lifecycle ---
    // Reads the ports from the settings store, connects the control link and then the video link
    // to host, and starts the session thread and the live receiver, whose frames go into queue
    // (the process-wide live frame queue; none: live frames are dropped). 0, or -1 when a link
    // could not connect (the control link then stays up until the session is torn down).
    int Connect(const char* host, const char* name, CFrameQueue* queue = nullptr);
    // Why the last Connect failed: the socket's result of the link that failed (plat::net::
    // kNetRefused, kNetBadAddress, ...; kNetError when nothing more is known) and that link's port.
    struct ConnectFailure {
        int netResult = 0;
        uint16_t port = 0;
    };
    ConnectFailure GetConnectFailure() const;
    // Runs the login exchange; true when the site accepted.
    bool Login(const char* siteCode, const char* password);
    bool IsConnected() const { return m_bConnected.load(); }
    bool IsLoggedIn() const { return m_bLoggedIn.load(); }
    // Refusal flags of the logins so far (keys OVERC, SETUP, NOMODEM of the answer).
    bool IsSiteFull() const { return m_Login.IsSiteFull(); }
    bool IsSiteInSetup() const { return m_Login.IsSiteInSetup(); }
    bool IsSiteNoConnection() const { return m_Login.IsSiteNoConnection(); }
    // Code of the last login answer (201, 206, 207 or 208), 0 before any.
    int32_t GetLoginReplyCode() const { return m_nLastLoginReply.load(); }
    // How the last login ended: accepted, refused by the site's answer, or no usable answer.
    CServiceLogin::Result GetLoginResult() const { return m_Login.GetResult(); }
    void GetSiteSuid(GUID& suid) const;
    // Copies the site's 16-byte time zone; false when the site sent none.
    bool GetSiteTimeZone(uint8_t zone[16]) const;
    std::string GetSiteVersion() const;
    // True when the site's version is the given one or newer: the number, then the PATCH level,
    // then the ALPHA level (an alpha build precedes its release).
    bool IsVersionAtLeast(std::string_view version) const;
    // Splits a version text at blanks and hyphens: the piece with a period is the number, a piece
    // holding PATCH or ALPHA gives that level, each only when it is a whole number (digits with
    // one period; digits after the level's five letters, or none): false when none is found.
    static bool ParseVersion(std::string_view text, float& number, int& patch, int& alpha);
    // The comparison IsVersionAtLeast makes of a site's version text with a required one.
    static bool CompareVersions(std::string_view siteVersion, std::string_view required);
    bool IsSecondGenSite() const { return m_bSecondGen.load(); }
    void SetSiteName(std::string_view name);
    std::string GetSiteName() const;
    void SetSiteId(std::string_view id);
    std::string GetSiteId() const;
    void SetSessionIndex(int slot) { m_nSessionSlot.store(slot); }
    int GetSessionIndex() const { return m_nSessionSlot.load(); }
    // The window the main window hands in after a connect; kept, not used by the session.
    void SetOwnerWindow(void* window) { m_pOwnerWindow = window; }
    void* GetOwnerWindow() const { return m_pOwnerWindow; }
    // Working folder + "\dizude\" + site name + "\".
    std::string GetSiteFolder() const;
    int GetControlSocket() const { return m_Control.GetSocket(); }
    CVIFManager* GetVIFManager() { return &m_VIFManager; }
    // Set while the connect procedure logs in: a teardown by Disconnect waits until it is cleared.
    void SetBusyFlag();
    void ClearBusyFlag();
    bool IsBusy() const;
    // Makes a connect in progress on either link give up.
    void CancelConnect();
    // Tears the session down after a lost link (0), a site's close message or a validity check
    // (-1, -2, -3) and tells the main window (WM_SITE_SESSION_CLOSED). Does nothing while the busy
    // flag is set, and nothing on a session already torn down.
    void Disconnect(int32_t code);
    // Tears the session down at the client's own request; tells nobody, unless a link had already
    // ended on its own (a lost link, as Disconnect(0) reports it). Returns once the session thread
    // has ended; 1.
    int CloseConnect();
    // Waits until the session thread has ended.
    void WaitThreadExit();

    // --- dispatcher (session thread) ---
    // Takes over a received frame as the frame in dispatch and runs its code's handler.
    void DispatchFrame(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t> body);
    // Runs the handler of code over the frame in dispatch, then frees its body.
    void OnReceive(int32_t code, int32_t textLength, int32_t binLength);

    // --- live video ---
    // Keeps the mask, lets live frames through and asks the site for the cameras of the mask
    // (100); enables the live frame queue. 0, or -1 for mask 0 (nothing is sent).
    int StartLive(uint16_t cameraMask);
    // Asks the site to stop live video (101) and drops live frames from now on; with
    // disableQueue the live frame queue also refuses frames and is emptied.
    void StopLive(bool disableQueue);
    // Keeps the mask and tells the site (610) without waiting. 0, or -1 for mask 0.
    int SendLiveMask(uint16_t cameraMask);
    // StartLive with the mask kept, when there is one; 0. (A session's thread is never suspended,
    // so this is the only resume a session has.)
    uint32_t Resume() override;
    uint16_t GetLiveMask() const { return m_wLiveMask.load(); }
    // Forgets the kept live mask: a Resume then restarts nothing.
    void ClearLiveMask() { m_wLiveMask.store(0); }
    // One still picture of camera (105 on the video link): the site's frame bytes, or nothing
    // when the site refused or did not answer within 10 s.
    std::vector<uint8_t> RequestStillFrame(int32_t camera);
    CLiveReceiver& GetLiveReceiver() { return m_LiveReceiver; }
    // While the client's now-screen mode is on, records the live frames of the site into its
    // now-screen store "<drive>:\vdb\NOWSCREEN\<site SUID>" beside the site's information file.
    void StartNowScreenRecording();
    void StopNowScreenRecording();
    // The folder of the site's now-screen store on drive.
    std::string GetNowScreenFolder(char drive) const;
    // Tick count of the first live frame since the session was built (0 before it).
    uint32_t GetFirstFrameTick() const { return m_dwFirstFrameTick.load(); }

    // --- recorded index and setup files ---
    CDizudeIndexClient* GetIndexClient() { return &m_IndexClient; }
    CDizudeFileTransfer& GetFileTransfer() { return m_FileTransfer; }
    // Setup files and the site's other data files, through the session's file transfer; folders
    // are the site folder unless one is passed.
    bool DownloadSetupFile(std::string_view name, int32_t kind);
    bool UploadSetupFile(std::string_view folder, std::string_view name, int32_t kind);
    bool DownloadPtzSpec();
    bool StepCameraLevelA(uint16_t camera, bool up);
    bool StepCameraLevelB(uint16_t camera, bool up);
    bool FetchQtxFile(std::string_view name, std::string_view folder);
    bool FetchQtxPackage(std::string_view name, std::string_view folder);
    bool FetchQtxDatabases(std::string_view name, std::string_view folder, int32_t kind);
    bool QueryDizudeText(std::string& text, std::string_view name);
    bool FetchLogList(std::string_view name, std::string_view folder);
    bool FetchLogFile(std::string_view name, std::string_view folder);

    // --- requests, on the control link ---
    int RestartSite();                       // 500; the send answer
    int SetScreenDivision(int32_t division); // 650; the send answer
    // 670 or 653 by the record's byte 2524; waits for the result; the site's result (1 accepted,
    // 2 queued, others refused), or 0 on failure, time-out or a record shorter than 2784 bytes.
    int32_t RequestDizudeBackup(const void* record, size_t size);
    // What became of the last backup request: the site answered (its result is the site's), the
    // request could not be sent, no answer came in time, or the session closed while it waited.
    enum class BackupAnswer { Answered, NotSent, NoAnswer, Closed };
    BackupAnswer LastBackupAnswer() const { return m_lastBackupAnswer.load(); }
    int RequestSiteTime();                               // 791; the answer lands in GetSiteDateTime
    int SetSiteTime(const uint8_t dateTime[16]);         // 793; 1 set, 0 refused or no answer
    int NotifyScheduleChange();                          // 820; 1
    bool RequestSiteCapabilities();                      // 830; the 84 bytes in GetSiteCapabilities
    std::string RequestQtxId();                          // 433; empty when nothing came
    bool QueryTextOverlay();                             // 1500; true for exactly "TRUE"
    bool QueryOverlayLiveMode();                         // 1502; true for exactly "TRUE"
    void SendSelectedCamera(int32_t camera);             // 1706 for cameras 0-15
    int32_t SetCameraMode(int32_t camera, int32_t mode); // 1813; the site's mode, else the one asked
    int32_t QueryCameraMode(int32_t camera);             // 1811; the site's mode, 0 when none came
    int32_t Query1910();                                 // 1910; the site's value, 0 when none came
    void OnSendDataFileBegin() {}
    void OnSendDataFileEnd() {}

    // Reply members.
    bool HasTextOverlay() const;
    bool IsOverlayLiveModeSet() const;
    void SetTextOverlayReply(std::string_view reply);
    void SetOverlayLiveModeReply(std::string_view reply);
    std::string GetQtxId() const;
    void SetQtxId(std::string_view id);
    void GetSiteCapabilities(uint8_t out[kCapabilitiesSize]) const;
    void GetSiteDateTime(uint8_t out[kDateTimeSize]) const;
    std::vector<uint8_t> GetResultBlock() const;
    int32_t GetCameraMode(int32_t camera) const;
    bool Is833Set() const { return m_b833.load(); }

    // --- camera-control forwarders ---
    void SendPtzCommand(uint16_t value, uint32_t command, uint16_t camera);
    void SendPtzCommandEx(uint32_t value, uint32_t command, uint16_t camera);
    int SetManualControl(int32_t state, int32_t output);
    void RequestOutputState();
    int SelectPtzCamera(int32_t camera);
    int SelectPtzCameraEx(int32_t camera);
    void SendPtzAuxCommand(const void* bytes, int32_t length);
    int SendPtzRawData(const void* bytes, int32_t length);
    void RequestPtzList(int32_t camera);
    void SendCommandEx(int32_t camera, const std::string& command, int32_t parameter);
    CPtzRequestSender& GetPtzSender() { return m_Ptz; }

    unsigned ThreadProc(void* param) override;

private:
    const uint64_t m_nSerial;
    // The events a session hands its links, in the order the session thread waits on the first six.
    enum LinkEvent {
        kControlData,
        kVideoData,
        kControlSendEnded,
        kControlRecvEnded,
        kVideoSendEnded,
        kVideoRecvEnded,
        kControlSendStop,
        kVideoSendStop,
        kLinkEventCount
    };
    struct DispatchEntry;
    static const DispatchEntry kDispatchTable[];

    // The teardown of Disconnect; false when the busy flag held it back.
    bool TearDown(int32_t code);
    // Hands the control link's socket to the main window's queue of closed links and posts
    // WM_SITE_SESSION_CLOSED with code when the queue was nearly empty.
    void TellSessionClosed(int32_t code);
    // True when a thread of either link has ended without being asked.
    bool AnyLinkEnded() const;
    void StopSession();
    // Keeps why the link's connect to port failed, for GetConnectFailure.
    void NoteConnectFailure(const CServiceChannel& link, uint16_t port);
    void DeletePtzSpec();
    void WaitSessionThread();
    bool TakeAndDispatch(CServiceChannel& link);
    // A live frame (code 103) to the live receiver, with the session slot as its tag; on the
    // video link's receive thread, or on the session thread for one the dispatcher got.
    void TakeLiveFrame(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t>&& body);
    // The bound of a text-overlay or QTX ID wait, by the current session's version.
    static bool CurrentSiteIsPatch6();
    // The body of the frame in dispatch: text part, binary part, the body read as text.
    std::string_view DispatchText() const;
    const uint8_t* DispatchBinary() const;
    std::string DispatchBodyText() const;

    // Handlers.
    void OnNothing() {}
    void OnLoginReply();
    void OnFileNotice();
    void OnQtxId();
    void OnPtzDenied();
    void OnPtzOutputState();
    void OnPtzAuxState();
    void OnPtzChannelPulse();
    void OnPtzOutputStateSite();
    void OnResultReply();
    void OnSiteTime();
    void OnSetTimeOk();
    void OnSetTimeFail();
    void OnPortChange();
    void OnCapabilities();
    void OnSiteAlive();
    void OnSite833Flag();
    void OnOverlay();
    void OnOverlayLive();
    void OnSiteClose();
    void OnPtzAuxList();
    void OnCameraMode();
    void On1910Reply();
    void OnLiveFrame();
    void OnStillFrame();
    void OnStillRefused();
    void OnIndexFail();
    void OnIndexReply();
    void OnFileData();
    void OnFileFail();
    void OnFileUploadAck();

    uint8_t m_abCapabilities[kCapabilitiesSize] = {};
    std::atomic<int> m_nSessionSlot{0};
    uint8_t m_abSiteDateTime[kDateTimeSize] = {};
    plat::CriticalSection m_csState; // guards the closing flag
    bool m_bClosing = false;
    mutable plat::CriticalSection m_csBusy;
    bool m_bBusy = false;
    std::atomic<int32_t> m_nLastLoginReply{0};
    std::atomic<int> m_nConnectNetResult{0};
    std::atomic<uint16_t> m_wConnectPort{0};
    GUID m_SiteSuid{};
    std::string m_strSiteVersion;
    std::atomic<bool> m_bSecondGen{false};
    CServiceLogin m_Login;
    CPtzRequestSender m_Ptz;
    void* m_pOwnerWindow = nullptr;
    std::string m_strSiteName;
    std::string m_strSiteId;
    CVIFManager m_VIFManager;
    CServiceChannel m_Video;
    CServiceChannel m_Control;
    std::atomic<bool> m_bConnected{false};
    // The frame in dispatch (session thread only).
    tagSVC_FRAME_HEADER m_DispatchHeader{};
    std::vector<uint8_t> m_DispatchBody;
    std::atomic<bool> m_bClientMode{false};
    std::array<std::unique_ptr<plat::Event>, kLinkEventCount> m_LinkEvents;
    std::atomic<bool> m_bStop{false};
    std::string m_strWorkingFolder;
    mutable std::mutex m_infoLock; // guards the texts above: site name, id, version, folder

    // Reply members, written by the session thread under m_replyLock.
    mutable std::mutex m_replyLock;
    CSessionReply m_BackupReply;
    std::atomic<BackupAnswer> m_lastBackupAnswer{BackupAnswer::Answered};
    std::vector<uint8_t> m_ResultBlock;
    std::string m_strQtxId;
    CSessionReply m_QtxIdReply;
    std::atomic<bool> m_b833{false};
    std::string m_strTextOverlay{"FALSE"};
    CSessionReply m_OverlayReply;
    std::string m_strOverlayLive{"FALSE"};
    CSessionReply m_OverlayLiveReply;
    std::atomic<bool> m_bLoggedIn{false};
    CSessionReply m_SetTimeReply;
    int32_t m_nSetTimeResult = 0;
    CSessionReply m_CapabilitiesReply;
    std::array<int32_t, kCameraCount> m_anCameraMode{};
    CSessionReply m_CameraModeReply;
    std::atomic<int32_t> m_nCameraModeAsked{-1}; // camera whose mode a request waits for
    CSessionReply m_1910Reply;
    int32_t m_n1910Value = 0;
    // Set when the session is torn down, or a link of it has ended, so requests still waiting end
    // at once.
    plat::Event m_Closed{true};
    // Set when the session is torn down: wakes the session thread to see its stop flag.
    plat::Event m_StopWake{true};

    std::atomic<uint16_t> m_wLiveMask{0};
    std::atomic<CFrameQueue*> m_pFrameQueue{nullptr};
    std::atomic<uint32_t> m_dwFirstFrameTick{0};
    CDizudeIndexClient m_IndexClient{this};
    CDizudeFileTransfer m_FileTransfer{this};
    // Last: its now-screen writer ends before the members above go.
    CLiveReceiver m_LiveReceiver{this};
};
