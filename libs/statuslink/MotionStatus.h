// The state set of the motion detectors of a site: 0 enabled, 1 motion, 2 none, 4 disabled. Changes are
// posted.
#pragma once

#include "libs/statuslink/StateSet.h"

class CMotionStatus : public osprane::StateSet {
public:
    CMotionStatus() : StateSet(osprane::kMotionSetTraits) {}
    ~CMotionStatus() override = default;

    int SetOff(uint32_t index) { return SetOffCode(index); }
};
