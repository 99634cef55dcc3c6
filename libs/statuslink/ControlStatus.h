// The state set of the control outputs (relays) of a site: 0 enabled, 1 on, 2 off, 3 disabled, 4 not yet set.
// Changes are sent.
#pragma once

#include "libs/statuslink/StateSet.h"

class CControlStatus : public osprane::StateSet {
public:
    CControlStatus() : StateSet(osprane::kControlSetTraits) {}
    ~CControlStatus() override = default;

    int SetOff(uint32_t index) { return SetOffCode(index); }
    // Back to "not yet set".
    int InitState(uint32_t index) { return StateProcess(index, CStatus::kUnset); }
};
