// The built alarm monitor ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "testing/ProgramEnd.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

#ifdef SIRENTA_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        testing_support::TempStation station;
        const auto run = station.Root() / "run";
        const testing_support::ProgramEnd end = testing_support::RunUntilEndRequest(
            SIRENTA_PROGRAM, {}, station.Root(), [&] { return testing_support::FolderHasSocket(run); },
            signal);
        ASSERT_TRUE(end.started);
        EXPECT_TRUE(end.ready) << "the window listens under its title";
        EXPECT_EQ(end.exitCode, 0);
        EXPECT_FALSE(testing_support::FolderHasSocket(run)) << "the message socket is closed";
    }
}
#endif

} // namespace
