// The built status monitor ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "testing/ProgramEnd.h"
#include "testing/StationPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef CORVINA_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    testing_support::ExpectOrderlyEndOnEachSignal(CORVINA_PROGRAM, [](testing_support::TempStation& station) {
        // The client has converted its site list: the monitor starts without its notice.
        station.WriteFile("data/cflist.dat", std::string("\x01\0\0\0", 4));
        // The alarm push port it listens on is a free one, not the fixed default another program
        // of this machine may hold.
        std::string failed;
        ASSERT_TRUE(testing_support::GiveFreePorts({plat::PortId::Sirenta}, failed)) << failed;
    });
}
#endif

} // namespace
