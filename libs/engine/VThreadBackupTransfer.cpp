// The backup thread's AVI exports (written here through the AVI maker, or streamed frame by frame to
// a backup server) and its conversation with the transfer client: the answers it acts on.
#include "libs/engine/AviBackupMaker.h"
#include "libs/engine/EngineWindow.h"
#include "libs/engine/SavedFrameRecoveryManager.h"
#include "libs/engine/VThreadBackup.h"
#include "libs/filetransfer/ferrow/VFTMsg.h"
#include "libs/filetransfer/lanmere/FTProtocol.h"
#include "platform/base/ByteOrder.h"
#include "platform/storerecords/VFrame2.h"

#include <algorithm>
#include <cstring>

namespace {

// Answers of the transfer client that the thread acts on.
constexpr int32_t kAnswerUploadReset = 208;
// Treated exactly like VFTMSG_AVI_STOPPED: both put the AVI state at kAviStopped, which ends the
// frame loop of the export.
constexpr int32_t kAnswerAviStopped2 = 211;

// Camera indexes run from 0 to 15 and pick bit 1u << camera of a mask. The maker and the server
// get the number counted from one, so index 0 goes out as 1.
constexpr int kCameras = 16;

// The height an AVI of a camera gets from the width of its first frame.
uint32_t DisplayHeight(uint32_t width, uint32_t height) {
    // Only the height changes: a first frame of 720 by 240 gives an AVI of 720 by 480, while 352
    // by 240 keeps its 240.
    switch (width) {
    case 640:
    case 720:
        return 480;
    case 768:
        return 576;
    default:
        return height;
    }
}

} // namespace

// Turns each answer into a state value and then sets both events, so that a waiting loop wakes and
// reads the states again. A thread id of 0 is refused apart, or a message with parameter 0 would
// match a thread that has no id. The result is 0 in every case.
long CVThreadBackup::OnMsgVFTClient(CVFTMsg& msg) {
    // Answers are addressed to the thread that asked: the owner puts its id in parameter 1.
    if (static_cast<uint32_t>(msg.m_nParam1) != GetThreadId() || GetThreadId() == 0)
        return 0;
    const int32_t id = msg.m_nID;
    if (id == kAnswerUploadReset) {
        // Handled before the connection is looked at, so it works with or without one. Leaving
        // kUploadWaiting also ends a running frame loop.
        m_nUploadState.store(kUploadIdle);
    } else if (m_nConnectionId.load() == 0) {
        // Connection id 0 means "not connected" here, so a login that brings 0 counts as a
        // failure. The request becomes ready only later, when the drive list arrives.
        if (id == VFTMSG_LOGIN_ACCEPTED && msg.m_nParam2 != 0) {
            m_nConnectionId.store(msg.m_nParam2);
            SendRequest(VFTMSG_DRIVE_LIST, msg.m_nParam2, msg.m_nParam2, nullptr, 0);
        } else {
            m_nRequestState.store(kRequestFailed);
        }
    } else {
        switch (id) {
        case VFTMSG_CLOSED:
            // After a finished upload the close is expected and changes no state. Before that it
            // stops the backup, and the idle upload state ends a running frame loop.
            if (m_nUploadState.load() != kUploadDone) {
                m_bStop.store(1);
                m_nUploadState.store(kUploadIdle);
                Disconnect();
            }
            break;
        case VFTMSG_DRIVE_LIST_REPLY: {
            // The length is tested before the read, so a reply shorter than four bytes fails
            // instead of being read past its end. A leading number of 0 fails too.
            const bool listed = msg.m_pData && msg.m_nLength >= 4 && plat::ReadLe32(msg.m_pData) > 0;
            m_nRequestState.store(listed ? kRequestReady : kRequestFailed);
            break;
        }
        case VFTMSG_UPLOAD_DONE:
            m_nUploadState.store(kUploadDone);
            break;
        case VFTMSG_UPLOAD_FAILED:
            m_nUploadState.store(kUploadFailed);
            break;
        case VFTMSG_AVI_STOPPED:
        case kAnswerAviStopped2:
            m_nAviState.store(kAviStopped);
            break;
        case VFTMSG_AVI_NEXT:
            // Only the wish is noted. The loop in __BackupAVI_Dizude reads and sends the frame,
            // because the reader is local to it.
            m_nAviState.store(kAviWantsFrame);
            break;
        case VFTMSG_AVI_FINISHED:
            m_nAviState.store(kAviFinished);
            break;
        default:
            m_nRequestState.store(kRequestFailed);
            break;
        }
    }
    // The events come after the state changes, so whoever wakes finds the new values.
    m_stateChanged.Set();
    m_wake.Set();
    return 0;
}

long CVThreadBackup::_BackupAVI() {
    // A local medium is written here whatever the mode. A remote one is served only in kModeStore;
    // other modes report the notice and fail.
    if (!IsRemoteMedium())
        return __BackupAVI_Local();
    if (m_nMode == kModeStore)
        return __BackupAVI_Dizude();
    OnBackupState(BACKUP_NOTICE_NO_AVI);
    return BACKUP_ERR_FAILED;
}

// Builds a reader for one camera over the backup's time range. Both exports call it twice per
// camera: once to look at the first frame, and again to start over. Modes 1001 to 1004 read from
// m_pData and m_pIndex and give null when either is absent; the others read from the site folder.
std::unique_ptr<CSavedFrameRecoveryManager> CVThreadBackup::MakeReader(int camera) {
    auto reader = std::make_unique<CSavedFrameRecoveryManager>(m_nMode);
    if (m_nMode >= 1001 && m_nMode <= 1004) {
        if (!m_pData || !m_pIndex)
            return nullptr;
        reader->InitData(m_pData, m_pIndex, m_pSiteInfo.get());
    } else {
        reader->InitData(m_strSiteFolder.c_str(), &m_Site, m_pSiteInfo.get());
    }
    reader->SetCameraSelect(1u << camera);
    reader->SetRecoveryType(1);
    reader->SetRecoveryRange(m_timeStart, m_timeEnd);
    return reader;
}

// Exports the selected cameras one after another, each with its own reader and maker. Cameras
// without frames are skipped and do not count as failures, but if no camera produces a file the
// result is still BACKUP_ERR_FAILED.
long CVThreadBackup::__BackupAVI_Local() {
    const tagBACKUP_AVI_OPTIONS options = GetAviOptions(m_Schedule);
    // Without a chosen compressor nothing can be written here.
    if (options.dwFccHandler == 0)
        return BACKUP_ERR_FAILED;
    SendTo(m_pProgress, WM_AVI_EXPORT, 1, 0);
    bool produced = false;
    bool failed = false;
    for (int camera = 0; camera < kCameras; ++camera) {
        if (!(options.dwCameraMask & (1u << camera)))
            continue;
        // A stop ends only the camera being exported (StopBackup stops its maker): the cameras
        // after it are still exported. An exit ends the export.
        if (m_bExit.load())
            break;
        auto reader = MakeReader(camera);
        if (!reader) {
            failed = true;
            break;
        }
        m_FrameAvi = _SFrameAvi{};
        if (reader->GetNextFrame(&m_FrameAvi) != RECOVERY_FRAME)
            continue; // no frame of this camera in the range
        // The first frame settles the picture size for the whole export of this camera.
        const int width = static_cast<int>(m_FrameAvi.dwWidth);
        const int height = static_cast<int>(DisplayHeight(m_FrameAvi.dwWidth, m_FrameAvi.dwHeight));
        SetTimeFrameCurrent(
            CVTime(static_cast<int32_t>(m_FrameAvi.dwDay), static_cast<int32_t>(m_FrameAvi.dwCSec)));
        // Looking at the first frame used it up. A new reader starts at the beginning of the range
        // again, so that frame is not lost from the AVI.
        reader = MakeReader(camera);
        m_FrameAvi = _SFrameAvi{};

        auto maker = std::make_unique<CAviBackupMaker>();
        maker->SetTimingMode(0);
        maker->SetGapThreshold(2.0f);
        maker->SetSplitMinutes(options.lSplitMinutes);
        maker->SetCompressorFlag(m_nInitFlag);
        const bool fixed = m_Data.lKind == BACKUP_DATA_FIXED_320;
        maker->SetWidth(fixed ? 320 : width);
        maker->SetHeight(fixed ? 240 : height);
        // Points at the reader of this pass only, so it must be cleared before the pass ends and
        // the reader is destroyed.
        m_pRecovery = reader.get();
        maker->Bind(options, this);
        {
            std::lock_guard guard(m_makerLock);
            // Asked again under the lock, just before the maker is published: an exit raised since
            // the top of the loop ends the export here.
            if (m_bExit.load()) {
                m_pRecovery = nullptr;
                break;
            }
            m_pAviMaker = maker.get();
        }
        const long partsFailed = maker->MakeParts(camera + 1);
        produced = produced || maker->GetFilesMade() > 0;
        // Parts without a frame are only empty; a part that could not be written is a failure.
        (void)partsFailed;
        failed = failed || maker->HasFailedHard();
        {
            // The pointer is cleared under the lock and the waiters are told before the maker is
            // destroyed, so nobody can pick up a maker that is going away.
            std::lock_guard guard(m_makerLock);
            m_pAviMaker = nullptr;
        }
        m_makerGone.notify_all();
        maker.reset();
        m_pRecovery = nullptr;
    }
    if (produced && m_Data.lKind == BACKUP_DATA_FIXED_320)
        SendTo(m_pOwner, WM_BACKUP_AVI_DONE, 0, 0);
    SendTo(m_pProgress, WM_AVI_EXPORT, 2, 0);
    // Success only when something was written and nothing failed for want of room or a compressor.
    return produced && !failed ? BACKUP_OK : BACKUP_ERR_FAILED;
}

// The server sets the pace: after the init request each VFTMSG_AVI_NEXT is answered with one
// frame, or with VFTMSG_AVI_END once the reader has no more. A failed camera spoils the result but
// does not keep the next ones from being tried.
long CVThreadBackup::__BackupAVI_Dizude() {
    const tagBACKUP_AVI_OPTIONS options = GetAviOptions(m_Schedule);
    SendTo(m_pProgress, WM_AVI_EXPORT, 1, 0);
    bool transferred = false;
    bool failed = false;
    for (int camera = 0; camera < kCameras; ++camera) {
        // Reset for each camera, or the kAviFinished of the camera before would pass for the
        // success of this one.
        m_nAviState.store(kAviSending);
        SetTimeFrameCurrent(m_timeStart);
        if (!(options.dwCameraMask & (1u << camera))) {
            if (StopOrExit())
                break;
            continue;
        }
        auto reader = MakeReader(camera);
        if (!reader) {
            failed = true;
            break;
        }
        _SFrameAvi first{};
        if (reader->GetNextFrame(&first) != RECOVERY_FRAME) {
            if (StopOrExit())
                break;
            continue;
        }
        SetTimeFrameCurrent(CVTime(static_cast<int32_t>(first.dwDay), static_cast<int32_t>(first.dwCSec)));
        reader = MakeReader(camera);

        ft::tagDIZUDE_AVI_BACKUP_INIT_INFO init{};
        init.size = sizeof init;
        const std::string destination = GetDestPath();
        // At most the field size less one is copied into the zeroed structure, so a long path is
        // cut and still ends in a zero.
        std::memcpy(init.destination, destination.data(),
                    std::min(destination.size(), sizeof init.destination - 1));
        init.timeZone = *m_pSiteInfo->GetTimeZoneInfo();
        init.cameraMask = options.dwCameraMask;
        init.cameraNumber = static_cast<uint32_t>(camera + 1);
        init.startDay = m_Schedule.lStartDay;
        init.startCsec = m_Schedule.lStartCsec;
        init.endDay = m_Schedule.lEndDay;
        init.endCsec = m_Schedule.lEndCsec;
        std::memcpy(init.compressor, options.szCompressor,
                    strnlen(options.szCompressor, sizeof options.szCompressor));
        init.partMinutes = static_cast<uint32_t>(options.lSplitMinutes);
        if (m_Data.lKind == BACKUP_DATA_CAPTION) {
            init.textX = m_Data.wCaptionX;
            init.textY = m_Data.wCaptionY;
            init.positionMode = m_Data.lPositionKind;
            std::memcpy(init.overlayTemplate, m_Data.szTemplate, sizeof init.overlayTemplate);
            std::memcpy(init.cameraName, m_Data.szCameraText[camera], sizeof init.cameraName);
        }
        init.width = first.dwWidth;
        init.height = DisplayHeight(first.dwWidth, first.dwHeight);
        const uint32_t connection = m_nConnectionId.load();
        // Set before the request goes out, so an answer that comes at once is not overwritten.
        m_nUploadState.store(kUploadWaiting);
        SendRequest(HasExplicitTarget() ? VFTMSG_AVI_INIT_FILE : VFTMSG_AVI_INIT, 0, connection, &init,
                    sizeof init);

        uint32_t noted = plat::GetTickCount();
        while (!StopOrExit() && m_nUploadState.load() == kUploadWaiting) {
            const int32_t state = m_nAviState.load();
            if (state == kAviWantsFrame) {
                // Cleared before the frame is sent. The next wish may arrive during the send, and
                // clearing afterwards would wipe it out.
                m_nAviState.store(kAviSending);
                CVFrame2* frame = nullptr;
                if (reader->GetNextKFrame(&frame) == RECOVERY_FRAME && frame) {
                    if (const CSIBoxIndex* index = frame->GetIndex())
                        SetTimeFrameCurrent(index->GetFrameTime());
                    BYTE* bytes = nullptr;
                    long length = 0;
                    frame->GetBuffer(&bytes, &length);
                    // The bytes are obtained from the frame, so it is deleted only after the send.
                    SendRequest(VFTMSG_AVI_FRAME, 0, connection, bytes, static_cast<int>(length));
                    delete frame;
                } else {
                    delete frame;
                    // The loop goes on after this: the camera counts as transferred only when
                    // VFTMSG_AVI_FINISHED comes back.
                    SendRequest(VFTMSG_AVI_END, 0, connection, nullptr, 0);
                }
                noted = plat::GetTickCount();
                continue;
            }
            if (state == kAviInitial || state == kAviStopped || state == kAviFinished)
                break;
            // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
            // gives 32.
            const uint32_t waited = plat::GetTickCount() - noted;
            if (waited > kFrameRequestLimitMs) {
                m_nUploadState.store(kUploadIdle);
                break;
            }
            // Waits at most 100 at a time, so a stop is noticed soon. The added 1 carries the last
            // wait past the limit: with 5 left it waits 6.
            m_stateChanged.Wait(std::min<uint32_t>(kFrameRequestLimitMs - waited + 1, 100));
        }
        // The camera went over when the server finished it; a stop, its refusal or its silence fail it.
        const bool ok = m_nAviState.load() == kAviFinished && !StopOrExit();
        transferred = transferred || ok;
        failed = failed || !ok;
        reader.reset();
        m_nUploadState.store(kUploadIdle);
        if (StopOrExit())
            break;
    }
    SendTo(m_pProgress, WM_AVI_EXPORT, 2, 0);
    return transferred && !failed ? BACKUP_OK : BACKUP_ERR_FAILED;
}
