#include "source/center/users/SiteLog.h"

#include "platform/base/FileLookup.h"
#include "source/center/common/IniStore.h"
#include "source/center/users/SiteDateTime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace users {
namespace {

constexpr std::string_view kMonthSuffix = ".logs";
constexpr std::string_view kDayPrefix = "lg";
constexpr std::string_view kDaySuffix = ".log";
// The most entries a day file yields: one for each second of the longest day, one whose clocks
// go back by as much as two hours (the site logs each entry under its own second, and a day that
// repeats an hour has that many more seconds than the 86,400 of others).
constexpr size_t kMaxDayEntries = 86400 + 2 * 3600;

struct MonthNumber {
    std::string_view name;
    std::string_view number;
};
constexpr std::array<MonthNumber, 12> kMonthNumbers{{
    {"january", "01"},
    {"february", "02"},
    {"march", "03"},
    {"april", "04"},
    {"may", "05"},
    {"june", "06"},
    {"july", "07"},
    {"august", "08"},
    {"september", "09"},
    {"october", "10"},
    {"november", "11"},
    {"december", "12"},
}};

bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

std::optional<int32_t> LogEntryTime(std::string_view section) {
    int32_t time = 0;
    const char* end = section.data() + section.size();
    const auto [stop, error] = std::from_chars(section.data(), end, time);
    if (error != std::errc() || stop != end || std::to_string(time) != section)
        return std::nullopt;
    return time;
}

bool IsLogMonthSection(std::string_view name) {
    if (!name.ends_with(kMonthSuffix))
        return false;
    name.remove_suffix(kMonthSuffix.size());
    if (name.size() < 5)
        return false;
    const std::string_view month = name.substr(0, name.size() - 4);
    return AllDigits(name.substr(name.size() - 4)) &&
           std::all_of(month.begin(), month.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool IsLogDayFile(std::string_view name) {
    if (!name.starts_with(kDayPrefix) || !name.ends_with(kDaySuffix))
        return false;
    const std::string_view digits =
        name.substr(kDayPrefix.size(), name.size() - kDayPrefix.size() - kDaySuffix.size());
    return digits.size() == 8 && AllDigits(digits);
}

std::string LogMonthText(std::string_view section) {
    const size_t dot = section.find('.');
    if (dot == std::string_view::npos || dot < 4)
        return {};
    return std::string(section.substr(dot - 4, 4)) + "-" + std::string(section.substr(0, dot - 4));
}

std::string LogDayText(std::string_view file) {
    const size_t dot = file.find('.');
    if (dot == std::string_view::npos || dot < 8)
        return {};
    return std::string(file.substr(dot - 4, 4)) + "-" + std::string(file.substr(dot - 6, 2)) + "-" +
           std::string(file.substr(dot - 8, 2));
}

std::string LogMonthKey(std::string_view monthText) {
    const size_t dash = monthText.find('-');
    const std::string_view year = monthText.substr(0, dash);
    const std::string month =
        dash == std::string_view::npos ? std::string() : Lower(monthText.substr(dash + 1));
    const auto known = std::find_if(kMonthNumbers.begin(), kMonthNumbers.end(),
                                    [&](const MonthNumber& m) { return m.name == month; });
    return std::string(year) + (known != kMonthNumbers.end() ? std::string(known->number) : month);
}

std::vector<LOG_MONTH> ReadLogList(const std::filesystem::path& path) {
    std::vector<LOG_MONTH> months;
    CIniStore store(path.string());
    if (!store.ReadFile())
        return months;
    for (int s = 0; s < store.GetSectionCount(); ++s) {
        const std::string section = store.GetSectionName(s);
        // Only names of the site's own form become folders here.
        if (!IsLogMonthSection(section))
            continue;
        LOG_MONTH month{LogMonthText(section), section, {}};
        const int count = store.GetValueCount(section);
        for (int v = 0; v < count; ++v) {
            const std::string file = store.GetValueAt(section, v);
            if (IsLogDayFile(file))
                month.days.push_back({LogDayText(file), file});
        }
        std::stable_sort(month.days.begin(), month.days.end(),
                         [](const LOG_DAY& a, const LOG_DAY& b) { return a.text > b.text; });
        months.push_back(std::move(month));
    }
    std::stable_sort(months.begin(), months.end(), [](const LOG_MONTH& a, const LOG_MONTH& b) {
        return LogMonthKey(a.text) > LogMonthKey(b.text);
    });
    return months;
}

std::vector<LOG_ENTRY> ReadDayLog(const std::filesystem::path& path) {
    std::vector<LOG_ENTRY> entries;
    CIniStore store(path.string());
    if (!store.ReadFile())
        return entries;
    // The site logs a day's entries each under its own second, so a section on a second already
    // taken is no further entry, and a file with more entries than a day has seconds is no day's
    // log: its further entries would only fill memory. The seconds are told apart whole, not by
    // their time of day, so the hour that comes twice when the clocks go back keeps both passes.
    std::unordered_set<int32_t> taken;
    for (int s = 0; s < store.GetSectionCount() && entries.size() < kMaxDayEntries; ++s) {
        LOG_ENTRY entry;
        entry.section = store.GetSectionName(s);
        // A comment goes back to the section named by the entry's time, so only a section named
        // exactly as that time is written ("%d") is an entry: "0012" or "12abc" would have their
        // comment stored under "12", beside them.
        const std::optional<int32_t> time = LogEntryTime(entry.section);
        if (!time || !taken.insert(*time).second)
            continue;
        entry.time = *time;
        entry.user = store.GetValueAtIndex(s, "name");
        entry.text = store.GetValueAtIndex(s, "msg");
        entry.comment = store.GetValueAtIndex(s, "memo");
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool StoreLogComment(const std::filesystem::path& path, int32_t time, std::string_view comment) {
    CIniStore store(path.string());
    if (!store.ReadFile())
        return false;
    if (!store.SetValue(std::to_string(time), "memo", comment, true))
        return false;
    return store.WriteFile();
}

std::optional<std::filesystem::path> DayLogPath(const std::filesystem::path& logsFolder,
                                                std::string_view section, std::string_view file) {
    if (!IsLogMonthSection(section) || !IsLogDayFile(file))
        return std::nullopt;
    const auto month = plat::SafeJoin(logsFolder, section);
    if (!month)
        return std::nullopt;
    return plat::SafeJoin(*month, file);
}

std::string FormatLogExportLine(std::string_view user, std::string_view time, std::string_view entry,
                                std::string_view comment) {
    const auto pad = [](std::string_view text, size_t width) {
        return text.size() >= width ? std::string(text)
                                    : std::string(width - text.size(), ' ') + std::string(text);
    };
    return pad(user, 10) + "  " + pad(time, 10) + "  " + pad(entry, 30) + "         " + std::string(comment) +
           "\r\n";
}

std::optional<int64_t> SiteZoneOffset(const uint8_t block[16]) {
    if (!block)
        return std::nullopt;
    const int32_t value = static_cast<int32_t>(block[0] | block[1] << 8 | block[2] << 16 |
                                               static_cast<uint32_t>(block[3]) << 24);
    const CSiteDateTime local(block[4] | block[5] << 8, block[6], block[7], block[8], block[9], block[10]);
    if (!local.IsValid())
        return std::nullopt;
    return local.ToSeconds() - value;
}

std::string FormatLogTime(int32_t time, int64_t zoneOffset) {
    const CSiteDateTime local = CSiteDateTime::FromSeconds(static_cast<int64_t>(time) + zoneOffset);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.GetHour(), local.GetMinute(), local.GetSecond());
    return text;
}

} // namespace users
