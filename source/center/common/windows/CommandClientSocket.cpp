/*
 * Passes a socket's receive and close events to the notify window as messages that carry the
 * socket itself.
 */
#include "source/center/common/windows/CommandClientSocket.h"

#include "platform/ui/Wnd.h"

CCommandClientSocket::CCommandClientSocket() = default;

// The base closes the socket.
CCommandClientSocket::~CCommandClientSocket() = default;

void CCommandClientSocket::OnReceive(int) {
    ::SendMessage(m_hNotifyWnd, WM_CMDPORT_RECEIVE, reinterpret_cast<WPARAM>(this), 0);
}

void CCommandClientSocket::OnClose(int) {
    // Set before the message is sent, so its handler already finds the socket marked as closed.
    m_bClosed = 1;
    ::SendMessage(m_hNotifyWnd, WM_CMDPORT_CLOSE, reinterpret_cast<WPARAM>(this),
                  static_cast<LPARAM>(m_nSlot));
}
