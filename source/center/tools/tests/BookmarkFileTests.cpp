#include "source/center/tools/BookmarkFile.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TempStation;

const std::vector<BOOKMARK_ENTRY> kTwo = {{"2024/03/09-14:05:00", "gate opened"},
                                          {"2024/03/10-08:00:00", ""}};

// Two bookmarks are nine lines with CR LF ends, and read back as the same two rows.
TEST(Bookmarks, TwoBookmarksAreNineLinesAndBack) {
    TempStation station;
    const auto file = station.Root() / kBookmarkFileName;
    ASSERT_TRUE(WriteBookmarkFile(file, kTwo));
    EXPECT_EQ(TempStation::ReadFile(file),
              "[BOOKMARK]\r\nTIME=2024/03/09-14:05:00\r\nDESC=gate opened\r\n\r\n"
              "[BOOKMARK]\r\nTIME=2024/03/10-08:00:00\r\nDESC=\r\n\r\n\r\n");
    std::vector<BOOKMARK_ENTRY> back;
    ASSERT_TRUE(ReadBookmarkFile(file, back));
    EXPECT_EQ(back, kTwo);

    ASSERT_TRUE(WriteBookmarkFile(file, {}));
    EXPECT_EQ(TempStation::ReadFile(file), "\r\n");
    ASSERT_TRUE(ReadBookmarkFile(file, back));
    EXPECT_TRUE(back.empty());
    EXPECT_FALSE(ReadBookmarkFile(station.Root() / "none.vbk", back));
}

// Reading: lines before the first marker are lost; markers count only at a line's start (blanks
// before "TIME=" make the line no TIME line); a second TIME replaces the first; a last line without
// its line end is ignored; LF alone ends a line too.
TEST(Bookmarks, ReadingRules) {
    TempStation station;
    const auto file =
        station.WriteFile("b.vbk", "TIME=2020/01/01-00:00:00\nDESC=lost\n"
                                   "[BOOKMARK]\r\n  TIME=2024/01/01-00:00:00\r\n"
                                   "TIME=2024/02/02-02:02:00\r\nDESC=a DESC=b\r\n\r\n"
                                   "x [BOOKMARK]\r\n"
                                   "[BOOKMARK] trailing\nTIME=2024/05/05-05:05:00\nDESC=no end");
    std::vector<BOOKMARK_ENTRY> list;
    ASSERT_TRUE(ReadBookmarkFile(file, list));
    EXPECT_EQ(list, (std::vector<BOOKMARK_ENTRY>{{"2024/02/02-02:02:00", "a DESC=b"},
                                                 {"2024/05/05-05:05:00", ""}}));
}

// A description cannot break the file: its line ends become blanks and it is cut to 511
// characters.
TEST(Bookmarks, DescriptionsCannotBreakTheFile) {
    const std::string longDesc(600, 'd');
    const std::string text = FormatBookmarkFile(
        {{"2024/03/09-14:05:00", "one\r\n[BOOKMARK]\nTIME=x"}, {"2024/03/09-15:00:00", longDesc}});
    TempStation station;
    const auto file = station.WriteFile("b.vbk", text);
    std::vector<BOOKMARK_ENTRY> list;
    ASSERT_TRUE(ReadBookmarkFile(file, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].desc, "one  [BOOKMARK] TIME=x");
    EXPECT_EQ(list[1].desc, std::string(511, 'd'));
}

// Times: seconds always 00; fields read back as numbers, a field that is no number as 0.
TEST(Bookmarks, TimeTexts) {
    EXPECT_EQ(FormatBookmarkTime(2024, 3, 9, 12, 34), "2024/03/09-12:34:00");
    const BookmarkTimeFields f = ParseBookmarkTime("2024/03/09-12:34:00");
    EXPECT_EQ(f.year, 2024);
    EXPECT_EQ(f.month, 3);
    EXPECT_EQ(f.day, 9);
    EXPECT_EQ(f.hour, 12);
    EXPECT_EQ(f.minute, 34);
    const BookmarkTimeFields bad = ParseBookmarkTime("20x4/ab/09");
    EXPECT_EQ(bad.year, 20);
    EXPECT_EQ(bad.month, 0);
    EXPECT_EQ(bad.day, 9);
    EXPECT_EQ(bad.hour, 0);
}

// Adding keeps the time order: before the first greater row, else at the end; a time already
// there is refused; rows with an empty time are passed over.
TEST(Bookmarks, AddKeepsOrderAndRefusesDuplicates) {
    std::vector<BOOKMARK_ENTRY> list = {
        {"", "blank"}, {"2024/03/09-14:05:00", "a"}, {"2024/03/10-08:00:00", "b"}};
    size_t at = 99;
    EXPECT_EQ(AddBookmark(list, "2024/01/01-00:00:00", at), BookmarkAdd::kInserted);
    EXPECT_EQ(at, 1u);
    EXPECT_EQ(AddBookmark(list, "2024/03/09-20:00:00", at), BookmarkAdd::kInserted);
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(AddBookmark(list, "2025/01/01-00:00:00", at), BookmarkAdd::kAppended);
    EXPECT_EQ(at, 5u);
    EXPECT_EQ(AddBookmark(list, "2024/03/09-14:05:00", at), BookmarkAdd::kDuplicate);
    EXPECT_EQ(at, 2u);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[4].desc, "b");
}

} // namespace
