// The state set of the cameras of a site: 0 enabled, 1 on (video present), 2 video loss, 3 disabled, 4
// unknown. Changes are posted.
#pragma once

#include "libs/statuslink/StateSet.h"

class CCameraStatus : public osprane::StateSet {
public:
    CCameraStatus() : StateSet(osprane::kCameraSetTraits) {}
    ~CCameraStatus() override = default;

    int SetVideoLoss(uint32_t index) { return SetOffCode(index); }
};
