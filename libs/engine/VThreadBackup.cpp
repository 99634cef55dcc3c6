/*
 * Runs backup requests on a thread of its own, started by the constructor. StartBackup stores a
 * request and wakes ThreadProc, which copies it, finds a medium, and lets Backup copy the boxes or
 * export AVI files; if a medium fails, the whole range is tried on the next. Local media are
 * written directly, remote ones through messages whose answers show up as changes of
 * m_nRequestState and m_nUploadState. Init has to come before StartBackup, since the thread works
 * with the pointers it stores. Separate locks guard the pending request, the destination, the
 * current frame time and the AVI maker.
 */
#include "libs/engine/VThreadBackup.h"

#include "libs/engine/AviBackupMaker.h"
#include "libs/engine/DiskSpace.h"
#include "libs/engine/EngineWindow.h"
#include "libs/engine/SaveDataInformation.h"
#include "libs/engine/SavedFrameRecoveryManager.h"
#include "libs/filetransfer/ferrow/VFTMsg.h"
#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "platform/base/Ascii.h"
#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/media/AviFileName.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/VUtil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t kIdleWaitMs = 100;
constexpr long kBoxMinimumFreeMb = 76;
constexpr long kIndexMinimumFreeMb = 10;

struct DataKindWord {
    int32_t kind;
    const char* word;
};

// The folder of the backed-up data under the medium's "vdb" folder, by data kind: where the
// station's drive page looks for backups, now-screen data and the remote-search cache.
constexpr DataKindWord kDataKindWords[] = {
    {1001, "BACKUP"}, {1003, "BACKUP"}, {1004, "BACKUP"}, {1002, "NOWSCREEN"}, {1006, "DIZUDESEARCH"},
};

// Schedule texts are fixed arrays that may be full without a terminating zero; strnlen keeps the
// read inside them.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// Only a to z change, whatever the locale, so the other bytes of a folder name stay as they are.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Pads to eight digits: 123 becomes "00000123". A longer number keeps all its digits.
std::string BoxName(long number) {
    char name[16];
    std::snprintf(name, sizeof name, "%.8lu", static_cast<unsigned long>(number));
    return name;
}

} // namespace

CVThreadBackup::CVThreadBackup(std::vector<std::string> texts)
    : m_pSiteInfo(std::make_unique<CVIFManager>()), m_Texts(std::move(texts)) {
    // The members are set before the thread starts, because ThreadProc reads them from its first
    // step.
    _InitMember(1);
    // Started here, so the body is named directly: a class derived from this one is still being
    // constructed while the thread starts.
    CreateVThreadWithEntry(kPriorityLowest, 0, [this] { CVThreadBackup::ThreadProc(nullptr); });
}

CVThreadBackup::~CVThreadBackup() {
    EndThread();
}

// The flags go up before the events are set, so that the thread, once woken, sees them and leaves
// instead of waiting again. The maker is asked under its lock because the pointer is cleared when
// an export ends.
void CVThreadBackup::EndThread() {
    Exit();
    m_bStop.store(1);
    {
        std::lock_guard guard(m_makerLock);
        if (m_pAviMaker)
            m_pAviMaker->RequestStop();
    }
    m_wake.Set();
    m_stateChanged.Set();
    ThreadWait(plat::kInfinite);
}

std::string CVThreadBackup::LocalPath(const std::string& path) {
    // A local path comes here upper-cased with the box names; its files are found whatever their case.
    if (!path.empty() && path[0] == '/')
        return plat::ResolvePath(path).string();
    return plat::ToLocalPath(path).string();
}

// A kind outside the table, such as 1005, gives an empty text, and _StartBackup then sets up
// neither a destination nor a box range.
std::string CVThreadBackup::BackupDataTypeString(int32_t kind) {
    for (const DataKindWord& w : kDataKindWords)
        if (w.kind == kind)
            return w.word;
    return {};
}

// Bits add up: 6 gives "[ Motion ][ PreAlarm ]". A mask with none of the three bits, 1 for
// instance, gives "[ Normal ]".
std::string CVThreadBackup::StateToString(uint32_t mask) {
    std::string text;
    if (mask & 2)
        text += "[ Motion ]";
    if (mask & 4)
        text += "[ PreAlarm ]";
    if (mask & 8)
        text += "[ Sensor ]";
    return text.empty() ? "[ Normal ]" : text;
}

std::string CVThreadBackup::GetClientInfoString() {
    return {};
}

long CVThreadBackup::SendMsgVFTClient(CVFTMsg& /*msg*/) {
    return 0;
}

// A window that was never set is passed over, so callers need no check of their own; SendTo keeps
// the same rule.
void CVThreadBackup::PostTo(CEngineWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window)
        window->PostMessage(message, wParam, lParam);
}

void CVThreadBackup::SendTo(CEngineWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (window)
        window->SendMessage(message, wParam, lParam);
}

long CVThreadBackup::SendRequest(int32_t id, uint32_t param1, uint32_t param2, const void* data, int length) {
    CVFTMsg msg;
    msg.CreateMsg(id, param1, param2, length, data, 1);
    return SendMsgVFTClient(msg);
}

void CVThreadBackup::Disconnect() {
    // The exchange takes the id and clears it in one step, so when StopBackup and the backup
    // thread both disconnect, only one of them sends the message.
    const uint32_t id = m_nConnectionId.exchange(0);
    if (id != 0)
        SendRequest(VFTMSG_DISCONNECT, id, id, nullptr, 0);
}

// The pointers are kept, not copied, and the thread uses them later, so their objects must outlive
// the requests. A null siteInfo leaves the former site information in place. The mode lasts for
// one request: its end calls _InitMember(1), which puts kModeStore back.
long CVThreadBackup::Init(CEngineWindow* owner, CVFileTransClientMain* client, CConstitutionData2* data,
                          CTotalIndexManager2* index, const char* siteFolder, const GUID* site, long mode,
                          const CVIFManager* siteInfo, long initFlag) {
    std::lock_guard guard(m_requestLock);
    m_pOwner = owner;
    m_pClient = client;
    m_pData = data;
    m_pIndex = index;
    m_strSiteFolder = siteFolder ? siteFolder : "";
    m_Site = site ? *site : GUID{};
    m_nMode = mode;
    if (siteInfo)
        *m_pSiteInfo = *siteInfo;
    m_nInitFlag = initFlag;
    return 0;
}

long CVThreadBackup::Init(CEngineWindow* owner, CVFileTransClientMain* client, CConstitutionData2* data,
                          CTotalIndexManager2* index, long mode, const CVIFManager* siteInfo, long initFlag) {
    return Init(owner, client, data, index, nullptr, nullptr, mode, siteInfo, initFlag);
}

// The request is only stored here, and 0 says no more than that. There is one slot: a request
// stored before the thread has taken the former one replaces it.
long CVThreadBackup::StartBackup(const BACKUP_SCHEDULE3* schedule, const tagBACKUP_DATA_EX* data) {
    {
        std::lock_guard guard(m_requestLock);
        if (schedule)
            std::memcpy(&m_PendingSchedule, schedule, sizeof m_PendingSchedule);
        else
            m_PendingSchedule = BACKUP_SCHEDULE3{};
        // A compressor-state address of another process means nothing here.
        tagBACKUP_AVI_OPTIONS options = GetAviOptions(m_PendingSchedule);
        options.dwStateSlot = 0;
        SetAviOptions(m_PendingSchedule, options);
        if (data)
            std::memcpy(&m_PendingData, data, sizeof m_PendingData);
        else
            m_PendingData = tagBACKUP_DATA_EX{};
        // Under the request lock, so that the monitor never sees this request before the end of
        // the one before it.
        // A stop of an earlier request is over; one that comes from here on stops this one, also
        // while its medium is looked for or its server asked.
        m_bStop.store(0);
        m_bBusy.store(1);
        m_bRequestPending = true;
        PostTo(m_pMonitor, WM_BACKUP_STATE, BACKUP_STATE_REQUESTED, 0);
        m_nRequestState.store(kRequestStart);
    }
    // Set after the lock is released, so that the woken thread does not run straight into it.
    m_wake.Set();
    return 0;
}

void CVThreadBackup::StopBackup() {
    // A box copy, an upload or a remote export ends at the stop flag. A local AVI export does
    // not read it: the stop ends the running camera's maker, and the cameras after it are still
    // exported.
    m_bStop.store(1);
    {
        // The wait gives the lock up while it sleeps; otherwise the thread could not clear
        // m_pAviMaker and the wait would always run its full time.
        std::unique_lock lock(m_makerLock);
        if (m_pAviMaker) {
            m_pAviMaker->RequestStop();
            m_makerGone.wait_for(lock, std::chrono::milliseconds(kStopWaitMs),
                                 [&] { return m_pAviMaker == nullptr; });
        }
    }
    Disconnect();
    // The thread may be sleeping on either event, on m_wake between requests or on m_stateChanged
    // during an upload, so both are set.
    m_wake.Set();
    m_stateChanged.Set();
}

// 1 is an AVI export, 0 a copy of the boxes. It reads the schedule the thread has taken over, not
// one still pending.
int CVThreadBackup::GetBackupType() const {
    return GetAviOptions(m_Schedule).dwAviFlag != 0 ? 1 : 0;
}

std::string CVThreadBackup::GetDestPath() const {
    std::lock_guard guard(m_destLock);
    return m_strDestination;
}

CVTime CVThreadBackup::GetTimeFrameCurrent() const {
    std::lock_guard guard(m_timeLock);
    return m_timeFrameCurrent;
}

// The AVI source calls this for each frame it takes while others read the time, so the lock keeps
// the day and the hundredths of one frame together.
void CVThreadBackup::SetTimeFrameCurrent(const CVTime& time) {
    std::lock_guard guard(m_timeLock);
    m_timeFrameCurrent = time;
}

// Answers 0 and leaves the outputs untouched while no request runs. A caller passes null for what
// it does not want.
long CVThreadBackup::GetCurrentBackupStatus(std::string* title, CVTime* start, CVTime* end,
                                            std::string* source, long* estimate, long* doneMb,
                                            std::string* medium, std::string* target, long* mediumTotal,
                                            long* mediumUsed) {
    if (!m_bInProgress.load())
        return 0;
    // During an upload the transfer client holds the position within the file, so it is asked here
    // and added to the bytes of the files before it.
    if (m_nUploadState.load() == kUploadWaiting && m_pClient) {
        const tagUPLOAD_STATUS status = m_pClient->GetUploadStatus();
        m_nProgress.store(m_nProgressBase.load() + status.position);
        m_nMediumTotal.store(status.totalMb);
        m_nMediumUsed.store(status.usedMb);
    }
    const tagBACKUP_MEDIA& m = CurrentMedium();
    if (title)
        *title = Field(m_Schedule.szTitle, sizeof m_Schedule.szTitle);
    if (start)
        *start = m_timeStart;
    if (end)
        *end = m_timeEnd;
    if (source)
        *source = Field(m_SourceBox.szFolder, sizeof m_SourceBox.szFolder) + "\\" +
                  Field(m_SourceBox.szBoxName, sizeof m_SourceBox.szBoxName);
    if (medium)
        *medium = m.dwType == BACKUP_MEDIA_REMOTE ? Field(m.szAddress, sizeof m.szAddress)
                                                  : Field(m.szName, sizeof m.szName);
    if (target)
        *target = HasExplicitTarget() ? Field(m_Schedule.szAviTarget, sizeof m_Schedule.szAviTarget)
                                      : Field(m.szDrive, sizeof m.szDrive);
    if (estimate)
        *estimate = m_nEstimate;
    // Bytes to megabytes, rounded down: 157286400 >> 20 is 150.
    if (doneMb)
        *doneMb = static_cast<long>(m_nProgress.load() >> 20);
    if (mediumTotal)
        *mediumTotal = m_nMediumTotal.load();
    if (mediumUsed)
        *mediumUsed = m_nMediumUsed.load();
    return 1;
}

// With full 0 only the states and the connection are reset, as between two media of one request:
// range, mode, medium index and backup data stay. With full 1 all of these go back to their start
// values too.
void CVThreadBackup::_InitMember(int full) {
    if (full) {
        m_bStop.store(0);
        {
            std::lock_guard guard(m_destLock);
            m_strDestination.clear();
        }
        m_timeStart = CVTime();
        m_timeEnd = CVTime();
        m_nTotalBoxes = 0;
        m_nBoxesLeft = 0;
        m_nEstimate = 0;
        m_nProgressBase.store(0);
        m_nProgress.store(0);
        m_nMediumTotal.store(0);
        m_nMediumUsed.store(0);
        m_nFirstBoxId = 0;
        m_nLastBoxId = 0;
        m_SourceBox = tagBOX_INFORMATION{};
        m_LastBox = tagBOX_INFORMATION{};
        m_nMode = kModeStore;
        m_nMediumIndex = 0;
        // The backup data belongs to the request: a later medium of the same request keeps it.
        m_Data = tagBACKUP_DATA_EX{};
    }
    // WaitForServer waits only in the idle state, so without this the answer of the former medium
    // would be taken for the next one's.
    m_nRequestState.store(kRequestIdle);
    m_nAviState.store(kAviInitial);
    Disconnect();
    m_nUploadState.store(kUploadIdle);
}

// A local medium, or an answer that came already, needs no wait. A server that stays silent for
// kConnectWaitMs counts as a refusal, and the media loop moves on.
void CVThreadBackup::WaitForServer() {
    if (!IsRemoteMedium() || m_nRequestState.load() != kRequestIdle)
        return;
    const bool answered = WaitState(
        [&] {
            const int32_t s = m_nRequestState.load();
            return s == kRequestReady || s == kRequestFailed;
        },
        kConnectWaitMs);
    if (!answered)
        m_nRequestState.store(kRequestFailed);
}

void CVThreadBackup::EndRequest() {
    _InitMember(1);
    // The busy flag is down before the monitor hears of the end: a job queue that starts the
    // next job on the idle message finds the thread free. The request lock keeps a new request's
    // message behind these two.
    std::lock_guard guard(m_requestLock);
    m_bInProgress.store(0);
    m_bBusy.store(0);
    PostTo(m_pMonitor, WM_BACKUP_STATE, BACKUP_STATE_FINISHED, 0);
    PostTo(m_pMonitor, WM_BACKUP_STATE, BACKUP_STATE_IDLE, 0);
}

// Each round takes at most one request. The inner loop tries its media in turn until one takes the
// whole range, none is left, or a stop comes; the request is then closed by EndRequest.
unsigned CVThreadBackup::ThreadProc(void* /*param*/) {
    while (!m_bExit.load()) {
        bool requested = false;
        {
            std::lock_guard guard(m_requestLock);
            if (m_bRequestPending) {
                m_bRequestPending = false;
                requested = true;
                // Copied under the lock, so the thread works on its own schedule while StartBackup
                // may already fill the pending one.
                m_Schedule = m_PendingSchedule;
                m_Data = m_PendingData;
            }
        }
        if (!requested) {
            // Only a request starts the media loop: a state an answer leaves while no request runs
            // (a late close or refusal) never sets off a backup of the last schedule.
            m_wake.Wait(kIdleWaitMs);
            continue;
        }
        // Cleared before the medium is looked for: GetBackupInfo sets the ready state for a local
        // medium, and for a remote one the state stays idle until the server answers.
        m_nRequestState.store(kRequestIdle);
        if (_StartBackup() == BACKUP_ERR_NO_MEDIUM) {
            // A request that finds no medium ends as every failed backup does; a schedule
            // without any medium is reported as a medium that cannot take it.
            const bool anyMedium = std::any_of(std::begin(m_Schedule.Media), std::end(m_Schedule.Media),
                                               [](const tagBACKUP_MEDIA& m) { return m.dwType != 0; });
            if (!anyMedium)
                OnBackupState(BACKUP_NOTICE_MEDIUM);
            EndRequest();
            continue;
        }
        WaitForServer();
        // From here the request always ends, also when a stop came while a server was asked.
        m_bInProgress.store(1);
        PostTo(m_pMonitor, WM_BACKUP_STATE, BACKUP_STATE_RUNNING, 0);
        while (!StopOrExit()) {
            // Only a ready medium is written to. After a refusal or a missing answer the test
            // fails without calling Backup, and the loop goes on to the next medium.
            if (m_nRequestState.load() == kRequestReady && Backup() == BACKUP_OK)
                break;
            if (StopOrExit())
                break;
            // This medium failed: the whole range goes to the next one. The index never
            // passes the last medium: the status reads the medium it names meanwhile.
            if (m_nMediumIndex + 1 >= BACKUP_MEDIA_COUNT)
                break;
            ++m_nMediumIndex;
            // Has to come before GetBackupInfo, which may set the ready state itself; resetting
            // afterwards would wipe that out.
            _InitMember(0);
            // The search may skip entries, for example from index 1 to 3 when 2 is empty, so
            // CurrentMedium is read only after it.
            if (GetBackupInfo(m_nMediumIndex) != 0)
                break;
            std::string destination = GetDestPath();
            const char letter = CurrentMedium().szDrive[0];
            // Only the drive letter changes: "D:\vdb\BACKUP\x" on a medium "E:" becomes
            // "E:\vdb\BACKUP\x".
            if (!destination.empty() && letter != '\0')
                destination[0] = letter;
            // Sets the source box and the counts back to the start of the range, since the failed
            // medium had moved them on.
            BackupInitInfo(destination, m_timeStart, m_timeEnd, 0);
            WaitForServer();
        }
        EndRequest();
    }
    m_bInProgress.store(0);
    return 0;
}

// The range and the boxes are set up before GetBackupInfo, because its size estimate is reckoned
// from them.
long CVThreadBackup::_StartBackup() {
    Disconnect();
    m_timeStart = CVTime(m_Schedule.lStartDay, m_Schedule.lStartCsec);
    m_timeEnd = CVTime(m_Schedule.lEndDay, m_Schedule.lEndCsec);
    const std::string word = BackupDataTypeString(m_Schedule.lDataKind);
    if (!word.empty()) {
        const std::string medium = Field(CurrentMedium().szDrive, sizeof CurrentMedium().szDrive);
        const std::string site = CVUtil::SUIDToString(&m_Site);
        std::string destination;
        // For a medium "D:" and kind 1001, boxes go to "D:\vdb\BACKUP\" and AVI files to
        // "D:\vdb\BACKUP_AVI\", each followed by the site's id. An explicit target replaces the
        // whole AVI path.
        if (GetBackupType() == 0)
            destination = medium + "\\vdb\\" + word + "\\" + site;
        else if (HasExplicitTarget())
            destination = Field(m_Schedule.szAviTarget, sizeof m_Schedule.szAviTarget);
        else
            destination = medium + "\\vdb\\" + word + "_AVI\\" + site;
        BackupInitInfo(destination, m_timeStart, m_timeEnd, 0);
    }
    return GetBackupInfo(m_nMediumIndex);
}

// Sets the first and last box and their count. In store mode they are looked up by time in the
// index; otherwise the schedule names a folder and box numbers. If the lookup finds nothing, the
// former values stay, which are zero after a full _InitMember.
long CVThreadBackup::BackupInitInfo(const std::string& destination, const CVTime& start, const CVTime& end,
                                    long /*value*/) {
    {
        std::lock_guard guard(m_destLock);
        m_strDestination = destination;
    }
    m_timeStart = start;
    m_timeEnd = end;
    if (m_nMode == kModeStore) {
        long first = 0;
        long last = 0;
        CVTime s = start;
        CVTime e = end;
        if (m_pData && CSaveDataInformation::GetBoxIDInfo(m_pIndex, s, e, &first, &last) == 0) {
            m_nFirstBoxId = first;
            m_nLastBoxId = last;
            m_pData->Find(first, &m_SourceBox);
            m_pData->Find(last, &m_LastBox);
            const long count =
                CSaveDataInformation::GetTotBoxCount(m_pData, &m_SourceBox, &m_LastBox, first, last);
            m_nTotalBoxes = m_nBoxesLeft = std::max(0L, count);
        }
        return 0;
    }
    m_nFirstBoxId = m_Schedule.lFirstBox;
    m_nLastBoxId = m_Schedule.lLastBox;
    const std::string folder = Field(m_Schedule.szSourceFolder, sizeof m_Schedule.szSourceFolder);
    for (tagBOX_INFORMATION* box : {&m_SourceBox, &m_LastBox}) {
        *box = tagBOX_INFORMATION{};
        std::snprintf(box->szFolder, sizeof box->szFolder, "%s", folder.c_str());
    }
    std::snprintf(m_SourceBox.szBoxName, sizeof m_SourceBox.szBoxName, "%s", BoxName(m_nFirstBoxId).c_str());
    std::snprintf(m_LastBox.szBoxName, sizeof m_LastBox.szBoxName, "%s", BoxName(m_nLastBoxId).c_str());
    m_SourceBox.lBoxOrder = static_cast<int32_t>(m_nFirstBoxId);
    m_LastBox.lBoxOrder = static_cast<int32_t>(m_nLastBoxId);
    // Boxes 5 to 8 give 8 - 5 + 1 = 4. The sum is done in 64 bits, and a range given backwards
    // comes out negative and is clamped to 0.
    const int64_t count = static_cast<int64_t>(m_nLastBoxId) - m_nFirstBoxId + 1;
    m_nTotalBoxes = m_nBoxesLeft = static_cast<long>(std::clamp<int64_t>(count, 0, INT32_MAX));
    return 0;
}

// Takes the first usable medium from mediumIndex on. For a local one 0 means ready to write; for a
// remote one it means only that the connection was asked for, and the caller has to wait for the
// answer.
long CVThreadBackup::GetBackupInfo(long mediumIndex) {
    if (m_nMode == kModeStore) {
        CVTime s = m_timeStart;
        CVTime e = m_timeEnd;
        m_nEstimate = CSaveDataInformation::GetEstimateDataSize(m_pData, m_pIndex, s, e);
    } else {
        m_nEstimate = CSaveDataInformation::GetEstimateBoxUnitDataSize(
            Field(m_Schedule.szSourceFolder, sizeof m_Schedule.szSourceFolder).c_str(), m_nFirstBoxId,
            m_nLastBoxId);
    }
    long index = mediumIndex;
    for (; index < BACKUP_MEDIA_COUNT; ++index) {
        // Kept in step with the search, so that the status and CurrentMedium name the medium being
        // looked at. It stays on the last entry when none fits.
        m_nMediumIndex = index;
        const tagBACKUP_MEDIA& m = m_Schedule.Media[index];
        if (m.dwType == BACKUP_MEDIA_NONE)
            continue;
        if (m.dwType == BACKUP_MEDIA_REMOTE)
            break;
        if (m.dwType != BACKUP_MEDIA_LOCAL)
            continue;
        const std::string path = HasExplicitTarget()
                                     ? Field(m_Schedule.szAviTarget, sizeof m_Schedule.szAviTarget)
                                     : Field(m.szDrive, sizeof m.szDrive);
        long total = 0;
        long freeMb = 0;
        // The first three characters are the drive root: "D:\vdb\x" is asked as "D:\".
        const bool measured = brevin::GetDiskFreeSpaceMB(path.substr(0, 3).c_str(), &total, &freeMb) == 0;
        // Boxes need strictly more room than estimated: an estimate of 500 MB is refused with 500
        // MB free. An AVI export is accepted whatever the estimate, as its source watches the free
        // space while it writes.
        if (measured && (GetBackupType() == 1 || m_nEstimate < freeMb)) {
            m_nMediumTotal.store(total);
            m_nMediumUsed.store(total - freeMb);
            {
                std::lock_guard guard(m_destLock);
                if (!m_strDestination.empty() && m.szDrive[0] != '\0')
                    m_strDestination[0] = m.szDrive[0];
            }
            m_nRequestState.store(kRequestReady);
            return 0;
        }
        // Each local medium that does not fit is reported, and the search goes on with the next.
        OnBackupState(BACKUP_NOTICE_MEDIUM);
    }
    if (index >= BACKUP_MEDIA_COUNT)
        return BACKUP_ERR_NO_MEDIUM;

    const tagBACKUP_MEDIA& m = m_Schedule.Media[index];
    tagCONNECT_INFORMATION info{};
    info.threadTag = GetThreadId();
    // info starts zeroed and each copy is limited to the smaller of the two fields, so shorter
    // texts end in zeros while a text that fills its field has no terminator.
    std::memcpy(info.address, m.szAddress,
                std::min(sizeof info.address, strnlen(m.szAddress, sizeof m.szAddress)));
    const std::string client = GetClientInfoString();
    std::memcpy(info.clientId, client.data(), std::min(sizeof info.clientId, client.size()));
    std::memcpy(info.title, m_Schedule.szTitle, std::min(sizeof info.title, sizeof m_Schedule.szTitle));
    std::memcpy(info.password, m.szPassword,
                std::min(sizeof info.password, strnlen(m.szPassword, sizeof m.szPassword)));
    // Both parameters are 0 because there is no connection id yet. The request state stays idle
    // until the server has answered.
    SendRequest(VFTMSG_CONNECT, 0, 0, &info, sizeof info);
    {
        std::lock_guard guard(m_destLock);
        if (!m_strDestination.empty() && m.szDrive[0] != '\0')
            m_strDestination[0] = m.szDrive[0];
    }
    return 0;
}

// The start is reported only when there are boxes to do, the end in every case, so the owner must
// accept an end without a start before it.
long CVThreadBackup::Backup() {
    m_nProgress.store(0);
    const bool boxesLeft = m_nBoxesLeft > 0;
    if (boxesLeft)
        SendTo(m_pOwner, WM_BACKUP_ACTIVITY, BACKUP_ACTIVITY_ENGINE, BACKUP_ACTIVITY_START);
    const long result = GetBackupType() == 1 ? _BackupAVI() : _BackupVDB();
    SendTo(m_pOwner, WM_BACKUP_ACTIVITY, BACKUP_ACTIVITY_ENGINE, BACKUP_ACTIVITY_END);
    return result;
}

// Gives both paths without an extension. Upper-casing both lets _BackupVDB compare them whatever
// their case; folder "d:\store" with box 12 becomes "D:\STORE\00000012". The destination is named
// by the box number, not by the source's file name.
void CVThreadBackup::GetCurBackupFileName(std::string& source, std::string& destination) const {
    source = Upper(Field(m_SourceBox.szFolder, sizeof m_SourceBox.szFolder) + "\\" +
                   Field(m_SourceBox.szBoxName, sizeof m_SourceBox.szBoxName));
    destination = Upper(GetDestPath() + "\\" + BoxName(m_SourceBox.lBoxOrder));
}

// Copies each box as a pair, first .BOX and then .BIX. The result stays a failure until the last
// box has been dealt with, so a stop, an error or an empty range answers BACKUP_ERR_FAILED.
long CVThreadBackup::_BackupVDB() {
    long result = BACKUP_ERR_FAILED;
    const bool local = !IsRemoteMedium();
    while (!StopOrExit() && m_nBoxesLeft > 0) {
        std::string source;
        std::string destination;
        GetCurBackupFileName(source, destination);
        // A box that already lies at its destination is only counted; opening it for writing would
        // truncate the very file to be read.
        if (!(local && source == destination)) {
            m_nProgressBase.store(m_nProgress.load());
            const long box = CopyBox(source + ".BOX", destination + ".BOX", kBoxMinimumFreeMb, 1);
            if (box != kCopyOk) {
                std::error_code ec;
                // After kCopyNoSpace CopyBox has already removed the file. On a remote medium
                // there is no local file to remove.
                if (local && box != kCopyNoSpace)
                    std::filesystem::remove(LocalPath(destination + ".BOX"), ec);
                OnBackupState(BACKUP_NOTICE_MEDIUM);
                break;
            }
            // Counted from whole boxes rather than from the bytes copied, so the figure is exact
            // at each step: with 5 boxes and 3 left it is two times kBoxBytes plus kBoxFileBytes.
            // The index copy then counts on from this base.
            m_nProgress.store(static_cast<int64_t>(m_nTotalBoxes - m_nBoxesLeft) * kBoxBytes + kBoxFileBytes);
            m_nProgressBase.store(m_nProgress.load());
            if (CopyBox(source + ".BIX", destination + ".BIX", kIndexMinimumFreeMb, 1) != kCopyOk) {
                std::error_code ec;
                // The pair goes together, so that no box stays behind on the medium without its
                // complete index.
                if (local) {
                    std::filesystem::remove(LocalPath(destination + ".BOX"), ec);
                    std::filesystem::remove(LocalPath(destination + ".BIX"), ec);
                }
                OnBackupState(BACKUP_NOTICE_MEDIUM);
                break;
            }
            OnCopyFinished(GetDestPath());
        }
        --m_nBoxesLeft;
        m_nProgress.store(static_cast<int64_t>(m_nTotalBoxes - m_nBoxesLeft) * kBoxBytes);
        // The count is tested as well as the number, since GetNextBackupBox lowers it for boxes
        // that are missing.
        if (m_SourceBox.lBoxOrder == m_LastBox.lBoxOrder || m_nBoxesLeft <= 0) {
            result = BACKUP_OK;
            break;
        }
        if (!GetNextBackupBox()) {
            OnBackupState(BACKUP_NOTICE_MEDIUM);
            break;
        }
        if (m_bExit.load())
            break;
    }
    return result;
}

// Moves m_SourceBox to the next box of the range. It leaves it unchanged when there is none.
bool CVThreadBackup::GetNextBackupBox() {
    if (m_nMode == kModeStore) {
        if (!m_pData)
            return false;
        tagBOX_INFORMATION next{};
        long position = 0;
        if (m_pData->FindNeer(m_SourceBox.lBoxOrder, &next, 1, &position) != 0)
            return false;
        // If the lookup answers another box than the current one, that box is taken; if it answers
        // the current one, the position is moved on by one item.
        if (next.lBoxOrder != m_SourceBox.lBoxOrder) {
            m_SourceBox = next;
            return true;
        }
        if (m_pData->GetNextItemPos(&position) != 0 || m_pData->GetPositionItem(position, &next) != 0)
            return false;
        if (next.lBoxOrder > m_LastBox.lBoxOrder)
            return false;
        m_SourceBox = next;
        return true;
    }
    const std::string folder = Field(m_SourceBox.szFolder, sizeof m_SourceBox.szFolder);
    // With boxes 5 to 8, 5 copied and 6 missing, the count falls from 3 to 2 and box 7 is taken.
    // The number is 64 bits wide so that it can pass a last box of INT32_MAX and end the loop.
    for (int64_t number = static_cast<int64_t>(m_SourceBox.lBoxOrder) + 1; number <= m_LastBox.lBoxOrder;
         ++number) {
        if (m_nBoxesLeft <= 0)
            return false;
        const std::string name = BoxName(static_cast<long>(number));
        std::error_code ec;
        if (std::filesystem::exists(LocalPath(folder + "\\" + name + ".box"), ec)) {
            std::snprintf(m_SourceBox.szBoxName, sizeof m_SourceBox.szBoxName, "%s", name.c_str());
            m_SourceBox.lBoxOrder = static_cast<int32_t>(number);
            return true;
        }
        // A box missing from the folder is not there to copy: the range has one box less.
        --m_nBoxesLeft;
    }
    return false;
}

// Both limits must hold: a 10 MB file with 50 MB free is still refused when the minimum is 76. A
// drive that cannot be asked counts as full. The used figure of the status is renewed on the way.
bool CVThreadBackup::CheckDiskFree(const std::string& path, int64_t bytes, long minimumFreeMb) {
    long total = 0;
    long freeMb = 0;
    if (brevin::GetDiskFreeSpaceMB(path.substr(0, 3).c_str(), &total, &freeMb) != 0)
        return false;
    m_nMediumUsed.store(total - freeMb);
    return (bytes >> 20) <= freeMb && freeMb >= minimumFreeMb;
}

// False once the store reports the current box as written to, because a copy would then mix old
// and new data. Boxes from a plain folder have no such report and count as unchanged.
bool CVThreadBackup::IsValidateCurrentBox() const {
    if (m_nMode != kModeStore || !m_pData)
        return true;
    return m_pData->IsFileWrite(m_SourceBox.lBoxOrder) == 0;
}

// A remote medium gets an upload request and a wait for its outcome; a local one is copied here
// piece by piece. Except for want of room, a failed local copy leaves its partial file, which the
// caller has to remove.
long CVThreadBackup::CopyBox(const std::string& source, const std::string& destination, long minimumFreeMb,
                             int overwrite) {
    if (CurrentMedium().dwType == BACKUP_MEDIA_REMOTE) {
        tagUPLOAD_FILE_INFO record{};
        // The transfer client reads the source itself: it gets this machine's path.
        const std::string local = LocalPath(source);
        std::snprintf(record.source, sizeof record.source, "%s", local.c_str());
        std::snprintf(record.destination, sizeof record.destination, "%s", destination.c_str());
        record.overwrite = overwrite ? 1 : 0;
        // Set before the request goes out; set afterwards, it could overwrite an answer that came
        // at once and the wait would not end.
        m_nUploadState.store(kUploadWaiting);
        const uint32_t id = m_nConnectionId.load();
        SendRequest(VFTMSG_UPLOAD, id, id, &record, sizeof record);
        while (m_nUploadState.load() == kUploadWaiting) {
            if (StopOrExit()) {
                m_nUploadState.store(kUploadIdle);
                return kCopyInterrupted;
            }
            if (!IsValidateCurrentBox()) {
                m_nUploadState.store(kUploadIdle);
                return kCopyBoxWritten;
            }
            // The event cuts the wait short, and the time limit makes sure that a box written to
            // meanwhile is noticed, which sets no event here.
            m_stateChanged.Wait(kIdleWaitMs);
        }
        const bool done = m_nUploadState.exchange(kUploadIdle) == kUploadDone;
        return done ? kCopyOk : kCopyInterrupted;
    }
    if (CurrentMedium().dwType != BACKUP_MEDIA_LOCAL)
        return kCopyInterrupted;

    const std::string from = LocalPath(source);
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return kCopyNoSource;
    // open creates the file but no folders, so these have to exist first.
    StringToDirectory(destination, 0);
    const std::string to = LocalPath(destination);
    // Without overwrite an existing file makes the open fail, and the answer is
    // kCopyNoDestination.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), 0644);
    if (out < 0) {
        ::close(in);
        return kCopyNoDestination;
    }
    std::error_code ec;
    const auto length = static_cast<int64_t>(std::filesystem::file_size(from, ec));
    // Asked after the open, so that the room of an older copy, just truncated, counts as free. If
    // the source's size cannot be read, only the minimum is asked for.
    if (!CheckDiskFree(destination, ec ? 0 : length, minimumFreeMb)) {
        ::close(in);
        ::close(out);
        std::filesystem::remove(to, ec);
        return kCopyNoSpace;
    }
    std::vector<uint8_t> piece(kCopyPiece);
    int64_t copied = 0;
    long result = kCopyInterrupted;
    while (!StopOrExit()) {
        const ssize_t n = ::read(in, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n > 0) {
            ssize_t written = 0;
            // A write may take only part of the piece: if 40000 of 65536 bytes go out, the next
            // write starts at 40000 with the remaining 25536.
            while (written < n) {
                const ssize_t w = ::write(out, piece.data() + written, static_cast<size_t>(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    break;
                written += w;
            }
            if (written < n)
                break;
            copied += n;
            m_nProgress.store(m_nProgressBase.load() + copied);
            // Looked at after every piece, so that a box being reused ends the copy early.
            if (!IsValidateCurrentBox()) {
                result = kCopyBoxWritten;
                break;
            }
        }
        // Only the end of the file ends the copy: a short read (a signal, a slow file system) is
        // not taken for it, so no box is cut short and reported whole.
        if (n == 0) {
            // The copy counts as whole only when the system has brought it to the device, as the
            // medium may be taken out afterwards.
            result = ::fsync(out) == 0 ? kCopyOk : kCopyInterrupted;
            break;
        }
    }
    ::close(in);
    // close can still report a failed write, so a good result is withdrawn if it fails.
    if (::close(out) != 0 && result == kCopyOk)
        result = kCopyInterrupted;
    return result;
}

// With whole 0 only the folders above the last separator are made: "D:\a\b.box" makes "D:\a". With
// 1 the path itself becomes a folder too. Errors are not reported here; the later open of the file
// fails instead.
void CVThreadBackup::StringToDirectory(const std::string& path, int whole) {
    std::error_code ec;
    const size_t cut = path.find_last_of("\\/");
    if (cut != std::string::npos && cut > 0)
        std::filesystem::create_directories(LocalPath(path.substr(0, cut)), ec);
    if (whole)
        std::filesystem::create_directories(LocalPath(path), ec);
}

// The folder is made first, so that a free name can be claimed in it. The callback turns each
// candidate into a local path, while name itself keeps its drive-letter form.
bool CVThreadBackup::GetAppropriateFilename(std::string& name) {
    StringToDirectory(name, 0);
    return plat::media::ClaimFreeAviName(name, [](const std::string& n) { return LocalPath(n); });
}
