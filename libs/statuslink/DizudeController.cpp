/*
 * Serves status requests from several connected stations. Accepted sockets sit packed in slots 0
 * to m_nConnectNum - 1, and the slot number arrives with each socket message, leading through
 * OnNotifyClientReceive to HandleRequest. Memo and log lists are sent in steps: HandleRequest
 * starts them and OnNotifySendedPacket goes on whenever a packet has left. The stores keep their
 * transfer state under the same slot number, so sockets and transfer state must move together.
 * SendStatus works without a request and gives the current states to all stations.
 */
#include "libs/statuslink/DizudeController.h"

#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/StatesMonitor.h"
#include "libs/statuslink/SystemLogManager.h"
#include "libs/statuslink/VTrace.h"

#include <cstring>
#include <vector>

using namespace osprane;

namespace {

// Header and body in one buffer, with the header's length counting the body alone. A null body
// with a length above 0 goes out as zero bytes, since the vector starts zeroed.
std::vector<uint8_t> WireImage(uint8_t command, const void* body, uint32_t length) {
    PACKET_HEADER header{};
    CPacket::InitHeader(&header);
    header.byCommand = command;
    header.dwLength = length;
    std::vector<uint8_t> image(sizeof header + length);
    std::memcpy(image.data(), &header, sizeof header);
    if (length > 0 && body)
        std::memcpy(image.data() + sizeof header, body, length);
    return image;
}

// Reads 4 bytes without needing alignment; the caller must have checked the body length.
int32_t ReadInt(const uint8_t* body) {
    int32_t value;
    std::memcpy(&value, body, sizeof value);
    return value;
}

} // namespace

CDizudeController::CDizudeController() = default;

CDizudeController::~CDizudeController() {
    for (auto& socket : m_sockets)
        socket.reset();
    // With the count at 0, SocketAt gives null for every slot, so nothing more is sent while the
    // rest is closed.
    m_nConnectNum = 0;
    m_listen.Close();
    m_memo.CloseDB();
}

int CDizudeController::Create(uint16_t port, CDaoDatabase* db) {
    if (!m_listen.Create(port, ServerBindAddress()))
        return kSocketNotCreated;
    if (!m_listen.Listen())
        return kListenFailed;
    m_listen.SetOwner(this);
    // kOk speaks for the listening socket only. The memo requests ask IsOpenDB themselves and cope
    // with a store that did not open.
    m_memo.CreateAndLoad(db, 1);
    return kOk;
}

void CDizudeController::SetMonitor(CStatesMonitor* monitor) {
    if (monitor)
        m_pMonitor = monitor;
}

// Null for a slot that is not in use, which the callers take as "station gone". A negative number
// cast to unsigned becomes large and ends here as well.
CPacketSocket* CDizudeController::SocketAt(unsigned slot) const {
    return slot < m_nConnectNum ? m_sockets[slot].get() : nullptr;
}

LRESULT CDizudeController::WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    const auto slot = static_cast<unsigned>(wParam);
    switch (message) {
    case WM_SOCKET_ACCEPT: // also WM_STATE_CHANGED, which never comes here
        OnNotifyAccept();
        return 0;
    case WM_SOCKET_CLOSE:
        return OnNotifyClientClose(slot);
    case WM_SOCKET_RECEIVE:
        return OnNotifyClientReceive(slot);
    case WM_SOCKET_SENT:
        OnNotifySendedPacket(slot);
        return 0;
    default:
        return 0;
    }
}

void CDizudeController::OnNotifyAccept() {
    // Held locally until the peer address has passed the list, so a refused station never takes a
    // slot.
    auto socket = std::make_unique<CPacketSocket>();
    if (!m_listen.Accept(*socket))
        return;
    const std::string peer = socket->GetPeerAddress();
    if (!IsStationAllowed(peer)) {
        CVTrace::VTrace("CDizudeController - station %s is not in the allowed list\n", peer.c_str());
        return; // closed with the socket
    }
    const unsigned slot = m_nConnectNum;
    socket->SetSlot(static_cast<int>(slot));
    socket->SetOwner(this);
    m_sockets[slot] = std::move(socket);
    ++m_nConnectNum;
    // The connection is placed first and dropped again when its slot number reaches kMaxStations,
    // so m_sockets needs kMaxStations + 1 entries. The stations already connected keep their
    // slots.
    if (slot >= kMaxStations) {
        m_sockets[slot].reset();
        ReleaseSlot(slot);
    }
}

// Closes the gap with the last connection: of slots 0 to 3, releasing 1 moves 3 into 1 and leaves
// a count of 3. Releasing the last slot moves nothing.
void CDizudeController::ReleaseSlot(unsigned slot) {
    if (m_nConnectNum == 0 || slot >= m_nConnectNum)
        return;
    const unsigned last = m_nConnectNum - 1;
    // The stores' transfer state follows the connection, so a station that moves keeps its place
    // and the next station in a freed slot starts afresh.
    if (slot != last) {
        m_sockets[slot] = std::move(m_sockets[last]);
        // The socket must learn its new number, because WindowProc finds the station by the slot
        // in the message.
        if (m_sockets[slot])
            m_sockets[slot]->SetSlot(static_cast<int>(slot));
        m_memo.MoveSlot(last, slot);
        if (m_pSysLog)
            m_pSysLog->MoveSlot(last, slot);
    } else {
        m_memo.ResetSlot(slot);
        if (m_pSysLog)
            m_pSysLog->ResetSlot(slot);
    }
    m_sockets[last].reset();
    --m_nConnectNum;
}

// Another station may hold this slot number afterwards, so a socket pointer or slot number taken
// before the call must be looked up again.
int CDizudeController::Destroy(int slot) {
    if (slot < 0 || static_cast<unsigned>(slot) >= m_nConnectNum)
        return kFailed;
    m_sockets[static_cast<size_t>(slot)].reset();
    ReleaseSlot(static_cast<unsigned>(slot));
    return kOk;
}

int CDizudeController::DestroyAll(bool /*unused*/) {
    // Going from the last slot down means no connection has to move.
    while (m_nConnectNum > 0)
        Destroy(static_cast<int>(m_nConnectNum - 1));
    return kOk;
}

int CDizudeController::OnNotifyClientClose(unsigned slot) {
    if (slot >= m_nConnectNum)
        return kFailed;
    return Destroy(static_cast<int>(slot));
}

int CDizudeController::OnNotifyClientReceive(unsigned slot) {
    CPacketSocket* socket = SocketAt(slot);
    if (!socket)
        return kFailed;
    // An unreadable packet is only traced: the station stays connected and the result is still
    // kOk.
    if (socket->GetPacket(&m_recvPacket) != kOk) {
        CVTrace::VTrace("CDizudeController - unreadable packet from slot %u\n", slot);
        return kOk;
    }
    socket->AsyncSelect();
    // One packet buffer serves all stations, so a request must be finished with it before the next
    // packet is read.
    HandleRequest(slot, *socket, m_recvPacket);
    return kOk;
}

void CDizudeController::HandleRequest(unsigned slot, CPacketSocket& socket, const CPacket& packet) {
    const uint8_t command = static_cast<uint8_t>(packet.GetCommand());
    const uint8_t* body = packet.GetBody();
    const uint32_t needed = RequiredBodyLength(command);
    // A request with too short a body gets no answer, and the connection stays open. The copies in
    // the cases below rely on this check.
    if (needed > 0 && (!body || packet.GetPacketLength() < needed)) {
        CVTrace::VTrace("CDizudeController - short body for command 0x%02x from slot %u\n", command, slot);
        return;
    }
    int32_t states[kStateEntries];
    switch (command) {
    case REQ_CAMERA_STATUS:
    case REQ_CONTROL_STATUS:
    case REQ_SENSOR_STATUS: {
        // Without a monitor the station gets no answer, rather than made-up states.
        if (!m_pMonitor)
            break;
        const uint8_t kind = command == REQ_CAMERA_STATUS    ? kStateKindCamera
                             : command == REQ_CONTROL_STATUS ? kStateKindControl
                                                             : kStateKindSensor;
        const uint8_t answer = command == REQ_CAMERA_STATUS    ? ANS_CAMERA_STATUS
                               : command == REQ_CONTROL_STATUS ? ANS_CONTROL_STATUS
                                                               : ANS_SENSOR_STATUS;
        m_pMonitor->GetState(states, kind);
        SendAnswer(slot, answer, states, sizeof states);
        break;
    }
    case REQ_RECORD_STATUS: {
        REC_STATUS status{};
        if (m_pMonitor && m_pMonitor->GetRecStatus(&status) == kOk)
            SendAnswer(slot, ANS_RECORD_STATUS, &status, sizeof status);
        break;
    }
    case REQ_MEMO_LIST:
        if (m_memo.IsOpenDB()) {
            // A new list starts from the first memo, also while an earlier one is still running.
            socket.SetMemoTransfer(1);
            m_memo.ResetSlot(slot);
            // Sends the first step only. The transfer flag is set beforehand because
            // OnNotifySendedPacket continues the list only for a socket that carries it.
            m_memo.SendMemo(this, slot);
        } else {
            SendAnswer(slot, ANS_MEMO_NONE, nullptr, 0);
        }
        break;
    case REQ_MEMO_WRITE:
        if (m_memo.IsOpenDB()) {
            MEMO memo;
            std::memcpy(&memo, body, sizeof memo);
            // Only a memo that was stored goes back, with its new id and time.
            if (m_memo.WriteMemo(ReadField(memo.szSubject), ReadField(memo.szComment), &memo) == kOk)
                SendAnswer(slot, ANS_MEMO, &memo, sizeof memo);
        }
        break;
    case REQ_MEMO_DELETE: {
        const int32_t id = ReadInt(body);
        // A delete that fails gets no answer here, while a log delete is answered either way.
        if (m_memo.IsOpenDB() && m_memo.DeleteMemo(id) == kOk)
            SendAnswer(slot, ANS_MEMO_DELETED, &id, sizeof id);
        break;
    }
    case REQ_MEMO_STOP:
        // Only a running list is cancelled. The transfer flag stays set until OnNotifySendedPacket
        // finds the slot cancelled and clears it.
        if (socket.IsMemoTransfer() && m_memo.IsSendRunning(slot) && m_memo.IsOpenDB())
            m_memo.CancelOfSendMemo(slot);
        break;
    case REQ_SYSLOG: {
        socket.SetLogTransfer(1);
        if (m_pSysLog && m_pSysLog->IsOpen()) {
            SEARCH_TIME_NET range;
            std::memcpy(&range, body, sizeof range);
            // A bound of 0 is also passed as a flag: tFrom 0 with tTo set gives true and false as
            // the last two arguments. When the search cannot start, the flag set above is taken
            // back.
            if (m_pSysLog->SendSystemLog(range.tFrom, range.tTo, this, slot, range.tFrom == 0,
                                         range.tTo == 0) != kOk)
                socket.SetLogTransfer(0);
        } else {
            socket.SetLogTransfer(0);
            SendAnswer(slot, ANS_SYSLOG_NONE, nullptr, 0);
        }
        break;
    }
    case REQ_SYSLOG_DELETE: {
        const int32_t id = ReadInt(body);
        const bool deleted = m_pSysLog && m_pSysLog->DeleteSysLog(id) == kOk;
        SendAnswer(slot, deleted ? ANS_SYSLOG_DELETED : ANS_SYSLOG_NOT_DELETED, &id, sizeof id);
        break;
    }
    case REQ_SYSLOG_STOP:
        if (socket.IsLogTransfer() && m_pSysLog && m_pSysLog->IsSendRunning(slot))
            m_pSysLog->CancelOfSendLog(slot);
        break;
    case REQ_HEARTBEAT:
        SendAnswer(slot, ANS_HEARTBEAT, nullptr, 0);
        break;
    default:
        break;
    }
}

// The message does not tell which packet left, so an answer to some other request moves a running
// list on as well. Memo and log lists can run side by side on one socket.
void CDizudeController::OnNotifySendedPacket(unsigned slot) {
    CPacketSocket* socket = SocketAt(slot);
    if (!socket)
        return;
    if (socket->IsMemoTransfer()) {
        // The end is tested before the cancel, so a list that is both finished and cancelled still
        // gets its end answer. A list that was only cancelled stops without one.
        if (m_memo.IsEOF(slot)) {
            SendAnswer(slot, ANS_MEMO_END, nullptr, 0);
            // Without this the sent message of the end answer itself would bring on another end
            // answer, and so on.
            socket->SetMemoTransfer(0);
        } else if (m_memo.IsCancel(slot)) {
            socket->SetMemoTransfer(0);
        } else {
            m_memo.SendMemo(this, slot);
        }
    }
    // The memo step may have dropped nothing but sent; the slot still holds the same socket.
    socket = SocketAt(slot);
    if (socket && socket->IsLogTransfer() && m_pSysLog) {
        if (m_pSysLog->IsEOF(slot)) {
            SendAnswer(slot, ANS_SYSLOG_END, nullptr, 0);
            socket->SetLogTransfer(0);
        } else if (m_pSysLog->IsNotFound(slot)) {
            // Ends the transfer without sending anything from here.
            socket->SetLogTransfer(0);
        } else {
            m_pSysLog->SendSystemLog(this, slot);
        }
    }
}

int CDizudeController::SendAnswer(unsigned slot, uint8_t command, const void* body, uint32_t length) {
    CPacketSocket* socket = SocketAt(slot);
    if (!socket)
        return kFailed;
    // The image lives only until this call returns, so Send must not hold on to the pointer.
    const std::vector<uint8_t> image = WireImage(command, body, length);
    return socket->Send(image.data(), static_cast<int>(image.size())) < 0 ? kFailed : kOk;
}

int CDizudeController::SendMemo(const MEMO* memo, unsigned slot) {
    CPacketSocket* socket = SocketAt(slot);
    // A null memo, an unused slot and a failed send all give the same kFailed.
    if (!memo || !socket || SendAnswer(slot, ANS_MEMO, memo, sizeof *memo) != kOk)
        return kFailed;
    socket->AsyncSelect();
    return kOk;
}

int CDizudeController::SendSystemLog(const SYSTEM_LOG* entry, unsigned slot) {
    CPacketSocket* socket = SocketAt(slot);
    if (!entry || !socket || SendAnswer(slot, ANS_SYSLOG, entry, sizeof *entry) != kOk)
        return kFailed;
    socket->AsyncSelect();
    return kOk;
}

// Sends the bytes as they are, without adding a header. An unused slot gives 0 and not a negative
// value, so a caller testing for below 0 does not notice it.
int CDizudeController::Send(const void* data, int length, unsigned slot) {
    CPacketSocket* socket = SocketAt(slot);
    if (!socket)
        return 0;
    return socket->Send(data, length);
}

int CDizudeController::IsSendAvail(unsigned slot) const {
    const CPacketSocket* socket = SocketAt(slot);
    return socket && socket->IsSendAvailable() ? 1 : 0;
}

int CDizudeController::Broadcast(uint8_t command, const void* body, uint32_t length) {
    const std::vector<uint8_t> image = WireImage(command, body, length);
    int result = kOk;
    // A station whose send fails is dropped; the connection that moves into its slot still gets
    // the answer, and so do the stations after it.
    unsigned slot = 0;
    while (slot < m_nConnectNum) {
        if (m_sockets[slot]->Send(image.data(), static_cast<int>(image.size())) < 0) {
            CVTrace::VTrace("CDizudeController - send to slot %u failed, connection dropped\n", slot);
            Destroy(static_cast<int>(slot));
            result = kAlreadyOrSendFailed;
            // The slot number stays: with slots 0 to 2 and a failure at 0, station 2 moves into 0
            // and is served next, then slot 1. The count shrinks with each failure, so the loop
            // still ends.
            continue;
        }
        ++slot;
    }
    return result;
}

int CDizudeController::SendCameraStatus() {
    return SendStatus(kStateKindCamera);
}

// The states are read once and the same image goes to every station. A kind not listed here sends
// nothing and gives kOk.
int CDizudeController::SendStatus(int kind) {
    if (!m_pMonitor)
        return kNoStateMonitor;
    int32_t states[kStateEntries];
    switch (kind) {
    case kStateKindSensor:
        m_pMonitor->GetState(states, kStateKindSensor);
        return Broadcast(ANS_SENSOR_STATUS, states, sizeof states);
    case kStateKindCamera:
        m_pMonitor->GetState(states, kStateKindCamera);
        return Broadcast(ANS_CAMERA_STATUS, states, sizeof states);
    case kStateKindControl:
        m_pMonitor->GetState(states, kStateKindControl);
        return Broadcast(ANS_CONTROL_STATUS, states, sizeof states);
    case kStateKindRecord: {
        REC_STATUS status{};
        // Having no record status to report is not an error: nothing is sent and the result is
        // kOk.
        if (m_pMonitor->GetRecStatus(&status) != kOk)
            return kOk;
        return Broadcast(ANS_RECORD_STATUS, &status, sizeof status);
    }
    default:
        return kOk;
    }
}
