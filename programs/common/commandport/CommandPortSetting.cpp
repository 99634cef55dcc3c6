/*
 * Reads and writes the station's command port as one machine-wide setting, with the range checked
 * on reading only.
 */
#include "programs/common/commandport/CommandPortSetting.h"

#include "platform/base/Settings.h"
#include "programs/common/commandport/CommandPortText.h"

namespace cmdport {

uint16_t StationCommandPort() {
    const uint32_t port =
        plat::Settings::GetDword(plat::Hive::LocalMachine, kCommandPortKey, kCommandPortValue, 0);
    // Checked at 32 bits before the cast: narrowed first, 65537 would pass as port 1. A missing
    // value reads as 0 and fails here too.
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : kCommandPort;
}

bool SetStationCommandPort(uint16_t port) {
    return plat::Settings::SetDword(plat::Hive::LocalMachine, kCommandPortKey, kCommandPortValue, port) ==
           plat::kRegOk;
}

} // namespace cmdport
