// The class library's asynchronous socket: a non-blocking TCP socket whose events (data to read,
// room to send, a connection to accept, a connect finished, the peer closed) arrive as virtual
// notifications on the user-interface thread's event loop. As on Windows, a read notification
// comes again only after Receive has been called.
#pragma once

#include "platform/ui/WinDefs.h"

#include <string>

#include <sys/socket.h>

class QSocketNotifier;

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;
// Error codes of GetLastError.
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAENOTSOCK = 10038;

class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // A TCP socket bound to the port (0: any) and address (null: any local address).
    BOOL Create(UINT port = 0, int type = SOCK_STREAM,
                long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                const char* address = nullptr);
    BOOL Listen(int backlog = 5);
    // Takes a waiting connection into the given (not yet created) socket.
    virtual BOOL Accept(CAsyncSocket& connected);
    // Starts connecting; FALSE with WSAEWOULDBLOCK while it goes on (OnConnect tells the end).
    BOOL Connect(const char* host, UINT port);
    // Bytes read (> 0), 0 when the peer has closed, SOCKET_ERROR (WSAEWOULDBLOCK: nothing yet).
    virtual int Receive(void* buffer, int length, int flags = 0);
    virtual int Send(const void* buffer, int length, int flags = 0);
    virtual void Close();
    BOOL GetSockName(std::string& address, UINT& port) const;
    BOOL GetPeerName(std::string& address, UINT& port) const;
    static int GetLastError();

    SOCKET m_hSocket = INVALID_SOCKET;

    virtual void OnReceive(int errorCode);
    virtual void OnSend(int errorCode);
    virtual void OnAccept(int errorCode);
    virtual void OnConnect(int errorCode);
    virtual void OnClose(int errorCode);

private:
    void Attach(SOCKET s, bool listening, bool connecting);
    void ReadReady();
    void WriteReady();
    void StopNotifiers();

    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    bool m_listening = false;
    bool m_connecting = false;
    bool m_closeSent = false;
    long m_events = 0;
};
