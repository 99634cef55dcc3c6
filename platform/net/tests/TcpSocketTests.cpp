#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

using namespace plat::net;

namespace {

// A listener on a free loopback port with one accepted connection.
struct LoopbackPair {
    TcpListener listener;
    TcpSocket client;
    TcpSocket server;

    LoopbackPair() {
        EXPECT_EQ(listener.Listen("127.0.0.1", 0), kNetOk);
        EXPECT_EQ(client.Connect("127.0.0.1", listener.Port(), 2000), kNetOk);
        EXPECT_EQ(listener.Accept(server, 2000), kNetOk);
    }
};

} // namespace

TEST(TcpSocket, ExactReadGathersBytesSentOneAtATime) {
    LoopbackPair pair;
    std::vector<uint8_t> sent(10000);
    std::iota(sent.begin(), sent.end(), uint8_t{0});
    std::thread dripper([&] {
        for (size_t i = 0; i < 50; ++i)
            ASSERT_EQ(pair.server.SendAll(&sent[i], 1, 2000), kNetOk);
        ASSERT_EQ(pair.server.SendAll(sent.data() + 50, sent.size() - 50, 2000), kNetOk);
    });
    std::vector<uint8_t> got(sent.size());
    EXPECT_EQ(pair.client.ReceiveExact(got.data(), got.size(), 2000), kNetOk);
    dripper.join();
    EXPECT_EQ(got, sent);
    EXPECT_EQ(pair.client.PeerAddress(), "127.0.0.1");
    EXPECT_EQ(pair.client.PeerPort(), pair.listener.Port());
}

TEST(TcpSocket, PeerCloseBeforeTheLastByteIsReported) {
    LoopbackPair pair;
    uint8_t three[3] = {1, 2, 3};
    ASSERT_EQ(pair.server.SendAll(three, 3), kNetOk);
    pair.server.Close();
    uint8_t buffer[4];
    EXPECT_EQ(pair.client.ReceiveExact(buffer, 4, 2000), kNetClosed);
}

TEST(TcpSocket, SilentPeerTimesOut) {
    LoopbackPair pair;
    uint8_t b;
    EXPECT_EQ(pair.client.Receive(&b, 1, 20), kNetTimeout);
    EXPECT_EQ(pair.client.ReceiveExact(&b, 1, 20), kNetTimeout);
}

// Each receive waits as long as its own call says, whatever the call before asked for, and a
// descriptor handed in that does not block still waits its time rather than answer at once.
TEST(TcpSocket, EachReceiveWaitsItsOwnTimeOut) {
    using Clock = std::chrono::steady_clock;
    LoopbackPair pair;
    uint8_t b = 0;
    EXPECT_EQ(pair.client.Receive(&b, 1, 20), kNetTimeout);
    // A byte that comes well after the first call's time-out still reaches the longer wait.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const uint8_t one = 7;
        EXPECT_EQ(pair.server.SendAll(&one, 1, 2000), kNetOk);
    });
    EXPECT_EQ(pair.client.Receive(&b, 1, 20000), 1);
    EXPECT_EQ(b, 7);
    late.join();
    EXPECT_EQ(pair.client.Receive(&b, 1, 20), kNetTimeout);

    int fd[2] = {-1, -1};
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
    ASSERT_EQ(::fcntl(fd[0], F_SETFL, ::fcntl(fd[0], F_GETFL) | O_NONBLOCK), 0);
    TcpSocket handedIn(fd[0]);
    TcpSocket peer(fd[1]);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(handedIn.Receive(&b, 1, 100), kNetTimeout);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(90)) << "answered before its time-out";
    const uint8_t two = 9;
    ASSERT_EQ(peer.SendAll(&two, 1, 2000), kNetOk);
    EXPECT_EQ(handedIn.Receive(&b, 1, 20000), 1);
    EXPECT_EQ(b, 9);
}

TEST(TcpSocket, ShutdownWakesABlockedReceive) {
    LoopbackPair pair;
    int result = 99;
    std::thread reader([&] {
        uint8_t b;
        result = pair.client.Receive(&b, 1, 10000);
    });
    // The reader may or may not be inside poll yet; either way shutdown makes it return at once.
    pair.client.Shutdown();
    reader.join();
    EXPECT_LE(result, kNetClosed);
    EXPECT_NE(result, kNetTimeout);
}

// Ending only the sending side: the peer reads the bytes and then the end of the stream, and its
// answer still arrives.
TEST(TcpSocket, ShutdownSendEndsThePeersStreamAndStillReceives) {
    LoopbackPair pair;
    const uint8_t sent[3] = {1, 2, 3};
    ASSERT_EQ(pair.client.SendAll(sent, sizeof sent, 2000), kNetOk);
    pair.client.ShutdownSend();
    uint8_t got[3] = {};
    ASSERT_EQ(pair.server.ReceiveExact(got, sizeof got, 20000), kNetOk);
    EXPECT_EQ(std::memcmp(got, sent, sizeof sent), 0);
    uint8_t b = 0;
    EXPECT_EQ(pair.server.Receive(&b, 1, 20000), kNetClosed);
    const uint8_t answer = 7;
    ASSERT_EQ(pair.server.SendAll(&answer, 1, 2000), kNetOk);
    EXPECT_EQ(pair.client.Receive(&b, 1, 20000), 1);
    EXPECT_EQ(b, 7);
}

TEST(TcpSocket, ConnectFailuresAreReported) {
    TcpListener closed;
    ASSERT_EQ(closed.Listen("127.0.0.1", 0), kNetOk);
    uint16_t port = closed.Port();
    closed.Close(); // nobody listens there any more

    TcpSocket s;
    EXPECT_EQ(s.Connect("127.0.0.1", port, 2000), kNetRefused) << "a port where nobody listens";
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Connect("no-such-host.invalid", 80, 2000), kNetBadAddress);
    // A flag raised before the call: the connect is not begun, so nothing reaches the listener.
    std::atomic<bool> abort{true};
    TcpListener open;
    ASSERT_EQ(open.Listen("127.0.0.1", 0), kNetOk);
    EXPECT_EQ(s.Connect("127.0.0.1", open.Port(), 2000, &abort), kNetAborted);
    EXPECT_FALSE(s.IsOpen());
    TcpSocket nobody;
    EXPECT_EQ(open.Accept(nobody, 0), kNetTimeout);
    // Lowered again, the same socket connects.
    abort.store(false);
    EXPECT_EQ(s.Connect("127.0.0.1", open.Port(), 2000, &abort), kNetOk);
    EXPECT_EQ(open.Accept(nobody, 2000), kNetOk);
    EXPECT_EQ(nobody.PeerPort(), s.LocalPort());
}

TEST(TcpSocket, SendOnAClosedSocketFailsWithoutSignal) {
    LoopbackPair pair;
    pair.server.Close();
    std::vector<uint8_t> big(1 << 20, 7);
    // The first sends may land in buffers; a reset peer makes a later one fail, never SIGPIPE.
    int r = kNetOk;
    for (int i = 0; i < 50 && r == kNetOk; ++i)
        r = pair.client.SendAll(big.data(), big.size(), 2000);
    EXPECT_NE(r, kNetOk);
}

TEST(TcpListener, AcceptTimesOutAndBadAddressIsRefused) {
    TcpListener l;
    EXPECT_EQ(l.Listen("not-an-address", 0), kNetBadAddress);
    ASSERT_EQ(l.Listen("127.0.0.1", 0), kNetOk);
    EXPECT_NE(l.Port(), 0);
    TcpSocket s;
    EXPECT_EQ(l.Accept(s, 20), kNetTimeout);
    EXPECT_FALSE(s.IsOpen());
}

TEST(TcpListener, TwoWaitersForOneConnectionBothReturnInTime) {
    // Both waiters wake for the one connection; the one that does not get it must go back to
    // waiting for the rest of its time rather than block in accept for ever.
    TcpListener l;
    ASSERT_EQ(l.Listen("127.0.0.1", 0), kNetOk);
    constexpr uint32_t kWaitMs = 1000;
    struct Waiter {
        TcpSocket socket;
        int result = 99;
    };
    Waiter one, two;
    auto accept = [&l](Waiter* waiter) { waiter->result = l.Accept(waiter->socket, kWaitMs); };
    auto first = std::async(std::launch::async, accept, &one);
    auto second = std::async(std::launch::async, accept, &two);
    TcpSocket client;
    ASSERT_EQ(client.Connect("127.0.0.1", l.Port(), 2000), kNetOk);
    // A waiter stuck in accept is freed by a second connection, so the test ends either way.
    const bool bothEnded = first.wait_for(std::chrono::seconds(20)) == std::future_status::ready &&
                           second.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    TcpSocket rescue;
    if (!bothEnded)
        rescue.Connect("127.0.0.1", l.Port(), 2000);
    first.get();
    second.get();
    EXPECT_TRUE(bothEnded);
    // The kernel hands the connection to one of them. That one holds the client's peer; the other
    // went back to waiting and timed out without a socket.
    Waiter& winner = one.socket.IsOpen() ? one : two;
    Waiter& loser = one.socket.IsOpen() ? two : one;
    EXPECT_EQ(winner.result, kNetOk);
    EXPECT_EQ(winner.socket.PeerPort(), client.LocalPort());
    EXPECT_EQ(loser.result, kNetTimeout);
    EXPECT_FALSE(loser.socket.IsOpen());
}

TEST(TcpListener, ShutdownWakesAWaitingAccept) {
    TcpListener l;
    ASSERT_EQ(l.Listen("127.0.0.1", 0), kNetOk);
    auto waiter = std::async(std::launch::async, [&l] {
        TcpSocket s;
        return l.Accept(s, 10000);
    });
    l.Shutdown();
    EXPECT_EQ(waiter.get(), kNetError);
}

TEST(TcpSocket, SocketPairCarriesBytes) {
    TcpSocket a, b;
    ASSERT_TRUE(MakeSocketPair(a, b));
    const char text[] = "frame";
    ASSERT_EQ(a.SendAll(text, sizeof text), kNetOk);
    char got[sizeof text];
    ASSERT_EQ(b.ReceiveExact(got, sizeof got, 1000), kNetOk);
    EXPECT_STREQ(got, text);
}
