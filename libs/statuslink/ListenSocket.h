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
#include <memory>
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
    // Stops listening and drops the connections not taken. On the user-interface thread the
    // worker, told to end, is joined off that thread.
    void Close();
    // A null owner is ignored.
    void SetOwner(osprane::MsgWindow* owner);
    // The port listened on (the one chosen when 0 was asked for).
    uint16_t GetPort() const { return m_state->listener.Port(); }

    osprane::LRESULT WindowProc(osprane::UINT message, osprane::WPARAM wParam,
                                osprane::LPARAM lParam) override;

protected:
    virtual void OnAccept(int error);
    virtual void OnClose(int error);

private:
    // What the worker uses: shared with it, so that a worker joined off the window's thread still
    // has it after the listener has gone.
    struct State {
        osprane::HWND window = 0; // where the worker's notices go
        plat::net::TcpListener listener;
        std::mutex lock; // also orders the notices after the stop: none is posted once it is set
        std::condition_variable space;
        std::deque<plat::net::TcpSocket> waiting;
        std::atomic<bool> stop{false};
    };

    static void AcceptLoop(State& state);
    static void Notify(State& state, osprane::UINT notice, osprane::WPARAM wParam);

    osprane::HWND m_hOwner = 0;
    std::shared_ptr<State> m_state;
    std::shared_ptr<plat::Thread> m_worker;
};
