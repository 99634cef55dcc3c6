// The system page's rules that decide bytes of sSystem.dat, Watermark.dat and VLossSetup.Dat.
#pragma once

#include "source/center/setup/SetupRecords.h"

// A fresh header: the text and tag 8192, bytes 36..43 zero.
void MakeSystemHeader(tagSYSTEM_SETUP_HEADER& header);
// The restart mode the page shows for a stored value: 0 daily, 1 weekly, anything else monthly.
inline int RestartModeOf(uint32_t stored) {
    return stored <= 1 ? static_cast<int>(stored) : 2;
}
// A minute list of 0, 10, ..., 50: the entry showing minute m (rounded down).
inline int TenMinuteEntry(int minute) {
    return minute < 0 ? 0 : (minute > 59 ? 5 : minute / 10);
}
// The hard-disk change value written for the number typed: at least 10.
inline uint32_t HddValueOf(long long typed) {
    return typed > 10 ? static_cast<uint32_t>(typed) : 10;
}

// The restart schedule as the page's controls hold it.
struct RestartControls {
    bool newer = false; // the site is at least "4.120 Alpha4"
    bool enabled = false;
    int mode = 0; // 0 daily, 1 weekly, 2 monthly
    int interval = 0;
    int hour = 0;   // newer: the time picker; older: the hour list's position
    int minute = 0; // newer: 0..59; older: the minute list's position times 10
    bool weekDays[7] = {};
    int day = 0; // monthly: day of the month
};
// Puts the restart schedule into the body: offsets 21..23 always; for newer sites the mode, the
// interval, and by mode the days (weekly: the flags and 1 at offset 40; monthly: the day at 40;
// daily: offsets 40..50 as they were).
void ApplyRestart(tagSYSTEM_SETUP& body, const RestartControls& controls);
// Offsets 24, 25 and 28.
void ApplyHddChange(tagSYSTEM_SETUP& body, bool change, long long typed);
// The watermark record Send writes: in use 1, the proof image and the text overlay, word 2 kept.
tagWATERMARK_SETUP MakeWatermark(const tagWATERMARK_SETUP& loaded, bool proofImage, bool textOverlay);
