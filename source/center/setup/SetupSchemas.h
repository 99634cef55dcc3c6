// The client's schema tables of its INI-style setup files, with their item counts. The motion
// pages' tables join these.
#pragma once

#include "platform/setupfiles/CfgFile.h"

// Section "SetupEtc" of DisplaySetup.ini: one byte, "DISABLE_LIVE".
extern const CFGSCHEMAITEM SetupEtcSchema[];
extern const int SetupEtcSchemaCount;
