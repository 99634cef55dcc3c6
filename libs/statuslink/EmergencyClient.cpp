/*
 * Runs one outgoing alarm connection on three flags: connecting, connected and sending. Connect
 * starts the socket, after a dial-up call if asked, and leaves the outcome to a later message.
 * WindowProc takes the socket's messages, updates the flags and posts connect results, closes and
 * finished sends to the notify window, with the client's index as lParam. Send is refused until a
 * connect message without error has come in.
 */
#include "libs/statuslink/EmergencyClient.h"

#include "libs/statuslink/DialUpAccount.h"
#include "libs/statuslink/EmergencyProtocol.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/RasController.h"
#include "libs/statuslink/ResultCodes.h"
#include "libs/statuslink/VTrace.h"

using namespace osprane;

CEmergencyClient::CEmergencyClient() {
    m_socket.SetOwner(this);
}

CEmergencyClient::~CEmergencyClient() {
    Close();
}

int CEmergencyClient::Connect(const std::string& address, uint16_t port, HWND notify, int dialUp,
                              const std::string& phoneNumber) {
    if (notify == 0)
        return kNoNotifyWindow;
    // The new address, number and notify window are dropped in this case; the attempt under way
    // keeps its own.
    if (m_nConnecting)
        return kOk;
    m_hNotify = notify;
    if (m_socket.IsOpen())
        Close();
    m_socket.Create();
    // Set after Close, which clears it, and before the dial, whose message handling could
    // otherwise let a second Connect in.
    m_nConnecting = 1;
    std::string target = address;
    if (dialUp) {
        if (m_pRasController) {
            m_pRasController->DisConnect();
            m_pRasController.reset();
        }
        const auto dial = std::make_shared<CRasController>();
        m_pRasController = dial;
        const int dialled = dial->Connect(phoneNumber, DialUpUser(), DialUpPassword());
        if (m_pRasController != dial) {
            // A handler closed the client during the dial (Close hung the call up) and may have
            // started another: neither is this call's to go on with.
            CVTrace::VTrace("Emergency Client %d: the dial-up attempt was ended\n", m_nIndex);
            // m_nConnecting is left alone: Close has cleared it, or a newer attempt has set it for
            // itself.
            return kConnectFailed;
        }
        if (!dialled) {
            CVTrace::VTrace("Emergency Client %d: dial-up failed: %s\n", m_nIndex,
                            dial->GetStatusText().c_str());
            m_pRasController->DisConnect();
            m_pRasController.reset();
            m_nConnecting = 0;
            return kConnectFailed;
        }
        target = dial->GetFarEndAddress();
    }
    // A dialled call is still held after a failure here; HoldsCall shows it, and Close or the next
    // dial-up Connect hangs it up.
    if (m_socket.Connect(target, port) != 0) {
        m_nConnecting = 0;
        return kConnectFailed;
    }
    return kOk;
}

int CEmergencyClient::SendPacket(uint8_t command, const void* body, uint32_t length) {
    PACKET_HEADER header{};
    CPacket::InitHeader(&header);
    header.byCommand = command;
    header.dwLength = length;
    if (m_packet.SetArgument(header, body) != kOk)
        return -1;
    const uint8_t* image = m_packet.ExportProtocol();
    if (!image)
        return -1;
    // The count covers header and body: an alarm record sends 384 bytes plus the header, EMG_CLOSE
    // the header alone.
    return m_socket.Send(image, static_cast<int>(length + sizeof(PACKET_HEADER)));
}

int CEmergencyClient::Send(const CEmergencyInfo* record) {
    if (!m_nConnected || !record)
        return kFailed;
    if (SendPacket(EMG_PUSH, record, sizeof *record) < 0) {
        m_nSending = 0;
        return kFailed;
    }
    // Set before AsyncSelect, because OnSent drops a notice that finds the flag clear.
    m_nSending = 1;
    m_socket.AsyncSelect();
    return kOk;
}

// Only tells the station; the socket and any call stay open until Close.
int CEmergencyClient::SendClose() {
    if (SendPacket(EMG_CLOSE, nullptr, 0) < 0) {
        m_nConnecting = 0;
        return kConnectFailed;
    }
    return kOk;
}

// Resetting m_pRasController is also how a Connect still inside its dial learns that it was ended.
// Nothing is posted to the notify window from here.
void CEmergencyClient::Close() {
    m_nConnected = 0;
    m_nConnecting = 0;
    m_nSending = 0;
    if (m_pRasController) {
        m_pRasController->DisConnect();
        m_pRasController.reset();
    }
    m_socket.Close();
}

LRESULT CEmergencyClient::WindowProc(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_SOCKET_CONNECT:
        OnConnect(static_cast<int>(wParam));
        break;
    case WM_SOCKET_CLOSE:
        OnClose();
        break;
    case WM_SOCKET_RECEIVE:
        OnReceive();
        break;
    case WM_SOCKET_SENT:
        OnSent(0);
        break;
    default:
        break;
    }
    return 0;
}

void CEmergencyClient::OnConnect(int error) {
    m_nConnected = error == 0 ? 1 : 0;
    // Cleared on failure as well, or the next Connect would return at once as already under way.
    m_nConnecting = 0;
    if (m_hNotify != 0)
        PostMessage(m_hNotify, WM_SOCKET_CONNECT, static_cast<WPARAM>(error), m_nIndex);
}

void CEmergencyClient::OnClose() {
    m_nConnected = 0;
    m_nConnecting = 0;
    CVTrace::VTrace("Emergency Client Close:%d\n\n", m_nIndex);
    // The call stays up until the client is next closed; the manager decides about what is left.
    if (m_hNotify != 0)
        PostMessage(m_hNotify, kEmergencyClientClosed, 0, m_nIndex);
}

void CEmergencyClient::OnReceive() {
    // The station's answer changes nothing: a refused record is not sent again.
    CPacket answer;
    m_socket.GetPacket(&answer);
}

void CEmergencyClient::OnSent(int error) {
    if (m_hNotify != 0 && m_nSending) {
        // Cleared before posting, so a marked record is reported at most once and a notice with no
        // record behind it, as after EMG_CLOSE, is not passed on.
        m_nSending = 0;
        PostMessage(m_hNotify, WM_SOCKET_SENT, static_cast<WPARAM>(error), m_nIndex);
    }
}
