/*
 * Returns the path held in the DZ_FAKE_PPPD macro, fixed at compile time.
 */
#include "platform/dialup/testing/PtyModem.h"

namespace dialup_testing {

const char* FakePppdPath() {
    return DZ_FAKE_PPPD;
}

} // namespace dialup_testing
