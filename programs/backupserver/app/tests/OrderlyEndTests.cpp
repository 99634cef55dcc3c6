// The built backup server ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed, also when a named pipe stands in place of its
// settings file.
#include "testing/ProgramEnd.h"
#include "testing/StationPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

#ifdef TANDREL_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    testing_support::ExpectOrderlyEndOnEachSignal(TANDREL_PROGRAM, [](testing_support::TempStation&) {
        // A server that cannot listen for clients closes its message socket too: it is given a free
        // port, not the fixed default another program on this machine may hold.
        std::string failed;
        ASSERT_TRUE(testing_support::GiveFreePorts({plat::PortId::CenterBackupServer}, failed)) << failed;
    });
}

// A named pipe in place of the settings file does not hold the start: the server comes up (with
// no password in force) and ends on the end request as ever.
TEST(OrderlyEnd, APipeInPlaceOfTheSettingsFileDoesNotHoldTheServer) {
    testing_support::ExpectOrderlyEndOnEachSignal(TANDREL_PROGRAM, [](testing_support::TempStation& station) {
        std::string failed;
        ASSERT_TRUE(testing_support::GiveFreePorts({plat::PortId::CenterBackupServer}, failed)) << failed;
        const auto folder = station.Root() / "ConfigVFT";
        std::filesystem::create_directories(folder);
        ASSERT_EQ(::mkfifo((folder / "CfgClientInfo.cfv").c_str(), 0600), 0);
    });
}
#endif

} // namespace
