// The state set of the sensor inputs of a site: 0 enabled, 1 on, 2 off, 4 disabled. Changes are sent.
#pragma once

#include "libs/statuslink/StateSet.h"

class CSensorStatus : public osprane::StateSet {
public:
    CSensorStatus() : StateSet(osprane::kSensorSetTraits) {}
    ~CSensorStatus() override = default;

    int SetOff(uint32_t index) { return SetOffCode(index); }
};
