// What the bookmark, text-data and PTZ tools read from a site: the bookmark file Bookmark.vbk, the
// server's list of text-data databases and the pattern-tour record. The first byte picks which, the
// rest is the input (for the list, its second byte the kind). Whatever the bytes, the bookmarks
// read are written and read again to the same list, the list gives only plain database names, and
// a pattern record is taken only whole and for a camera that exists.
#include "source/center/tools/BookmarkFile.h"
#include "source/center/tools/QtxTextData.h"
#include "source/center/tools/ptz/PtzPattern.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

// A field as the file keeps it: one line, at most limit characters.
std::string OneLine(std::string text, size_t limit) {
    if (text.size() > limit)
        text.resize(limit);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

void FuzzBookmarks(const uint8_t* data, size_t size) {
    const auto file = FuzzFolder() / kBookmarkFileName;
    if (!WriteInput(file, data, size))
        return;
    std::vector<BOOKMARK_ENTRY> list;
    Require(ReadBookmarkFile(file, list));
    for (auto& entry : list) {
        ParseBookmarkTime(entry.time);
        entry.time = OneLine(entry.time, entry.time.size());
        entry.desc = OneLine(entry.desc, kBookmarkDescMax);
    }
    const auto back = FuzzFolder() / "Bookmark.back";
    Require(WriteBookmarkFile(back, list));
    std::vector<BOOKMARK_ENTRY> again;
    Require(ReadBookmarkFile(back, again));
    Require(again == list);
    size_t index = 0;
    const size_t before = list.size();
    const BookmarkAdd added = AddBookmark(list, FormatBookmarkTime(2026, 12, 15, 10, 30), index);
    Require(index < list.size() && list.size() == before + (added == BookmarkAdd::kDuplicate ? 0 : 1));
}

void FuzzServerList(const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    const qtx::ServerList list =
        qtx::ParseServerList(data[0] % 6, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    for (const auto& name : list.names) {
        Require(!name.empty() && name.find('`') == std::string::npos);
        Require(name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "..");
    }
}

void FuzzPattern(const uint8_t* data, size_t size) {
    PTZ_PATTERN_REPORT report{};
    if (!ParsePatternRecord(data, size, report))
        return;
    Require(size >= sizeof(PTZ_PATTERN_RECORD));
    Require(report.camera >= 1 && report.camera <= kPtzPatternCameras);
    Require(report.siteId.size() <= kPtzPatternSiteIdSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzBookmarks, FuzzServerList, FuzzPattern};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
