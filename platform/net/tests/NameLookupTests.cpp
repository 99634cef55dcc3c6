// A connect bounds its name look-up: a look-up that cannot finish ends at the connect's time-out
// or abort, a name that resolves connects, one that does not is a bad address. The look-up is an
// injected resolver, never the network. Socket waits that block the user-interface thread are
// reported.
#include "platform/base/Event.h"
#include "platform/base/UiWaitCheck.h"
#include "platform/net/TcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace plat::net;

namespace {

// A resolver that answers from a table, and one name whose look-up hangs until released.
struct ScriptedResolver {
    // TearDown still reads this event after the abort test has waited on it, so it has to stay set
    // once a wait has ended.
    plat::Event entered{true};
    plat::Event release{true};
    plat::Event returned{true};
    std::atomic<int> calls{0};
};

class NameLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resolver holds its own shared reference, because a look-up that Connect has given up
        // on still runs and touches these events after the call has returned.
        auto state = resolver;
        SetNameResolverForTests([state](const std::string& host, uint32_t& address) {
            ++state->calls;
            if (host == "stuck.example") {
                state->entered.Set();
                // Nothing but TearDown sets this event, so during a test only the caller's
                // time-out or abort flag can end the wait.
                state->release.Wait(plat::kInfinite);
                state->returned.Set();
                return false;
            }
            if (host != "recorder.local")
                return false;
            address = htonl(INADDR_LOOPBACK);
            return true;
        });
    }
    void TearDown() override {
        // A hanging look-up is let go and has ended before the next test.
        if (resolver->entered.IsSet()) {
            // Release comes before the wait, or the hanging look-up could never set returned. A
            // test that never asked for stuck.example skips both, since its wait would run the
            // full 10 seconds and fail.
            resolver->release.Set();
            EXPECT_EQ(resolver->returned.Wait(10000), plat::kWaitObject0);
        }
        SetNameResolverForTests(nullptr);
    }
    std::shared_ptr<ScriptedResolver> resolver = std::make_shared<ScriptedResolver>();
};

TEST_F(NameLookupTest, ALookUpThatCannotFinishEndsAtTheConnectsTimeOut) {
    TcpSocket socket;
    EXPECT_EQ(socket.Connect("stuck.example", 9, 100), kNetTimeout);
    EXPECT_FALSE(socket.IsOpen());
}

TEST_F(NameLookupTest, AnAbortEndsAConnectThatWaitsForItsLookUp) {
    std::atomic<bool> abort{false};
    std::thread user([&] {
        // Raising the flag only once the look-up has begun makes the abort land in the wait for
        // the name, not in the check made before the connect begins. With kNoTimeout the flag is
        // all that can end the call.
        resolver->entered.Wait(plat::kInfinite);
        abort.store(true);
    });
    TcpSocket socket;
    EXPECT_EQ(socket.Connect("stuck.example", 9, kNoTimeout, &abort), kNetAborted);
    user.join();
}

TEST_F(NameLookupTest, ANameThatResolvesConnectsAndOneThatDoesNotIsABadAddress) {
    TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.0.1", 0), kNetOk);
    TcpSocket socket;
    ASSERT_EQ(socket.Connect("recorder.local", listener.Port(), 5000), kNetOk);
    TcpSocket accepted;
    EXPECT_EQ(listener.Accept(accepted, 5000), kNetOk);
    EXPECT_EQ(socket.PeerPort(), listener.Port());

    TcpSocket other;
    EXPECT_EQ(other.Connect("nowhere.local", listener.Port(), 5000), kNetBadAddress);
    // One call for recorder.local and one for nowhere.local; the dotted connect below must leave
    // the count at 2.
    EXPECT_EQ(resolver->calls.load(), 2);
    TcpSocket dotted;
    EXPECT_EQ(dotted.Connect("127.0.0.1", listener.Port(), 5000), kNetOk);
    EXPECT_EQ(resolver->calls.load(), 2) << "a dotted address is not looked up";
}

TEST_F(NameLookupTest, ALookUpOnItsOwnAnswersTheAddressOrWhyNot) {
    uint32_t address = 0;
    EXPECT_EQ(LookUpHost("recorder.local", 5000, address), kNetOk);
    EXPECT_EQ(address, htonl(INADDR_LOOPBACK));
    // 7 is a marker that neither failing look-up may overwrite, whether the name is unknown or the
    // wait runs out.
    address = 7;
    EXPECT_EQ(LookUpHost("nowhere.local", 5000, address), kNetBadAddress);
    EXPECT_EQ(address, 7u) << "a failed look-up leaves the address alone";
    EXPECT_EQ(LookUpHost("stuck.example", 100, address), kNetTimeout);
    EXPECT_EQ(address, 7u);
}

TEST_F(NameLookupTest, SocketWaitsThatBlockTheUiThreadAreReported) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds only";
#endif
    std::vector<std::string> reports;
    // The hook writes to the local vector by reference, so it is taken out again before the vector
    // goes away.
    plat::ui_wait::SetHook([&](std::string_view what) { reports.emplace_back(what); });
    plat::ui_wait::MarkUiThread(true);
    TcpSocket a, b;
    ASSERT_TRUE(MakeSocketPair(a, b));
    char byte = 0;
    // Nothing has been sent yet, so this receive really waits its 5 ms and gives the first report.
    EXPECT_EQ(a.Receive(&byte, 1, 5), kNetTimeout);
    ASSERT_EQ(b.SendAll("x", 1, 1000), kNetOk);
    EXPECT_EQ(a.Receive(&byte, 1, 1000), 1) << "data that waits already is no blocking wait";
    TcpSocket named;
    EXPECT_EQ(named.Connect("stuck.example", 9, 20), kNetTimeout);
    plat::ui_wait::MarkUiThread(false);
    plat::ui_wait::SetHook(nullptr);
    // Exactly two reports in call order: the empty receive, then the 20 ms look-up. The send and
    // the receive of the waiting byte add none.
    EXPECT_EQ(reports, (std::vector<std::string>{std::string(plat::ui_wait::kSocket),
                                                 std::string(plat::ui_wait::kNameLookup)}));
}

} // namespace
