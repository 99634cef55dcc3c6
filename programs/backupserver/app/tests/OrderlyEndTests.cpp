// The built backup server ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "testing/ProgramEnd.h"
#include "testing/StationPorts.h"

#include <gtest/gtest.h>

#include <string>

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
#endif

} // namespace
