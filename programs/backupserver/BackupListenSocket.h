// CBackupListenSocket, the backup server's listening socket: it accepts clients on its own
// thread, makes each one a session, and with its reaper destroys the sessions that have ended.
#pragma once

#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBackupServerCore;
class CBackupSessionSocket;
class CSessionReaperThread;

class CBackupListenSocket {
public:
    // Sessions at one time; a client beyond them is closed at once.
    static constexpr size_t kMaxSessions = 64;
    static constexpr int kBacklog = 5;

    explicit CBackupListenSocket(CBackupServerCore* core);
    // Stops accepting and the reaper, then ends and destroys every session still in the list.
    ~CBackupListenSocket();
    CBackupListenSocket(const CBackupListenSocket&) = delete;
    CBackupListenSocket& operator=(const CBackupListenSocket&) = delete;

    // Listens on the address and port (0: any free port) and starts accepting. false when the
    // socket cannot listen or the threads cannot start.
    bool Create(const std::string& bindAddress, uint16_t port);
    // Listens on another address, same port, keeping the sessions it has. When the new address
    // cannot be listened on, it goes back to the old one; false then.
    bool Rebind(const std::string& bindAddress);
    uint16_t GetPort() const { return m_listener.Port(); }
    std::string GetBindAddress() const;
    size_t GetSessionCount() const;
    // Takes the session off the list and destroys it (a session not in the list is ignored).
    void DestroySession(CBackupSessionSocket* session);

private:
    void AcceptBody();
    void OnAccept(plat::net::TcpSocket socket);

    void StopAccepting();

    CBackupServerCore* m_core;
    plat::net::TcpListener m_listener;
    std::string m_bindAddress; // changed only while nothing accepts
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<CBackupSessionSocket>> m_sessions;
    std::unique_ptr<CSessionReaperThread> m_reaper;
    plat::Thread m_acceptor;
};
