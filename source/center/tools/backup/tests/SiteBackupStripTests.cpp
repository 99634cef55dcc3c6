// The top bar's strip of a site's own backup keeps what the report says when it is short of room:
// the reason wraps under or beside the headline, names are cut before words, and a cut end is
// marked after a whole word. Measured here one pixel per character, so a row's room is its
// number of characters.
#include "source/center/tools/backup/SiteBackupStrip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using backup::FitSiteBackupStrip;
using backup::SiteBackupReport;
using backup::StripRows;

int Chars(const std::string& text) {
    return static_cast<int>(text.size());
}

constexpr const char* kReason = "Nothing was recorded on %s between 2024/05/06 10:00 and 10:03.\n"
                                "The nearest recording runs from 2024/05/06 09:00 to 10:03.";

SiteBackupReport Failed(const std::string& site) {
    std::string why = kReason;
    why.replace(why.find("%s"), 2, site);
    return {"Backup of " + site + " failed:", why, {}, true, {site, "/station/drives/e/vdb/backup/SET"}};
}

TEST(SiteBackupStripTest, EachReportKeepsItsSenseInTheRowsItIsGiven) {
    const std::string folder = "/home/operator/.local/share/dizude/drives/e/vdb/backup/"
                               "{5EEDF00D-1234-4321-0908-070605040302}";
    struct Case {
        const char* what;
        SiteBackupReport report;
        int room;
        StripRows expected;
    };
    const std::vector<Case> cases = {
        {"lines that fit stay as they are",
         {"Backup of DEM started", "to /e/vdb", {}, false, {"DEM", "/e/vdb"}},
         60,
         {{"Backup of DEM started", "to /e/vdb"}, true}},
        {"both sentences fit under the headline",
         Failed("DEM"),
         130,
         {{"Backup of DEM failed:",
           "Nothing was recorded on DEM between 2024/05/06 10:00 and 10:03. The nearest recording runs from "
           "2024/05/06 09:00 to 10:03."},
          true}},
        {"the first sentence flows on from the headline; the second waits for the box",
         Failed("DEM"),
         53,
         {{"Backup of DEM failed: Nothing was recorded on DEM", "between 2024/05/06 10:00 and 10:03."},
          false}},
        {"a long site name is cut, never the words around it",
         Failed("NORTHERN-WAREHOUSE-DEPOT-7"),
         53,
         {{"Backup of NORTHE...POT-7 failed: Nothing was recorded",
           "on NORTHE...POT-7 between 2024/05/06 10:00 and 10:03."},
          false}},
        {"a long folder is cut in its middle and keeps its end",
         {"Backup of SA started", "to " + folder, {}, false, {"SA", folder}},
         60,
         {{"Backup of SA started", "to /home/operator/.local/share...234-4321-0908-070605040302}"}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StripRows rows = FitSiteBackupStrip(c.report, 2, c.room, Chars);
        EXPECT_EQ(rows.rows, c.expected.rows);
        EXPECT_EQ(rows.headlineAlone, c.expected.headlineAlone);
        for (const std::string& row : rows.rows)
            EXPECT_LE(Chars(row), c.room) << row;
    }
}

// Where even the shortest names leave too little room, the text is cut at its end after a whole
// word: what is shown is the report's own start, never its start joined to another part's end.
TEST(SiteBackupStripTest, TooLittleRoomCutsTheEndAfterAWholeWord) {
    const SiteBackupReport report = Failed("NORTHERN-WAREHOUSE-DEPOT-7");
    for (int room : {40, 30, 24}) {
        SCOPED_TRACE(room);
        const StripRows rows = FitSiteBackupStrip(report, 2, room, Chars);
        ASSERT_EQ(rows.rows.size(), 2u);
        EXPECT_FALSE(rows.headlineAlone);
        std::string shown;
        for (const std::string& row : rows.rows) {
            EXPECT_LE(Chars(row), room) << row;
            shown += (shown.empty() ? "" : " ") + row;
        }
        ASSERT_TRUE(shown.ends_with("...")) << shown;
        shown.resize(shown.size() - 3);
        // The shown words are the first words of the headline and the reason, names cut alike.
        const std::string whole = "Backup of NO...-7 failed: Nothing was recorded on NO...-7 between "
                                  "2024/05/06 10:00 and 10:03.";
        EXPECT_TRUE(whole.starts_with(shown)) << shown;
        EXPECT_TRUE(whole.size() == shown.size() || whole[shown.size()] == ' ') << "cut after a whole word";
    }
}

} // namespace
