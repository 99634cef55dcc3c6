// Strangers who flood the backup server with logins: their refusals fold into one line per address
// and period with a count, and their logins waiting behind wrong passwords give up their places,
// so a known client at their address, or a client at a fresh address, still gets in. Under a flood
// from many addresses the connections pushed out end at once, so the server's threads stay within
// what its places hold, and it ends promptly.
#include "programs/backupserver/RefusalFold.h"
#include "programs/backupserver/tests/LoginFlood.h"
#include "programs/backupserver/tests/ServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tandrel_test;
using namespace std::chrono_literals;

namespace {

using Lines = std::vector<std::string>;

const std::string kTooMany = "10.0.0.5 : Refused: too many wrong passwords, try again later";
const std::string kOther = "10.0.0.6 : Refused: too many wrong passwords, try again later";

} // namespace

TEST(RefusalFold, TheSameRefusalWithinAPeriodIsCountedAndToldWhenThePeriodIsOver) {
    ManualClock clock;
    CRefusalFold fold([&] { return clock.Now(); });
    EXPECT_EQ(fold.Add(kTooMany), Lines{kTooMany});
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(fold.Add(kTooMany).empty()) << i;
    EXPECT_EQ(fold.Add(kOther), Lines{kOther}) << "another address shows at once";
    clock.Advance(CRefusalFold::kPeriod - 1ms);
    EXPECT_TRUE(fold.TakeDue().empty());
    clock.Advance(1ms);
    EXPECT_EQ(fold.TakeDue(), Lines{kTooMany + " (1000 more times within 10 seconds)"})
        << "a line refused only once has nothing to tell";
    // The next period starts with the line in full; one that ends with a refusal tells its count first.
    EXPECT_EQ(fold.Add(kTooMany), Lines{kTooMany});
    EXPECT_TRUE(fold.Add(kTooMany).empty());
    clock.Advance(CRefusalFold::kPeriod);
    EXPECT_EQ(fold.Add(kTooMany), (Lines{CRefusalFold::CountLine(kTooMany, 1), kTooMany}));
    EXPECT_EQ(CRefusalFold::CountLine(kTooMany, 1), kTooMany + " (1 more time within 10 seconds)");
    EXPECT_TRUE(fold.Add(kTooMany).empty());
    EXPECT_EQ(fold.TakeAll(), Lines{CRefusalFold::CountLine(kTooMany, 1)});
    EXPECT_TRUE(fold.TakeAll().empty());
}

TEST(RefusalFold, AFullTableMakesWayForTheLineShownLongestAgoWithItsCount) {
    ManualClock clock;
    CRefusalFold fold([&] { return clock.Now(); });
    const auto line = [](size_t i) {
        return "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    };
    for (size_t i = 0; i < CRefusalFold::kMaxLines; ++i) {
        clock.Advance(1ms);
        ASSERT_EQ(fold.Add(line(i)), Lines{line(i)});
        ASSERT_TRUE(fold.Add(line(i)).empty());
    }
    const std::string newcomer = "10.2.0.1 : Refused";
    EXPECT_EQ(fold.Add(newcomer), (Lines{CRefusalFold::CountLine(line(0), 1), newcomer}));
    // Its fold ended with its count: it shows again, and the next oldest makes way in turn.
    EXPECT_EQ(fold.Add(line(0)), (Lines{CRefusalFold::CountLine(line(1), 1), line(0)}));
    EXPECT_EQ(fold.TakeAll().size(), CRefusalFold::kMaxLines - 2) << "the others' counts, each once";
}

TEST_F(ServerTest, OneConnectionsFloodOfRefusedLoginsShowsItsLinesOnceAndThenTheirCount) {
    ManualClock& clock = m_clock;
    // The waits are passed at once and the clock stands: the wrong passwords soon fill the
    // address's minute, and every login after is refused unchecked.
    StartServer([&](CBackupServerCore& server) {
        server.SetLoginClock([this] { return m_clock.Now(); },
                             [](std::chrono::milliseconds, const std::function<bool()>&) {});
    });
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    constexpr int kLogins = 300;
    for (int i = 0; i < kLogins; ++i)
        ASSERT_FALSE(raw.Login("wrong")) << i;
    const std::string tooMany = "127.0.0.1 : Refused: too many wrong passwords, try again later";
    ASSERT_TRUE(m_view.WaitFor(tooMany));
    const Lines log = m_view.Log();
    const auto wrong = std::count_if(log.begin(), log.end(), [](const std::string& l) {
        return l.starts_with("127.0.0.1 : Refused: wrong password (");
    });
    EXPECT_GT(wrong, 0);
    EXPECT_LT(wrong, 10) << "a wrong password earns a longer wait each time";
    EXPECT_EQ(std::count(log.begin(), log.end(), tooMany), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "127.0.0.1 : Connected"), 1);
    // Once the period is over the count is told, whether or not more refusals come.
    clock.Advance(CRefusalFold::kPeriod);
    EXPECT_TRUE(m_view.WaitFor(CRefusalFold::CountLine(tooMany, static_cast<size_t>(kLogins - wrong - 1))));
}

namespace {

// Logins that have to wait for the pause of wrong passwords are held here until the test lets
// them go, or their session ends.
class LoginGate {
public:
    void Wait(std::chrono::milliseconds, const std::function<bool()>& stopped) {
        std::unique_lock lock(m_lock);
        ++m_waiting;
        ++m_entered;
        m_changed.notify_all();
        while (!m_open && !stopped())
            m_changed.wait_for(lock, 10ms);
        --m_waiting;
        m_changed.notify_all();
    }
    bool WaitForWaiting(size_t count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return m_waiting == count; });
    }
    // Waits until count logins have come to the gate since it was made.
    bool WaitForEntered(size_t count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                  [&] { return m_entered >= count; });
    }
    size_t Entered() {
        std::lock_guard guard(m_lock);
        return m_entered;
    }
    void Open() {
        std::lock_guard guard(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_waiting = 0;
    size_t m_entered = 0;
    bool m_open = false;
};

class WaitingLoginsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        StartServer([this](CBackupServerCore& server) {
            server.SetLoginClock([this] { return m_clock.Now(); },
                                 [this](std::chrono::milliseconds wait,
                                        const std::function<bool()>& stopped) { gate.Wait(wait, stopped); });
        });
        SetPassword(kPassword);
    }

    // A stranger's connections from the address, all with a wrong login waiting behind the
    // address's (or the id's) wrong passwords: the first is refused once to start the pauses.
    void OpenWaiting(std::vector<std::unique_ptr<RawClient>>& strangers, const char* address, const char* id,
                     size_t count) {
        char clientId[16] = {};
        std::strncpy(clientId, id, sizeof clientId - 1);
        char title[64] = "Raw";
        char password[8] = "guess";
        for (size_t i = 0; i < count; ++i) {
            auto stranger = std::make_unique<RawClient>();
            ASSERT_TRUE(stranger->ConnectFrom(address, m_port));
            if (i == 0) {
                ASSERT_FALSE(stranger->Login("guess", "Raw", id));
            }
            ASSERT_TRUE(stranger->Send(ft::EncodeLogin(clientId, title, password)));
            strangers.push_back(std::move(stranger));
        }
    }

    LoginGate gate;
};

} // namespace

TEST_F(WaitingLoginsTest, StrangersWaitingAtAKnownClientsAddressMakeWayForItsRightLogin) {
    const SessionLimits limits;
    const struct {
        const char* strangersId;
        bool siteWaits; // the strangers' wrong passwords count against the site's own id
    } cases[] = {{"stranger", false}, {"site-7", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strangersId);
        {
            RawClient site;
            ASSERT_TRUE(site.ConnectFrom("127.0.0.2", m_port));
            ASSERT_TRUE(site.Login(kPassword, "Nightly", "site-7")) << "the site is known from here on";
        }
        std::vector<std::unique_ptr<RawClient>> strangers;
        const size_t before = gate.Entered();
        OpenWaiting(strangers, "127.0.0.2", c.strangersId, limits.maxWaitingPerAddress);
        const size_t held = before + limits.maxWaitingPerAddress;
        ASSERT_TRUE(gate.WaitForEntered(held));
        // Every place of the address is taken by a login in hand: the site comes all the same.
        RawClient site;
        ASSERT_TRUE(site.ConnectFrom("127.0.0.2", m_port));
        char id[16] = "site-7";
        char title[64] = "Nightly";
        char password[8] = {};
        std::strncpy(password, kPassword, sizeof password);
        ASSERT_TRUE(site.Send(ft::EncodeLogin(id, title, password)));
        EXPECT_TRUE(strangers.front()->WaitClosed()) << "the stranger refused before made way";
        if (c.siteWaits) {
            // Its login waits for the same pause as the strangers' guesses under its id, no longer.
            ASSERT_TRUE(gate.WaitForEntered(held + 1));
            gate.Open();
        }
        EXPECT_EQ(site.ReceiveCode(), ft::kRepLoginAccepted);
        EXPECT_EQ(gate.Entered(), held + (c.siteWaits ? 1 : 0));
        // A fresh server for the next case: the strangers go with the old one.
        strangers.clear();
        StartServer([this](CBackupServerCore& server) {
            server.SetLoginClock([this] { return m_clock.Now(); },
                                 [this](std::chrono::milliseconds wait,
                                        const std::function<bool()>& stopped) { gate.Wait(wait, stopped); });
        });
    }
}

TEST_F(WaitingLoginsTest, StrangersWaitingFromManyAddressesMakeWayForAClientFromAFreshOne) {
    const SessionLimits limits;
    std::vector<std::unique_ptr<RawClient>> strangers;
    const size_t addresses = limits.maxWaiting / limits.maxWaitingPerAddress;
    for (size_t i = 0; i < addresses; ++i)
        OpenWaiting(strangers, ("127.0.0." + std::to_string(2 + i)).c_str(), "stranger",
                    limits.maxWaitingPerAddress);
    ASSERT_TRUE(gate.WaitForEntered(limits.maxWaiting));
    RawClient client;
    ASSERT_TRUE(client.ConnectFrom("127.0.0.20", m_port));
    EXPECT_TRUE(client.Login(kPassword, "Nightly", "site-9"));
    EXPECT_TRUE(strangers.front()->WaitClosed()) << "the oldest stranger refused before made way";
    EXPECT_TRUE(gate.WaitForWaiting(limits.maxWaiting - 1)) << "the others still wait";
}

namespace {

// The threads of this process, as the kernel lists them.
size_t ThreadCount() {
    std::error_code ec;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

} // namespace

TEST_F(WaitingLoginsTest, AFloodFromManyAddressesHoldsTheServerToItsPlacesAndTheRightLoginsGetIn) {
    const SessionLimits limits;
    {
        RawClient site;
        ASSERT_TRUE(site.ConnectFrom("127.0.0.2", m_port));
        ASSERT_TRUE(site.Login(kPassword, "Nightly", "site-7")) << "the site is known from here on";
    }
    ASSERT_TRUE(m_view.WaitFor("remove 127.0.0.2(site-7)"));
    const size_t before = ThreadCount();
    // 32 addresses, the site's among them, four connections each, all with wrong passwords.
    std::vector<std::string> addresses;
    for (int i = 2; i < 2 + 32; ++i)
        addresses.push_back("127.0.0." + std::to_string(i));
    // Their logins pile up behind those waiting for the pause of their wrong passwords.
    LoginFlood flood({.port = m_port, .addresses = addresses, .answerWaitMs = 10});
    const size_t floodThreads = addresses.size() * 4;
    // Each session listed holds a thread and a reader: the places, and those on their way out.
    const size_t placeThreads = 2 * limits.MaxListed();
    size_t mostThreads = 0;
    size_t mostSessions = 0;
    const auto watch = [&] {
        mostThreads = std::max(mostThreads, ThreadCount());
        mostSessions = std::max(mostSessions, m_server->GetSessionCount());
    };
    // Every connection beyond the places pushes out one of the strangers.
    constexpr uint64_t kPushedOut = 2000;
    ASSERT_TRUE(flood.WaitForConnections(kPushedOut, kWaitMs, watch));
    // A client at a fresh address and the known site at the strangers' address get in all the
    // same, each time.
    const struct {
        const char* address;
        const char* id;
    } clients[] = {{"127.0.0.200", "site-9"}, {"127.0.0.2", "site-7"}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : clients) {
            SCOPED_TRACE(std::string(c.address) + " round " + std::to_string(round));
            RawClient client;
            ASSERT_TRUE(client.ConnectFrom(c.address, m_port));
            EXPECT_TRUE(client.Login(kPassword, "Nightly", c.id));
            watch();
        }
    }
    ASSERT_TRUE(flood.WaitForConnections(flood.Connections() + kPushedOut, kWaitMs, watch));
    EXPECT_LE(mostThreads, before + floodThreads + placeThreads)
        << "before the flood " << before << ", the flood's own " << floodThreads;
    EXPECT_LE(mostSessions, limits.MaxListed()) << "sessions pushed out linger";
    // The server ends while the flood goes on: its sessions end at once, not after their logins.
    const auto stopAt = std::chrono::steady_clock::now();
    m_server->Stop();
    const auto took = std::chrono::steady_clock::now() - stopAt;
    EXPECT_LT(took, std::chrono::seconds(5))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    flood.Stop();
}

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// However many strangers connect and sit idle, or drip their bytes, a client that logs in as it
// connects gets in at once, from a fresh address and at the strangers' own, and the server ends
// promptly. The bound is loose for a loaded machine; the connections alone used to hold a right
// login 8 to 38 seconds.
TEST_F(ServerTest, IdleOrSlowConnectionsByTheThousandDoNotHoldUpARightLoginNorTheEnd) {
    constexpr double kBoundSeconds = 6;
    const struct {
        const char* what;
        int addresses;
        bool slow;
    } cases[] = {
        {"idle from one address", 1, false},
        {"idle from 128 addresses", 128, false},
        {"slow from one address", 1, true},
        {"slow from 128 addresses", 128, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartServer();
        // The site is known from a login before the crowd came, at the crowd's first address.
        {
            RawClient site;
            ASSERT_TRUE(site.ConnectFrom("127.0.0.2", m_port));
            ASSERT_TRUE(site.Login(kPassword, "Nightly", "site-7"));
        }
        IdleCrowd crowd(m_port, 1024, c.addresses, c.slow);
        ASSERT_EQ(crowd.Size(), 1024u);
        for (const char* from : {"127.0.1.7", "127.0.0.2"}) {
            SCOPED_TRACE(from);
            const auto start = std::chrono::steady_clock::now();
            RawClient client;
            ASSERT_TRUE(client.ConnectFrom(from, m_port));
            EXPECT_TRUE(client.Login(kPassword, "Nightly", "site-7"));
            EXPECT_LT(SecondsSince(start), kBoundSeconds);
        }
        const auto stop = std::chrono::steady_clock::now();
        m_server->Stop();
        EXPECT_LT(SecondsSince(stop), kBoundSeconds);
    }
}

// Before its login a connection may send no frame larger than a login: the server closes it at the
// frame's length instead of taking in megabytes for every stranger (8 connections sending 8 MiB
// frames used to hold over a gigabyte). A client that has logged in still sends its large frames.
TEST_F(ServerTest, LargeFramesBeforeALoginAreRefusedAtTheirLength) {
    constexpr uint32_t kFrame = 8u << 20;
    // The time to log in is long: a stranger closed only then would be closed too late.
    StartServer([](CBackupServerCore& server) {
        SessionLimits limits;
        limits.loginDeadline = std::chrono::minutes(2);
        server.SetSessionLimits(limits);
    });
    std::vector<std::unique_ptr<RawClient>> strangers;
    const std::vector<uint8_t> chunk(64 * 1024, 0x5a);
    for (int i = 0; i < 64; ++i) {
        auto client = std::make_unique<RawClient>();
        ASSERT_TRUE(client->ConnectFrom(("127.0.0." + std::to_string(2 + i % 8)).c_str(), m_port));
        std::vector<uint8_t> head(4);
        std::memcpy(head.data(), &kFrame, sizeof kFrame);
        head.insert(head.end(), chunk.begin(), chunk.end());
        client->SendRaw(head);
        strangers.push_back(std::move(client));
    }
    // Each is closed without the rest of its frame being taken.
    for (size_t i = 0; i < strangers.size(); ++i)
        EXPECT_TRUE(strangers[i]->WaitClosed()) << i;
    // A logged-in client's frame of the same length is taken: its next answer still comes.
    RawClient site;
    ASSERT_TRUE(site.Connect(m_port));
    ASSERT_TRUE(site.Login(kPassword));
    std::vector<uint8_t> large(kFrame, 0);
    std::memcpy(large.data(), &kFrame, sizeof kFrame);
    const ft::FT_HEADER head{ft::kMarker, ft::kCmdAviFrame};
    std::memcpy(large.data() + 4, &head, sizeof head);
    ASSERT_TRUE(site.SendRaw(large));
    EXPECT_EQ(site.ReceiveCode(), ft::kRepAviNext) << "a frame with no export running";
}
