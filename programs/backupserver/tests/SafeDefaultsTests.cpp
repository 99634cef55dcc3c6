// What keeps the backup server from being written by anyone who reaches it: a server without a
// password lets nobody in and listens on this computer only (unless the settings name an address),
// a password opens it; wrong passwords make the peer's next logins wait longer and longer, within
// bounds; an upload larger than the free space of its drive, or longer than it announced, writes
// nothing.
#include "programs/backupserver/LoginThrottle.h"
#include "programs/backupserver/RefusalFold.h"
#include "programs/backupserver/tests/ServerFixture.h"
#include "programs/backupserver/tests/ServerTables.h"
#include "testing/FreePort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace tandrel_test;
using namespace std::chrono_literals;

namespace {

// A server as installed: no password, no BindAddress.
class FactoryServerTest : public ::testing::Test {
protected:
    void TearDown() override { server.reset(); }
    void Start() {
        server = std::make_unique<CBackupServerCore>(&view);
        // A port held on every address, not only on 127.0.0.1: a password moves the server to
        // all addresses on the same port, which another program could otherwise take on one of
        // them meanwhile.
        ASSERT_TRUE(server->Start(heldPort.Port()));
        port = server->GetPort();
    }
    // The login answer to a client at the address, or nothing when it cannot connect there.
    std::optional<uint16_t> LoginAt(const char* address, const char* password) {
        RawClient client;
        if (!client.Connect(port, address))
            return std::nullopt;
        char id[16] = "raw";
        char title[64] = "Nightly";
        char sent[8] = {};
        std::strncpy(sent, password, sizeof sent);
        if (!client.Send(ft::EncodeLogin(id, title, sent)))
            return std::nullopt;
        return client.ReceiveCode();
    }

    // The server's log lines in its own words.
    ServerTables tables;
    testing_support::TempStation station;
    RecordingView view;
    testing_support::HeldPort heldPort;
    std::unique_ptr<CBackupServerCore> server;
    uint16_t port = 0;
};

const std::string kNoPasswordHere =
    "No password is set: every client is refused and only this computer can connect. Set a password "
    "with Menu, Change Password.";

} // namespace

TEST_F(FactoryServerTest, WithoutAPasswordEveryLoginIsRefusedWithTheReasonAndOnlyThisComputerConnects) {
    Start();
    EXPECT_EQ(server->GetBindAddress(), "127.0.0.1");
    EXPECT_TRUE(view.WaitFor(kNoPasswordHere));
    // The empty password of the factory state is no key: it is refused, and so is any other.
    EXPECT_EQ(LoginAt("127.0.0.1", ""), ft::kRepLoginRefused);
    EXPECT_EQ(LoginAt("127.0.0.1", "guess"), ft::kRepLoginRefused);
    // The second refusal, a moment after the first, is counted into its line.
    const std::string refused = "127.0.0.1 : Refused: no password is set (Menu, Change Password)";
    EXPECT_TRUE(view.WaitFor(refused));
    // Another address of this machine finds nobody listening.
    EXPECT_EQ(LoginAt("127.0.0.2", ""), std::nullopt);

    // A password opens every address on the same port; the empty one stays refused.
    ASSERT_EQ(server->ChangePassword("", "pw1", "pw1"), CServerSettings::kPasswordChanged);
    EXPECT_EQ(server->GetBindAddress(), "0.0.0.0");
    EXPECT_EQ(server->GetPort(), port);
    EXPECT_TRUE(view.WaitFor("Listening for clients on all addresses, port " + std::to_string(port)));
    EXPECT_EQ(LoginAt("127.0.0.2", "pw1"), ft::kRepLoginAccepted);
    EXPECT_EQ(LoginAt("127.0.0.1", "pw1"), ft::kRepLoginAccepted);

    // Emptied again, it closes again and says so once more.
    ASSERT_EQ(server->ChangePassword("pw1", "", ""), CServerSettings::kPasswordChanged);
    EXPECT_EQ(server->GetBindAddress(), "127.0.0.1");
    EXPECT_TRUE(view.WaitForCount(kNoPasswordHere, 2));
    EXPECT_EQ(LoginAt("127.0.0.2", ""), std::nullopt);
    EXPECT_EQ(LoginAt("127.0.0.1", ""), ft::kRepLoginRefused);
    // What was counted is told when the server ends, if not before: every refusal is in the log
    // box, shown or counted.
    server.reset();
    size_t shown = 0;
    size_t counted = 0;
    for (const std::string& line : view.Log()) {
        shown += line == refused ? 1 : 0;
        for (size_t more = 1; more <= 3; ++more)
            counted += line == CRefusalFold::CountLine(refused, more) ? more : 0;
    }
    EXPECT_EQ(shown + counted, 3u);
    EXPECT_LE(shown, 2u) << "the second refusal, a moment after the first, is counted";
}

// The settings file is the server's own: a link in its place, to a file that holds a password, is
// neither followed nor changed, and the log box says why no password is in force.
TEST_F(FactoryServerTest, ALinkInPlaceOfTheSettingsFileIsNotFollowed) {
    const auto path = CServerSettings::FilePath();
    std::filesystem::create_directories(path.parent_path());
    const auto elsewhere = station.Root() / "elsewhere.cfv";
    std::string record(44, '\0');
    record.replace(0, 5, "night");
    { std::ofstream(elsewhere, std::ios::binary) << record; }
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0644), 0);
    std::filesystem::create_symlink(elsewhere, path);
    Start();
    EXPECT_TRUE(
        view.WaitFor("The settings file " + path.string() + " is a link, not a file: it was not read"));
    EXPECT_TRUE(view.WaitFor(kNoPasswordHere));
    EXPECT_EQ(LoginAt("127.0.0.1", "night"), ft::kRepLoginRefused);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(testing_support::TempStation::ReadFile(elsewhere), record);
    struct stat st {};
    ASSERT_EQ(::stat(elsewhere.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "the file the link names is not touched";
}

// A named pipe or a folder in the settings file's place holds no record the server wrote: it is
// not read (a pipe's open would wait for a writer, and the server would neither listen nor end),
// the log box says what stands there, and the server listens with the empty password that lets
// nobody in. What stands there stays as it was.
TEST_F(FactoryServerTest, APipeOrFolderInPlaceOfTheSettingsFileIsNotReadAndTheServerListens) {
    const auto path = CServerSettings::FilePath();
    const struct {
        const char* kind;
        std::function<bool()> make;
        std::filesystem::file_type type;
    } cases[] = {
        {"a named pipe", [&] { return ::mkfifo(path.c_str(), 0600) == 0; }, std::filesystem::file_type::fifo},
        {"a folder", [&] { return std::filesystem::create_directory(path); },
         std::filesystem::file_type::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(c.make());
        server = std::make_unique<CBackupServerCore>(&view);
        std::promise<bool> started;
        std::thread starter([&] { started.set_value(server->Start(uint16_t{0})); });
        auto result = started.get_future();
        const bool inTime = result.wait_for(std::chrono::milliseconds(kWaitMs)) == std::future_status::ready;
        if (!inTime) {
            // The start waits for a writer at the pipe: one comes and goes, so the test can end.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
        starter.join();
        EXPECT_TRUE(inTime) << "the start waited on what stands in the settings file's place";
        ASSERT_TRUE(result.get());
        port = server->GetPort();
        EXPECT_TRUE(view.WaitFor("The settings file " + path.string() + " is " + c.kind +
                                 ", not a file: it was not read"));
        EXPECT_EQ(LoginAt("127.0.0.1", ""), ft::kRepLoginRefused);
        server.reset();
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), c.type) << "left as it was";
    }
}

TEST_F(FactoryServerTest, AtItsStartTheServerListensWhereThePasswordAndTheSettingsSay) {
    const struct {
        const char* password;
        const char* bindAddress;
        const char* listens;
        bool toldNoPassword;
    } cases[] = {
        {"pw1", "", "0.0.0.0", false},
        {"", "127.0.0.3", "127.0.0.3", true},
        {"pw1", "127.0.0.3", "127.0.0.3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " @ " + c.bindAddress);
        CServerSettings settings;
        settings.Load();
        ASSERT_EQ(settings.ChangePassword(settings.GetPassword(), c.password, c.password),
                  CServerSettings::kPasswordChanged);
        ASSERT_TRUE(settings.Save());
        plat::Settings::SetString(plat::Hive::LocalMachine, CServerSettings::kSettingsKey, "BindAddress",
                                  c.bindAddress);
        const size_t linesBefore = view.Log().size();
        Start();
        EXPECT_EQ(server->GetBindAddress(), c.listens);
        const std::vector<std::string> log = view.Log();
        const std::vector<std::string> said(log.begin() + static_cast<long>(linesBefore), log.end());
        const std::string named = "No password is set: every client is refused. Set a password with Menu, "
                                  "Change Password.";
        EXPECT_EQ(said, c.toldNoPassword ? std::vector<std::string>{named} : std::vector<std::string>{});
        EXPECT_EQ(LoginAt(c.listens == std::string("0.0.0.0") ? "127.0.0.1" : c.listens, "pw1"),
                  *c.password ? ft::kRepLoginAccepted : ft::kRepLoginRefused);
        server.reset();
    }
}

TEST_F(FactoryServerTest, APortHeldOnOneAddressIsToldAndTheServerListensWhereItCan) {
    Start();
    // Another program holds the server's port on one address of this computer.
    plat::net::TcpListener other;
    ASSERT_EQ(other.Listen("127.0.0.2", port, 5), plat::net::kNetOk);
    EXPECT_EQ(server->ChangePassword("", "pw1", "pw1"), CServerSettings::kListenNotMoved);
    EXPECT_TRUE(server->HasPassword()) << "the password is in force all the same";
    const std::vector<std::string> where = server->GetListenAddresses();
    ASSERT_FALSE(where.empty());
    EXPECT_EQ(std::count(where.begin(), where.end(), "127.0.0.1"), 1);
    std::string listed;
    for (const std::string& address : where) {
        listed += (listed.empty() ? "" : ", ") + address;
        EXPECT_EQ(LoginAt(address.c_str(), "pw1"), ft::kRepLoginAccepted) << address;
    }
    EXPECT_TRUE(view.WaitFor("Another program holds port " + std::to_string(port) +
                             " on an address of this computer: listening for clients on " + listed +
                             " only"));
    EXPECT_EQ(server->GetPort(), port);
}

TEST(LoginThrottle, WrongPasswordsMakeThePeersNextLoginsWaitLongerWithinBounds) {
    ManualClock clock;
    CLoginThrottle throttle([&] { return clock.Now(); });
    const std::string peer = "10.0.0.5";
    // The pause after each failure in a row: doubling from a second, never past 30 seconds.
    const int64_t expected[] = {0, 1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int failures = 0; failures < static_cast<int>(std::size(expected)); ++failures) {
        SCOPED_TRACE(failures);
        const auto wait = throttle.Admit(peer);
        ASSERT_TRUE(wait);
        EXPECT_EQ(wait->count(), expected[failures]);
        clock.Advance(*wait);
        EXPECT_EQ(throttle.Failed(peer), failures + 1);
    }
    // Another address is not held up by this one.
    EXPECT_EQ(throttle.Admit("10.0.0.6"), std::optional(0ms));

    // Logins that arrive together wait one after the other; one that would wait past a minute is
    // refused unchecked.
    EXPECT_EQ(throttle.Admit(peer), std::optional<std::chrono::milliseconds>(30s));
    EXPECT_EQ(throttle.Admit(peer), std::optional<std::chrono::milliseconds>(60s));
    EXPECT_EQ(throttle.Admit(peer), std::nullopt);

    // The right password clears the count at once; a quiet quarter of an hour does too.
    throttle.Succeeded(peer);
    EXPECT_EQ(throttle.Failures(peer), 0);
    EXPECT_EQ(throttle.Admit(peer), std::optional(0ms));
    throttle.Failed(peer);
    throttle.Failed(peer);
    clock.Advance(CLoginThrottle::kForgetAfter);
    EXPECT_EQ(throttle.Admit(peer), std::optional(0ms));
    EXPECT_EQ(throttle.Failures(peer), 0);
}

TEST(LoginThrottle, ManyAddressesKeepTheTableBounded) {
    ManualClock clock;
    CLoginThrottle throttle([&] { return clock.Now(); });
    for (size_t i = 0; i < CLoginThrottle::kMaxPeers + 10; ++i) {
        throttle.Failed("peer-" + std::to_string(i));
        clock.Advance(1ms);
    }
    // The quietest went first; the latest are still counted.
    EXPECT_EQ(throttle.Failures("peer-0"), 0);
    EXPECT_EQ(throttle.Failures("peer-" + std::to_string(CLoginThrottle::kMaxPeers + 9)), 1);
}

TEST(LoginThrottle, AStrangerSharingTheAddressHoldsUpNeitherAKnownClientNorItsOwnRecordIsCleared) {
    ManualClock clock;
    CLoginThrottle throttle([&] { return clock.Now(); });
    const std::string address = "10.0.0.5";
    // The station's site logs in once with the right password: from then on it is known.
    ASSERT_EQ(throttle.Admit(address, "site-7"), std::optional(0ms));
    throttle.Succeeded(address, "site-7");
    // A stranger behind the same address guesses on and on, under any id but the site's.
    for (int i = 0; i < 12; ++i) {
        const auto wait = throttle.Admit(address, "guess-" + std::to_string(i));
        ASSERT_TRUE(wait);
        clock.Advance(*wait);
        throttle.Failed(address, "guess-" + std::to_string(i));
    }
    EXPECT_EQ(throttle.Failures(address, "anyone"), 12);
    // The site is let in at once, again and again; its successes clear nothing of the stranger's.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(throttle.Admit(address, "site-7"), std::optional(0ms));
        throttle.Succeeded(address, "site-7");
    }
    EXPECT_EQ(throttle.Failures(address, "anyone"), 12);
    EXPECT_EQ(throttle.Admit(address, "guess-x"), std::optional<std::chrono::milliseconds>(30s));
    // The site's own wrong passwords count against its own record.
    EXPECT_EQ(throttle.Failed(address, "site-7"), 1);
    EXPECT_EQ(throttle.Admit(address, "site-7"), std::optional<std::chrono::milliseconds>(1s));
}

TEST(LoginThrottle, AFullTableDropsTheQuietestNotTheGuesser) {
    ManualClock clock;
    CLoginThrottle throttle([&] { return clock.Now(); });
    for (int i = 0; i < 5; ++i)
        throttle.Failed("10.0.0.5");
    // More addresses than the table holds, each with one failure, all after the guesser's.
    for (size_t i = 0; i < CLoginThrottle::kMaxPeers + 100; ++i) {
        clock.Advance(1ms);
        throttle.Failed("peer-" + std::to_string(i));
    }
    EXPECT_EQ(throttle.Failures("10.0.0.5"), 5);
    EXPECT_EQ(throttle.Failures("peer-0"), 0);
    EXPECT_EQ(throttle.Failures("peer-" + std::to_string(CLoginThrottle::kMaxPeers + 99)), 1);
}

TEST_F(ServerTest, AStrangerGuessingFromTheSitesAddressDoesNotKeepTheSiteOut) {
    ManualClock& clock = m_clock;
    std::mutex lock;
    std::vector<std::chrono::milliseconds> waits;
    StartServer([&](CBackupServerCore& server) {
        server.SetLoginClock([this] { return m_clock.Now(); },
                             [&](std::chrono::milliseconds wait, const std::function<bool()>&) {
                                 std::lock_guard guard(lock);
                                 waits.push_back(wait);
                                 clock.Advance(wait);
                             });
    });
    RawClient site;
    ASSERT_TRUE(site.Connect(m_port));
    ASSERT_TRUE(site.Login(kPassword, "Nightly", "site-7"));
    RawClient stranger;
    ASSERT_TRUE(stranger.Connect(m_port));
    for (int i = 1; i <= 8; ++i)
        EXPECT_FALSE(stranger.Login("guess", "Raw", "stranger"));
    const size_t strangerWaits = [&] {
        std::lock_guard guard(lock);
        return waits.size();
    }();
    EXPECT_EQ(strangerWaits, 7u);
    // The site comes again while the stranger's logins wait 30 seconds each: it is let in unheld.
    RawClient again;
    ASSERT_TRUE(again.Connect(m_port));
    EXPECT_TRUE(again.Login(kPassword, "Nightly", "site-7"));
    {
        std::lock_guard guard(lock);
        EXPECT_EQ(waits.size(), strangerWaits);
    }
    // And the stranger's next guess still waits its full pause.
    EXPECT_FALSE(stranger.Login("guess", "Raw", "stranger"));
    std::lock_guard guard(lock);
    EXPECT_EQ(waits.back(), 30s);
}

TEST_F(ServerTest, WrongPasswordsDelayThePeersLoginsAndAreCountedInTheLogBox) {
    // The server's waits are taken from the manual clock: recorded, and passed at once.
    ManualClock& clock = m_clock;
    std::mutex lock;
    std::vector<std::chrono::milliseconds> waits;
    StartServer([&](CBackupServerCore& server) {
        server.SetLoginClock([this] { return m_clock.Now(); },
                             [&](std::chrono::milliseconds wait, const std::function<bool()>&) {
                                 std::lock_guard guard(lock);
                                 waits.push_back(wait);
                                 clock.Advance(wait);
                             });
    });
    RawClient raw;
    ASSERT_TRUE(raw.Connect(m_port));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(raw.Login("wrong"));
        EXPECT_TRUE(
            m_view.WaitFor("127.0.0.1 : Refused: wrong password (" + std::to_string(i) + " in a row)"));
    }
    // The right password waits its turn too, then is let in, and the count starts afresh.
    EXPECT_TRUE(raw.Login(kPassword));
    {
        const std::vector<std::string> log = m_view.Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "127.0.0.1 : Connected"), 1) << "once per connection";
    }
    RawClient again;
    ASSERT_TRUE(again.Connect(m_port));
    EXPECT_FALSE(again.Login("wrong"));
    EXPECT_TRUE(m_view.WaitForCount("127.0.0.1 : Refused: wrong password (1 in a row)", 2));
    std::lock_guard guard(lock);
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s}));
}

TEST_F(ServerTest, AnUploadLargerThanTheFreeSpaceOrItsAnnouncementWritesNothing) {
    const auto target = Local("D:\\vdb\\part.dat");
    std::filesystem::create_directories(target.parent_path());
    { std::ofstream(target, std::ios::binary) << "old"; }
    StartServer([](CBackupServerCore& server) {
        server.SetSpaceQuery([](const std::filesystem::path&) { return std::optional<uint64_t>(100); });
    });
    const auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(target.parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    const struct {
        const char* name;
        uint32_t announced;
        std::string sent; // the bytes sent after an answer 6
        std::vector<uint16_t> replies;
        const char* stored; // what the file holds afterwards
    } cases[] = {
        // Refused at the request: no answer 6, nothing written.
        {"larger than the free space", 101, "", {ft::kRepUploadFailed}, "old"},
        // Allowed, but the blocks go past what was announced: refused at the block, and the
        // session handles nothing more (the end of the file gets no answer 4).
        {"longer than announced", 2, "abc", {ft::kRepUploadAllowed, ft::kRepUploadFailed}, "old"},
        // Within both bounds the file is replaced.
        {"within the bounds",
         3,
         "new",
         {ft::kRepUploadAllowed, ft::kRepDiskSpace, ft::kRepUploadComplete},
         "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient raw;
        ASSERT_TRUE(raw.Connect(m_port));
        ASSERT_TRUE(raw.Login(kPassword));
        ASSERT_TRUE(raw.Send(ft::EncodeUploadRequest(c.announced, 1, "D:\\vdb\\part.dat")));
        std::vector<uint16_t> replies{raw.ReceiveCode().value_or(0)};
        if (replies.back() == ft::kRepUploadAllowed) {
            ASSERT_TRUE(raw.Send(RawClient::Block(c.sent)));
            ASSERT_TRUE(raw.Send(ft::EncodeHeader(ft::kCmdEndOfFile)));
            while (replies.size() < c.replies.size())
                replies.push_back(raw.ReceiveCode().value_or(0));
        }
        EXPECT_EQ(replies, c.replies);
        EXPECT_EQ(raw.ReceiveCode(500), std::nullopt);
        EXPECT_EQ(testing_support::TempStation::ReadFile(target), c.stored);
        EXPECT_EQ(leftovers(), std::vector<std::string>{"part.dat"});
    }
    EXPECT_TRUE(m_view.WaitFor("127.0.0.1 : D:\\vdb\\part.dat : Refused: 101 bytes, 100 bytes free"));
}
