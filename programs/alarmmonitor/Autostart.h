// Starting the alarm monitor with the desktop session: an autostart desktop entry
// ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart) whose Exec line starts the program. The
// program's path is written as one argument quoted by the desktop-entry rules, so a path with
// blanks, quotes, '$', '%' or backslashes starts the same program.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sirenta {

// The entry's file name, from the value name the setting has always had.
inline constexpr std::string_view kAutostartName = "EmergencyAutoRun";

// One argument of an Exec line: plain when it holds no reserved character, else in double quotes
// with '"', '`', '$' and '\' escaped by a backslash; then the string-value escape doubles every
// backslash, and '%' is written "%%" (a field code otherwise). None for an empty argument or one
// with a control character, which an entry cannot carry.
std::optional<std::string> QuoteExecArgument(std::string_view argument);

// The whole entry for the program; none when its path cannot be quoted.
std::optional<std::string> AutostartEntryText(std::string_view programPath);

// The entry's path in the autostart folder of the user; empty when no home folder is known (neither
// variable holds an absolute path): the entry then has no place of this user's alone.
std::filesystem::path AutostartEntryPath();

enum class AutostartResult {
    kDone,         // the folder now says what was asked
    kNoHomeFolder, // the entry cannot be written: no home folder is known
    kFailed,       // the path cannot be quoted, or the folder or the file could not be written
};

// Writes the entry (whole) or removes it. Without a home folder nothing is written anywhere else;
// removing then has nothing to do, as no entry of the program can exist.
AutostartResult SetAutostart(bool enable, std::string_view programPath);

} // namespace sirenta
