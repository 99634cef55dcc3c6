// The sockets of the emergency-connect port: the listener, whose accept notice goes to the port's
// owner, and one socket per accepted connection, whose receive and close notices go to the owner
// with the socket itself, so that a notice of an older connection never acts on a newer one. Each
// connection gathers its own record. The listener also carries the port's timer, which wakes the
// owner on the UI thread when a waiting connection's time is up, whether or not anyone connects.
#pragma once

#include "platform/base/MessageTarget.h"
#include "platform/ui/AsyncSocket.h"
#include "source/center/common/EmergencyRecord.h"

#include <cstdint>

class CEmergencySocket;

// What the sockets call: the application object.
class CEmergencyPortOwner {
public:
    virtual ~CEmergencyPortOwner() = default;
    virtual int AcceptEmergency() = 0;
    virtual void OnEmergencyAlarm(CEmergencySocket* socket) = 0;
    virtual void CloseEmergencySocket(CEmergencySocket* socket) = 0;
    // The port's timer fell due: the connections whose time is up are closed.
    virtual void ExpireEmergencyConnections() = 0;
};

// Made and destroyed on the UI thread, whose event loop runs its notices and its timer.
class CEmergencyListenSocket : public CAsyncSocket, private plat::MessageTarget {
public:
    explicit CEmergencyListenSocket(CEmergencyPortOwner* owner) : m_pOwner(owner) {}
    void OnAccept(int errorCode) override;
    // The owner is woken once, ms from now (a running wake-up is moved); Kill ends it.
    void SetExpiryTimer(uint32_t ms);
    void KillExpiryTimer();

private:
    intptr_t ReceiveMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    CEmergencyPortOwner* m_pOwner;
};

class CEmergencySocket : public CAsyncSocket {
public:
    explicit CEmergencySocket(CEmergencyPortOwner* owner) : m_pOwner(owner) {}
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;

    CEmergencyRecordGatherer m_gatherer;
    uint32_t m_dwAcceptTick = 0; // the tick count at the accept
    bool m_bActed = false;       // its record has been carried out (once per connection)

private:
    CEmergencyPortOwner* m_pOwner;
};
