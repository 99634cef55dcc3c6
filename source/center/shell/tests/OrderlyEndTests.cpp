// The built client ended by the system (SIGTERM, SIGINT) while its main window is up: it runs its
// own shutdown and ends with 0, its message socket closed and the sites' cached files deleted.
#include "platform/base/Settings.h"
#include "source/center/common/StationFlags.h"
#include "testing/ProgramEnd.h"
#include "testing/StationPorts.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The main window's message socket, named from its title (the backup server it starts has its own).
constexpr const char* kClientSocket = "Pentrix_Dizude";

#ifdef DZ_DIZUDE_PROGRAM
TEST(ClientOrderlyEnd, TheEndRequestRunsTheShutdownAndEndsWithZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        testing_support::TempStation station;
        // A station that starts without questions: the default variant, the terms accepted, no
        // start password.
        ASSERT_EQ(plat::Settings::SetDword(plat::Hive::LocalMachine, kStationFlagsKey, "coemtype", 0),
                  plat::kRegOk);
        station.WriteFile("Data/LAgreement.ini", "0\r\n");
        station.WriteFile("Data/A.dat", "station\r\nFALSE\r\n0\r\n");
        // Its listeners on free ports, never the fixed ones another program of this machine holds.
        std::string failed;
        ASSERT_TRUE(testing_support::GiveStationFreePorts(failed)) << failed;
        // A site's cached file from this run, which the shutdown deletes.
        const fs::path cached = station.WriteFile("Dizude/Site A/Ptzspec.dat", "cached");

        const fs::path run = station.Root() / "run";
        const testing_support::ProgramEnd end = testing_support::RunUntilEndRequest(
            DZ_DIZUDE_PROGRAM, {}, station.Root(),
            [&] { return testing_support::FolderHasSocket(run, kClientSocket); }, signal);
        ASSERT_TRUE(end.started);
        EXPECT_TRUE(end.ready) << "the main window listens under its title";
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_FALSE(testing_support::FolderHasSocket(run, kClientSocket)) << "the message socket is closed";
        EXPECT_FALSE(fs::exists(cached));
        EXPECT_TRUE(fs::is_directory(cached.parent_path())) << "only files go";
        // The backup server that the client brought up ends on the same request.
        EXPECT_EQ(testing_support::EndProgramsOfStation(station.Root()), 0);
    }
}
#endif

} // namespace
