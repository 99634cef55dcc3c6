// CBackupListenSocket, the backup server's listening socket: it accepts clients on its own
// thread, makes each one a session, and with its reaper destroys the sessions that have ended.
// It keeps the places of the sessions as SessionLimits says: a connection that does not log in in
// time is closed, and those that have not logged in never take the places of those that have.
// When all addresses cannot be listened on because another program holds the port on one of
// them, it listens on each address of this computer where the port is free.
#pragma once

#include "platform/base/Thread.h"
#include "platform/net/TcpSocket.h"
#include "programs/backupserver/LoginDoor.h"
#include "programs/backupserver/SessionLimits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CBackupServerCore;
class CBackupSessionSocket;
class CSessionReaperThread;

class CBackupListenSocket {
public:
    // Connections the system holds for the acceptor: it takes everything waiting at once into
    // its door, so the queue is short; a short queue also keeps strangers who connect while the
    // server ends waiting in their connect instead of being turned away and trying again at once.
    static constexpr int kBacklog = 128;

    // Where a listen ended up.
    enum class ListenResult {
        kAsAsked, // on the address asked for
        kPartly,  // all addresses were asked for: on those of this computer where the port is free
        kNowhere, // nowhere new (a move keeps the addresses it had)
    };

    explicit CBackupListenSocket(CBackupServerCore* core, SessionLimits limits = {});
    // Stops accepting and the reaper, then ends and destroys every session still in the list.
    ~CBackupListenSocket();
    CBackupListenSocket(const CBackupListenSocket&) = delete;
    CBackupListenSocket& operator=(const CBackupListenSocket&) = delete;

    // Listens on the address and port (0: any free port) and starts accepting. kNowhere when the
    // socket cannot listen or the threads cannot start.
    ListenResult Create(const std::string& bindAddress, uint16_t port);
    // Listens on another address, same port, keeping the sessions it has. When the new address
    // cannot be listened on at all, it goes back to the old one; kNowhere then.
    ListenResult Rebind(const std::string& bindAddress);
    uint16_t GetPort() const;
    // The address asked for last that is listened on (wholly or partly).
    std::string GetBindAddress() const;
    // The addresses listened on.
    std::vector<std::string> GetListenAddresses() const;
    size_t GetSessionCount() const;
    // Takes the session off the list and destroys it (a session not in the list is ignored).
    void DestroySession(CBackupSessionSocket* session);

private:
    struct Listening {
        std::string address;
        plat::net::TcpListener listener;
        plat::Thread acceptor;
    };

    // Opens the listeners for the address (without starting them).
    ListenResult Open(const std::string& bindAddress, uint16_t port);
    bool StartAccepting();
    // Ends the acceptors; shutListeners: wakes them at once by shutting their listeners.
    void StopAccepting(bool shutListeners);
    // A connection through the door, waiting for a place since then, and where its login will
    // stand once its session takes it (CBackupServerCore::FirstLoginStage).
    struct Entering {
        CLoginDoor::Entered connection;
        std::chrono::steady_clock::time_point since;
        LoginStage stage = LoginStage::kNone;
    };
    // The sessions not logged in yet, counted for the places of new ones: in all, and by address.
    struct PlaceCounts {
        // The session that makes way first (PlaceRank) and how many there are.
        struct Way {
            CBackupSessionSocket* session = nullptr;
            int rank = 0;
            size_t waiting = 0;
            void Offer(CBackupSessionSocket* s, int r);
        };
        size_t active = 0;
        Way all;
        std::map<std::string, Way> byAddress;
    };

    // The acceptor: takes connections into its door, reads their logins there, and makes a
    // session of each whose login has come, as the places allow.
    void AcceptBody(Listening& listening);
    // Takes what waits in the system's queue into the door; outside: the connections through it
    // that wait for a place. False when the listener has closed.
    bool AcceptWaiting(Listening& listening, CLoginDoor& door, std::chrono::steady_clock::time_point now,
                       size_t outside);
    // Makes a session of each connection through the door that finds a place; closes those that
    // waited for one in vain.
    void Place(std::deque<Entering>& entering, std::chrono::steady_clock::time_point now);
    // Makes the session of a connection through the door whose place is made (m_lock held).
    void Enter(Entering& entering, CBackupSessionSocket* makesWay);
    // Asks the system for the descriptors the doors and sessions may need.
    void RaiseDescriptorLimit() const;
    // The list has room for another session (SessionLimits::MaxListed); Locked: m_lock held.
    bool HasRoom() const;
    bool HasRoomLocked() const;
    // How many connections a door holds: as many as this process may open, within the limits.
    size_t DoorPlaces() const;
    // Tells of the connections closed at the door because their time to log in was up.
    void ReportLate(const std::vector<std::string>& late);
    std::string DeadlineText() const;
    // Counts the sessions for PlaceFor (m_lock held).
    PlaceCounts CountPlaces() const;
    // The session whose place the new connection from the address takes: null when it takes a free
    // place; nothing when no place can be made now.
    std::optional<CBackupSessionSocket*> PlaceFor(const PlaceCounts& counts,
                                                  const std::string& address) const;
    // Closes the connections whose time to log in is up.
    void DropLateLogins();

    CBackupServerCore* m_core;
    const SessionLimits m_limits;
    mutable std::mutex m_addressLock; // the listeners' addresses and port, read from any thread
    std::string m_bindAddress;
    uint16_t m_port = 0;
    std::vector<std::unique_ptr<Listening>> m_listening; // changed only while nothing accepts
    mutable std::mutex m_lock;
    std::condition_variable m_sessionsChanged; // a session left the list, or the acceptors stop
    std::atomic<bool> m_stopping{false};
    std::vector<std::unique_ptr<CBackupSessionSocket>> m_sessions;
    size_t m_destroying = 0; // sessions taken off the list whose threads are still being joined
    std::unique_ptr<CSessionReaperThread> m_reaper;
};
