// Program-wide state of a test program, put back between its tests. Each piece of test support
// that knows such state (the live view's mosaic state, say) registers how to put it back as it is
// at program start; a listener of the test program does so before every test starts and after it
// has ended, so that no test sees what another left behind, whatever order they run in.
#pragma once

#include <functional>

namespace testing_support {

// Adds reset to the resets the listener makes. Answers true, for the initialiser of the inline
// variable that registers it in a header:
//   inline const bool kFooResetBetweenTests = testing_support::ResetBetweenTests([] { ... });
bool ResetBetweenTests(std::function<void()> reset);

} // namespace testing_support
