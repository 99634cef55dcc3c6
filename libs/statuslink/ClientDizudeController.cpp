/*
 * Runs the station's end of a link as a message handler. ConnectTo opens the socket, directly or
 * after a dial, and the socket's messages then arrive in WindowProc, which updates the link flags,
 * reads packets and passes events on to the notify window. Requests go out through SendPacket and
 * return without waiting; their answers come later through OnRecvPacket and TakeAnswer. The
 * connecting flag keeps a second attempt out while one is running, and Disconnect brings flags,
 * socket, dial-up call and received records back to the idle state together.
 */
#include "libs/statuslink/ClientDizudeController.h"

#include "libs/statuslink/DialUpAccount.h"
#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/RasController.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/VTrace.h"

#include <cstring>

using namespace osprane;

CClientDizudeController::CClientDizudeController() {
    m_socket.SetOwner(this);
}

CClientDizudeController::~CClientDizudeController() {
    m_recvPacket.Release();
    HangUpDialUp();
    m_memos.clear();
    m_logs.clear();
    m_socket.Close();
}

void CClientDizudeController::SetNotifyHWnd(MsgWindow* window) {
    if (window)
        m_hNotify = window->GetSafeHwnd();
}

// Without a store the state answers are dropped in TakeAnswer. The pointer is kept, so the store
// must outlive its use here.
int CClientDizudeController::SetStateMonitor(CDizudeStateManager* store) {
    if (!store)
        return 0;
    m_pStateManager = store;
    return 1;
}

int CClientDizudeController::ConnectTo(const std::string& address, uint16_t port, MsgWindow* notify,
                                       int dialUp, const std::string& phoneNumber) {
    if (!notify)
        return kNoNotifyWindow;
    if (m_bConnecting)
        return kConnectUnderWay;
    // Dropping the earlier link also clears its memos and log entries, so records of two sites do
    // not mix.
    if (m_socket.IsOpen() || m_bConnected)
        Disconnect();
    // Set before the dial because messages keep flowing during it: a handler that calls ConnectTo
    // meanwhile gets kConnectUnderWay.
    m_bConnecting = true;
    m_hNotify = notify->GetSafeHwnd();
    m_socket.Create();
    std::string target = address;
    if (dialUp) {
        HangUpDialUp();
        // The local copy keeps this controller alive through the dial. Its address therefore
        // cannot be reused by a newer controller, which makes the pointer comparison after the
        // dial reliable.
        const auto dial = std::make_shared<CRasController>();
        m_pRasController = dial;
        const int dialled = dial->Connect(phoneNumber, DialUpUser(), DialUpPassword());
        if (m_pRasController != dial) {
            // A handler ended the attempt during the dial (Disconnect hung the call up) and may
            // have started another: neither is this call's to go on with.
            CVTrace::VTrace("CClientDizudeController::ConnectTo() - the dial-up attempt was ended\n");
            return kConnectFailed;
        }
        if (!dialled) {
            // The attempt stays marked as under way until Disconnect.
            CVTrace::VTrace("CClientDizudeController::ConnectTo() - dial-up failed: %s\n",
                            dial->GetStatusText().c_str());
            HangUpDialUp();
            return kConnectFailed;
        }
        target = dial->GetFarEndAddress();
    }
    // A connect that fails at once clears the connecting flag, so ConnectTo can be called again
    // without Disconnect, unlike after a failed dial.
    if (m_socket.Connect(target, port) != 0) {
        m_bConnecting = false;
        return kConnectFailed;
    }
    return kOk;
}

void CClientDizudeController::Disconnect() {
    m_bConnected = false;
    m_bConnecting = false;
    m_socket.Close();
    // This also ends an attempt in the middle of its dial: the member pointer becomes null, and
    // ConnectTo sees the difference when the dial returns.
    HangUpDialUp();
    m_memos.clear();
    m_logs.clear();
}

// Shared by the requests. kOk says only that the socket took the packet, not that the site
// received or answered it.
int CClientDizudeController::SendPacket(uint8_t command, const void* body, uint32_t length) {
    PACKET_HEADER header{};
    CPacket::InitHeader(&header);
    header.byCommand = command;
    // The length counts the body alone, so the Send below adds the header size: a 4-byte body goes
    // out as sizeof(PACKET_HEADER) + 4 bytes.
    header.dwLength = length;
    if (m_reqPacket.SetArgument(header, body) != kOk)
        return kFailed;
    const uint8_t* image = m_reqPacket.ExportProtocol();
    if (!image)
        return kFailed;
    if (m_socket.Send(image, static_cast<int>(length + sizeof(PACKET_HEADER))) < 0) {
        CVTrace::VTrace("CClientDizudeController::SendPacket() failed - %d\n", m_socket.GetLastError());
        return kFailed;
    }
    return kOk;
}

int CClientDizudeController::RequestCameraStatus(int value) {
    // The fixed-width copy keeps the body at 4 bytes whatever the size of int.
    const int32_t body = value;
    return SendPacket(REQ_CAMERA_STATUS, &body, sizeof body);
}

int CClientDizudeController::RequestCtrlStatus(int value) {
    const int32_t body = value;
    return SendPacket(REQ_CONTROL_STATUS, &body, sizeof body);
}

int CClientDizudeController::RequestRecStatus() {
    return SendPacket(REQ_RECORD_STATUS, nullptr, 0);
}

int CClientDizudeController::SendWriteMemo(MEMO memo) {
    return SendPacket(REQ_MEMO_WRITE, &memo, sizeof memo);
}

int CClientDizudeController::RequestMemoList() {
    return SendPacket(REQ_MEMO_LIST, nullptr, 0);
}

int CClientDizudeController::RequestMemoCancel() {
    return SendPacket(REQ_MEMO_STOP, nullptr, 0);
}

int CClientDizudeController::RequestMemoDel(int id) {
    const int32_t body = id;
    return SendPacket(REQ_MEMO_DELETE, &body, sizeof body);
}

int CClientDizudeController::RequestSystemLog(const SEARCH_TIME_NET* range) {
    // A null range sends nothing and gives the same code as a failed send.
    if (!range)
        return kFailed;
    return SendPacket(REQ_SYSLOG, range, sizeof *range);
}

int CClientDizudeController::RequestSysLogSendCancel() {
    return SendPacket(REQ_SYSLOG_STOP, nullptr, 0);
}

int CClientDizudeController::RequestSysLogDel(int id) {
    const int32_t body = id;
    return SendPacket(REQ_SYSLOG_DELETE, &body, sizeof body);
}

int CClientDizudeController::RequestHeartBeat() {
    return SendPacket(REQ_HEARTBEAT, nullptr, 0);
}

LRESULT CClientDizudeController::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SOCKET_CONNECT:
        OnNotifyConnected(static_cast<int>(wParam));
        break;
    case WM_SOCKET_CLOSE:
        OnNotifyClientClose(wParam, lParam);
        break;
    case WM_SOCKET_RECEIVE:
        OnRecvPacket();
        break;
    case WM_SOCKET_SENT:
        OnSendedPacket();
        break;
    default:
        break;
    }
    return 0;
}

void CClientDizudeController::Notify(UINT message) {
    if (m_hNotify != 0)
        SendMessage(m_hNotify, message, 0, 0);
}

void CClientDizudeController::OnNotifyConnected(int error) {
    if (error == 0) {
        // The flags change before the notify window is told, so its handler already sees the link
        // as connected and can send the first request from there.
        m_bConnected = true;
        m_bConnecting = false;
    }
    if (m_hNotify != 0)
        SendMessage(m_hNotify, WM_SOCKET_CONNECT, static_cast<WPARAM>(error), 0);
}

void CClientDizudeController::OnNotifyClientClose(WPARAM wParam, LPARAM lParam) {
    m_bConnected = false;
    // The records go before the window is told, so its handler finds both lists empty. A dial-up
    // call is not hung up here; Disconnect does that.
    m_memos.clear();
    m_logs.clear();
    if (m_hNotify != 0)
        SendMessage(m_hNotify, WM_SOCKET_CLOSE, wParam, lParam);
}

void CClientDizudeController::OnRecvPacket() {
    if (m_socket.GetPacket(&m_recvPacket) != kOk)
        return;
    // Even a packet that is not read shows the site lives.
    m_activity.SetActivity(1);
    TakeAnswer(m_recvPacket);
}

void CClientDizudeController::TakeAnswer(const CPacket& packet) {
    const uint8_t command = static_cast<uint8_t>(packet.GetCommand());
    const uint8_t* body = packet.GetBody();
    // A body shorter than its command's record is not read.
    const uint32_t needed = RequiredBodyLength(command);
    // A needed length of 0 lets a command through without a body. A longer body passes too, and
    // its tail is ignored. The copies below rely on this check for their length.
    if (needed > 0 && (!body || packet.GetPacketLength() < needed)) {
        CVTrace::VTrace("CClientDizudeController - short body for command 0x%02x\n", command);
        return;
    }
    switch (command) {
    case ANS_CAMERA_STATUS:
    case ANS_CONTROL_STATUS:
        if (m_pStateManager) {
            // Copied instead of cast, because the body pointer need not be aligned for 32-bit
            // values.
            int32_t values[kStateEntries];
            std::memcpy(values, body, sizeof values);
            if (command == ANS_CAMERA_STATUS)
                m_pStateManager->SetCameraState(values, kStateEntries);
            else
                m_pStateManager->SetControlState(values, kStateEntries);
        }
        break;
    case ANS_RECORD_STATUS:
        if (m_pStateManager) {
            REC_STATUS status;
            std::memcpy(&status, body, sizeof status);
            m_pStateManager->SetRecState(&status);
        }
        break;
    case ANS_MEMO:
        // At the limit the window gets no message either, so each WM_LINK_MEMO stands for a record
        // that was stored.
        if (m_memos.size() < kMaxReceivedRecords) {
            MEMO memo;
            std::memcpy(&memo, body, sizeof memo);
            // Stored before the message goes out, so the handler finds the new memo at the front
            // of the list.
            m_memos.push_front(memo);
            Notify(WM_LINK_MEMO);
        }
        break;
    case ANS_SYSLOG:
        if (m_logs.size() < kMaxReceivedRecords) {
            SYSTEM_LOG entry;
            std::memcpy(&entry, body, sizeof entry);
            m_logs.push_front(entry);
            Notify(WM_LINK_SYSLOG);
        }
        break;
    case ANS_MEMO_END:
        Notify(WM_LINK_MEMO_END);
        break;
    case ANS_MEMO_NONE:
        Notify(WM_LINK_MEMO_NONE);
        break;
    case ANS_SYSLOG_END:
        Notify(WM_LINK_SYSLOG_END);
        break;
    case ANS_SYSLOG_NONE:
        Notify(WM_LINK_SYSLOG_NONE);
        break;
    case ANS_HEARTBEAT:
        Notify(WM_LINK_HEARTBEAT);
        break;
    default:
        break;
    }
}

void CClientDizudeController::OnSendedPacket() {
    CVTrace::VTrace("Sended..\n");
}

// Can be called at any time: after the first call the pointer is null and further calls do
// nothing. During a dial, ConnectTo's own copy still holds the controller after the reset.
void CClientDizudeController::HangUpDialUp() {
    if (!m_pRasController)
        return;
    m_pRasController->DisConnect();
    m_pRasController.reset();
}
