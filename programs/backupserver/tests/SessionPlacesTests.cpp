// The places of the backup server's sessions: connections that never log in cannot keep a client
// with the right password out. A connection that has not logged in in time is closed; those not
// logged in have a few places per address and never take the places of logged-in clients.
#include "programs/backupserver/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <memory>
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

TEST_F(ServerTest, IdleConnectionsCannotKeepOutAClientWithTheRightPassword) {
    const SessionLimits limits;
    RawClient earlier;
    ASSERT_TRUE(earlier.Connect(m_port));
    ASSERT_TRUE(earlier.Login(kPassword));
    // As many idle connections as there are places: each one beyond its address's few pushes out
    // the oldest idle one of that address, never a logged-in client.
    auto idle = OpenIdle(limits.maxSessions, m_port);
    for (size_t i = 0; i + limits.maxWaitingPerAddress < idle.size(); ++i)
        EXPECT_TRUE(idle[i]->WaitClosed()) << i;
    RawClient site;
    ASSERT_TRUE(site.Connect(m_port));
    EXPECT_TRUE(site.Login(kPassword, "Nightly", "site-7"));
    EXPECT_TRUE(StillServed(site));
    EXPECT_TRUE(StillServed(earlier));
}

TEST_F(ServerTest, EachAddressHasItsOwnFewWaitingPlaces) {
    const SessionLimits limits;
    auto other = OpenIdle(limits.maxWaitingPerAddress, m_port, "127.0.0.2");
    auto flood = OpenIdle(2 * limits.maxWaitingPerAddress, m_port);
    // The flood pushed out only its own address's oldest connections.
    for (size_t i = 0; i < limits.maxWaitingPerAddress; ++i)
        EXPECT_TRUE(flood[i]->WaitClosed()) << i;
    for (size_t i = 0; i < other.size(); ++i)
        EXPECT_TRUE(other[i]->Login(kPassword)) << i;
    EXPECT_TRUE(flood.back()->Login(kPassword));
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
