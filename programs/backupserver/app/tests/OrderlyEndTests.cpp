// The built backup server ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "testing/ProgramEnd.h"

#include <gtest/gtest.h>

namespace {

#ifdef TANDREL_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    testing_support::ExpectOrderlyEndOnEachSignal(TANDREL_PROGRAM);
}
#endif

} // namespace
