// The site's logs as the log viewer reads them: the log list (loglist.ini: one section per month
// folder of the site, its values the day files), the day files (one section per entry, named by
// the entry's time in seconds since 1970, keys "name", "msg" and "memo"), the order of the tree's
// months and days, and the line of the export file. Names from the site become local paths only
// when they have the form the site's log writer gives them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace users {

struct LOG_DAY {
    std::string text; // "2004-01-15"
    std::string file; // "lg15012004.log"
};

struct LOG_MONTH {
    std::string text;          // "2004-january"
    std::string section;       // "january2004.logs"
    std::vector<LOG_DAY> days; // newest first
};

struct LOG_ENTRY {
    int32_t time = 0; // the section name read as a number
    std::string section;
    std::string user;
    std::string text;
    std::string comment;
};

// A month section: letters, four digits and ".logs" (after lower-casing, as the store reads it).
bool IsLogMonthSection(std::string_view name);
// A day file: "lg", two-digit day, two-digit month, four-digit year, ".log".
bool IsLogDayFile(std::string_view name);
// "january2004.logs" gives "2004-january"; "lg15012004.log" gives "2004-01-15".
std::string LogMonthText(std::string_view section);
std::string LogDayText(std::string_view file);
// The ordering key of a month text: its year and its month number ("2004" + "01"), or the
// lower-cased month name when it is not an English month name.
std::string LogMonthKey(std::string_view monthText);

// The log list at path, months newest first (byte-wise greater key first), days newest first.
// Sections and day names of another form are left out. Empty when the file cannot be read.
std::vector<LOG_MONTH> ReadLogList(const std::filesystem::path& path);
// The time an entry's section names: its decimal text exactly as "%d" writes it (no sign but a
// leading '-', no leading zero, no blank, within 32 bits); none for any other name.
std::optional<int32_t> LogEntryTime(std::string_view section);
// The entries of a day file in file order; empty when it cannot be read. Sections whose name is
// no entry time (LogEntryTime) are not entries and are left out; they stay in the file. The site
// logs each entry under its own second: a later section on a time already taken is left out, and
// no file yields more entries than the longest day has seconds (a day whose clocks go back, every
// second of its repeated hour kept), so a hostile file cannot fill memory.
std::vector<LOG_ENTRY> ReadDayLog(const std::filesystem::path& path);
// Stores comment as the "memo" of the entry whose section is time (as "%d"), making the section
// when missing, and writes the file back; false when it could not be read or written.
bool StoreLogComment(const std::filesystem::path& path, int32_t time, std::string_view comment);

// The local day file of a month section and day file below the logs folder; none when either
// name is not of its form.
std::optional<std::filesystem::path> DayLogPath(const std::filesystem::path& logsFolder,
                                                std::string_view section, std::string_view file);

// One line of the export file: user, time and entry right-aligned in 10, 10 and 30 characters with
// two blanks after each of the first two and nine after the third, the comment, CR LF.
std::string FormatLogExportLine(std::string_view user, std::string_view time, std::string_view entry,
                                std::string_view comment);

// The site's zone offset (seconds to add to a UTC time) from the 16-byte clock block of the login
// answer: its local fields less its time value. None when the block gives no real date.
std::optional<int64_t> SiteZoneOffset(const uint8_t block[16]);
// The entry time as the site's clock shows it, "%H:%M:%S".
std::string FormatLogTime(int32_t time, int64_t zoneOffset);

} // namespace users
