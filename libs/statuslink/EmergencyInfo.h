// The alarm record a site pushes to its stations: the same 384 bytes in memory, on the wire and in
// the alarm log. Texts end with a zero inside their fields.
#pragma once

#include <cstddef>
#include <cstdint>

class CEmergencyInfo {
public:
    int32_t nEventType; // 1 sensor on, 2 video loss, 5 motion detected
    int32_t tEventTime; // the site's clock when the state changed
    char szSiteID[8];   // at most 7 characters
    char szAddress[16]; // the site's address as its owner gives it, at most 15 characters
    uint16_t wPassword; // the site password, a number
    char szSiteName[128];
    char szExtra[30];         // the owner's fifth identity text
    char szComment[128];      // the event in words
    int32_t nCameraState[16]; // camera values when the record was made
};
static_assert(sizeof(CEmergencyInfo) == 384);
static_assert(offsetof(CEmergencyInfo, tEventTime) == 4);
static_assert(offsetof(CEmergencyInfo, szSiteID) == 8);
static_assert(offsetof(CEmergencyInfo, szAddress) == 16);
static_assert(offsetof(CEmergencyInfo, wPassword) == 32);
static_assert(offsetof(CEmergencyInfo, szSiteName) == 34);
static_assert(offsetof(CEmergencyInfo, szExtra) == 162);
static_assert(offsetof(CEmergencyInfo, szComment) == 192);
static_assert(offsetof(CEmergencyInfo, nCameraState) == 320);
