// The bookmarks of a site: moments of its recorded video, each a time text of one-minute
// resolution in the site's local time and a description, kept in Bookmark.vbk of the site folder
// and on the site. The file is text with CR LF line ends: for each bookmark "[BOOKMARK]",
// "TIME=<time>", "DESC=<description>" and an empty line, then one more empty line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kBookmarkFileName = "Bookmark.vbk";
// A description holds at most this many characters in the file.
inline constexpr size_t kBookmarkDescMax = 511;

struct BOOKMARK_ENTRY {
    std::string time; // "YYYY/MM/DD-hh:mm:00"
    std::string desc;
    bool operator==(const BOOKMARK_ENTRY&) const = default;
};

// Reads the file into the list in file order (nothing sorted). A marker counts only at the start
// of a line: "[BOOKMARK]" starts a bookmark, "TIME=" and "DESC=" set the current one's fields (a
// second of either replaces the first); lines before the first bookmark, other lines and a last
// line without its line end are ignored. False, with the list empty, when the file is missing or
// cannot be read.
bool ReadBookmarkFile(const std::filesystem::path& file, std::vector<BOOKMARK_ENTRY>& list);
// The file's bytes for the list: descriptions cut to 511 characters, their line ends turned into
// blanks, so no description can break the file.
std::string FormatBookmarkFile(const std::vector<BOOKMARK_ENTRY>& list);
// Replaces the file whole with the list; false when it cannot be written (the old file stays).
bool WriteBookmarkFile(const std::filesystem::path& file, const std::vector<BOOKMARK_ENTRY>& list);

// "%.4d/%.2d/%.2d-%.2d:%.2d:00".
std::string FormatBookmarkTime(int year, int month, int day, int hour, int minute);
// Year, month, day, hour and minute read as decimal numbers at 0, 5, 8, 11 and 14 (a field that
// is no number reads as 0; a text too short for a field leaves it 0).
struct BookmarkTimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
BookmarkTimeFields ParseBookmarkTime(std::string_view text);

// Puts a bookmark of the time into the list sorted by time text: before the first row whose time
// is greater (rows with an empty time are passed over), else at the end. kDuplicate, with nothing
// added, when a row has that time already. index is where it went.
enum class BookmarkAdd { kInserted, kAppended, kDuplicate };
BookmarkAdd AddBookmark(std::vector<BOOKMARK_ENTRY>& list, const std::string& time, size_t& index);
