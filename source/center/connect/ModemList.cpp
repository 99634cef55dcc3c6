/*
 * Answers questions about modems from a device list that Devices() fills on first use and keeps
 * for the object's life. Every lookup goes through it, so whichever method is called first pays
 * for the probe, and modems attached later are not seen by that object.
 */
#include "source/center/connect/ModemList.h"

#include "platform/base/FileLookup.h"
#include "platform/dialup/DialUp.h"

CModemList::CModemList() = default;

CModemList::~CModemList() = default;

const std::vector<std::string>& CModemList::Devices() {
    if (!m_devices) {
        std::vector<plat::dialup::DeviceInfo> found;
        plat::dialup::ListDevices(found);
        // The list is created even when nothing was found, so an empty result is remembered too
        // and not probed again.
        m_devices.emplace();
        for (const auto& device : found) {
            if (static_cast<int>(m_devices->size()) == kMaxModems)
                break;
            m_devices->push_back(device.name);
        }
    }
    return *m_devices;
}

int CModemList::GetCount() {
    int count = 0;
    // The virtual modem is skipped here but keeps its index: with it at 0 and "/dev/ttyUSB0" at 1,
    // the count is 1 while FindModem gives 1 for the latter. The count is therefore no bound for
    // indexes.
    for (const std::string& name : Devices())
        if (!name.empty() && name.find(kVirtualModemName) == std::string::npos)
            ++count;
    return count;
}

std::string CModemList::GetFirstModem() {
    for (const std::string& name : Devices())
        if (!name.empty() && name.find(kVirtualModemName) == std::string::npos)
            return name;
    return {};
}

int CModemList::FindModem(const std::string& name) {
    if (name.empty())
        return -1;
    const auto& devices = Devices();
    for (size_t i = 0; i < devices.size(); ++i)
        if (plat::EqualsNoCase(devices[i], name))
            return static_cast<int>(i);
    return -1;
}

std::string CModemList::GetPortName(int index) {
    const auto& devices = Devices();
    // The sign is tested before the cast, so -1 from FindModem yields an empty text.
    return index >= 0 && index < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(index)]
                                                                  : std::string();
}

int CModemList::GetBaudRate(const std::string& name) {
    return FindModem(name) >= 0 ? kLineSpeed : 0;
}

std::string CModemList::BuildInitString(const std::string&, int) {
    return "AT<cr>";
}
