// The main window's Setup command as a plan: which sheet opens, which buttons are released and
// which masks the camera buttons get afterwards.
#pragma once

#include <cstdint>

enum class SetupSheetChoice { None, Remote, Local };

struct SetupCommandPlan {
    SetupSheetChoice sheet = SetupSheetChoice::None;
    bool stopMultiSite = false;  // the multi-site display stops before the local sheet
    bool enableOutputs = false;  // the output buttons follow the store afterwards
    bool releaseCameras = false; // camera buttons 1052-1067
    bool releaseOutputs = false; // output buttons and sensor indicators
    bool showCameraButtons = false;
    bool resetPress = true; // the Setup button's press is reset at the end
};

SetupCommandPlan PlanSetupCommand(bool lan, bool connected, bool commandLineConnect);
// Bit n: camera n+1 present (low four bits of its byte).
uint16_t PresentCameraMask(const uint8_t cameraBytes[16]);
// 0xFFFF for a 16-channel site, else 0x00FF; in the lite edition 0x003F when exactly cameras 1-6
// are present.
uint16_t SetupButtonMask(int32_t ccValue, bool lite, uint16_t present);
