// The session dispatcher: every frame either link delivers reaches OnReceive on the session
// thread, which looks its code up in one table. Replies are stored where the waiting request reads
// them and wake that request; notices go to the main window or the camera-control sender.
#include "source/center/session/ServiceManager.h"

#include "platform/base/Clock.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Notice.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The text of the message a site's port-change request shows.
constexpr const char* kPortChangeText = "Zuzera Change Port Request";

} // namespace

struct CServiceManager::DispatchEntry {
    int32_t code;
    void (CServiceManager::*handler)();
};

// Codes without an entry are taken off the link and dropped. Entries with OnNothing are codes
// the client knows and deliberately leaves alone (requests of its own kind coming back, replies
// whose handlers have nothing to do).
const CServiceManager::DispatchEntry CServiceManager::kDispatchTable[] = {
    {SVC_LIVE_START, &CServiceManager::OnNothing},
    {SVC_LIVE_STOP, &CServiceManager::OnNothing},
    {SVC_LIVE_FRAME, &CServiceManager::OnLiveFrame},
    {SVC_STILL_REQUEST, &CServiceManager::OnNothing},
    {SVC_STILL_NONE, &CServiceManager::OnStillRefused},
    {SVC_STILL_FRAME, &CServiceManager::OnStillFrame},
    {SVC_LOGIN, &CServiceManager::OnNothing},
    {SVC_LOGIN_OK, &CServiceManager::OnLoginReply},
    {SVC_LOGIN_REFUSED1, &CServiceManager::OnLoginReply},
    {SVC_LOGIN_REFUSED2, &CServiceManager::OnLoginReply},
    {SVC_LOGIN_REFUSED3, &CServiceManager::OnLoginReply},
    {SVC_INDEX_FAIL, &CServiceManager::OnIndexFail},
    {SVC_INDEX_BOX_HEADER_REQ, &CServiceManager::OnNothing},
    {SVC_INDEX_BOX_HEADER, &CServiceManager::OnIndexReply},
    {SVC_INDEX_FRAME_REQ, &CServiceManager::OnNothing},
    {SVC_INDEX_FRAME, &CServiceManager::OnIndexReply},
    {SVC_INDEX_BOX_INDEX_REQ, &CServiceManager::OnNothing},
    {SVC_INDEX_BOX_INDEX, &CServiceManager::OnIndexReply},
    {SVC_INDEX_FRAME_ID_REQ, &CServiceManager::OnNothing},
    {SVC_INDEX_FRAME_ID, &CServiceManager::OnIndexReply},
    {SVC_INDEX_NUMBER_REQ, &CServiceManager::OnNothing},
    {SVC_INDEX_NUMBER, &CServiceManager::OnIndexReply},
    {SVC_INDEX_DAY_MAP_REQ, &CServiceManager::OnNothing},
    {SVC_INDEX_DAY_MAP, &CServiceManager::OnIndexReply},
    {SVC_FILE_GET, &CServiceManager::OnNothing},
    {SVC_FILE_DATA, &CServiceManager::OnFileData},
    {SVC_FILE_FAIL, &CServiceManager::OnFileFail},
    {SVC_FILE_PUT, &CServiceManager::OnNothing},
    {SVC_FILE_PUT_OK, &CServiceManager::OnFileUploadAck},
    {SVC_FILE_GET_EX, &CServiceManager::OnNothing},
    {SVC_FILE_DATA_FAIL, &CServiceManager::OnFileFail},
    {SVC_FILE_NOTICE, &CServiceManager::OnFileNotice},
    {SVC_FILE_QTX_ID, &CServiceManager::OnQtxId},
    {SVC_PTZ_MOVE, &CServiceManager::OnNothing},
    {SVC_PTZ_CONTROL_DENIED, &CServiceManager::OnPtzDenied},
    {SVC_PTZ_OUTPUT_STATE_REQ, &CServiceManager::OnNothing},
    {SVC_PTZ_OUTPUT_STATE, &CServiceManager::OnPtzOutputState},
    {SVC_PTZ_AUX_STATE, &CServiceManager::OnPtzAuxState},
    {SVC_PTZ_SET_OUTPUT, &CServiceManager::OnNothing},
    {SVC_PTZ_CHANNEL_PULSE, &CServiceManager::OnPtzChannelPulse},
    {SVC_PTZ_OUTPUT_STATE_SITE, &CServiceManager::OnPtzOutputStateSite},
    {SVC_PTZ_SPEC_REQ, &CServiceManager::OnNothing},
    {SVC_PTZ_SPEC, &CServiceManager::OnFileData},
    {SVC_PTZ_LEVELS, &CServiceManager::OnFileData},
    {SVC_SITE_RESULT_DATA, &CServiceManager::OnResultReply},
    {SVC_SITE_RESULT, &CServiceManager::OnResultReply},
    {SVC_SITE_TIME, &CServiceManager::OnSiteTime},
    {SVC_SITE_SET_TIME_OK, &CServiceManager::OnSetTimeOk},
    {SVC_SITE_SET_TIME_FAIL, &CServiceManager::OnSetTimeFail},
    {SVC_SITE_PORT_CHANGE, &CServiceManager::OnPortChange},
    {SVC_SITE_CAPS, &CServiceManager::OnCapabilities},
    {SVC_SITE_832, &CServiceManager::OnSiteAlive},
    {SVC_SITE_833, &CServiceManager::OnSite833Flag},
    {SVC_SITE_OVERLAY, &CServiceManager::OnOverlay},
    {SVC_SITE_OVERLAY_LIVE, &CServiceManager::OnOverlayLive},
    {SVC_SITE_CLOSE1, &CServiceManager::OnSiteClose},
    {SVC_SITE_CLOSE2, &CServiceManager::OnSiteClose},
    {SVC_SITE_CLOSE3, &CServiceManager::OnSiteClose},
    {SVC_PTZ_AUX_LIST, &CServiceManager::OnPtzAuxList},
    {SVC_SITE_CAMERA_MODE, &CServiceManager::OnCameraMode},
    {SVC_SITE_CAMERA_MODE_SET_OK, &CServiceManager::OnCameraMode},
    {SVC_SITE_1910_REPLY, &CServiceManager::On1910Reply},
};

void CServiceManager::DispatchFrame(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t> body) {
    // The lengths are those the frame reader checked against the body it read; a frame that does
    // not hold what its header says is not dispatched.
    if (header.nTextLength < 0 || header.nBinLength < 0 ||
        int64_t(header.nTextLength) + header.nBinLength != int64_t(body.size()))
        return;
    m_DispatchHeader = header;
    m_DispatchBody = std::move(body);
    OnReceive(header.nCode, header.nTextLength, header.nBinLength);
}

void CServiceManager::OnReceive(int32_t code, int32_t, int32_t) {
    for (const auto& entry : kDispatchTable) {
        if (entry.code == code) {
            (this->*entry.handler)();
            break;
        }
    }
    m_DispatchBody.clear();
    m_DispatchBody.shrink_to_fit();
}

std::string_view CServiceManager::DispatchText() const {
    return std::string_view(reinterpret_cast<const char*>(m_DispatchBody.data()),
                            size_t(m_DispatchHeader.nTextLength));
}

const uint8_t* CServiceManager::DispatchBinary() const {
    return m_DispatchHeader.nBinLength > 0 ? m_DispatchBody.data() + m_DispatchHeader.nTextLength : nullptr;
}

std::string CServiceManager::DispatchBodyText() const {
    if (m_DispatchBody.empty())
        return {};
    const auto* text = reinterpret_cast<const char*>(m_DispatchBody.data());
    return std::string(text, strnlen(text, m_DispatchBody.size()));
}

void CServiceManager::OnLoginReply() {
    m_nLastLoginReply.store(m_DispatchHeader.nCode);
    m_Login.StoreReply(m_DispatchBody.data(), m_DispatchHeader.nTextLength, m_DispatchHeader.nBinLength,
                       m_DispatchHeader.nCode);
}

void CServiceManager::OnFileNotice() {
    if (CSessionMainWindow* main = g_pMainDlg)
        main->OnSiteFileNotice(m_DispatchBody.data(), static_cast<int32_t>(m_DispatchBody.size()));
}

void CServiceManager::OnQtxId() {
    {
        std::lock_guard lock(m_replyLock);
        m_strQtxId = DispatchBodyText();
    }
    m_QtxIdReply.Signal();
}

void CServiceManager::OnPtzDenied() {
    m_Ptz.OnPtzControlDenied(DispatchBinary(), m_DispatchHeader.nBinLength);
}

void CServiceManager::OnPtzOutputState() {
    m_Ptz.OnControlOutputState(DispatchBinary(), m_DispatchHeader.nBinLength);
}

void CServiceManager::OnPtzAuxState() {
    m_Ptz.OnAuxState(DispatchBinary(), m_DispatchHeader.nBinLength);
}

void CServiceManager::OnPtzChannelPulse() {
    m_Ptz.OnChannelPulse(DispatchBinary(), m_DispatchHeader.nBinLength);
}

void CServiceManager::OnPtzOutputStateSite() {
    // Only the session of the site the operator is looking at takes this one.
    const CSiteSetupStore* store = g_pCurSiteStore;
    if (!store || !store->m_pSiteInfo)
        return;
    const char* address = store->m_pSiteInfo->szAddress;
    const std::string_view current(address, strnlen(address, sizeof store->m_pSiteInfo->szAddress));
    if (plat::EqualsNoCase(GetSiteId(), current))
        m_Ptz.OnControlOutputState(DispatchBinary(), m_DispatchHeader.nBinLength);
}

void CServiceManager::OnPtzAuxList() {
    m_Ptz.OnAuxCommandList(DispatchBinary(), m_DispatchHeader.nBinLength);
}

void CServiceManager::OnResultReply() {
    if (m_DispatchHeader.nTextLength == 0) {
        m_BackupReply.Signal(false);
        return;
    }
    const std::string_view raw = DispatchText();
    CTextParams params;
    params.FromText(raw.substr(0, strnlen(raw.data(), raw.size())));
    int32_t result = 0;
    params.GetInt("RESULT", result);
    {
        std::lock_guard lock(m_replyLock);
        if (m_DispatchHeader.nCode == SVC_SITE_RESULT_DATA) {
            const uint8_t* bin = DispatchBinary();
            m_ResultBlock.assign(bin, bin ? bin + m_DispatchHeader.nBinLength : bin);
        } else {
            m_ResultBlock.resize(sizeof result);
            std::memcpy(m_ResultBlock.data(), &result, sizeof result);
        }
    }
    m_BackupReply.Signal(result != 0);
}

void CServiceManager::OnSiteTime() {
    if (m_DispatchBody.size() < kDateTimeSize)
        return;
    std::lock_guard lock(m_replyLock);
    std::memcpy(m_abSiteDateTime, m_DispatchBody.data(), kDateTimeSize);
}

void CServiceManager::OnSetTimeOk() {
    {
        std::lock_guard lock(m_replyLock);
        m_nSetTimeResult = 1;
    }
    m_SetTimeReply.Signal();
}

void CServiceManager::OnSetTimeFail() {
    {
        std::lock_guard lock(m_replyLock);
        m_nSetTimeResult = 0;
    }
    m_SetTimeReply.Signal();
}

void CServiceManager::OnPortChange() {
    // Shown by the program's notice sink; the session thread waits until the operator has closed
    // it, so the frames after it are handled once the change has been read. The box is asked for
    // on a thread of its own: a session ended meanwhile (whose close waits for this thread, maybe
    // from a loop that runs inside the box) stops waiting, and the box stays until it is closed.
    auto closed = std::make_shared<plat::Event>(true, false);
    std::thread([closed] {
        plat::Notify(plat::NoticeKind::Information, kPortChangeText, plat::NoticeWait::UntilClosed);
        closed->Set();
    }).detach();
    plat::Event* const until[] = {closed.get(), &m_StopWake};
    plat::WaitForAny(until, plat::kInfinite);
}

void CServiceManager::OnCapabilities() {
    if (m_DispatchBody.size() < kCapabilitiesSize) {
        m_CapabilitiesReply.Signal(false); // too short to be the site's capabilities
        return;
    }
    {
        std::lock_guard lock(m_replyLock);
        std::memcpy(m_abCapabilities, m_DispatchBody.data(), kCapabilitiesSize);
    }
    m_CapabilitiesReply.Signal();
}

void CServiceManager::OnSiteAlive() {
    if (CSessionMainWindow* main = g_pMainDlg)
        main->PostSessionMessage(WM_SITE_ALIVE, static_cast<uintptr_t>(GetSessionIndex()), 0);
}

void CServiceManager::OnSite833Flag() {
    m_b833.store(true);
}

void CServiceManager::OnOverlay() {
    {
        std::lock_guard lock(m_replyLock);
        m_strTextOverlay = DispatchBodyText();
    }
    m_OverlayReply.Signal();
}

void CServiceManager::OnOverlayLive() {
    {
        std::lock_guard lock(m_replyLock);
        m_strOverlayLive = DispatchBodyText();
    }
    m_OverlayLiveReply.Signal();
}

void CServiceManager::OnSiteClose() {
    TearDown(-(m_DispatchHeader.nCode - SVC_SITE_CLOSE1 + 1));
}

void CServiceManager::OnCameraMode() {
    if (m_DispatchBody.empty())
        return;
    const auto value = static_cast<int8_t>(m_DispatchBody[0]);
    if (value < 0 || value >= kCameraCount * 4)
        return;
    const int camera = value >> 2;
    {
        std::lock_guard lock(m_replyLock);
        m_anCameraMode[size_t(camera)] = value & 3;
    }
    // Only the answer about the camera a request asked for ends its wait.
    if (m_nCameraModeAsked.load() == camera)
        m_CameraModeReply.Signal();
}

void CServiceManager::On1910Reply() {
    if (m_DispatchBody.empty())
        return;
    {
        std::lock_guard lock(m_replyLock);
        m_n1910Value = static_cast<int8_t>(m_DispatchBody[0]);
    }
    m_1910Reply.Signal();
}

void CServiceManager::OnLiveFrame() {
    TakeLiveFrame(m_DispatchHeader, std::move(m_DispatchBody));
}

void CServiceManager::TakeLiveFrame(const tagSVC_FRAME_HEADER& header, std::vector<uint8_t>&& body) {
    uint32_t none = 0;
    m_dwFirstFrameTick.compare_exchange_strong(none, plat::GetTickCount());
    if (header.nTextLength < 0 || header.nBinLength < 0 ||
        int64_t(header.nTextLength) + header.nBinLength != int64_t(body.size())) {
        m_LiveReceiver.OnLiveFrame(nullptr, header.nTextLength, header.nBinLength, GetSessionIndex());
        return;
    }
    m_LiveReceiver.OnLiveFrame(std::move(body), header.nTextLength, header.nBinLength, GetSessionIndex());
}

void CServiceManager::OnStillFrame() {
    m_LiveReceiver.OnStillFrame(m_DispatchBody.data(), static_cast<int32_t>(m_DispatchBody.size()));
}

// The site has no still frame to give: the waiting request ends now with nothing.
void CServiceManager::OnStillRefused() {
    m_LiveReceiver.OnStillRefused();
}

void CServiceManager::OnIndexFail() {
    m_IndexClient.SignalFailure();
}

void CServiceManager::OnIndexReply() {
    m_IndexClient.StoreReply(m_DispatchHeader.nCode, m_DispatchBody.data(),
                             static_cast<int32_t>(m_DispatchBody.size()));
}

void CServiceManager::OnFileData() {
    m_FileTransfer.OnReplyData(m_DispatchBody.data(), static_cast<int32_t>(m_DispatchBody.size()));
}

void CServiceManager::OnFileFail() {
    m_FileTransfer.OnFailure();
}

void CServiceManager::OnFileUploadAck() {
    m_FileTransfer.OnUploadAck();
}
