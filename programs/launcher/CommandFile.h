// The command file that other software writes for pexil: its first line names a site and a
// recorded moment, and becomes the "fdip," text that asks the client to find and play it.
#pragma once

#include "programs/common/commandport/CommandPortText.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace pexil {

class CommandFile {
public:
    // Where the other software leaves the command.
    static constexpr std::string_view kDefaultPath = "c:\\dvrcmd\\PEXIL.DAT";
    // Only this many characters of the first line count.
    static constexpr size_t kLineLimit = 133;
    // The fixed tail (separator, date, time, two-character field) is 23 characters; the site text
    // before it has at least 3.
    static constexpr size_t kTailLength = 23;
    static constexpr size_t kShortestLine = 26;
    // The client takes an "fdip," text of at most 135 characters: the site's address text (up to
    // 101 characters) after 34 characters of moment and options. A longer one it ignores.
    static constexpr size_t kLongestCommand = cmdport::kFdipMaxLength;

    enum class Status {
        Ok,
        CannotOpen,
        CannotRead,
        HoldsNul,      // a NUL byte would cut the line short
        LineTooLong,   // text runs on past kLineLimit characters
        LineTooShort,  // fewer than kShortestLine characters after trimming
        CommandTooLong // the command would pass kLongestCommand characters
    };

    // Reads the first line of the file (up to '\n' or the end), trimmed of white space at both
    // ends. Text past kLineLimit characters is refused rather than cut, since cutting it would move
    // the fixed tail; white space there is trimmed anyway and does no harm.
    static Status ReadFirstLine(const std::filesystem::path& path, std::string& line);

    // Splits a trimmed line from its end and formats the command. The fields are passed on as
    // text, unchecked: the client reads them by position.
    static Status MakeCommand(std::string_view line, std::string& command);

    // Both of the above.
    static Status Load(const std::filesystem::path& path, std::string& command);

    // One line for the user on what went wrong.
    static std::string Describe(Status status, const std::filesystem::path& path);
};

} // namespace pexil
