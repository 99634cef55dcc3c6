// The installed modems as the client's pages ask for them: the serial devices of the station that
// answer as a modem (plat::dialup::ListDevices), addressed by an index 0-9 in the order found. A
// modem is named by its device ("/dev/ttyUSB0"), which is also its port. The devices are probed
// once, at the first question an object is asked, since a probe talks to every candidate line.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CModemList {
public:
    // At most this many modems are ever seen.
    static constexpr int kMaxModems = 10;
    // Names holding this text are left out of the counts and lists.
    static constexpr const char* kVirtualModemName = "IP Virtual Modem";
    // The speed every serial line of the station runs at.
    static constexpr int kLineSpeed = 115200;

    CModemList();
    virtual ~CModemList();

    // The modems that count (not the virtual one).
    int GetCount();
    // The name of the first such modem; empty when there is none.
    std::string GetFirstModem();
    // The index 0-9 of the modem of that name, compared without regard to case; -1 when the name
    // is empty or no modem has it.
    int FindModem(const std::string& name);
    // The port of the modem at the index; empty when there is none.
    std::string GetPortName(int index);
    // The port speed of the named modem in bits per second; 0 when there is no such modem.
    int GetBaudRate(const std::string& name);
    // The AT initialisation string of the named modem, ending with the "<cr>" notation the pages
    // show. The station's modem dialogue sends a plain "AT" before it dials, with no driver
    // fragments, so the string is "AT<cr>" for every modem (and for none).
    std::string BuildInitString(const std::string& name, int speakerMode = -1);

private:
    const std::vector<std::string>& Devices();
    std::optional<std::vector<std::string>> m_devices;
};
