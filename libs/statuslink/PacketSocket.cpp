#include "libs/statuslink/PacketSocket.h"

#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/ResultCodes.h"

using namespace osprane;

CPacketSocket::CPacketSocket() : m_link(GetSafeHwnd()) {
    CPacket::InitHeader(&m_header);
}

CPacketSocket::~CPacketSocket() {
    m_link.Close();
}

int CPacketSocket::Create() {
    Close();
    return 1;
}

int CPacketSocket::Connect(const std::string& address, uint16_t port) {
    m_bCanSend = false;
    m_bSending = false;
    return m_link.StartConnect(address, port) ? 0 : WSAECONNREFUSED;
}

void CPacketSocket::Close() {
    m_link.Close();
    m_bCanSend = false;
    m_bSending = false;
}

void CPacketSocket::SetOwner(MsgWindow* owner) {
    if (owner)
        m_hOwner = owner->GetSafeHwnd();
}

int CPacketSocket::Send(const void* data, int length, int /*flags*/) {
    if (!data || length < 0)
        return -1;
    m_bSending = true;
    m_nLastError = m_link.Send(data, static_cast<size_t>(length));
    return m_nLastError == 0 ? length : -1;
}

void CPacketSocket::AsyncSelect() {
    m_link.RequestWriteNotice();
}

int CPacketSocket::GetPacket(CPacket* packet) const {
    if (!packet)
        return kNullObject;
    // The body block holds exactly the announced length; an ANS_MEMO shorter than a MEMO is
    // refused by SetArgument rather than read past its end.
    return packet->SetArgument(m_header, m_body.empty() ? nullptr : m_body.data());
}

LRESULT CPacketSocket::WindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    const int error = static_cast<int>(wParam);
    switch (message) {
    case kNoticeRead:
        OnReceive(0);
        break;
    case kNoticeWrite:
        m_link.WriteNoticeTaken();
        OnSend(0);
        break;
    case kNoticeConnect:
        OnConnect(error);
        break;
    case kNoticeClose:
        OnClose(error);
        break;
    default:
        break;
    }
    return 0;
}

void CPacketSocket::OnReceive(int /*error*/) {
    ReadPacket packet;
    if (!m_link.TakePacket(packet))
        return; // a notice for a packet that is gone (the connection was closed meanwhile)
    m_header = packet.header;
    m_body = std::move(packet.body);
    SendMessage(m_hOwner, WM_SOCKET_RECEIVE, static_cast<WPARAM>(m_nSlot), 0);
}

void CPacketSocket::OnSend(int error) {
    if (error != WSAENETDOWN)
        m_bCanSend = true;
    if (m_bSending && m_bCanSend)
        m_bSending = false;
    SendMessage(m_hOwner, WM_SOCKET_SENT, static_cast<WPARAM>(m_nSlot), 0);
}

void CPacketSocket::OnConnect(int error) {
    SendMessage(m_hOwner, WM_SOCKET_CONNECT, static_cast<WPARAM>(error), 0);
}

void CPacketSocket::OnClose(int /*error*/) {
    // The owner may free this socket while it handles the notice.
    const HWND self = GetSafeHwnd();
    SendMessage(m_hOwner, WM_SOCKET_CLOSE, static_cast<WPARAM>(m_nSlot), 0);
    if (IsWindow(self))
        Close();
}
