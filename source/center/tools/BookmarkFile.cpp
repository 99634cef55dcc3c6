/*
 * Turns a bookmark file's bytes into a list of entries and back, and keeps such a list in order of
 * its time texts. Reading loads the whole file first and then cuts it into lines; writing builds
 * the whole text first and hands it over in one call. Times stay text in the list: AddBookmark
 * compares them as strings, which agrees with time order because FormatBookmarkTime pads its
 * fields with zeros.
 */
#include "source/center/tools/BookmarkFile.h"

#include "platform/base/FileWrite.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr std::string_view kMarker = "[BOOKMARK]";
constexpr std::string_view kTime = "TIME=";
constexpr std::string_view kDesc = "DESC=";

// Reads a number from at most length characters, starting at the given position. The first test is
// needed because substr throws when the position lies past the end. In "2024/03/05-07:08:00",
// position 5 with length 2 gives "03", so 3.
int Decimal(std::string_view text, size_t at, size_t length) {
    if (at >= text.size())
        return 0;
    // As the old reading did: leading blanks, a sign, then digits up to the first other character.
    std::string_view s = text.substr(at, length);
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    int value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

} // namespace

bool ReadBookmarkFile(const std::filesystem::path& file, std::vector<BOOKMARK_ENTRY>& list) {
    list.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return false;
    BOOKMARK_ENTRY* current = nullptr;
    size_t start = 0;
    for (size_t end = bytes.find('\n'); end != std::string::npos;
         start = end + 1, end = bytes.find('\n', start)) {
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        if (line.starts_with(kMarker)) {
            list.emplace_back();
            // Taken anew after each marker, since a growing vector may move its entries and leave
            // an older pointer dangling.
            current = &list.back();
        } else if (current && line.starts_with(kTime)) {
            current->time = std::string(line.substr(kTime.size()));
        } else if (current && line.starts_with(kDesc)) {
            current->desc = std::string(line.substr(kDesc.size()));
        }
    }
    return true;
}

std::string FormatBookmarkFile(const std::vector<BOOKMARK_ENTRY>& list) {
    std::string out;
    for (const BOOKMARK_ENTRY& entry : list) {
        std::string desc = entry.desc.substr(0, kBookmarkDescMax);
        for (char& c : desc)
            if (c == '\r' || c == '\n')
                c = ' ';
        // The time gets the same cleaning but no cut: a line end inside it would start a new line
        // when the file is read back.
        std::string time = entry.time;
        for (char& c : time)
            if (c == '\r' || c == '\n')
                c = ' ';
        out += std::string(kMarker) + "\r\n" + std::string(kTime) + time + "\r\n" + std::string(kDesc) +
               desc + "\r\n\r\n";
    }
    out += "\r\n";
    return out;
}

bool WriteBookmarkFile(const std::filesystem::path& file, const std::vector<BOOKMARK_ENTRY>& list) {
    return plat::ReplaceFileContents(file, FormatBookmarkFile(list), 0644);
}

std::string FormatBookmarkTime(int year, int month, int day, int hour, int minute) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4d/%.2d/%.2d-%.2d:%.2d:%.2d", year, month, day, hour, minute, 0);
    return text;
}

BookmarkTimeFields ParseBookmarkTime(std::string_view text) {
    text = text.substr(0, 255);
    return {Decimal(text, 0, 4), Decimal(text, 5, 2), Decimal(text, 8, 2), Decimal(text, 11, 2),
            Decimal(text, 14, 2)};
}

// Expects the rows that have a time to be in ascending order already, because the scan stops at
// the first greater one. With rows at 10:00 and 10:05 of one day, adding 10:03 passes the first,
// meets the greater second and goes in at index 1.
BookmarkAdd AddBookmark(std::vector<BOOKMARK_ENTRY>& list, const std::string& time, size_t& index) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].time.empty())
            continue;
        const int order = time.compare(list[i].time);
        if (order == 0) {
            index = i;
            return BookmarkAdd::kDuplicate;
        }
        if (order < 0) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), BOOKMARK_ENTRY{time, {}});
            index = i;
            return BookmarkAdd::kInserted;
        }
    }
    list.push_back(BOOKMARK_ENTRY{time, {}});
    index = list.size() - 1;
    return BookmarkAdd::kAppended;
}
