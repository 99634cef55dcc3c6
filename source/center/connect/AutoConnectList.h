// The automatic connection list: the sites the client connects again by itself after their link
// was lost, and the worker that makes the attempts. The list (one item per site) is mirrored in
// data\AutomatedConnectList.Dat, so sites left listed by a client that ended without its Close
// command are attempted at the next start; the retry queue holds items until their next attempt
// and lives in memory only. The on/off word and the maximum attempts are data\AutomatedConnect.Dat.
//
// The worker never touches a window itself: each attempt and each liveness check is sent to the
// main window's thread (CAutoConnectHost::RunOnWindowThread) and the worker waits for it. Stop
// keeps the caller's event loop turning while it waits for the worker, so a worker blocked in such
// a send cannot hold it.
#pragma once

#include "libs/statuslink/SiteRecords.h"
#include "platform/base/CriticalSection.h"
#include "platform/base/Event.h"
#include "platform/base/WinTypes.h"
#include "source/center/session/NetQueue.h"
#include "source/center/session/WorkerThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CSessionMainWindow;

// One site to connect again: 180 bytes, the same in memory and in the list file.
struct tagAUTO_CONNECT_ITEM {
    int32_t nState;       // list item: failed later attempts so far; retry item: 0
    SYSTEMTIME stNextTry; // retry item: local time of the next attempt
    CSiteInfo SiteInfo;   // the site ID names the item, the address an already connected site
    uint16_t wCameraMask; // cameras switched on after the reconnection (bit n: camera n + 1)
    uint8_t bShowScreen;  // non-zero: the current-screen mosaic comes back on
    uint8_t abReserved[65];
};
static_assert(sizeof(tagAUTO_CONNECT_ITEM) == 180);
static_assert(offsetof(tagAUTO_CONNECT_ITEM, stNextTry) == 4);
static_assert(offsetof(tagAUTO_CONNECT_ITEM, SiteInfo) == 20);
static_assert(offsetof(tagAUTO_CONNECT_ITEM, SiteInfo) + offsetof(CSiteInfo, szSiteID) == 54);
static_assert(offsetof(tagAUTO_CONNECT_ITEM, wCameraMask) == 112);
static_assert(offsetof(tagAUTO_CONNECT_ITEM, bShowScreen) == 114);
static_assert(offsetof(tagAUTO_CONNECT_ITEM, abReserved) == 115);

// The main window as the list reaches it. RunOnWindowThread is called on the worker; everything
// else only inside a call it runs, on the window's thread.
class CAutoConnectHost {
public:
    virtual ~CAutoConnectHost() = default;

    // Runs call on the main window's thread and waits until it has run (a sent message); false,
    // with call not run, when the window is gone.
    virtual bool RunOnWindowThread(const std::function<void()>& call) = 0;
    // What the session is opened with (OpenSiteContext).
    virtual CSessionMainWindow* GetSessionWindow() = 0;

    virtual bool IsSearchPanelShown() = 0;
    virtual bool IsSetupSheetOpen() = 0;
    // The Connect command runs, or a LAN connection dialog is open.
    virtual bool IsConnectionRunning() = 0;
    // Connects the current site context to the site: 0, or the procedure's negative code (-2 no
    // connection, -3 refused, -4 cancelled by the operator).
    virtual int ConnectToSite(CSiteInfo& site) = 0;
    // The slot's alive time becomes now.
    virtual void SetSiteAliveNow(int slot) = 0;
    // True when the window went back from one enlarged camera to the mosaic.
    virtual bool RestoreCurrentScreenLayout() = 0;
    virtual void RequestCurrentScreenVideo() = 0;
    virtual bool IsCurrentScreenOn() = 0;
    virtual uint16_t GetCurrentScreenMask() = 0;
    virtual void ClickCurrentScreen() = 0;
    virtual void SetCameraButton(bool on, int camera) = 0;
    virtual void UpdateConnectionView() = 0;
    virtual void RedrawViewers() = 0;
    virtual bool IsLanMode() = 0;
    // The dial-up line is the current site's: the procedures' flag and the Connect button's face.
    virtual void ShowDialUpConnected() = 0;
    // Waits on the window's thread, its loop turning.
    virtual void WaitPumping(uint32_t ms) = 0;
    // The main window's liveness check, once per pass of the worker.
    virtual void CheckSiteAlive() = 0;
};

class CAutoConnectList : public CWorkerThread {
public:
    static constexpr size_t kItemSize = sizeof(tagAUTO_CONNECT_ITEM);
    static constexpr size_t kOldItemSize = 112; // items of older list files: up to the site record
    static constexpr int kMaxItems = CNetQueue::kSlotCount;
    static constexpr int kRetryDelaySecs = 30;
    static constexpr uint32_t kPassWaitMs = 5000;
    static constexpr uint16_t kOldListCameras = 0x00FF;

    // The worker's states.
    static constexpr int32_t kRunning = 0;
    static constexpr int32_t kStopped = 1;
    static constexpr int32_t kStarting = 2;
    static constexpr int32_t kStopping = 3;
    static constexpr int32_t kIdle = 4;

    // Results of Reconnect besides 0 and the procedure's codes.
    static constexpr int kNotNow = -1;
    static constexpr int kCancelled = -4;

    CAutoConnectList();
    // Stops a worker that still runs (the main window stops it first).
    ~CAutoConnectList() override;

    // The main window, which the worker's attempts and checks go to; set before Start.
    void SetHost(CAutoConnectHost* host) { m_pHost = host; }

    // Reads the settings file (made with automatic connection off and maximum 1 when missing) and
    // loads the list file; a list file whose count or item size is out of range is refused and
    // left as it is. 0, or -1 when the settings file is short or cannot be made.
    int Open(std::string_view settingsPath, std::string_view listPath);
    bool IsEnabled() const;
    // State 2, then the worker: 0, or -1 when it could not start or one had been started before.
    int Start();
    // State 3, then waits for the worker, the event loop of the calling thread turning.
    void Stop();
    bool IsRunning() const { return GetState() == kRunning; }

    // Lists the item (any item of its site ID replaced) with the state word: 0, -1 no item, list
    // full or file not written.
    int Add(const tagAUTO_CONNECT_ITEM* item, int32_t state);
    // Queues the item for a retry (next attempt 30 s from now with retryLater): the queue's
    // result, -1 no item.
    int AddSite(const tagAUTO_CONNECT_ITEM* item, bool retryLater);
    // 0, or -1 when no item has the ID (the file is written all the same).
    int RemoveSite(std::string_view siteId);
    // The site's camera mask: 1 when set, 0 for an ID not 7 characters long, not listed, or
    // refused by the list or its file.
    int SetSiteValue(std::string_view siteId, uint16_t cameraMask);
    // Empties both queues and writes the empty list; 0.
    int Clear();
    // The oldest list item: 0, -1 empty, -2 the file was not written.
    int TakeFirst(tagAUTO_CONNECT_ITEM& item);
    // Takes the item of the site ID out of the list: 0, -1 none.
    int TakeListItem(tagAUTO_CONNECT_ITEM& item, std::string_view siteId);
    // Puts item in place of the site ID's item: 0, -1 none.
    int ReplaceListItem(const tagAUTO_CONNECT_ITEM& item, std::string_view siteId);
    int GetListCount() const { return m_list.GetCount(); }
    int GetRetryCount() const { return m_retry.GetCount(); }

    int32_t GetState() const;
    void SetState(int32_t state);
    void ResetSettings();
    void SetSettings(int32_t enabled, int32_t maxAttempts);
    int32_t GetMaxAttempts() const;
    // Writes the 8-byte settings record: 0, -1 when there is no path.
    int SaveSettings(std::string_view path);

    // One reconnection attempt, on the main window's thread: 0 connected or already connected,
    // -1 not possible now, or the procedure's negative code.
    int Reconnect(tagAUTO_CONNECT_ITEM& item);
    // Turns 112-byte items into 180-byte ones (cameras 1 to 8, mosaic on) and writes the list.
    void ConvertOldList();

    // A site ID the list keeps: at most 7 characters with '-' as the fourth.
    static bool IsAcceptableSiteId(const char* siteId);
    // The local time secs seconds from now.
    static SYSTEMTIME LocalTimeFromNow(int secs);

protected:
    // The worker.
    void ThreadProc(CWorkerThread* object) override;
    void Run();

private:
    enum class Match { Take, Replace, Remove };
    int RotateFor(std::string_view siteId, Match match, tagAUTO_CONNECT_ITEM* item);
    int SaveList();
    // An attempt or check sent to the window's thread; -1 when stopping or the window is gone.
    int SendReconnect(tagAUTO_CONNECT_ITEM& item);
    void SendCheckSiteAlive();
    bool IsWindowBusy(); // search layout or setup sheet
    // The first pass: every listed site at once.
    void FirstPass();
    void LaterPass();
    // Waits up to ms of the tick count for an add to a queue or a stop; true for an add.
    bool WaitForRetryEvent(uint32_t ms);

    CNetQueue m_list;
    CNetQueue m_retry;
    mutable plat::CriticalSection m_lock;     // the state and the settings
    mutable plat::CriticalSection m_listLock; // one list operation's whole rotation
    int32_t m_nState = kIdle;
    std::string m_strSettingsPath;
    std::string m_strListPath;
    int32_t m_bEnabled = 0;
    int32_t m_nMaxAttempts = 1;
    CAutoConnectHost* m_pHost = nullptr;
    plat::Event m_evWake{true};           // a stop ends the worker's wait at once
    std::atomic<uint32_t> m_dwPassEnd{0}; // tick count at the end of the last pass's check
};
