/*
 * Converts calendar times to seconds and 100-ns units, and cuts a range of such seconds into parts
 * whose count the constructor fixes.
 */
#include "platform/media/AviPartPlan.h"

#include "platform/media/AviTimeline.h"
#include "platform/tools/VTime.h"

#include <algorithm>

namespace plat::media {

int64_t CalendarSeconds(const SYSTEMTIME& time) {
    return CVTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, 0)
        .GetGMTTimeT();
}

int64_t SpanUnits(int64_t seconds, int64_t milliseconds) {
    constexpr int64_t kCentury = int64_t{100} * 366 * 86400;
    // Clamping before the multiplication keeps the product near 3.2e16 at most, far inside 64
    // bits.
    return std::clamp(seconds, -kCentury, kCentury) * kUnitsPerSecond +
           milliseconds * (kUnitsPerSecond / 1000);
}

int64_t UnitsSince(const SYSTEMTIME& start, const SYSTEMTIME& time) {
    return SpanUnits(CalendarSeconds(time) - CalendarSeconds(start),
                     int64_t{time.wMilliseconds} - start.wMilliseconds);
}

SYSTEMTIME CalendarTime(int64_t seconds) {
    // Rounds down for times before 1970 too, where plain division would round towards zero: -1
    // gives day -1 and rest 86399, never a negative time of day.
    const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const int64_t rest = seconds - days * 86400;
    SYSTEMTIME st{};
    CVTime(static_cast<int32_t>(CVTime::kDayOf1970 + days), static_cast<int32_t>(rest * 100))
        .GetGMTSystemTime(&st);
    return st;
}

AviPartPlan::AviPartPlan(int64_t startSeconds, int64_t endSeconds, int splitMinutes)
    : m_start(startSeconds), m_end(endSeconds), m_split(splitMinutes) {
    if (!IsValid())
        return;
    const int64_t minutes = (endSeconds - startSeconds) / 60;
    if (minutes <= 0)
        return;
    // Rounds up so that a shorter last part counts: 125 minutes split by 60 give (125 + 59) / 60 =
    // 3.
    m_count = std::min((minutes + m_split - 1) / m_split, kMaxParts);
}

int64_t AviPartPlan::PartEnd(int64_t i) const {
    return std::min(PartStart(i) + PartSeconds(), m_end);
}

} // namespace plat::media
