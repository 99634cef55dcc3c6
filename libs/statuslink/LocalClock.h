// Local date and time as the site's tables keep them: the write time of a row is the current local
// time, stored as "YYYY-MM-DD HH:MM:SS", and turned back into a time_t through the local calendar.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace osprane {

// The current time (the station clock, which tests can drive).
time_t CurrentTime();
// The local calendar time of a value; false when the value cannot be converted.
bool ToLocalTm(time_t value, std::tm& out);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string ToDbDateText(time_t value);
// The inverse; empty for a text that is not such a date.
std::optional<time_t> FromDbDateText(std::string_view text);

} // namespace osprane
