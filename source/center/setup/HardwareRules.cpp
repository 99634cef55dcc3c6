/*
 * Finds how many cameras, sensors and outputs a site model has and resets the record entries past
 * those counts. HardwareCountsFor takes them from a table, and its result is what
 * ClearBeyondCounts needs to know where to start. The other functions are independent of these two
 * and keep no state.
 */
#include "source/center/setup/HardwareRules.h"

#include <algorithm>

namespace {

struct ModelRow {
    int32_t model;
    int lite; // -1 either edition
    HardwareCounts counts;
};

// Counts by model; a model not listed has 16 cameras, 8 sensors and 8 outputs.
constexpr ModelRow kModels[] = {
    {1004, 0, {4, 4, 4}}, {1004, 1, {4, 4, 8}},  {4000, 0, {4, 4, 4}},
    {4000, 1, {4, 4, 8}}, {1008, -1, {8, 8, 8}}, {1006, 1, {6, 6, 6}},
    {1006, 0, {0, 0, 8}}, {1010, 1, {10, 8, 8}}, {1010, 0, {0, 0, 8}},
};

} // namespace

HardwareCounts HardwareCountsFor(int32_t siteModel, bool lite, int32_t ccValue) {
    HardwareCounts counts{16, 8, 8};
    for (const ModelRow& row : kModels)
        if (row.model == siteModel && (row.lite == -1 || row.lite == (lite ? 1 : 0))) {
            counts = row.counts;
            break;
        }
    // Applied after the table, so it overrides the model's own number: 1004 with a CC value of 1
    // has 4 cameras but 16 sensors.
    if (ccValue == 1)
        counts.sensors = 16;
    return counts;
}

int MonitorChecksFor(int32_t siteModel, bool lite) {
    if (siteModel == 1004 || siteModel == 4000)
        return 4;
    if (siteModel == 1008)
        return 8;
    if (lite && siteModel == 1006)
        return 6;
    if (lite && siteModel == 1010)
        return 10;
    return 16;
}

void ClearBeyondCounts(tagHW_SETUP& hw, tagAC_SETUP& ac, const HardwareCounts& counts) {
    // A negative count would start before the array, so it is treated as 0. A count of 16 or more
    // clears no camera.
    for (int c = std::max(counts.cameras, 0); c < 16; ++c)
        hw.abCamera[c] = 0;
    for (int s = std::max(counts.sensors, 0); s < 16; ++s) {
        hw.abSensorUse[s] = 0;
        hw.abSensorContact[s] = 0;
        hw.abSensorFromHour[s] = 0;
        hw.abSensorFromMinute[s] = 0;
        hw.abSensorToHour[s] = 0;
        hw.abSensorToMinute[s] = 0;
        hw.abSensorByte[s] = 0;
        hw.awSensorWord[s] = 0;
    }
    for (int o = std::max(counts.outputs, 0); o < 8; ++o) {
        ac.abUse[o] = 0;
        ac.abOnHour[o] = 0;
        ac.abOnMinute[o] = 0;
        ac.abOffHour[o] = 0;
        ac.abOffMinute[o] = 0;
        ac.abSensor[o] = 0;
        // The working time of an absent output is reset to 5, unlike the other fields, which go to
        // 0.
        ac.anWorkTime[o] = 5;
    }
}

int32_t HoldWorkTime(long long typed) {
    // Clamping happens in the wide type, before narrowing: 4294967296 becomes 255 instead of
    // wrapping to 0.
    return static_cast<int32_t>(std::clamp<long long>(typed, 0, 255));
}

int MinuteListEntry(int minute) {
    // Rounds down to a step of 5: 37 gives 42 / 5 - 1 = 7, the entry "35". The clamp holds 60 and
    // above at 11 and negative minutes at 0.
    return std::clamp((minute + 5) / 5 - 1, 0, 11);
}
