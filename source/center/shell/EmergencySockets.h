// The sockets of the emergency-connect port: the listener, whose accept notice goes to the port's
// owner, and one socket per accepted connection, whose receive and close notices go to the owner
// with the socket itself, so that a notice of an older connection never acts on a newer one. Each
// connection gathers its own record.
#pragma once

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
};

class CEmergencyListenSocket : public CAsyncSocket {
public:
    explicit CEmergencyListenSocket(CEmergencyPortOwner* owner) : m_pOwner(owner) {}
    void OnAccept(int errorCode) override;

private:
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
