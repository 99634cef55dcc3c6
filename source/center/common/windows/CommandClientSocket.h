// The socket of one accepted connection of the local command port: it tells its notify window
// when data can be read and when the peer has closed, by window messages sent synchronously.
#pragma once

#include "platform/ui/AsyncSocket.h"
#include "platform/ui/Messages.h"

inline constexpr UINT WM_CMDPORT_RECEIVE = 0x17F6; // wparam: the socket
inline constexpr UINT WM_CMDPORT_ACCEPT = 0x17F7;  // lparam: the slot
inline constexpr UINT WM_CMDPORT_CLOSE = 0x17F8;   // wparam: the socket, lparam: its slot

class CCommandClientSocket : public CAsyncSocket {
public:
    CCommandClientSocket();
    ~CCommandClientSocket() override;
    void SetNotifyWnd(HWND wnd) { m_hNotifyWnd = wnd; }

    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;

    int m_bClosed = 0; // set when the peer has closed
    int m_nSlot = -1;  // the command port's slot (0 to 10), given by the listener's owner
    HWND m_hNotifyWnd = nullptr;
};
