// One status-link connection. It reports to its owner window: WM_SOCKET_RECEIVE for each whole
// packet (the owner takes it with GetPacket inside that message), WM_SOCKET_SENT when it can send
// again, WM_SOCKET_CONNECT when a connect ends and WM_SOCKET_CLOSE when the connection ends. The
// socket and its owner live on one thread.
#pragma once

#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketLink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CListenSocket;

class CPacketSocket : public osprane::MsgWindow {
public:
    CPacketSocket();
    ~CPacketSocket() override;

    // Makes the socket ready for a new connection, closing one that is open. TRUE.
    int Create();
    // Starts connecting: 0 when under way (the outcome arrives as WM_SOCKET_CONNECT), else a socket
    // error number.
    int Connect(const std::string& address, uint16_t port);
    // Sends all bytes: the count, or -1 on an error (also when a peer takes nothing for a while).
    int Send(const void* data, int length, int flags = 0);
    // The socket error number of the last failed send (0 after a good one).
    int GetLastError() const { return m_nLastError; }
    // Asks to report WM_SOCKET_SENT once more when the connection can send.
    void AsyncSelect();
    // Ends the connection; no notice follows.
    void Close();
    bool IsOpen() const { return m_link.IsConnected(); }
    std::string GetPeerAddress() const { return m_link.PeerAddress(); }

    void SetSlot(int slot) { m_nSlot = slot; }
    int GetSlot() const { return m_nSlot; }
    // A null owner is ignored.
    void SetOwner(osprane::MsgWindow* owner);
    // Copies the last packet read into packet (CPacket::SetArgument's result).
    int GetPacket(CPacket* packet) const;
    bool IsSendAvailable() const { return m_bCanSend; }
    void SetMemoTransfer(int on) { m_nMemoTransfer = on; }
    int IsMemoTransfer() const { return m_nMemoTransfer; }
    void SetLogTransfer(int on) { m_nLogTransfer = on; }
    int IsLogTransfer() const { return m_nLogTransfer; }

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

protected:
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

private:
    friend class CListenSocket;
    bool AttachAccepted(plat::net::TcpSocket socket) { return m_link.StartAccepted(std::move(socket)); }

    int m_nSlot = -1;
    osprane::HWND m_hOwner = 0;
    PACKET_HEADER m_header{};    // of the last packet read
    std::vector<uint8_t> m_body; // of the last packet read
    int m_nLogTransfer = 0;
    int m_nMemoTransfer = 0;
    int m_nLastError = 0;
    bool m_bSending = false;
    bool m_bCanSend = false;
    osprane::PacketLink m_link; // last: its worker ends before the rest goes
};
