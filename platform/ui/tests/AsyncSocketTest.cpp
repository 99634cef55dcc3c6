// The asynchronous socket: accept, receive and close notices arrive on the UI thread's loop.
#include "platform/ui/AsyncSocket.h"
#include "platform/base/Clock.h"
#include "platform/ui/UiThread.h"
#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// A listening socket and the connection it accepts are served by the Qt event loop, while a plain
// POSIX socket plays the client on the same thread. Serve turns the loop until a notice has had
// its effect: first OnAccept makes the Peer, then OnReceive gathers its bytes, then OnClose counts
// the end.
class Peer : public CAsyncSocket {
public:
    std::string received;
    int closes = 0;
    bool onUiThread = true;
    void OnReceive(int) override {
        onUiThread = onUiThread && ui::IsUiThread();
        char buf[64];
        const int n = Receive(buf, sizeof buf);
        // Zero and SOCKET_ERROR add nothing; data is appended because a stream may arrive in
        // pieces.
        if (n > 0)
            received.append(buf, static_cast<size_t>(n));
    }
    void OnClose(int) override { ++closes; }
};

class Listener : public CAsyncSocket {
public:
    std::unique_ptr<Peer> peer;
    void OnAccept(int) override {
        peer = std::make_unique<Peer>();
        Accept(*peer);
    }
};

// Turns the event loop until the condition holds; bounded by rounds, each waiting at most 10 ms.
template <class F> bool Serve(F done) {
    // When nothing arrives, 500 rounds of 10 ms give up after about five seconds.
    for (int round = 0; round < 500 && !done(); ++round)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

using AsyncSocketTest = testing_ui::UiTest;

TEST_F(AsyncSocketTest, AcceptReceiveAndClose) {
    Listener listener;
    // Port 0 lets the system choose a free port, which GetSockName then tells.
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen(5));
    std::string address;
    UINT port = 0;
    ASSERT_TRUE(listener.GetSockName(address, port));
    EXPECT_EQ(address, "127.0.0.1");

    const int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    // The system completes the connection from the listen queue, so this returns before OnAccept
    // has run.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    // The later conditions dereference the peer, so it must exist first.
    ASSERT_TRUE(Serve([&] { return listener.peer != nullptr; }));

    ASSERT_EQ(send(client, "view,", 5, 0), 5);
    ASSERT_TRUE(Serve([&] { return listener.peer->received == "view,"; }));
    EXPECT_TRUE(listener.peer->onUiThread);
    close(client);
    ASSERT_TRUE(Serve([&] { return listener.peer->closes == 1; }));
    char buf[4];
    EXPECT_EQ(listener.peer->Receive(buf, sizeof buf), 0) << "the peer has closed";
}

TEST_F(AsyncSocketTest, ReceiveWithoutDataWouldBlock) {
    // Never created or accepted into, it has no socket, hence WSAENOTSOCK.
    Peer lone;
    char buf[4];
    EXPECT_EQ(lone.Receive(buf, sizeof buf), SOCKET_ERROR);
    EXPECT_EQ(CAsyncSocket::GetLastError(), WSAENOTSOCK);
}

} // namespace
