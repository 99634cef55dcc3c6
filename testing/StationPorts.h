// Ports held for a station whose programs a test or the demo runs: the ports its programs would
// otherwise listen on at fixed numbers (the client's emergency and command ports, the backup
// server's port, and the alarm push port the monitors listen on), so that they never take, and the
// station's companions never reach, a port another program of this machine holds.
#pragma once

#include "platform/base/PortTable.h"
#include "programs/common/commandport/CommandPortSetting.h"
#include "testing/FreePort.h"

#include <initializer_list>
#include <string>

namespace testing_support {

// Writes a port held for this process (HoldPortForThisProcess) for each of the port table's rows
// given into the settings store of DIZUDE_HOME's station; false with the row that could not be
// given in failed.
inline bool GiveFreePorts(std::initializer_list<plat::PortId> ids, std::string& failed) {
    for (const plat::PortId id : ids) {
        const uint16_t port = HoldPortForThisProcess();
        if (port == 0 || !plat::WritePortText(id, std::to_string(port))) {
            failed = plat::PortRowOf(id).valueName;
            return false;
        }
    }
    return true;
}

// Every port of the station that its programs listen on at a fixed number, the client's command
// port included; false with what could not be given in failed.
inline bool GiveStationFreePorts(std::string& failed) {
    if (!GiveFreePorts(
            {plat::PortId::CenterBackupServer, plat::PortId::EmergencyConnect, plat::PortId::Sirenta},
            failed))
        return false;
    const uint16_t command = HoldPortForThisProcess();
    if (command == 0 || !cmdport::SetStationCommandPort(command)) {
        failed = "the client's command port";
        return false;
    }
    return true;
}

} // namespace testing_support
