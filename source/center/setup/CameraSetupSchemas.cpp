/*
 * Maps keys of the camera setup files to members of the in-memory records, one table row per key.
 * A row gives the section, the key, the element type, the element count and the byte offset of the
 * member, so the tables must change together with the structs they describe. Each table is
 * exported with a separate row count.
 */
#include "source/center/setup/CameraSetupSchemas.h"

#include "platform/imaging/MotionDetectionInfoEx.h"
#include "source/center/setup/MotionRecords.h"

#include <cstddef>

const CFGSCHEMAITEM AdjustExtSchema[] = {
    {"AdjustExt", "Size", CFG_TYPE_BYTE, 16, offsetof(tagADJUST_EXT, abSize), ""},
    {"AdjustExt", "ImageSizeX", CFG_TYPE_INT32, 16, offsetof(tagADJUST_EXT, anImageSizeX), ""},
    {"AdjustExt", "ImageSizeY", CFG_TYPE_INT32, 16, offsetof(tagADJUST_EXT, anImageSizeY), ""},
    {"AdjustExt", "RecQuality", CFG_TYPE_BYTE, 16, offsetof(tagADJUST_EXT, abRecQuality), ""},
    {"AdjustExt", "TrsQuality", CFG_TYPE_BYTE, 16, offsetof(tagADJUST_EXT, abTrsQuality), ""},
    {"AdjustExt", "SmoothnessLocal", CFG_TYPE_BYTE, 16, offsetof(tagADJUST_EXT, abSmoothnessLocal), ""},
    {"AdjustExt", "SmoothnessNetwork", CFG_TYPE_BYTE, 16, offsetof(tagADJUST_EXT, abSmoothnessNetwork), ""},
    {"AdjustExt", "EmergencyFps", CFG_TYPE_INT32, 16, offsetof(tagADJUST_EXT, anEmergencyFps), ""},
};
// The header declares the array without a bound, so users cannot take its sizeof and need this
// count. The assertion below stops the build when a row is added without raising it.
const int AdjustExtSchemaCount = 8;
static_assert(sizeof(AdjustExtSchema) / sizeof(AdjustExtSchema[0]) == 8);

// Most keys hold one element per camera, sixteen in all; AREA is grouped the other way round, by
// area first.
const CFGSCHEMAITEM MDSetupExtSchema[] = {
    {"MDSetupExt", "WIDTH", CFG_TYPE_INT32, 16, offsetof(MDSetupEx, nWidth), ""},
    {"MDSetupExt", "HEIGHT", CFG_TYPE_INT32, 16, offsetof(MDSetupEx, nHeight), ""},
    // Element k holds area k of all sixteen cameras (the image library's layout).
    {"MDSetupExt", "AREA", CfgRawType(256), 5, offsetof(MDSetupEx, rcArea), ""},
    {"MDSetupExt", "SENSITIVITY", CFG_TYPE_BYTE, 16, offsetof(MDSetupEx, bySensitivity), ""},
    {"MDSetupExt", "ISUSE", CFG_TYPE_BYTE, 16, offsetof(MDSetupEx, byIsUse), ""},
    {"MDSetupExt", "WRITE", CFG_TYPE_BYTE, 16, offsetof(MDSetupEx, byWrite), ""},
};
const int MDSetupExtSchemaCount = 6;
static_assert(sizeof(MDSetupExtSchema) / sizeof(MDSetupExtSchema[0]) == 6);
// AREA is moved as raw blocks of 256 bytes: 16 cameras times a 16-byte rectangle. Five such blocks
// make 1280 bytes, so a change to IMGRECT or the camera count must stop the build here.
static_assert(sizeof(IMGRECT) * MD_CAMERA_COUNT == 256);

// The last column differs by key: CTRNUM carries "1" where the other keys carry "0".
const CFGSCHEMAITEM MotionControlSchema[] = {
    {"MotionControl", "CTRUSE", CFG_TYPE_BYTE, 16, offsetof(tagMOTION_CONTROL, abUse), "0"},
    {"MotionControl", "CTRNUM", CFG_TYPE_INT32, 16, offsetof(tagMOTION_CONTROL, anNum), "1"},
    {"MotionControl", "HOUR", CFG_TYPE_INT32, 16, offsetof(tagMOTION_CONTROL, anHour), "0"},
    {"MotionControl", "MIN", CFG_TYPE_INT32, 16, offsetof(tagMOTION_CONTROL, anMin), "0"},
    {"MotionControl", "SEC", CFG_TYPE_INT32, 16, offsetof(tagMOTION_CONTROL, anSec), "0"},
};
const int MotionControlSchemaCount = 5;
static_assert(sizeof(MotionControlSchema) / sizeof(MotionControlSchema[0]) == 5);
