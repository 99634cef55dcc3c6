// The emergency push between a site and a station: the command codes on an emergency connection
// (status-link packets), the message the listener sends its owner for a new alarm, and the list
// images of the alarm kinds.
#pragma once

#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/MsgWindow.h"
#include "platform/base/PortTable.h"

#include <cstdint>

namespace osprane {

enum : uint8_t {
    EMG_PUSH = 1,     // site to station: one CEmergencyInfo
    EMG_ACCEPTED = 2, // station to site: the record was taken
    EMG_REFUSED = 3,  // station to site: the record was not taken
    EMG_CLOSE = 4,    // site to station: nothing more; the station closes the connection
};

// The alarm kinds a record carries.
inline constexpr int32_t kAlarmSensorOn = 1;
inline constexpr int32_t kAlarmVideoLoss = 2;
inline constexpr int32_t kAlarmMotion = 5;

// (0, 0) to the listener's owner: an alarm was logged and listed; a non-zero answer refuses it.
inline constexpr UINT WM_EMERGENCY_NEW = 0x4CF;

// The port both monitor programs listen on and the sites push to: the station's port table.
inline uint16_t ReadEmergencyPort() {
    return plat::ReadPort(plat::PortId::Sirenta);
}

} // namespace osprane
