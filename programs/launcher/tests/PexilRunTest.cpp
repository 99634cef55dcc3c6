// What pexil does when the client does not answer: start it once, straight from its program,
// then wait for its command port within a bounded number of tries.
#include "platform/base/Process.h"
#include "programs/launcher/ExitCodes.h"
#include "programs/launcher/Pexil.h"
#include "programs/launcher/tests/CommandListener.h"
#include "programs/launcher/tests/FakeClientRecord.h"
#include "testing/NoticeRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

using testing_support::NoticeRecorder;
using testing_support::ScopedEnv;

constexpr uint32_t kChildTimeoutMs = 10000;
constexpr int kReceiveTimeoutMs = 5000;
const std::string kLine = "ST01 2006.05.12 21:12:54 01";
const std::string kCommand = "fdip,2006,05,12,21,12,54,01,000,a,ST01";

class PexilRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_listener.IsBound());
        m_station.WriteFile("drives/c/dvrcmd/PEXIL.DAT", kLine + "\r\n");
    }

    pexil::PexilOptions Options(const std::filesystem::path& client = PEXIL_FAKE_CLIENT) const {
        return {m_station.Root() / "drives/c/dvrcmd/PEXIL.DAT", client, m_listener.Port()};
    }

    // Reaps the fake client and answers what it recorded.
    std::vector<FakeClientStart> ClientStarts(const pexil::Pexil& run) const {
        if (run.StartedClient()) {
            EXPECT_EQ(plat::WaitProcess(*run.StartedClient(), kChildTimeoutMs), std::optional<int>(0));
        }
        return ReadFakeClientStarts(m_record);
    }

    // The waits that a run without any answer goes through: one after the start, then one
    // between each two of the tries.
    static std::vector<uint32_t> FullSchedule() {
        std::vector<uint32_t> waits{pexil::Pexil::kClientStartWaitMs};
        waits.insert(waits.end(), pexil::Pexil::kTriesAfterStart - 1, pexil::Pexil::kRetryWaitMs);
        return waits;
    }

    testing_support::TempStation m_station;
    std::filesystem::path m_record = m_station.Root() / "client-starts.txt";
    ScopedEnv m_recordEnv{"PEXIL_FAKE_CLIENT_RECORD", m_record.string()};
    NoticeRecorder m_notices;
    CommandListener m_listener; // bound but refusing until Listen, like a client not yet running
};

TEST_F(PexilRun, StartsTheClientOnceWithoutArgumentsInItsFolderAndGivesUp) {
    std::vector<uint32_t> waits;
    pexil::Pexil run(Options(), [&waits](uint32_t ms) { waits.push_back(ms); });

    EXPECT_EQ(run.Run(), pexil::kExitNotSent);
    EXPECT_EQ(waits, FullSchedule());
    ASSERT_TRUE(run.StartedClient().has_value());
    const std::vector<FakeClientStart> starts = ClientStarts(run);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{PEXIL_FAKE_CLIENT});
    EXPECT_EQ(std::filesystem::path(starts[0].workingFolder),
              std::filesystem::canonical(std::filesystem::path(PEXIL_FAKE_CLIENT).parent_path()));
    EXPECT_EQ(m_notices.Errors().size(), 1u);
    EXPECT_FALSE(m_listener.HasPendingConnection());
}

// The client's port opens during the wait with this number (1: the wait after the start).
class PexilClientComesUp : public PexilRun, public ::testing::WithParamInterface<size_t> {};

TEST_P(PexilClientComesUp, SendsAtTheFirstTryAfterThePortOpens) {
    const size_t opensAt = GetParam();
    std::vector<uint32_t> waits;
    pexil::Pexil run(Options(), [&](uint32_t ms) {
        waits.push_back(ms);
        if (waits.size() == opensAt) {
            ASSERT_TRUE(m_listener.Listen());
        }
    });

    EXPECT_EQ(run.Run(), pexil::kExitOk);
    const std::vector<uint32_t> schedule = FullSchedule();
    EXPECT_EQ(waits, std::vector<uint32_t>(schedule.begin(), schedule.begin() + static_cast<long>(opensAt)));
    EXPECT_EQ(m_listener.ReceiveOne(kReceiveTimeoutMs), std::optional<std::string>(kCommand));
    EXPECT_FALSE(m_listener.HasPendingConnection());
    EXPECT_EQ(ClientStarts(run).size(), 1u);
    EXPECT_TRUE(m_notices.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Pexil, PexilClientComesUp,
                         ::testing::Values(1u, 2u, static_cast<size_t>(pexil::Pexil::kTriesAfterStart)));

TEST_F(PexilRun, ARunningClientIsNotStartedAgain) {
    ASSERT_TRUE(m_listener.Listen());
    std::vector<uint32_t> waits;
    pexil::Pexil run(Options(), [&waits](uint32_t ms) { waits.push_back(ms); });

    EXPECT_EQ(run.Run(), pexil::kExitOk);
    EXPECT_EQ(m_listener.ReceiveOne(kReceiveTimeoutMs), std::optional<std::string>(kCommand));
    EXPECT_FALSE(run.StartedClient().has_value());
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(ReadFakeClientStarts(m_record).empty());
}

// pexil marks the end of its text by closing its sending side: a client that ends a text only at
// its peer's close takes it before it would close the silent connection, and its close after
// taking it tells pexil at once that the command was taken.
TEST_F(PexilRun, TheTextEndsAtPexilsCloseBeforeTheClientsSilenceClose) {
    m_listener.EndTextsAtCloseOnly();
    ASSERT_TRUE(m_listener.Listen());
    pexil::Pexil run(Options(), [](uint32_t) {});

    EXPECT_EQ(run.Run(), pexil::kExitOk);
    const std::optional<CommandListener::Served> served = m_listener.ReceiveServed(kReceiveTimeoutMs);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->text, kCommand);
    EXPECT_EQ(served->end, CommandListener::TextEnd::PeerClosed);
    EXPECT_TRUE(m_notices.Errors().empty());
}

// A running client that answers refuses the command (too many wait for it): pexil says the
// client's words and fails, and starts nothing.
TEST_F(PexilRun, AClientsRefusalIsToldAndFailsTheRun) {
    const std::string refusal =
        "Refused: 256 commands already wait for the client to be free; send this one again later.";
    m_listener.Refuse(refusal + "\r\n");
    ASSERT_TRUE(m_listener.Listen());
    std::vector<uint32_t> waits;
    pexil::Pexil run(Options(), [&waits](uint32_t ms) { waits.push_back(ms); });

    EXPECT_EQ(run.Run(), pexil::kExitRefused);
    EXPECT_EQ(m_listener.ReceiveOne(kReceiveTimeoutMs), std::optional<std::string>(kCommand));
    ASSERT_EQ(m_notices.Errors().size(), 1u);
    EXPECT_EQ(m_notices.Errors()[0], "pexil: " + refusal);
    EXPECT_FALSE(run.StartedClient().has_value());
    EXPECT_TRUE(waits.empty()) << "a refusal is not tried again";
    EXPECT_FALSE(m_listener.HasPendingConnection());
}

// Another program on the port takes the text and neither answers nor closes: the command did not
// reach the client for all pexil knows. The run fails and says so, and starts nothing (the port is
// taken whatever starts).
TEST_F(PexilRun, AProgramThatTakesTheTextAndNeverAnswersFailsTheRunAloud) {
    m_listener.HoldConnectionsOpen();
    ASSERT_TRUE(m_listener.Listen());
    std::vector<uint32_t> waits;
    pexil::PexilOptions options = Options();
    options.answerWaitMs = 2 * CommandListener::kPauseMs;
    pexil::Pexil run(options, [&waits](uint32_t ms) { waits.push_back(ms); });

    EXPECT_EQ(run.Run(), pexil::kExitUnconfirmed);
    EXPECT_EQ(m_listener.ReceiveOne(kReceiveTimeoutMs), std::optional<std::string>(kCommand));
    ASSERT_EQ(m_notices.Errors().size(), 1u);
    EXPECT_NE(m_notices.Errors()[0].find("nothing there answered or closed the connection"),
              std::string::npos)
        << m_notices.Errors()[0];
    EXPECT_FALSE(run.StartedClient().has_value());
    EXPECT_TRUE(waits.empty());
}

// Client programs that cannot be started: missing, or named without a folder (which would send
// the launch looking along PATH, where "sh" does exist).
struct MissingClient {
    const char* name;
    const char* path;
    bool inStation; // the path lies under the test's station root
};

class PexilClientMissing : public PexilRun, public ::testing::WithParamInterface<MissingClient> {};

TEST_P(PexilClientMissing, FailsAtOnceWithoutWaiting) {
    const MissingClient& c = GetParam();
    const std::filesystem::path client =
        c.inStation ? m_station.Root() / c.path : std::filesystem::path(c.path);
    std::vector<uint32_t> waits;
    pexil::Pexil run(Options(client), [&waits](uint32_t ms) { waits.push_back(ms); });

    EXPECT_EQ(run.Run(), pexil::kExitClientNotStarted);
    EXPECT_FALSE(run.StartedClient().has_value());
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(m_notices.Errors().size(), 1u);
    EXPECT_TRUE(ReadFakeClientStarts(m_record).empty());
}

INSTANTIATE_TEST_SUITE_P(Pexil, PexilClientMissing,
                         ::testing::Values(MissingClient{"Missing", "missing/dizude", true},
                                           MissingClient{"Empty", "", false},
                                           MissingClient{"BareName", "pexil_fake_client", false},
                                           MissingClient{"BareNameOnPath", "sh", false}),
                         [](const ::testing::TestParamInfo<MissingClient>& info) { return info.param.name; });

TEST_F(PexilRun, FailedAllocationEndsWithItsOwnCode) {
    pexil::Pexil run(Options(), [](uint32_t) { throw std::bad_alloc(); });

    EXPECT_EQ(run.Run(), pexil::kExitOutOfMemory);
    ASSERT_EQ(m_notices.Errors().size(), 1u);
    EXPECT_NE(m_notices.Errors()[0].find("memory"), std::string::npos);
    EXPECT_EQ(ClientStarts(run).size(), 1u);
}

} // namespace
