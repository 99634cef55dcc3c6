// CVThreadBackup, the engine's backup worker: a thread that takes one backup request at a time
// (a schedule record and its backup data) and carries it out on the first usable medium of the
// schedule's media list: it copies the recorded boxes of a time range to a local drive or uploads
// them to a backup server, or exports the range as AVI files, locally or streamed to a backup
// server. On a medium that fails it goes on with the next one.
//
// The source is the recorder's live store (mode 1001: the store objects given to Init) or a folder
// of numbered boxes (other modes: box numbers and folder from the schedule). The owner derives from
// it and supplies the notifications; an owner that reaches a backup server overrides
// SendMsgVFTClient (requests to its transfer client) and feeds every answer to OnMsgVFTClient.
//
// Threads: the UI thread (StartBackup, StopBackup, the status), the transfer client's thread
// (OnMsgVFTClient) and this thread share the request, upload and transfer states and the flags;
// they are atomic. The AVI maker of a running local export is guarded by its own lock, so a stop
// never meets a maker being destroyed.
#pragma once

#include "libs/engine/BackupData.h"
#include "libs/engine/FrameRecoveryReader.h"
#include "platform/base/Clock.h"
#include "platform/base/Event.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VThread.h"
#include "platform/tools/VTime.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAviBackupMaker;
class CConstitutionData2;
class CEngineWindow;
class CSavedFrameRecoveryManager;
class CTotalIndexManager2;
class CVFTMsg;
class CVFileTransClientMain;

class CVThreadBackup : public CVThread {
public:
    static constexpr long kModeStore = 1001; // the recorder's own store
    // Upload states.
    static constexpr int32_t kUploadIdle = 201;
    static constexpr int32_t kUploadWaiting = 202;
    static constexpr int32_t kUploadDone = 203;
    static constexpr int32_t kUploadFailed = 204;
    // Request states.
    static constexpr int32_t kRequestIdle = 0;
    static constexpr int32_t kRequestStart = 1;
    static constexpr int32_t kRequestReady = 2;
    static constexpr int32_t kRequestFailed = 3;
    // AVI transfer states.
    static constexpr int32_t kAviInitial = 10;
    static constexpr int32_t kAviSending = 11;
    static constexpr int32_t kAviWantsFrame = 12;
    static constexpr int32_t kAviStopped = 13;
    static constexpr int32_t kAviFinished = 14;
    // CopyBox results.
    static constexpr long kCopyOk = 0;
    static constexpr long kCopyNoSource = 1;
    static constexpr long kCopyNoDestination = 2;
    static constexpr long kCopyNoSpace = 3;
    static constexpr long kCopyInterrupted = 4;
    static constexpr long kCopyBoxWritten = 6;
    // A box counts as a 64 MiB box file and a 2.5 MiB index.
    static constexpr int64_t kBoxFileBytes = 67108864;
    static constexpr int64_t kBoxBytes = 69730304;
    static constexpr size_t kCopyPiece = 10240;
    // A remote AVI transfer waits this long for the server's next frame request.
    static constexpr uint32_t kFrameRequestLimitMs = 120000;
    // How long StopBackup waits for a running AVI maker to let go.
    static constexpr uint32_t kStopWaitMs = 60000;
    // How long a backup server may take to answer a connect with its drive list.
    static constexpr uint32_t kConnectWaitMs = 45000;

    explicit CVThreadBackup(std::vector<std::string> texts = {});
    // Ends the thread (EndThread). An owner whose notifications use its own members calls
    // EndThread in its destructor: they are gone by the time this one runs.
    ~CVThreadBackup() override;
    // Stops a running backup, ends the thread and waits for it. Safe to call more than once.
    void EndThread();

    // Virtual operations in the engine's slot order (the thread base's first).
    unsigned ThreadProc(void* param) override;
    virtual long Backup();
    virtual std::string GetClientInfoString();
    virtual void OnBackupState(long state) = 0;
    virtual void OnBackupNotify(long value) = 0;
    virtual void OnCopyFinished(const std::string& destinationFolder) = 0;
    // The kinds of a state mask: "[ Motion ]" (2), "[ PreAlarm ]" (4), "[ Sensor ]" (8), or
    // "[ Normal ]" for none of them.
    virtual std::string StateToString(uint32_t mask);
    // Hands a request to the owner's transfer client. The engine's own answers nothing (0): a
    // thread whose owner does not override it never reaches a server.
    virtual long SendMsgVFTClient(CVFTMsg& msg);

    long Init(CEngineWindow* owner, CVFileTransClientMain* client, CConstitutionData2* data,
              CTotalIndexManager2* index, const char* siteFolder, const GUID* site, long mode,
              const CVIFManager* siteInfo, long initFlag);
    long Init(CEngineWindow* owner, CVFileTransClientMain* client, CConstitutionData2* data,
              CTotalIndexManager2* index, long mode, const CVIFManager* siteInfo, long initFlag);
    long StartBackup(const BACKUP_SCHEDULE3* schedule, const tagBACKUP_DATA_EX* data);
    // Stops the running backup. A local AVI export stops the camera it is exporting and goes on
    // with the next selected ones; everything else ends.
    void StopBackup();
    // 1 from StartBackup until the request has ended on every medium it tried: the job queue starts
    // the next job only then.
    int IsBackupProcess() const { return m_bBusy.load(); }
    int GetBackupType() const;
    // The last flag given to Init (the AVI export's compressor choice).
    long GetInitFlag() const { return m_nInitFlag; }
    long GetCurrentBackupStatus(std::string* title, CVTime* start, CVTime* end, std::string* source,
                                long* estimate, long* doneMb, std::string* medium, std::string* target,
                                long* mediumTotal, long* mediumUsed);
    long OnMsgVFTClient(CVFTMsg& msg);

    const BACKUP_SCHEDULE3* ReferBackupSchedule() const { return &m_Schedule; }
    const BACKUP_SCHEDULE3* GetScheduleData() const { return &m_Schedule; }
    const tagBACKUP_DATA_EX* ReferBackupData() const { return &m_Data; }
    CVTime GetVStartTime() const { return m_timeStart; }
    CVTime GetVEndTime() const { return m_timeEnd; }
    CVIFManager* GetVIFManager() { return m_pSiteInfo.get(); }
    _SFrameAvi* GetSFrameAvi() { return &m_FrameAvi; }
    CSavedFrameRecoveryManager* GetCSFRM() { return m_pRecovery; }
    std::string GetDestPath() const;
    CVTime GetTimeFrameCurrent() const;
    CVTime GetVTimeFrameCurrent() const { return GetTimeFrameCurrent(); }
    void SetTimeFrameCurrent(const CVTime& time);
    void SetMonitorHandle(CEngineWindow* window) { m_pMonitor = window; }
    void SetProgressWindow(CEngineWindow* window) { m_pProgress = window; }
    bool HasExplicitTarget() const { return m_Schedule.szAviTarget[0] != '\0'; }

    // Makes the folder of every prefix of the path that ends before a '\' and, with whole set, the
    // whole path. Paths in Windows form or local absolute.
    static void StringToDirectory(const std::string& path, int whole);
    // When a file of the name exists, the name becomes "%s ( %02d ).avi" of the name up to its last
    // '.' with the first free counter from 0 (at most 100 tries). The file is created empty at
    // once, so no other export can choose the name before its writer opens it. False when no form
    // of the name is free (or no file can be made there): nothing is created, and the caller
    // writes nothing rather than over a file that is there.
    static bool GetAppropriateFilename(std::string& name);
    // The folder word of a data kind: "BACKUP", "NOWSCREEN", "DIZUDESEARCH", or empty.
    static std::string BackupDataTypeString(int32_t kind);
    // The local path of a station path (Windows form) or a local absolute path.
    static std::string LocalPath(const std::string& path);

    // Progress of the running backup, in bytes (64-bit: a range of many boxes passes 4 GiB).
    int64_t GetProgressBytes() const { return m_nProgress.load(); }
    long GetTotalBoxes() const { return m_nTotalBoxes; }
    long GetBoxesLeft() const { return m_nBoxesLeft; }
    int32_t GetRequestState() const { return m_nRequestState.load(); }
    int32_t GetUploadState() const { return m_nUploadState.load(); }
    uint32_t GetConnectionId() const { return m_nConnectionId.load(); }

protected:
    long _StartBackup();
    long BackupInitInfo(const std::string& destination, const CVTime& start, const CVTime& end, long value);
    long GetBackupInfo(long mediumIndex);
    long _BackupVDB();
    void GetCurBackupFileName(std::string& source, std::string& destination) const;
    bool GetNextBackupBox();
    long CopyBox(const std::string& source, const std::string& destination, long minimumFreeMb,
                 int overwrite);
    bool CheckDiskFree(const std::string& path, int64_t bytes, long minimumFreeMb);
    bool IsValidateCurrentBox() const;
    long _BackupAVI();
    long __BackupAVI_Local();
    long __BackupAVI_Dizude();
    // full 1: everything back to its start; 0: the per-medium state only.
    void _InitMember(int full);

    // Messages to the owners (a missing window gets nothing).
    void PostTo(CEngineWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    void SendTo(CEngineWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sends a request with the connection id in both parameters (or the given ones).
    long SendRequest(int32_t id, uint32_t param1, uint32_t param2, const void* data, int length);
    void Disconnect();
    const tagBACKUP_MEDIA& CurrentMedium() const { return m_Schedule.Media[m_nMediumIndex.load()]; }
    bool IsRemoteMedium() const { return CurrentMedium().dwType == BACKUP_MEDIA_REMOTE; }
    bool StopOrExit() const { return m_bStop.load() != 0 || m_bExit.load(); }
    // After a connect to a backup server: waits for its answer; none in time fails the medium.
    void WaitForServer();
    // The request has ended: the monitor sees it finished, then idle.
    void EndRequest();
    // Waits on the state-change event until pred holds, stop or exit, or ms pass; false on time-out.
    template <typename Pred> bool WaitState(Pred pred, uint32_t ms);
    // A reader over the range for one camera (null when the store objects are missing).
    std::unique_ptr<CSavedFrameRecoveryManager> MakeReader(int camera);

    CEngineWindow* m_pOwner = nullptr;
    CEngineWindow* m_pMonitor = nullptr;
    CEngineWindow* m_pProgress = nullptr;
    CVFileTransClientMain* m_pClient = nullptr;
    CConstitutionData2* m_pData = nullptr;
    CTotalIndexManager2* m_pIndex = nullptr;
    std::string m_strSiteFolder;
    GUID m_Site{};
    std::unique_ptr<CVIFManager> m_pSiteInfo;
    std::vector<std::string> m_Texts;

    _SFrameAvi m_FrameAvi{};
    mutable std::mutex m_timeLock;
    CVTime m_timeFrameCurrent;
    CSavedFrameRecoveryManager* m_pRecovery = nullptr; // the running export's reader

    // The running local export's maker: set and cleared by this thread under the lock; StopBackup
    // asks it to stop under the same lock and waits for it to be gone.
    std::mutex m_makerLock;
    std::condition_variable m_makerGone;
    CAviBackupMaker* m_pAviMaker = nullptr;

    mutable std::mutex m_destLock;
    std::string m_strDestination;
    long m_nTotalBoxes = 0;
    long m_nBoxesLeft = 0;
    long m_nEstimate = 0;
    std::atomic<int64_t> m_nProgressBase{0};
    std::atomic<int64_t> m_nProgress{0};
    std::atomic<long> m_nMediumTotal{0};
    std::atomic<long> m_nMediumUsed{0};
    long m_nMode = kModeStore;
    long m_nFirstBoxId = 0;
    long m_nLastBoxId = 0;
    tagBOX_INFORMATION m_SourceBox{};
    tagBOX_INFORMATION m_LastBox{};
    CVTime m_timeStart;
    CVTime m_timeEnd;
    std::atomic<int32_t> m_bInProgress{0}; // inside the media loop
    std::atomic<int32_t> m_bBusy{0};       // a request is waiting or running
    std::atomic<int32_t> m_bStop{0};
    std::atomic<long> m_nMediumIndex{0}; // the status reads it from the UI thread
    BACKUP_SCHEDULE3 m_Schedule{};
    tagBACKUP_DATA_EX m_Data{};
    long m_nInitFlag = 0;
    std::atomic<int32_t> m_nUploadState{kUploadIdle};
    std::atomic<int32_t> m_nRequestState{kRequestIdle};
    std::atomic<int32_t> m_nAviState{kAviInitial};
    std::atomic<uint32_t> m_nConnectionId{0};
    // Wakes the thread for a request, and its waits for a medium or a server's answer.
    plat::Event m_wake{false, false};
    plat::Event m_stateChanged{false, false};
    // StartBackup leaves the request here; the thread takes it over when it starts the request, so
    // the copy a running backup reads never changes under it.
    std::mutex m_requestLock;
    BACKUP_SCHEDULE3 m_PendingSchedule{};
    tagBACKUP_DATA_EX m_PendingData{};
    bool m_bRequestPending = false; // a request waits for the thread to take it
};

template <typename Pred> bool CVThreadBackup::WaitState(Pred pred, uint32_t ms) {
    const uint32_t start = plat::GetTickCount();
    for (;;) {
        if (pred() || StopOrExit())
            return true;
        const uint32_t waited = plat::GetTickCount() - start;
        if (waited >= ms)
            return false;
        m_stateChanged.Wait(std::min<uint32_t>(ms - waited, 100));
    }
}
