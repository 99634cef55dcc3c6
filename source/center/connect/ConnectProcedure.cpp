#include "source/center/connect/ConnectProcedure.h"

#include "source/center/connect/ModemSettings.h"
#include "source/center/session/SiteContext.h"
#include "source/center/tools/ClientConfig.h"

namespace {

// The stored parameter + 1, wrapping as a 32-bit word does: the file may hold any value.
int32_t PlusOne(int32_t stored) {
    return static_cast<int32_t>(static_cast<uint32_t>(stored) + 1u);
}

} // namespace

CConnectProcedure::CConnectProcedure() = default;

CConnectProcedure::~CConnectProcedure() = default;

bool CConnectProcedure::LoadClientConfig(CClientConfig& config) {
    // Only its effect on g_bLanMode matters here.
    int32_t type = 0, param1 = 0, param2 = 0, param3 = 0;
    ReadModemSettings(type, param1, param2, param3);

    CClientConfig loaded;
    if (loaded.Read()) {
        config = loaded;
    } else {
        // A station without its options file starts with both status bars shown.
        config.SetDefaults();
        config.ShowControlStatusBar(1);
        config.ShowSensorStatusBar(1);
        config.Save();
    }

    // The audio play configuration is loaded here (with the defaults 1 and 10 saved when it is
    // missing) once the audio options that own it are built.
    return true;
}

bool CConnectProcedure::ReadModemSettings(int32_t& connectType, int32_t& param1, int32_t& param2,
                                          int32_t& param3) {
    CModemSettings settings;
    if (!settings.Load()) {
        param1 = param2 = param3 = -1;
        return false;
    }
    connectType = settings.GetConnectType();
    param1 = PlusOne(settings.GetDialParam1());
    param2 = PlusOne(settings.GetDialParam2());
    param3 = settings.GetDialParam3();
    g_bLanMode = connectType == MODEM_CONNECT_LAN ? 1 : 0;
    return true;
}

void CConnectProcedure::RunSetupSheet() {
    // The local options sheet (caption "Setup", first page index 1, page 0 active) runs here, and
    // on OK with a changed display page its two values go into the main window's options and the
    // status areas are repainted. Nothing to run until that sheet exists.
}
