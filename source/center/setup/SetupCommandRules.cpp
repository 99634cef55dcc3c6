/*
 * Decides from plain values what the Setup command does and which camera buttons it leaves,
 * without touching a window itself.
 */
#include "source/center/setup/SetupCommandRules.h"

SetupCommandPlan PlanSetupCommand(bool lan, bool connected, bool commandLineConnect) {
    SetupCommandPlan plan;
    if (connected) {
        plan.sheet = SetupSheetChoice::Remote;
        plan.enableOutputs = true;
        if (!lan) {
            plan.releaseCameras = true;
            plan.showCameraButtons = true;
        }
        return plan;
    }
    // No sheet opens here and the press is kept; the test must follow the connected case, which
    // ignores commandLineConnect.
    if (lan && commandLineConnect) {
        plan.resetPress = false;
        return plan;
    }
    plan.sheet = SetupSheetChoice::Local;
    plan.stopMultiSite = lan;
    plan.releaseCameras = true;
    plan.releaseOutputs = true;
    plan.showCameraButtons = true;
    return plan;
}

uint16_t PresentCameraMask(const uint8_t cameraBytes[16]) {
    uint16_t mask = 0;
    // A byte of 0x10 has only the pan/tilt bit and counts as absent; 0x11 at n = 2 sets mask bit
    // 0x0004.
    for (int n = 0; n < 16; ++n)
        if (cameraBytes[n] & 0x0F)
            mask |= static_cast<uint16_t>(1u << n);
    return mask;
}

uint16_t SetupButtonMask(int32_t ccValue, bool lite, uint16_t present) {
    if (ccValue == 1)
        return 0xFFFF;
    if (lite && present == 0x003F)
        return 0x003F;
    return 0x00FF;
}
