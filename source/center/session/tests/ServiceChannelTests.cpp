#include "platform/net/TcpSocket.h"
#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceFrameReader.h"
#include "source/center/session/SessionWaits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

namespace {

// A link connected to a listener on 127.0.0.1, with the peer's end of it.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(listener.Listen("127.0.0.1", 0), plat::net::kNetOk);
        ASSERT_EQ(link.Connect("127.0.0.1", listener.Port(), &data, &sendStop, &sendEnded, &recvEnded), 0);
        ASSERT_EQ(listener.Accept(peer, 5000), plat::net::kNetOk);
    }
    void TearDown() override { SetSessionWaitsForTests(0); }

    // One reader for the peer's end: a read takes every frame that has arrived, and the frames
    // after the one handed out wait in its buffer for the next call.
    int ReadPeerFrame(tagSVC_FRAME_HEADER& header, std::vector<uint8_t>& body) {
        return peerReader.ReadFrame(header, body, false);
    }
    void PeerSends(int32_t code, const std::string& text) {
        const tagSVC_FRAME_HEADER header{code, int32_t(text.size()), 0};
        ASSERT_EQ(peer.SendAll(&header, sizeof header), plat::net::kNetOk);
        if (!text.empty()) {
            ASSERT_EQ(peer.SendAll(text.data(), text.size()), plat::net::kNetOk);
        }
    }

    plat::net::TcpListener listener;
    plat::net::TcpSocket peer;
    plat::Event data{true}, sendStop{true}, sendEnded{true}, recvEnded{true};
    CServiceChannel link;
    CServiceFrameReader peerReader{[this](void* b, int32_t n) {
        const int r = peer.Receive(b, size_t(n), 5000);
        return r == plat::net::kNetTimeout ? CServiceFrameReader::kSourceFailed : r;
    }};
};

TEST_F(LinkTest, SendsAndReceivesWholeFrames) {
    plat::Event sent(true);
    ASSERT_EQ(link.SendFrame(1500, "ab", 2, "\x01\x02\x03", 3, &sent), 0);
    EXPECT_EQ(sent.Wait(5000), plat::kWaitObject0);
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    ASSERT_EQ(ReadPeerFrame(header, body), 17);
    EXPECT_EQ(header.nCode, 1500);
    EXPECT_EQ(body, (std::vector<uint8_t>{'a', 'b', 1, 2, 3}));

    PeerSends(434, "ID");
    ASSERT_EQ(data.Wait(5000), plat::kWaitObject0);
    EXPECT_EQ(link.GetReceivedLength(true), 14);
    EXPECT_EQ(link.GetReceivedLength(false), 2);
    ASSERT_EQ(link.TakeReceivedFrame(header, body), 0);
    EXPECT_EQ(header.nCode, 434);
    EXPECT_EQ(link.TakeReceivedFrame(header, body), -1);
    EXPECT_EQ(link.GetReceivedLength(true), 0);
}

TEST_F(LinkTest, AFrameWaitsUntilTheLastIsTaken) {
    PeerSends(1, "first");
    ASSERT_EQ(data.Wait(5000), plat::kWaitObject0);
    data.Reset();
    PeerSends(2, "second");
    // The second frame is not kept while the first waits: nothing replaces it.
    EXPECT_EQ(data.Wait(200), plat::kWaitTimeout);
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    ASSERT_EQ(link.TakeReceivedFrame(header, body), 0);
    EXPECT_EQ(header.nCode, 1);
    ASSERT_EQ(data.Wait(5000), plat::kWaitObject0);
    ASSERT_EQ(link.TakeReceivedFrame(header, body), 0);
    EXPECT_EQ(header.nCode, 2);
}

TEST_F(LinkTest, ABurstPassesWholeAndInOrder) {
    // More frames than the receive thread reads ahead, sent at once and taken slowly.
    constexpr int kFrames = 60;
    std::string burst;
    for (int i = 0; i < kFrames; ++i) {
        const std::string text(size_t(1 + i * 997 % 20000), char('a' + i % 26));
        const tagSVC_FRAME_HEADER header{1000 + i, int32_t(text.size()), 0};
        burst.append(reinterpret_cast<const char*>(&header), sizeof header);
        burst += text;
    }
    std::thread sender([&] { EXPECT_EQ(peer.SendAll(burst.data(), burst.size()), plat::net::kNetOk); });
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(data.Wait(5000), plat::kWaitObject0) << "frame " << i;
        data.Reset();
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        ASSERT_EQ(link.TakeReceivedFrame(header, body), 0) << "frame " << i;
        EXPECT_EQ(header.nCode, 1000 + i);
        EXPECT_EQ(body.size(), size_t(1 + i * 997 % 20000));
        EXPECT_EQ(body.front(), uint8_t('a' + i % 26));
    }
    sender.join();
    tagSVC_FRAME_HEADER header{};
    std::vector<uint8_t> body;
    EXPECT_EQ(link.TakeReceivedFrame(header, body), -1);
}

TEST_F(LinkTest, SendersOnSeveralThreadsLoseNoFrame) {
    constexpr int kThreads = 4, kFrames = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kFrames; ++i) {
                const std::string text(size_t(1 + (i * 7 + t) % 300), char('a' + t));
                const int32_t id = t * 1000 + i;
                EXPECT_EQ(link.SendFrame(600, text.data(), int32_t(text.size()), &id, sizeof id), 0);
            }
        });
    std::set<int32_t> seen;
    for (int n = 0; n < kThreads * kFrames; ++n) {
        tagSVC_FRAME_HEADER header{};
        std::vector<uint8_t> body;
        ASSERT_GT(ReadPeerFrame(header, body), 0) << "after " << n << " frames";
        ASSERT_EQ(header.nCode, 600);
        ASSERT_EQ(header.nBinLength, 4);
        int32_t id = 0;
        std::memcpy(&id, body.data() + header.nTextLength, 4);
        const char letter = char('a' + id / 1000);
        // Each frame is one sender's text, whole: no other sender's bytes inside it.
        ASSERT_EQ(std::string(body.begin(), body.begin() + header.nTextLength),
                  std::string(size_t(1 + ((id % 1000) * 7 + id / 1000) % 300), letter));
        seen.insert(id);
    }
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(seen.size(), size_t(kThreads * kFrames));
}

TEST_F(LinkTest, APeerThatClosesEndsTheReceiveThread) {
    peer.Close();
    ASSERT_EQ(recvEnded.Wait(5000), plat::kWaitObject0);
    EXPECT_FALSE(link.IsUp());
    EXPECT_EQ(link.Close(), 0);
    // Closing on request does not set the ended events of the send thread.
    EXPECT_EQ(sendEnded.Wait(0), plat::kWaitTimeout);
}

TEST_F(LinkTest, ClosingOnRequestLeavesTheEndedEventsClear) {
    EXPECT_EQ(link.Close(), 0);
    EXPECT_EQ(recvEnded.Wait(0), plat::kWaitTimeout);
    EXPECT_EQ(sendEnded.Wait(0), plat::kWaitTimeout);
    EXPECT_NE(link.GetSocket(), -1); // still names the link it was
    EXPECT_EQ(link.SendFrame(1, nullptr, 0, nullptr, 0), -1);
}

TEST_F(LinkTest, ASenderGivesUpWhenTheSlotStaysFull) {
    // The peer reads nothing: once the socket buffers are full the send thread blocks, the
    // slot stays taken and the next sender gives up after its bound instead of replacing it.
    SetSessionWaitForTests(SessionWait::SendSlot, 100);
    const std::vector<uint8_t> big(1 << 20, 0x11);
    int result = 0;
    for (int i = 0; i < 64 && result == 0; ++i)
        result = link.SendFrame(401, nullptr, 0, big.data(), int32_t(big.size()));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(link.Close(), 0); // and the blocked writer is released
}

TEST(ServiceChannel, ConnectFailuresAndAbort) {
    plat::Event data(true), stop(true), sendEnded(true), recvEnded(true);
    CServiceChannel link;
    EXPECT_EQ(link.GetSocket(), -1);
    EXPECT_EQ(link.Close(), 0); // never started
    EXPECT_EQ(link.SendFrame(1, nullptr, 0, nullptr, 0), -1);

    plat::net::TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), plat::net::kNetOk);
    const uint16_t port = listener.Port();
    link.Abort();
    EXPECT_EQ(link.Connect("127.0.0.1", port, &data, &stop, &sendEnded, &recvEnded), -1);
    EXPECT_EQ(link.Connect("127.0.0.1", port, &data, &stop, &sendEnded, &recvEnded),
              0); // the flag was cleared
    link.Close();
    listener.Close();
    EXPECT_EQ(link.Connect("127.0.0.1", port, &data, &stop, &sendEnded, &recvEnded), -1); // refused
}

} // namespace
