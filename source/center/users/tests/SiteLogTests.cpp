// The site's logs as the viewer reads them: the month and day order of the log list, the names
// that may become local paths, the day file's entries and comments, the export line and the
// site's clock.
#include "source/center/users/SiteLog.h"

#include "source/center/common/IniStore.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SiteLogTest : public ::testing::Test {
protected:
    fs::path Logs() const { return station.Root() / "logs"; }
    void WriteList(const std::vector<std::pair<std::string, std::vector<std::string>>>& sections) const {
        fs::create_directories(Logs());
        CIniStore list((Logs() / "loglist.ini").string());
        for (const auto& [section, days] : sections)
            for (size_t i = 0; i < days.size(); ++i)
                list.SetValue(section, "file" + std::to_string(i), days[i], true);
        ASSERT_TRUE(list.WriteFile());
    }
    testing_support::TempStation station;
};

std::vector<std::string> MonthTexts(const std::vector<users::LOG_MONTH>& months) {
    std::vector<std::string> texts;
    for (const auto& m : months)
        texts.push_back(m.text);
    return texts;
}

TEST_F(SiteLogTest, MonthsAndDaysStandNewestFirst) {
    WriteList({{"december2003.logs", {"lg02122003.log"}},
               {"January2004.logs", {"lg02012004.log", "lg15012004.log", "lg09012004.log"}},
               {"janvier2004.logs", {"lg03012004.log"}},
               {"march2003.logs", {"lg05032003.log"}}});
    const auto months = users::ReadLogList(Logs() / "loglist.ini");
    EXPECT_EQ(MonthTexts(months),
              (std::vector<std::string>{"2004-janvier", "2004-january", "2003-december", "2003-march"}))
        << "an unknown month name keeps its name in its key and stands above the known ones";
    ASSERT_EQ(months[1].days.size(), 3u);
    EXPECT_EQ(months[1].section, "january2004.logs");
    EXPECT_EQ(months[1].days[0].text, "2004-01-15");
    EXPECT_EQ(months[1].days[0].file, "lg15012004.log");
    EXPECT_EQ(months[1].days[2].text, "2004-01-02");
    EXPECT_TRUE(users::ReadLogList(Logs() / "missing.ini").empty());
}

TEST_F(SiteLogTest, OnlyNamesOfTheSitesFormBecomePaths) {
    WriteList({{"../../escape2004.logs", {"lg01012004.log"}},
               {"may2004.logs",
                {"../../../evil.log", "lg01052004.log", "lg1052004.log", "/abs/lg01052004.log",
                 "lg01052004.log.txt"}},
               {"2004.logs", {"lg01012004.log"}},
               {"june2004", {"lg01062004.log"}}});
    const auto months = users::ReadLogList(Logs() / "loglist.ini");
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0].section, "may2004.logs");
    ASSERT_EQ(months[0].days.size(), 1u);
    EXPECT_EQ(months[0].days[0].file, "lg01052004.log");

    struct Case {
        const char* section;
        const char* file;
        bool made;
    };
    const Case cases[] = {
        {"may2004.logs", "lg01052004.log", true},
        {"..", "lg01052004.log", false},
        {"may2004.logs", "..", false},
        {"a/b2004.logs", "lg01052004.log", false},
        {"may2004.logs", "lg0105200x.log", false},
    };
    for (const Case& c : cases) {
        const auto path = users::DayLogPath(Logs(), c.section, c.file);
        EXPECT_EQ(path.has_value(), c.made) << c.section << " " << c.file;
        if (path) {
            EXPECT_EQ(*path, Logs() / c.section / c.file);
        }
    }
}

TEST_F(SiteLogTest, DayEntriesAndComments) {
    const fs::path day = Logs() / "may2004.logs" / "lg01052004.log";
    fs::create_directories(day.parent_path());
    {
        CIniStore file(day.string());
        file.SetValue("1083402000", "name", "admin", true);
        file.SetValue("1083402000", "msg", "login", true);
        file.SetValue("1083402060", "name", "guard", true);
        file.SetValue("1083402060", "msg", "logout", true);
        file.SetValue("1083402060", "memo", "checked", true);
        file.SetValue("garbage", "msg", "odd", true);
        ASSERT_TRUE(file.WriteFile());
    }
    auto entries = users::ReadDayLog(day);
    ASSERT_EQ(entries.size(), 2u) << "a section that is no number is no entry";
    EXPECT_EQ(entries[0].time, 1083402000);
    EXPECT_EQ(entries[0].user, "admin");
    EXPECT_EQ(entries[0].comment, "");
    EXPECT_EQ(entries[1].comment, "checked");

    ASSERT_TRUE(users::StoreLogComment(day, 1083402000, "Seen By Me"));
    ASSERT_TRUE(users::StoreLogComment(day, 77, "new"));
    entries = users::ReadDayLog(day);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].comment, "seen by me") << "the store reads values back in lower case";
    EXPECT_EQ(entries[2].section, "77");
    EXPECT_FALSE(users::StoreLogComment(Logs() / "none.log", 1, "x"));
}

// Only a section named exactly as "%d" writes a time is an entry, so that the comment stored on
// an entry lands in that entry's own section: "0012" is no entry, lest its comment go to "12".
TEST_F(SiteLogTest, EntryTimesAreReadStrictlySoCommentsLandOnTheirOwnEntry) {
    const struct {
        const char* section;
        bool entry;
    } cases[] = {
        {"1083402000", true}, {"0012", false},       {"12abc", false},      {"-5", true},   {"+5", false},
        {" 7", false},        {"7 ", false},         {"0", true},           {"-0", false},  {"", false},
        {"2147483647", true}, {"2147483648", false}, {"-2147483648", true}, {"1e3", false},
    };
    const fs::path day = Logs() / "may2004.logs" / "lg02052004.log";
    fs::create_directories(day.parent_path());
    {
        CIniStore file(day.string());
        for (const auto& c : cases)
            file.SetValue(c.section, "msg", std::string("entry ") + c.section, true);
        ASSERT_TRUE(file.WriteFile());
    }
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(users::LogEntryTime(c.section).has_value(), c.entry) << '"' << c.section << '"';
        if (c.entry)
            expected.push_back(c.section);
    }
    const auto entries = users::ReadDayLog(day);
    std::vector<std::string> sections;
    for (const auto& entry : entries) {
        sections.push_back(entry.section);
        EXPECT_EQ(std::to_string(entry.time), entry.section);
    }
    ASSERT_EQ(sections, expected);
    for (const auto& entry : entries)
        ASSERT_TRUE(users::StoreLogComment(day, entry.time, "seen " + entry.section));
    CIniStore back(day.string());
    ASSERT_TRUE(back.ReadFile());
    EXPECT_EQ(back.GetSectionCount(), static_cast<int>(std::size(cases))) << "no section was made";
    for (const auto& c : cases)
        EXPECT_EQ(back.GetValue(c.section, "memo"), c.entry ? std::string("seen ") + c.section : "")
            << '"' << c.section << '"';
}

// The site logs each entry under its own second, whatever its time of day, and the reader takes no
// more entries than the longest day has seconds (one whose clocks go back by up to two hours:
// 93,600), so a file made to hold millions yields no more.
TEST_F(SiteLogTest, ADayFileGivesOneEntryForEachSecondAndNoMoreThanTheLongestDayHas) {
    constexpr int32_t kDay = 1083369600; // 2004-05-01 00:00 UTC
    const struct {
        std::string section;
        bool kept;
    } cases[] = {
        {std::to_string(kDay), true},
        {std::to_string(kDay + 5), true},
        {std::to_string(kDay + 86399), true},
        {std::to_string(kDay + 86400 + 5), true}, // the same time of day, another second
        {std::to_string(kDay - 86400), true},
        {"-5", true},
        {"0" + std::to_string(kDay + 5), false}, // no entry time: not an entry, nothing taken
    };
    const fs::path day = Logs() / "may2004.logs" / "lg01052004.log";
    fs::create_directories(day.parent_path());
    {
        CIniStore file(day.string());
        for (const auto& c : cases)
            file.SetValue(c.section, "msg", "at " + c.section, true);
        ASSERT_TRUE(file.WriteFile());
    }
    std::vector<std::string> expected;
    for (const auto& c : cases)
        if (c.kept)
            expected.push_back(c.section);
    std::vector<std::string> sections;
    for (const auto& entry : users::ReadDayLog(day)) {
        sections.push_back(entry.section);
        EXPECT_EQ(entry.text, "at " + entry.section);
    }
    EXPECT_EQ(sections, expected);

    // Three days' worth of distinct times in one file: the longest day's worth of entries, in
    // file order.
    const fs::path flood = Logs() / "may2004.logs" / "lg02052004.log";
    {
        CIniStore file(flood.string());
        for (int32_t t = 0; t < 3 * 86400; ++t)
            file.SetValue(std::to_string(kDay + t), "msg", "m", true);
        ASSERT_TRUE(file.WriteFile());
    }
    const auto entries = users::ReadDayLog(flood);
    ASSERT_EQ(entries.size(), 93600u);
    EXPECT_EQ(entries.front().time, kDay);
    EXPECT_EQ(entries.back().time, kDay + 93599);
}

// The day the clocks go back has 25 hours, and the site logs through all of them: every entry of
// that day is listed, both passes of the repeated hour among them (each clock reading from 02:00
// to 02:59 twice), the first hour and the last alike.
TEST_F(SiteLogTest, EveryEntryOfTheDayTheClocksGoBackIsListed) {
    testing_support::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto localMidnight = [](int year, int month, int day) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_isdst = -1;
        return static_cast<int32_t>(std::mktime(&tm));
    };
    const int32_t start = localMidnight(2004, 10, 31), end = localMidnight(2004, 11, 1);
    ASSERT_EQ(end - start, 25 * 3600) << "the zone's clocks go back on this day";
    const fs::path day = Logs() / "october2004.logs" / "lg31102004.log";
    fs::create_directories(day.parent_path());
    std::vector<int32_t> written;
    {
        CIniStore file(day.string());
        for (int32_t t = start; t < end; t += 60) {
            file.SetValue(std::to_string(t), "msg", "minute", true);
            written.push_back(t);
        }
        ASSERT_TRUE(file.WriteFile());
    }
    std::vector<int32_t> read;
    std::map<std::string, int> readings; // clock reading ("%H:%M") and how often it came
    for (const auto& entry : users::ReadDayLog(day)) {
        read.push_back(entry.time);
        const std::time_t time = entry.time;
        std::tm local{};
        ASSERT_NE(localtime_r(&time, &local), nullptr);
        char text[8];
        std::strftime(text, sizeof text, "%H:%M", &local);
        ++readings[text];
    }
    EXPECT_EQ(read, written);
    EXPECT_EQ(readings.size(), 24u * 60);
    for (const auto& [clock, count] : readings)
        EXPECT_EQ(count, clock.starts_with("02:") ? 2 : 1) << clock;
}

TEST(SiteLogFormat, TheExportLineAndTheSitesClock) {
    const std::string line = users::FormatLogExportLine("admin", "09:30:00", "login", "");
    EXPECT_EQ(line, "     admin    09:30:00                           login         \r\n");
    EXPECT_EQ(line.size(), 65u);
    EXPECT_EQ(users::FormatLogExportLine(std::string(12, 'u'), "t", "e", "c"),
              std::string(12, 'u') + "           t  " + std::string(29, ' ') + "e         c\r\n")
        << "longer texts are written whole";

    // The login block: time value 1083402000 (2004-05-01 09:00:00 UTC) shown as 11:00:00 at the site.
    uint8_t block[16] = {};
    const uint32_t value = 1083402000u;
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(value >> (8 * i));
    block[4] = 2004 & 0xFF;
    block[5] = 2004 >> 8;
    block[6] = 5;
    block[7] = 1;
    block[8] = 11;
    const auto offset = users::SiteZoneOffset(block);
    ASSERT_TRUE(offset.has_value());
    EXPECT_EQ(*offset, 7200);
    EXPECT_EQ(users::FormatLogTime(1083402061, *offset), "11:01:01");
    EXPECT_EQ(users::FormatLogTime(1083402061, 0), "09:01:01");
    block[6] = 13;
    EXPECT_FALSE(users::SiteZoneOffset(block).has_value());
}

} // namespace
