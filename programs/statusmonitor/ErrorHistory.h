// The error history's rules: how long fault records are kept, the time a repair took after the
// report and whether it ran past the agreed standard time (the penalty), and the rows of one site.
#pragma once

#include "libs/statuslink/SetupRecords.h"
#include "libs/statuslink/SiteRecords.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvina {

// The keeping span in seconds: unit 0 hours, 1 days, 2 keep for ever (nullopt); any other unit
// keeps nothing (0).
std::optional<int64_t> KeepSpanSeconds(const tagSetupForQuilla& setup);

// Removes the records whose occurrence time plus the keeping span is at or before now, open or
// closed; the number removed.
int ExpireHistory(CSiteAutoCheckInfoList& history, const tagSetupForQuilla& setup, time_t now);

// Action time minus notification time as "<days><day> HH:MM:SS"; "-" unless both are set.
std::string TimeTakenText(const CSiteAutoCheckInfo& record);

// Whether the repair ran past notification + standard hours; "-" unless both times are set and
// there are settings.
std::string PenaltyText(const CSiteAutoCheckInfo& record, const tagSetupForQuilla* setup);

// The records of the site code, newest first.
std::vector<const CSiteAutoCheckInfo*> HistoryOfSite(const CSiteAutoCheckInfoList& history,
                                                     std::string_view siteCode);

} // namespace corvina
