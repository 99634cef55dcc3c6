// A listening status-link port. Each connection that arrives is reported to the owner window as
// WM_SOCKET_ACCEPT; the owner takes it into a new CPacketSocket with Accept. A listener that
// breaks reports WM_SOCKET_CLOSE with an error number.
#pragma once

#include "libs/statuslink/MsgWindow.h"
#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class CPacketSocket;

class CListenSocket : public osprane::MsgWindow {
public:
    // Connections accepted and not yet taken by the owner; beyond this the listener stops
    // accepting until the owner catches up (the system's backlog holds the rest).
    static constexpr size_t kMaxWaiting = 16;
    static constexpr int kBacklog = 5;

    CListenSocket();
    ~CListenSocket() override;

    // Opens the port on the address ("0.0.0.0": all addresses; port 0: any free port). FALSE when
    // the address is not valid or the port cannot be opened.
    int Create(uint16_t port, const std::string& bindAddress, int backlog = kBacklog);
    // Starts taking connections. FALSE when not created or when the worker cannot start.
    int Listen();
    // Moves the oldest waiting connection into socket; FALSE when none waits.
    int Accept(CPacketSocket& socket);
    // The same for a connection whose peer address admit accepts. One it refuses is closed here,
    // before a reader starts for it (so the user-interface thread never waits for one to end):
    // FALSE, with its address in refused.
    int Accept(CPacketSocket& socket, const std::function<bool(const std::string&)>& admit,
               std::string& refused);
    void Close();
    // A null owner is ignored.
    void SetOwner(osprane::MsgWindow* owner);
    // The port listened on (the one chosen when 0 was asked for).
    uint16_t GetPort() const { return m_listener.Port(); }

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

protected:
    virtual void OnAccept(int error);
    virtual void OnClose(int error);

private:
    void AcceptLoop();

    osprane::HWND m_hOwner = 0;
    plat::net::TcpListener m_listener;
    std::mutex m_lock;
    std::condition_variable m_space;
    std::deque<plat::net::TcpSocket> m_waiting;
    std::atomic<bool> m_stop{false};
    plat::Thread m_worker; // last: ends before the members it uses
};
