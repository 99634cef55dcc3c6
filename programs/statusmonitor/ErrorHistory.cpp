/*
 * Works out repair time and penalty from the times in a fault record, and drops records past their
 * keeping span. A notification or action time of 0 means not set, and the text functions then
 * answer "-". Apart from ExpireHistory, nothing here changes the list.
 */
#include "programs/statusmonitor/ErrorHistory.h"

#include "libs/statuslink/FixedText.h"

#include <cstdio>

namespace corvina {

namespace {

constexpr const char* kDay = "일";
constexpr const char* kPenaltyApplies = "적용";
constexpr const char* kPenaltyDoesNotApply = "미적용";

} // namespace

std::optional<int64_t> KeepSpanSeconds(const tagSetupForQuilla& setup) {
    switch (setup.nKeepUnit) {
    case 0:
        // Widening before the multiplication keeps a large value from overflowing a 32-bit
        // product.
        return int64_t{setup.nKeepValue} * 3600;
    case 1:
        return int64_t{setup.nKeepValue} * 24 * 3600;
    case 2:
        return std::nullopt;
    default:
        return 0;
    }
}

int ExpireHistory(CSiteAutoCheckInfoList& history, const tagSetupForQuilla& setup, time_t now) {
    const std::optional<int64_t> span = KeepSpanSeconds(setup);
    if (!span)
        return 0;
    int removed = 0;
    for (auto it = history.begin(); it != history.end();) {
        // A record goes at the exact second its span ends; a span of 0 removes everything that
        // occurred up to now.
        if (int64_t{it->tOccurrence} + *span <= int64_t{now}) {
            it = history.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

std::string TimeTakenText(const CSiteAutoCheckInfo& record) {
    if (record.tAction == 0 || record.tNotified == 0)
        return "-";
    const int64_t span = int64_t{record.tAction} - int64_t{record.tNotified};
    // A report stamped after the end (the clock was set back) took no measurable time.
    if (span < 0)
        return "-";
    char text[64];
    // 93784 seconds print as 1 day and 02:03:04, being 86400 + 7200 + 180 + 4.
    std::snprintf(text, sizeof text, "%lld%s %02lld:%02lld:%02lld", static_cast<long long>(span / 86400),
                  kDay, static_cast<long long>(span / 3600 % 24), static_cast<long long>(span / 60 % 60),
                  static_cast<long long>(span % 60));
    return text;
}

std::string PenaltyText(const CSiteAutoCheckInfo& record, const tagSetupForQuilla* setup) {
    if (record.tAction == 0 || record.tNotified == 0 || !setup)
        return "-";
    const int64_t due = int64_t{record.tNotified} + int64_t{setup->nStandardHour} * 3600;
    // An action exactly at the due time carries no penalty: notified at 1000 with 2 standard
    // hours, 8200 is in time and 8201 is not.
    return due < int64_t{record.tAction} ? kPenaltyApplies : kPenaltyDoesNotApply;
}

std::vector<const CSiteAutoCheckInfo*> HistoryOfSite(const CSiteAutoCheckInfoList& history,
                                                     std::string_view siteCode) {
    std::vector<const CSiteAutoCheckInfo*> rows;
    // The rows point into history, so they must not be used after their records are erased.
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (osprane::ReadField(it->SiteItem.SiteInfo.szSiteID) == siteCode)
            rows.push_back(&*it);
    return rows;
}

} // namespace corvina
