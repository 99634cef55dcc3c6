// The pexil program itself, started as other software starts it: exit codes, the command file
// in its usual place, the client start and the single copy.
#include "platform/base/Process.h"
#include "platform/base/Settings.h"
#include "programs/launcher/ClientStarter.h"
#include "programs/launcher/ExitCodes.h"
#include "programs/launcher/Pexil.h"
#include "programs/launcher/tests/CommandListener.h"
#include "programs/launcher/tests/FakeClientRecord.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::string_literals;

namespace {

using testing_support::ScopedEnv;

// pexil gives up within 3 s + 10 x 1 s after starting the client; these bound the waits on it.
constexpr uint32_t kProgramTimeoutMs = 60000;
constexpr int kReceiveTimeoutMs = 20000;
constexpr int kRecordPolls = 2000;
constexpr auto kRecordPollStep = std::chrono::milliseconds(10);

class PexilProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_listener.IsBound()); }

    int Start(const std::vector<std::string>& args = {}) const {
        return plat::LaunchProcess(PEXIL_PROGRAM, args);
    }

    static std::optional<int> Finish(int pid) { return plat::WaitProcess(pid, kProgramTimeoutMs); }

    std::optional<int> RunPexil(const std::vector<std::string>& args = {}) const {
        const int pid = Start(args);
        EXPECT_GT(pid, 0);
        return pid > 0 ? Finish(pid) : std::nullopt;
    }

    // Waits, a bounded number of short steps, until the fake client has recorded a start.
    std::vector<FakeClientStart> AwaitClientStart() const {
        for (int poll = 0; poll < kRecordPolls; ++poll) {
            std::vector<FakeClientStart> starts = ReadFakeClientStarts(m_record);
            if (!starts.empty())
                return starts;
            std::this_thread::sleep_for(kRecordPollStep);
        }
        return {};
    }

    testing_support::TempStation m_station;
    CommandListener m_listener;
    ScopedEnv m_portEnv{pexil::Pexil::kTestPortVariable, std::to_string(m_listener.Port())};
    std::filesystem::path m_record = m_station.Root() / "client-starts.txt";
    ScopedEnv m_recordEnv{"PEXIL_FAKE_CLIENT_RECORD", m_record.string()};
};

TEST_F(PexilProgram, ExitCodes) {
    ASSERT_TRUE(m_listener.Listen());
    struct ExitCase {
        const char* name;
        std::vector<std::string> args;
        std::string bytes; // written to the command file when not empty
        int exitCode;
    };
    const std::string file = (m_station.Root() / "order.dat").string();
    const ExitCase cases[] = {
        {"NoFile", {(m_station.Root() / "none.dat").string()}, "", pexil::kExitNoCommandFile},
        {"Short", {file}, "ab 2006.05.12 21:12:54 01", pexil::kExitLineTooShort},
        {"TooLong", {file}, std::string(102, 'S') + " 2006.05.12 21:12:54 01", pexil::kExitCommandTooLong},
        {"Nul", {file}, "ST01 2006.05.12\0 21:12:54 01"s, pexil::kExitBadLine},
        {"TwoFiles", {file, file}, "", pexil::kExitStartupFailed},
    };
    for (const ExitCase& c : cases) {
        if (!c.bytes.empty())
            m_station.WriteFile("order.dat", c.bytes);
        EXPECT_EQ(RunPexil(c.args), std::optional<int>(c.exitCode)) << c.name;
    }
    EXPECT_FALSE(m_listener.HasPendingConnection());
    EXPECT_TRUE(ReadFakeClientStarts(m_record).empty());
}

TEST_F(PexilProgram, SendsTheUsualCommandFileToARunningClient) {
    ASSERT_TRUE(m_listener.Listen());
    m_station.WriteFile("drives/c/DvrCmd/Pexil.dat", "192.168.10.200 2007-11-30 08:05:09 16\r\n");

    EXPECT_EQ(RunPexil(), std::optional<int>(pexil::kExitOk));
    EXPECT_EQ(m_listener.ReceiveOne(kReceiveTimeoutMs),
              std::optional<std::string>("fdip,2007,11,30,08,05,09,16,000,a,192.168.10.200"));
    EXPECT_TRUE(ReadFakeClientStarts(m_record).empty());
}

TEST_F(PexilProgram, StartsTheInstalledClientOnceAndSendsWhenItListens) {
    m_station.WriteFile("drives/c/dvrcmd/PEXIL.DAT", "ST01 2006.05.12 21:12:54 01");
    ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, pexil::ClientStarter::kUninstallKey,
                                        pexil::ClientStarter::kMainModuleValue, PEXIL_FAKE_CLIENT),
              plat::kRegOk);

    // The port refuses: pexil starts the client and keeps trying.
    const int first = Start();
    ASSERT_GT(first, 0);
    const std::vector<FakeClientStart> starts = AwaitClientStart();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, std::vector<std::string>{PEXIL_FAKE_CLIENT});

    // A second copy while the first waits leaves the work to the first and starts nothing.
    EXPECT_EQ(RunPexil(), std::optional<int>(pexil::kExitOk));

    // The client's port opens; the first copy's next try gets through.
    ASSERT_TRUE(m_listener.Listen());
    EXPECT_EQ(m_listener.ReceiveOne(kReceiveTimeoutMs),
              std::optional<std::string>("fdip,2006,05,12,21,12,54,01,000,a,ST01"));
    EXPECT_EQ(Finish(first), std::optional<int>(pexil::kExitOk));
    EXPECT_EQ(ReadFakeClientStarts(m_record).size(), 1u);
    EXPECT_FALSE(m_listener.HasPendingConnection());
}

} // namespace
