// The backup server's door when it is full: who makes way for a newcomer. A login that has come
// whole is read before the choice and never pushed out while a silent connection is there; of the
// silent ones, the busiest address's oldest goes, and addresses that hold as many places are told
// apart by age, never by their text. Each case admits its connections one by one, in the order
// given, into a door with one place fewer than the connections, without reading between admits.
#include "programs/backupserver/LoginDoor.h"
#include "programs/backupserver/tests/RawClient.h"
#include "programs/backupserver/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

using namespace tandrel_test;

namespace {

// What a connection of a case sends before it is admitted.
enum class Sends { kNothing, kPart, kLogin };

struct Arrival {
    const char* from;
    Sends sends;
};

struct DoorCase {
    const char* what;
    std::vector<Arrival> arrivals;
    size_t pushedOut; // the index of the arrival that makes way
};

const DoorCase kCases[] = {
    {"ties by age, not by the address's text",
     {{"127.0.0.9", Sends::kNothing},
      {"127.0.0.3", Sends::kNothing},
      {"127.0.0.5", Sends::kNothing},
      {"127.0.0.7", Sends::kNothing}},
     0},
    {"an unread whole login is read first and stays while silent ones are there",
     {{"127.0.0.2", Sends::kLogin},
      {"127.0.0.3", Sends::kNothing},
      {"127.0.0.4", Sends::kNothing},
      {"127.0.0.5", Sends::kNothing}},
     1},
    {"at a flooding address, the login stays and the oldest silent stranger goes",
     {{"127.0.0.2", Sends::kLogin},
      {"127.0.0.2", Sends::kNothing},
      {"127.0.0.2", Sends::kNothing},
      {"127.0.0.2", Sends::kNothing}},
     1},
    {"the busiest address makes way, however new its connections",
     {{"127.0.0.3", Sends::kNothing},
      {"127.0.0.2", Sends::kNothing},
      {"127.0.0.2", Sends::kNothing},
      {"127.0.0.4", Sends::kNothing}},
     1},
    {"of an address, the silent one goes before the one that has sent part of a frame",
     {{"127.0.0.2", Sends::kPart},
      {"127.0.0.2", Sends::kNothing},
      {"127.0.0.3", Sends::kNothing},
      {"127.0.0.4", Sends::kNothing}},
     1},
    {"a login is pushed out only when every other connection has sent its login too",
     {{"127.0.0.2", Sends::kLogin},
      {"127.0.0.2", Sends::kLogin},
      {"127.0.0.3", Sends::kLogin},
      {"127.0.0.4", Sends::kLogin}},
     0},
};

ft::Bytes Frame(const ft::Bytes& payload) {
    ft::Bytes frame(4);
    const uint32_t length = static_cast<uint32_t>(payload.size() + 4);
    std::memcpy(frame.data(), &length, sizeof length);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

ft::Bytes LoginFrame(const char* clientId = "site-7") {
    char id[16] = {};
    std::strncpy(id, clientId, sizeof id - 1);
    char title[64] = "Nightly";
    char password[8] = "night42";
    return Frame(ft::EncodeLogin(id, title, password));
}

// Waits until bytes sent to the accepted socket have arrived.
bool Arrived(const plat::net::TcpSocket& socket) {
    pollfd p{socket.Fd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(kWaitMs)) == 1;
}

class LoginDoorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_listener.Listen("127.0.0.1", 0, 16), plat::net::kNetOk); }
    // Connects from the address, sends what the arrival sends and answers the server's side once it
    // has arrived there.
    plat::net::TcpSocket Arrive(RawClient& client, const Arrival& arrival) {
        plat::net::TcpSocket accepted;
        EXPECT_TRUE(client.ConnectFrom(arrival.from, m_listener.Port()));
        EXPECT_EQ(m_listener.Accept(accepted, kWaitMs), plat::net::kNetOk);
        if (arrival.sends != Sends::kNothing) {
            ft::Bytes bytes = LoginFrame();
            if (arrival.sends == Sends::kPart)
                bytes.resize(10);
            EXPECT_TRUE(client.SendRaw(bytes));
            EXPECT_TRUE(Arrived(accepted));
        }
        return accepted;
    }

    plat::net::TcpListener m_listener;
};

} // namespace

TEST_F(LoginDoorTest, AFullDoorPushesOutBySentThenPlacesThenAge) {
    for (const DoorCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const SessionLimits limits;
        CLoginDoor door(limits, c.arrivals.size() - 1);
        std::vector<std::unique_ptr<RawClient>> clients;
        const auto now = CLoginDoor::Clock::now();
        for (const Arrival& arrival : c.arrivals) {
            clients.push_back(std::make_unique<RawClient>());
            door.Admit(Arrive(*clients.back(), arrival), now);
        }
        EXPECT_EQ(door.Count(), c.arrivals.size() - 1);
        // The one pushed out is closed; the others stay open.
        EXPECT_TRUE(clients[c.pushedOut]->WaitClosed()) << c.pushedOut;
        std::vector<CLoginDoor::Entered> entered;
        door.TakeWhole(entered);
        size_t logins = 0;
        for (size_t i = 0; i < c.arrivals.size(); ++i) {
            if (i == c.pushedOut)
                continue;
            logins += c.arrivals[i].sends == Sends::kLogin ? 1 : 0;
            EXPECT_FALSE(clients[i]->WaitClosed(50)) << i;
        }
        EXPECT_EQ(entered.size(), logins) << "every login left in the door came whole through it";
        for (const CLoginDoor::Entered& e : entered)
            EXPECT_EQ(e.firstFrame, LoginFrame());
    }
}

// A login that comes through the door ranks, until its session's thread takes it, as it will stand
// then: one that the wrong passwords counted against its record will make wait is a likely
// stranger's and makes way as such, also on a machine too busy to run the new session's thread soon.
TEST_F(ServerTest, ALoginThroughTheDoorStandsAsTheWrongPasswordsBehindItWillMakeIt) {
    StartServer([this](CBackupServerCore& server) {
        server.SetLoginClock([this] { return m_clock.Now(); }, [](std::chrono::milliseconds, const auto&) {});
    });
    const auto stopped = [] { return false; };
    ASSERT_EQ(m_server->Login("10.0.0.5", "site-7", kPassword, stopped),
              CBackupServerCore::LoginResult::kAccepted);
    ASSERT_EQ(m_server->Login("10.0.0.5", "guess", "wrong", stopped),
              CBackupServerCore::LoginResult::kWrongPassword);
    ASSERT_EQ(m_server->Login("10.0.0.6", "site-7", "wrong", stopped),
              CBackupServerCore::LoginResult::kWrongPassword);
    const struct {
        const char* peer;
        ft::Bytes frame;
        LoginStage stage;
    } cases[] = {
        {"10.0.0.7", LoginFrame("guess"), LoginStage::kNone},     // a fresh address
        {"10.0.0.5", LoginFrame("guess"), LoginStage::kWaiting},  // behind its address's wrong password
        {"10.0.0.5", LoginFrame("site-7"), LoginStage::kNone},    // a known client has its own record
        {"10.0.0.6", LoginFrame("site-7"), LoginStage::kWaiting}, // not known at this address
        {"10.0.0.5", Frame(ft::EncodeHeader(ft::kCmdDriveList)), LoginStage::kNone}, // no login
        {"10.0.0.5", {}, LoginStage::kNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_server->FirstLoginStage(c.peer, c.frame), c.stage) << c.peer << " " << c.frame.size();
    // A stranger guessing under the known client's id waits behind the known client's record.
    ASSERT_EQ(m_server->Login("10.0.0.5", "site-7", "wrong", stopped),
              CBackupServerCore::LoginResult::kWrongPassword);
    EXPECT_EQ(m_server->FirstLoginStage("10.0.0.5", LoginFrame("site-7")), LoginStage::kWaitingKnown);
}
