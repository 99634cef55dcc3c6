// The built backup server ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "platform/base/PortTable.h"
#include "testing/FreePort.h"
#include "testing/ProgramEnd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

#ifdef TANDREL_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    testing_support::ExpectOrderlyEndOnEachSignal(TANDREL_PROGRAM, [](testing_support::TempStation&) {
        // A server that cannot listen for clients closes its message socket too: it is given a free
        // port, not the fixed default another program on this machine may hold.
        const uint16_t port = testing_support::FreeTcpPort();
        ASSERT_NE(port, 0);
        ASSERT_TRUE(plat::WritePortText(plat::PortId::CenterBackupServer, std::to_string(port)));
    });
}
#endif

} // namespace
