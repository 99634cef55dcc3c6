// The built alarm monitor ended by the system (SIGTERM, SIGINT) while its window is up: its own close runs
// and it ends with 0, its message socket closed.
#include "testing/ProgramEnd.h"

#include <gtest/gtest.h>

namespace {

#ifdef SIRENTA_PROGRAM
TEST(OrderlyEnd, TheEndRequestClosesTheWindowAndEndsWithZero) {
    testing_support::ExpectOrderlyEndOnEachSignal(SIRENTA_PROGRAM);
}
#endif

} // namespace
