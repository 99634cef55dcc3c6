// Where pexil takes its command file, its port and the client program from.
#include "platform/base/Settings.h"
#include "programs/common/commandport/CommandPortSetting.h"
#include "programs/launcher/ClientStarter.h"
#include "programs/launcher/CommandPort.h"
#include "programs/launcher/ExitCodes.h"
#include "programs/launcher/Pexil.h"
#include "testing/NoticeRecorder.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testing_support::NoticeRecorder;
using testing_support::ScopedEnv;

class PexilOptionsTest : public ::testing::Test {
protected:
    // ReadOptions takes the port from this variable when it is set, so a value inherited from the
    // shell would break the tests that expect the default or the station's port.
    void SetUp() override { unsetenv(pexil::Pexil::kTestPortVariable); }
    void TearDown() override { unsetenv(pexil::Pexil::kTestPortVariable); }

    testing_support::TempStation m_station;
    NoticeRecorder m_notices;
};

TEST_F(PexilOptionsTest, CommandFileDefaultsToTheDriveMapIgnoringCase) {
    // The folder and file are spelled here in a mix of cases, and the result must be the path as
    // it is spelled on disk.
    const auto file = m_station.WriteFile("drives/c/DVRCMD/pexil.dat", "ST01 2006.05.12 21:12:54 01");
    pexil::PexilOptions options;

    ASSERT_EQ(pexil::Pexil::ReadOptions({}, options), pexil::kExitOk);
    EXPECT_EQ(options.commandFile, file);
    EXPECT_EQ(options.port, pexil::CommandPort::kDefaultPort);
    // The literal pins the number itself; the line above would still pass if the constant changed.
    EXPECT_EQ(options.port, 5111);
}

TEST_F(PexilOptionsTest, CommandFileFromTheCommandLine) {
    pexil::PexilOptions options;

    // The test never creates this file: ReadOptions passes the path on without asking for the file
    // to exist.
    ASSERT_EQ(pexil::Pexil::ReadOptions({"/srv/orders/next.dat"}, options), pexil::kExitOk);
    EXPECT_EQ(options.commandFile, std::filesystem::path("/srv/orders/next.dat"));
}

TEST_F(PexilOptionsTest, BadCommandLinesAreRefused) {
    // One argument too many, and a single argument that is empty. An empty argument is refused and
    // does not fall back to the usual command file.
    const std::vector<std::vector<std::string>> lines = {{"a.dat", "b.dat"}, {""}};
    for (const auto& args : lines) {
        pexil::PexilOptions options;
        EXPECT_EQ(pexil::Pexil::ReadOptions(args, options), pexil::kExitStartupFailed) << args.size();
    }
    // Each refused line reports exactly one error, so two lines leave two.
    EXPECT_EQ(m_notices.Errors().size(), lines.size());
}

TEST_F(PexilOptionsTest, TestPortOverride) {
    struct PortCase {
        const char* text;
        int exitCode;
        uint16_t port;
    };
    // 1 and 65535 are the ends of the accepted range. 65536 would wrap to 0 in a uint16_t, so the
    // range has to be checked before narrowing. The whole text must be digits: "12a" and " 80"
    // fail although a lenient parser would read 12 and 80. A variable that is set but empty is an
    // error, not the same as unset. The port of a failing row is a filler that is not compared.
    const PortCase cases[] = {{"40123", pexil::kExitOk, 40123},        {"1", pexil::kExitOk, 1},
                              {"65535", pexil::kExitOk, 65535},        {"0", pexil::kExitStartupFailed, 0},
                              {"65536", pexil::kExitStartupFailed, 0}, {"12a", pexil::kExitStartupFailed, 0},
                              {"-1", pexil::kExitStartupFailed, 0},    {" 80", pexil::kExitStartupFailed, 0},
                              {"", pexil::kExitStartupFailed, 0}};
    for (const PortCase& c : cases) {
        ScopedEnv env(pexil::Pexil::kTestPortVariable, c.text);
        pexil::PexilOptions options;
        EXPECT_EQ(pexil::Pexil::ReadOptions({}, options), c.exitCode) << c.text;
        if (c.exitCode == pexil::kExitOk) {
            EXPECT_EQ(options.port, c.port) << c.text;
        }
    }
}

// The client of a station that names its command port (a demo or test station) listens there:
// the launcher of that station connects there, unless a test moves it to its own listener.
TEST_F(PexilOptionsTest, TheStationsCommandPort) {
    ASSERT_TRUE(cmdport::SetStationCommandPort(40777));
    pexil::PexilOptions options;
    ASSERT_EQ(pexil::Pexil::ReadOptions({}, options), pexil::kExitOk);
    EXPECT_EQ(options.port, 40777);
    // The station's setting is still 40777 here, so 40123 shows that the variable wins over it,
    // and that a second call overwrites the port already in options.
    ScopedEnv env(pexil::Pexil::kTestPortVariable, "40123");
    ASSERT_EQ(pexil::Pexil::ReadOptions({}, options), pexil::kExitOk);
    EXPECT_EQ(options.port, 40123);
}

TEST_F(PexilOptionsTest, ClientProgramFromTheInstalledMainModule) {
    struct ModuleCase {
        const char* value;
        std::filesystem::path expected;
    };
    // A path that starts with a slash is kept as it is. A drive path goes under the station's
    // drive map with a lower-case drive letter and forward slashes: d:\dz\dizude becomes
    // drives/d/dz/dizude.
    const ModuleCase cases[] = {
        {"/opt/dizude/bin/dizude", "/opt/dizude/bin/dizude"},
        {"C:\\Program Files\\Dizude\\dizude.exe",
         m_station.Root() / "drives/c/Program Files/Dizude/dizude.exe"},
        {"d:\\dz\\dizude", m_station.Root() / "drives/d/dz/dizude"},
    };
    for (const ModuleCase& c : cases) {
        ASSERT_EQ(plat::Settings::SetString(plat::Hive::LocalMachine, pexil::ClientStarter::kUninstallKey,
                                            pexil::ClientStarter::kMainModuleValue, c.value),
                  plat::kRegOk);
        pexil::PexilOptions options;
        ASSERT_EQ(pexil::Pexil::ReadOptions({}, options), pexil::kExitOk);
        EXPECT_EQ(options.clientProgram, c.expected) << c.value;
    }
}

TEST_F(PexilOptionsTest, ClientProgramBesideUsWhenNothingIsInstalled) {
    pexil::PexilOptions options;

    ASSERT_EQ(pexil::Pexil::ReadOptions({}, options), pexil::kExitOk);
    // /proc/self/exe is the running test binary, so the expected client is a file named dizude in
    // that binary's folder, whether or not it exists.
    EXPECT_EQ(options.clientProgram,
              std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dizude");
}

} // namespace
