// The built alarm monitor ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "testing/ProgramEnd.h"
#include "testing/StationPorts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef SIRENTA_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    testing_support::ExpectOrderlyEndOnEachSignal(SIRENTA_PROGRAM, [](testing_support::TempStation&) {
        // The alarm push port it listens on is a free one, not the fixed default another program of this
        // machine may hold.
        std::string failed;
        ASSERT_TRUE(testing_support::GiveFreePorts({plat::PortId::Sirenta}, failed)) << failed;
    });
}
#endif

} // namespace
