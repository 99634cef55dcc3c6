// The LAN command link's socket class serves as a listening socket and as the data connection
// it accepts, with the window layer's notifications.
#include "source/center/connect/windows/DataSocket.h"

#include "testing/ui/UiTest.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// The link's use of the class: a listening socket that accepts into a data socket, and a data
// socket whose reads collect what arrives.
class Listening : public CDataSocket {
public:
    CDataSocket* into = nullptr;
    int accepts = 0;
    void OnAccept(int error) override {
        ++accepts;
        if (error == 0)
            Accept(*into);
    }
};

class Collecting : public CDataSocket {
public:
    std::string received;
    bool closed = false;
    void OnReceive(int) override {
        char buffer[64];
        const int n = Receive(buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<size_t>(n));
    }
    void OnClose(int) override { closed = true; }
};

template <class Done> bool Serve(Done done) {
    for (int round = 0; round < 500 && !done(); ++round)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

using DataSocketTest = testing_ui::UiTest;

TEST_F(DataSocketTest, ListensAcceptsAndReceivesAsAnAsynchronousSocket) {
    Collecting data;
    Listening listener;
    listener.into = &data;
    ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FD_ACCEPT, "127.0.0.1"));
    ASSERT_TRUE(listener.Listen(5));
    std::string address;
    UINT port = 0;
    ASSERT_TRUE(listener.GetSockName(address, port));
    EXPECT_EQ(address, "127.0.0.1");

    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(peer, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(Serve([&] { return data.m_hSocket != INVALID_SOCKET; }));
    EXPECT_EQ(listener.accepts, 1);

    ASSERT_EQ(send(peer, "SITE FILE", 9, 0), 9);
    ASSERT_TRUE(Serve([&] { return data.received == "SITE FILE"; })) << data.received;
    close(peer);
    EXPECT_TRUE(Serve([&] { return data.closed; }));
}

} // namespace
