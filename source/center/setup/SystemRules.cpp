/*
 * Fills the system page's records from control values. The Apply functions change the caller's
 * body in place and MakeWatermark edits a copy, so bytes they do not set keep their loaded values;
 * MakeSystemHeader instead starts from zero.
 */
#include "source/center/setup/SystemRules.h"

#include <cstring>

void MakeSystemHeader(tagSYSTEM_SETUP_HEADER& header) {
    std::memset(&header, 0, sizeof header);
    std::memcpy(header.szText, kSystemSetupText, std::strlen(kSystemSetupText));
    header.dwTag = kSystemSetupTag;
}

void ApplyRestart(tagSYSTEM_SETUP& body, const RestartControls& c) {
    body.bRestart = c.enabled ? 1 : 0;
    body.bRestartHour = static_cast<uint8_t>(c.hour);
    body.bRestartMinute = static_cast<uint8_t>(c.minute);
    if (!c.newer)
        return;
    body.dwInterval = static_cast<uint32_t>(c.interval);
    // A negative mode wraps to a large unsigned value and so becomes 2, monthly.
    body.dwMode = static_cast<uint32_t>(RestartModeOf(static_cast<uint32_t>(c.mode)));
    if (body.dwMode == 1) {
        for (int d = 0; d < 7; ++d)
            body.abWeekDays[d] = c.weekDays[d] ? 1 : 0;
        body.dwDay = 1;
    } else if (body.dwMode == 2) {
        body.dwDay = static_cast<uint32_t>(c.day);
    }
}

void ApplyHddChange(tagSYSTEM_SETUP& body, bool change, long long typed) {
    body.bZero = 0;
    body.bHddChange = change ? 1 : 0;
    // Typed 5 or -3 is stored as 10, typed 25 as 25.
    body.dwHddValue = HddValueOf(typed);
}

tagWATERMARK_SETUP MakeWatermark(const tagWATERMARK_SETUP& loaded, bool proofImage, bool textOverlay) {
    tagWATERMARK_SETUP out = loaded;
    out.dwInUse = 1;
    out.dwProofImage = proofImage ? 1 : 0;
    out.dwTextOverlay = textOverlay ? 1 : 0;
    return out;
}
