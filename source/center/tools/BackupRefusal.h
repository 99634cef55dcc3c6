// Why a connected site's own backup did not start, in the person's words: the site's refusal with
// what its recorded index says of the period (nothing recorded between the two times, and the
// nearest recording when it has one), no answer in time, or a lost connection. Each reason is one
// text of the string table, filled with the site, the times in the site's clock and the numbers.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/tools/VTime.h"
#include "source/center/playback/RecordedPeriods.h"
#include "source/center/session/ServiceManager.h"

#include <cstdint>
#include <string>

namespace backup_refusal {

inline constexpr uint32_t IDS_NOTHING_RECORDED = 27540;
inline constexpr uint32_t IDS_NEAREST_RECORDING = 27541;
inline constexpr uint32_t IDS_SITE_REFUSED = 27542;
inline constexpr uint32_t IDS_NO_ANSWER = 27543;
inline constexpr uint32_t IDS_CONNECTION_LOST = 27544;
inline constexpr uint32_t IDS_NOT_SENT = 27545;

// A time of the site's clock as the person reads it: "2024/05/06 10:00".
std::string MinuteText(const CVTime& time, const TIME_ZONE_INFORMATION* zone);
// A period: both ends in full, or the end's clock alone when it is on the start's day
// ("2024/05/06 10:00", "10:03").
struct PeriodTexts {
    std::string from;
    std::string to;
};
PeriodTexts PeriodText(const CVTime& start, const CVTime& end, const TIME_ZONE_INFORMATION* zone);

// Everything known of a request the site did not take.
struct Facts {
    std::string site;
    CServiceManager::BackupAnswer answer = CServiceManager::BackupAnswer::Answered;
    int32_t result = 0;  // the site's answer, when it answered
    uint32_t waitMs = 0; // how long the request waited for it
    CVTime start, end;   // the period asked for
    const TIME_ZONE_INFORMATION* zone = nullptr;
    // What the site's recorded index says of the period (asked only when the site answered).
    recorded::PeriodCheck period;
};

// The reason, one or two sentences on their own lines.
std::string Reason(const Facts& facts);

} // namespace backup_refusal
