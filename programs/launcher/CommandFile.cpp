/*
 * Turns the first line of a file into one command text. Load runs ReadFirstLine and then
 * MakeCommand, stopping at the first status that is not Ok, and Describe words a status for the
 * user. The site text varies in length, so the line is split from its end, which is why it must
 * arrive whole and trimmed. The output string is cleared first and filled only on success, so a
 * failure leaves it empty.
 */
#include "programs/launcher/CommandFile.h"

#include <cstdio>
#include <memory>

namespace pexil {

namespace {

// The white space that trimming removes.
bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsBlank(static_cast<unsigned char>(text[begin])))
        ++begin;
    // The end stops at begin, so a text of nothing but blanks gives an empty view.
    size_t end = text.size();
    while (end > begin && IsBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

struct FileCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The tail fields, as offsets back from the end of the line and lengths, in the order the command
// carries them: year, month, day, hour, minute, second and the two-character field.
struct TailField {
    size_t back;
    size_t length;
};
// For "Abc 2024-05-06 07:08:09 XY", 26 characters long, {22, 4} starts at 4 and gives "2024", {17,
// 2} starts at 9 and gives "05", and {2, 2} gives "XY". The characters between the fields are
// skipped unread. The command becomes "fdip,2024,05,06,07,08,09,XY,000,a,Abc".
constexpr TailField kTailFields[] = {{22, 4}, {17, 2}, {14, 2}, {11, 2}, {8, 2}, {5, 2}, {2, 2}};

// What follows the tail fields: thousandths "000" and option "a", then the site text.
constexpr std::string_view kCommandWord = "fdip,";
constexpr std::string_view kFixedOptions = "000,a,";

} // namespace

CommandFile::Status CommandFile::ReadFirstLine(const std::filesystem::path& path, std::string& line) {
    line.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return Status::CannotOpen;
    std::string raw;
    raw.reserve(kLineLimit);
    for (int c = std::getc(file.get()); c != EOF && c != '\n'; c = std::getc(file.get())) {
        if (c == '\0')
            return Status::HoldsNul;
        // Blanks at the front count towards the limit as well, since trimming comes later. Past
        // the limit blanks are dropped, and the first other character refuses the line.
        if (raw.size() < kLineLimit)
            raw.push_back(static_cast<char>(c));
        else if (!IsBlank(c))
            return Status::LineTooLong;
    }
    // getc answers EOF for a read error as well as for the end of the file; without this test a
    // line cut off by an error would pass as whole.
    if (std::ferror(file.get()))
        return Status::CannotRead;
    line = Trim(raw);
    return Status::Ok;
}

CommandFile::Status CommandFile::MakeCommand(std::string_view line, std::string& command) {
    command.clear();
    const size_t n = line.size();
    // Keeps the offsets below inside the line: they are unsigned, so a shorter line would make the
    // subtractions wrap.
    if (n < kShortestLine)
        return Status::LineTooShort;
    const std::string_view site = line.substr(0, n - kTailLength);
    std::string text(kCommandWord);
    for (const TailField& field : kTailFields) {
        text.append(line.substr(n - field.back, field.length));
        text.push_back(',');
    }
    text.append(kFixedOptions);
    text.append(site);
    // Moment and options take 34 characters, so a site of 101 makes 135 and passes, while one of
    // 102 is refused here although its line of 125 is within kLineLimit.
    if (text.size() > kLongestCommand)
        return Status::CommandTooLong;
    command = std::move(text);
    return Status::Ok;
}

CommandFile::Status CommandFile::Load(const std::filesystem::path& path, std::string& command) {
    command.clear();
    std::string line;
    if (Status status = ReadFirstLine(path, line); status != Status::Ok)
        return status;
    return MakeCommand(line, command);
}

std::string CommandFile::Describe(Status status, const std::filesystem::path& path) {
    const std::string name = path.string();
    switch (status) {
    case Status::Ok:
        return "command read from " + name;
    case Status::CannotOpen:
        return "cannot open the command file " + name;
    case Status::CannotRead:
        return "cannot read the command file " + name;
    case Status::HoldsNul:
        return "the first line of " + name + " holds a NUL byte";
    case Status::LineTooLong:
        return "the first line of " + name + " is longer than " + std::to_string(kLineLimit) + " characters";
    case Status::LineTooShort:
        return "the first line of " + name + " is shorter than " + std::to_string(kShortestLine) +
               " characters";
    case Status::CommandTooLong:
        return "the site text in " + name + " makes a command longer than the " +
               std::to_string(kLongestCommand) + " characters the client accepts";
    }
    // Reached only by a value outside the enum, as each named status returns above.
    return "the command file " + name + " cannot be used";
}

} // namespace pexil
