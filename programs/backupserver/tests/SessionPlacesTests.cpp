// The places of the backup server's sessions: connections that never log in cannot keep a client
// with the right password out. They wait at the door without a place, the busiest address's
// oldest silent one making way when the door is full; a connection that has not logged in in time
// is closed.
#include "programs/backupserver/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace tandrel_test;

namespace {

// A logged-in client still has its session: its drive-list request is answered.
bool StillServed(RawClient& client) {
    return client.Send(ft::EncodeHeader(ft::kCmdDriveList)) && client.ReceiveCode() == ft::kRepDriveList;
}

std::vector<std::unique_ptr<RawClient>> OpenIdle(size_t count, uint16_t port, const char* from = nullptr) {
    std::vector<std::unique_ptr<RawClient>> idle;
    for (size_t i = 0; i < count; ++i) {
        auto client = std::make_unique<RawClient>();
        EXPECT_TRUE(from ? client->ConnectFrom(from, port) : client->Connect(port)) << i;
        idle.push_back(std::move(client));
    }
    return idle;
}

} // namespace

TEST_F(ServerTest, IdleConnectionsTakeNoPlaceAndCannotKeepOutAClientWithTheRightPassword) {
    const SessionLimits limits;
    RawClient earlier;
    ASSERT_TRUE(earlier.Connect(m_port));
    ASSERT_TRUE(earlier.Login(kPassword));
    // Twice as many idle connections as there are places: they wait at the door, not in places.
    auto idle = OpenIdle(2 * limits.maxSessions, m_port);
    RawClient site;
    ASSERT_TRUE(site.Connect(m_port));
    EXPECT_TRUE(site.Login(kPassword, "Nightly", "site-7"));
    EXPECT_TRUE(StillServed(site));
    EXPECT_TRUE(StillServed(earlier));
    EXPECT_EQ(m_server->GetSessionCount(), 2u) << "the idle ones hold no session";
}

TEST_F(ServerTest, AFullDoorPushesOutTheOldestSilentConnectionOfTheBusiestAddress) {
    StartServer([](CBackupServerCore& server) {
        SessionLimits limits;
        limits.doorPlaces = 6;
        server.SetSessionLimits(limits);
    });
    auto other = OpenIdle(2, m_port, "127.0.0.2");
    auto flood = OpenIdle(6, m_port);
    // The door held six: the two newest of the busier address took the places of its two oldest.
    EXPECT_TRUE(flood[0]->WaitClosed());
    EXPECT_TRUE(flood[1]->WaitClosed());
    for (size_t i = 0; i < other.size(); ++i)
        EXPECT_TRUE(other[i]->Login(kPassword)) << i;
    for (size_t i = 2; i < flood.size(); ++i)
        EXPECT_TRUE(flood[i]->Login(kPassword)) << i;
}

TEST_F(ServerTest, AConnectionThatDoesNotLogInInTimeIsClosed) {
    StartServer([](CBackupServerCore& server) {
        SessionLimits limits;
        limits.loginDeadline = std::chrono::milliseconds(300);
        server.SetSessionLimits(limits);
    });
    RawClient site;
    ASSERT_TRUE(site.Connect(m_port));
    ASSERT_TRUE(site.Login(kPassword));
    RawClient idle;
    ASSERT_TRUE(idle.Connect(m_port));
    RawClient refused;
    ASSERT_TRUE(refused.Connect(m_port));
    EXPECT_FALSE(refused.Login("wrong", "Raw", "stranger"));
    EXPECT_TRUE(idle.WaitClosed());
    EXPECT_TRUE(refused.WaitClosed()) << "a refused login does not keep its place either";
    EXPECT_TRUE(m_view.WaitForCount("127.0.0.1 : Closed: no login within 0.3 seconds", 2));
    // The client that logged in keeps its session.
    EXPECT_TRUE(StillServed(site));
}

// A login that finds no place waits without holding up those behind it: a client at another
// address takes the place there is for it at once. The stranger's address has one place for a
// connection that has not logged in, held by a connection that sent no login (it keeps its place:
// it came "just now" for as long as the test runs).
TEST_F(ServerTest, ALoginThatFindsNoPlaceHoldsUpNoLoginBehindIt) {
    StartServer([](CBackupServerCore& server) {
        SessionLimits limits;
        limits.maxWaitingPerAddress = 1;
        limits.justCame = std::chrono::hours(1);
        limits.placeWait = std::chrono::hours(1);
        limits.loginDeadline = std::chrono::hours(1);
        server.SetSessionLimits(limits);
    });
    RawClient holder;
    ASSERT_TRUE(holder.ConnectFrom("127.0.0.2", m_port));
    ASSERT_TRUE(holder.Send(ft::EncodeHeader(ft::kCmdDriveList)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (m_server->GetSessionCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(m_server->GetSessionCount(), 1u) << "the holder has its session";
    RawClient stranger;
    ASSERT_TRUE(stranger.ConnectFrom("127.0.0.2", m_port));
    char id[16] = "stranger";
    char title[64] = "Raw";
    char password[8] = "guess";
    ASSERT_TRUE(stranger.Send(ft::EncodeLogin(id, title, password)));
    RawClient client;
    ASSERT_TRUE(client.ConnectFrom("127.0.0.3", m_port));
    EXPECT_TRUE(client.Login(kPassword, "Nightly", "site-7"));
    // Once the holder goes, the stranger's login has its place and its answer.
    holder.Close();
    EXPECT_EQ(stranger.ReceiveCode(), ft::kRepLoginRefused);
}
