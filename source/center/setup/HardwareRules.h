// The hardware page's rules that decide bytes: how many cameras, sensors and outputs a site model
// has, what the page clears for those it lacks, and how it holds its typed values.
#pragma once

#include "source/center/setup/SetupRecords.h"

struct HardwareCounts {
    int cameras;
    int sensors;
    int outputs;
};

// The counts by site model, edition and the store's CC value (1: sixteen sensors).
HardwareCounts HardwareCountsFor(int32_t siteModel, bool lite, int32_t ccValue);
// External-monitor checks shown for a site model.
int MonitorChecksFor(int32_t siteModel, bool lite);
// Clears, in the working records, the cameras, sensors and outputs beyond the counts.
void ClearBeyondCounts(tagHW_SETUP& hw, tagAC_SETUP& ac, const HardwareCounts& counts);
// A working time as stored: held to 0..255.
int32_t HoldWorkTime(long long typed);
// The entry of a minute list ("00".."55" in steps of 5) that shows minute m.
int MinuteListEntry(int minute);
// The entry of an hour list ("00" to last) that shows hour h; -1 (none) for an hour beyond it.
inline int HourListEntry(int hour, int last) {
    return hour >= 0 && hour <= last ? hour : -1;
}
// The off hour "24" forces minute 0.
inline bool OffHourForcesMinute(int hour) {
    return hour == 24;
}
// Camera c is in use by the low four bits of its byte.
inline bool IsCameraInUse(const tagHW_SETUP& hw, int c) {
    return (hw.abCamera[c] & 0x0F) != 0;
}
// The byte a row writes back: in use (0/1) plus 16 for a pan/tilt camera.
inline uint8_t CameraByte(bool inUse, bool panTilt) {
    return static_cast<uint8_t>((inUse ? 1 : 0) | (panTilt ? 0x10 : 0));
}
