// The schema tables of the camera setup files, beside SetupEtcSchema: "AdjustExt" and
// "MDSetupExt" of CameraSetup.ini, "MotionControl" of MotionControlSetup.ini.
#pragma once

#include "platform/setupfiles/CfgFile.h"

extern const CFGSCHEMAITEM AdjustExtSchema[];
extern const int AdjustExtSchemaCount;
extern const CFGSCHEMAITEM MDSetupExtSchema[];
extern const int MDSetupExtSchemaCount;
extern const CFGSCHEMAITEM MotionControlSchema[];
extern const int MotionControlSchemaCount;
