/*
 * Turns starting with the desktop session on or off by writing or removing one desktop entry file
 * in the user's autostart folder. SetAutostart finds the path first, then builds the text through
 * AutostartEntryText, which quotes the program path with QuoteExecArgument. A program path that
 * cannot be quoted travels up as nullopt and ends as kFailed before anything is written.
 */
#include "programs/alarmmonitor/Autostart.h"

#include "platform/base/FileWrite.h"

#include <cstdlib>
#include <system_error>

namespace sirenta {
namespace {

// The characters that make an argument need quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// The characters escaped by a backslash inside the quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

} // namespace

// Two passes whose order matters, because the second also doubles the backslashes the first added:
// /a$b becomes "/a\$b" and then "/a\\$b", and a single backslash ends as four.
std::optional<std::string> QuoteExecArgument(std::string_view argument) {
    if (argument.empty())
        return std::nullopt;
    bool needsQuotes = false;
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and get refused as control
    // characters.
    for (unsigned char c : argument) {
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        if (kReserved.find(static_cast<char>(c)) != std::string_view::npos)
            needsQuotes = true;
    }
    // The quoting rule first.
    std::string quoted;
    if (needsQuotes)
        quoted.push_back('"');
    for (char c : argument) {
        if (needsQuotes && kEscapedInQuotes.find(c) != std::string_view::npos)
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    if (needsQuotes)
        quoted.push_back('"');
    // Then the escapes of a string value and of the field codes.
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value.push_back(c);
    }
    return value;
}

std::optional<std::string> AutostartEntryText(std::string_view programPath) {
    const std::optional<std::string> exec = QuoteExecArgument(programPath);
    if (!exec)
        return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Sirenta\n"
           "Comment=Alarm monitor of the station\n"
           "Exec=" +
           *exec +
           "\n"
           "Terminal=false\n";
}

std::filesystem::path AutostartEntryPath() {
    std::filesystem::path folder;
    // An empty or relative value is passed over and HOME is tried next.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        folder = std::filesystem::path(home) / ".config";
    else
        return {}; // a shared folder would let anyone put a program in the entry's place
    return folder / "autostart" / (std::string(kAutostartName) + ".desktop");
}

AutostartResult SetAutostart(bool enable, std::string_view programPath) {
    const std::filesystem::path path = AutostartEntryPath();
    // With no folder there is no entry to remove, so switching off still succeeds.
    if (path.empty())
        return enable ? AutostartResult::kNoHomeFolder : AutostartResult::kDone;
    std::error_code ec;
    if (!enable) {
        // Removing a file that is not there sets no error, so switching off twice gives kDone.
        std::filesystem::remove(path, ec);
        return ec ? AutostartResult::kFailed : AutostartResult::kDone;
    }
    const std::optional<std::string> text = AutostartEntryText(programPath);
    if (!text)
        return AutostartResult::kFailed;
    // ec is not checked here; if the folder could not be made, the write below fails and reports
    // it.
    std::filesystem::create_directories(path.parent_path(), ec);
    return plat::ReplaceFileContents(path, *text, 0644) ? AutostartResult::kDone : AutostartResult::kFailed;
}

} // namespace sirenta
