// The connection procedures of the main window. For now they hold the operations that the main
// window calls outside a connection: loading the client's local settings at start, reading the
// saved connection type, and running the local setup sheet.
#pragma once

#include <cstdint>

class CClientConfig;

class CConnectProcedure {
public:
    CConnectProcedure();
    virtual ~CConnectProcedure();

    // Once while the main window initialises, with the main window's client options: reads the
    // saved connection type (which sets g_bLanMode), then the options file. When that holds no
    // whole record the options become the start-up defaults (reconnect period 60, both status bars
    // on, the save drive that holds the station root, everything else off) and are saved. Always
    // true.
    bool LoadClientConfig(CClientConfig& config);

    // Reads Data\ModemA.cfg: the connection type as stored, the first two dialling parameters
    // stored value + 1, the third as stored, and g_bLanMode set to whether the type is the LAN;
    // true. When the file cannot be read the three parameters are -1, the type and g_bLanMode keep
    // what they were, and the answer is false.
    bool ReadModemSettings(int32_t& connectType, int32_t& param1, int32_t& param2, int32_t& param3);

    // The Setup command: runs the local options sheet and takes the display page's changes into
    // the main window. The sheet belongs to the local options, which are not built yet: until
    // then this does nothing.
    void RunSetupSheet();
};
