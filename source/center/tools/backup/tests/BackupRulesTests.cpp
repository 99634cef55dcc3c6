// The backup dialogs' rules: the part-length list, the default AVI name, the AVI destination check,
// the layout gate, the period bounds, and the bytes of the jobs the dialogs fill.
#include "platform/setupfiles/DiskList.h"
#include "platform/tools/VTime.h"
#include "source/center/tools/backup/BackupRules.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace backup;

namespace {

// Day of week and milliseconds stay zero.
SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s = 0) {
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    return t;
}

// Joins each entry's text and minutes, as in "30M=30", so one comparison checks both along with
// the order.
std::vector<std::string> Texts(const std::vector<PartLength>& list) {
    std::vector<std::string> texts;
    for (const auto& e : list)
        texts.push_back(e.text + "=" + std::to_string(e.minutes));
    return texts;
}

TEST(BackupRules, PartLengthList) {
    using V = std::vector<std::string>;
    // The whole span comes first, then the fixed lengths shorter than it: 95 gives "1H 35M", then
    // 60, 30, 10 and 5. A span equal to a fixed length is listed once, and one below 5 stands
    // alone, even 0. In the Korean lists only the span's own entry is in Korean.
    struct Case {
        int span;
        bool korean;
        V expected;
    } cases[] = {
        {4, false, {"4M=4"}},
        {0, false, {"0M=0"}},
        {5, false, {"5M=5"}},
        {7, false, {"7M=7", "5M=5"}},
        {60, false, {"1H=60", "30M=30", "10M=10", "5M=5"}},
        {95, false, {"1H 35M=95", "1H=60", "30M=30", "10M=10", "5M=5"}},
        {1440, false, {"24H=1440", "12H=720", "1H=60", "30M=30", "10M=10", "5M=5"}},
        {3000, false, {"50H 0M=3000", "24H=1440", "12H=720", "1H=60", "30M=30", "10M=10", "5M=5"}},
        {45, true, {"45분=45", "30M=30", "10M=10", "5M=5"}},
        {125, true, {"2시간 5분=125", "1H=60", "30M=30", "10M=10", "5M=5"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(PartLengthList(c.span, c.korean)), c.expected) << c.span;
}

TEST(BackupRules, DefaultAviNameAndPaths) {
    // Each time is month, day, year, then the time of day, with zeros filled in: 15 + 1 + 15
    // characters and 4 for ".avi" make 35.
    const std::string name = MakeDefaultAviName(At(2024, 3, 9, 7, 5, 2), At(2024, 12, 31, 23, 59, 0));
    EXPECT_EQ(name, "03092024-070502~12312024-235900.avi");
    EXPECT_EQ(name.size(), kDefaultAviNameLength);
    EXPECT_EQ(DefaultAviFolder('d', "ABC"), "d:\\vdb\\BACKUP_AVI\\ABC");
    EXPECT_EQ(AviNameWithExtension("clip"), "clip.avi");
    // An extension in any case counts, so none is added twice.
    EXPECT_EQ(AviNameWithExtension("CLIP.AVI"), "CLIP.AVI");
    EXPECT_EQ(JoinAviPath("d:\\x", "a.avi"), "d:\\x\\a.avi");
    // A drive's root already ends in a backslash and gets no second one.
    EXPECT_EQ(JoinAviPath("d:\\", "a.avi"), "d:\\a.avi");
}

TEST(BackupRules, CheckAviInput) {
    CDiskList disks;
    disks.Add('C', CDiskList::kDiskFixed);
    disks.Add('D', CDiskList::kDiskFixed);
    // An empty folder passes, and blanks around name and folder do not count. For the length, 3 +
    // 248 characters of folder and the 8 of "clip.avi" make 259, the most that passes.
    struct Case {
        const char* name;
        std::string folder;
        bool ok;
    } cases[] = {
        {"clip", "", true},
        {"  clip  ", "  D:\\backup ", true},
        {"clip.AVI", "c:\\", true},
        {"", "c:\\", false},
        {"   ", "c:\\", false},
        {"a:b", "c:\\", false},
        {"a\\b", "c:\\", false},
        {"a?b", "c:\\", false},
        {"clip", "e:\\backup", false}, // not on a listed disk
        {"clip", "backup", false},     // no drive part
        {"clip", "c:\\" + std::string(248, 'x'), true},
        {"clip", "c:\\" + std::string(249, 'x'), false}, // 252 + "clip.avi" passes 259
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAviInput(c.name, c.folder, disks), c.ok) << "[" << c.name << "] [" << c.folder << "]";
}

TEST(BackupRules, FullLayoutOnlyAboveTheRequiredVersion) {
    // The version must be above the required one, not equal to it. "10.000" shows that numbers are
    // compared: as text it would sort below "4.050". Words after the number do no harm, and an
    // empty version gets no full layout.
    struct Case {
        const char* version;
        bool full;
    } cases[] = {{"4.050", false},       {"4.049", false}, {"4.051", true}, {"10.000", true},
                 {"4.120 Alpha4", true}, {"", false},      {"3.900", false}};
    for (const Case& c : cases)
        EXPECT_EQ(UseFullLayout(c.version, "4.050"), c.full) << c.version;
}

TEST(BackupRules, PeriodBounds) {
    // max is in seconds, and 0 sets no limit. An end at or before the start becomes the start plus
    // one minute; a longer period than max is cut to start + max, so 86400 turns two days into
    // one. The last case carries that minute over the year's end.
    struct Case {
        SYSTEMTIME start, end;
        int64_t max;
        SYSTEMTIME wantEnd;
    } cases[] = {
        {At(2024, 1, 1, 10, 0), At(2024, 1, 1, 9, 0), 0, At(2024, 1, 1, 10, 1)},
        {At(2024, 1, 1, 10, 0), At(2024, 1, 1, 10, 0), 0, At(2024, 1, 1, 10, 1)},
        {At(2024, 1, 1, 10, 0), At(2024, 1, 3, 10, 0), 0, At(2024, 1, 3, 10, 0)},
        {At(2024, 1, 1, 10, 0), At(2024, 1, 3, 10, 0), 86400, At(2024, 1, 2, 10, 0)},
        {At(2024, 12, 31, 23, 59), At(2024, 12, 31, 23, 59), 86400, At(2025, 1, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        // AdjustPeriod changes its arguments, so it works on copies of the const case.
        SYSTEMTIME s = c.start, e = c.end;
        AdjustPeriod(s, e, c.max);
        EXPECT_EQ(std::make_tuple(e.wYear, e.wMonth, e.wDay, e.wHour, e.wMinute, e.wSecond),
                  std::make_tuple(c.wantEnd.wYear, c.wantEnd.wMonth, c.wantEnd.wDay, c.wantEnd.wHour,
                                  c.wantEnd.wMinute, c.wantEnd.wSecond));
    }
    EXPECT_EQ(SpanMinutes(At(2024, 1, 1, 10, 0), At(2024, 1, 2, 10, 0)), 1440);
    // A period that runs backwards counts as 0 minutes, not as a negative span.
    EXPECT_EQ(SpanMinutes(At(2024, 1, 2, 10, 0), At(2024, 1, 1, 10, 0)), 0);
}

class ScheduleBytesTest : public ::testing::Test {
protected:
    // Holds the local zone at UTC, so the stored times do not depend on the machine running the
    // test.
    testing_support::ScopedTimeZone zone{"UTC"};
    // Hundredths from one stored time to another.
    static int64_t Diff(int32_t day1, int32_t csec1, int32_t day0, int32_t csec0) {
        // A day has 24 * 60 * 60 * 100 = 8640000 hundredths. Widening before the subtraction keeps
        // a span of many days from overflowing 32 bits.
        return (static_cast<int64_t>(day1) - day0) * 8640000 + (csec1 - csec0);
    }
};

TEST_F(ScheduleBytesTest, ImmediateTimeRangeCopyAndAviExport) {
    TIME_ZONE_INFORMATION site{};
    // Bias is the minutes added to local time to get UTC, so 10:00 at the site is 01:00 UTC.
    site.Bias = -540; // the site's zone: UTC+9, no daylight rule
    IMMEDIATE_BACKUP in;
    in.now = At(2025, 2, 3, 4, 5, 6);
    in.start = At(2024, 6, 1, 10, 0, 30);
    in.end = At(2024, 6, 1, 11, 30);
    in.zone = &site;
    in.overwrite = true;
    in.priority = 0;

    BACKUP_SCHEDULE3 copy{};
    FillImmediateSchedule(copy, in);
    EXPECT_STREQ(copy.szTitle, "Immediately backup 2025.02.03 04:05:06");
    CVTime expectedStart;
    expectedStart.SetLocalTime(2024, 6, 1, 10, 0, 0, 0, &site, 1);
    int32_t day = 0, csec = 0;
    expectedStart.GetTime(day, csec);
    EXPECT_EQ(copy.lStartDay, day);
    EXPECT_EQ(copy.lStartCsec, csec); // seconds dropped
    // 10:00 to 11:30 is 90 minutes of 6000 hundredths. Had the start kept its 30 seconds, this
    // would be 3000 less.
    EXPECT_EQ(Diff(copy.lEndDay, copy.lEndCsec, copy.lStartDay, copy.lStartCsec), 90 * 6000);
    EXPECT_EQ(copy.lMomentDay, copy.lEndDay);
    EXPECT_EQ(copy.lMomentCsec, copy.lEndCsec);
    EXPECT_EQ(copy.byOverwrite, 1);
    EXPECT_EQ(copy.wPriority, 0);
    // Nothing but these fields is written: no AVI options, no AVI path.
    BACKUP_SCHEDULE3 expected{};
    // Takes the part before Media as filled and leaves the rest zero but for byOverwrite, so any
    // other byte written from Media on fails the comparison. It needs copy to have started zeroed.
    std::memcpy(&expected, &copy, offsetof(BACKUP_SCHEDULE3, Media));
    expected.byOverwrite = 1;
    EXPECT_EQ(std::memcmp(&expected, &copy, sizeof copy), 0);

    in.avi = true;
    in.cameraBits = 0xFFFF8001u; // camera 16 and camera 1, as a sign-extended mask would carry them
    in.fourcc = 0x4356534D;      // "MSVC"
    in.compressor = "Microsoft Video 1 with a name longer than 31 characters";
    in.korean = true;
    in.partMinutes = 30;
    BACKUP_SCHEDULE3 avi{};
    FillImmediateSchedule(avi, in);
    // Read at fixed byte offsets rather than through members, so a shifted field in the structure
    // shows up here.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&avi);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    EXPECT_EQ(u32(2012), 1u);
    // Only the low 16 bits remain: 0xFFFF8001 becomes 0x8001, bits 15 and 0.
    EXPECT_EQ(u32(2016), 0x8001u);
    EXPECT_EQ(u32(2020), BACKUP_STREAM_VIDEO);
    EXPECT_EQ(u32(2024), 0x4356534Du);
    EXPECT_EQ(u32(2028), 0u); // no compressor state block here
    EXPECT_EQ(u32(2032), 0u);
    EXPECT_EQ(u32(2036), 1u);
    // The string built from the bytes stops at the first zero, so equality also proves the name
    // ends right after its 31st character.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 2040)),
              std::string(in.compressor, 0, 31)); // 31 characters and the zero
    EXPECT_EQ(u32(2072), 30u);
    EXPECT_EQ(bytes[2524], 0);
}

TEST_F(ScheduleBytesTest, AddScheduleDelays) {
    SCHEDULED_BACKUP in;
    // Longer than the title may be: 63 characters are kept.
    in.title = std::string(70, 'T');
    in.start = At(2024, 6, 1, 22, 0);
    in.end = At(2024, 6, 2, 1, 0);
    in.rotation = BACKUP_ROTATE_WEEKLY;
    in.overwrite = true;
    in.priority = 1;
    // No delay, the longest one allowed, and one beyond it, which is cut to 4 hours.
    for (int delay : {0, 4, 9}) {
        in.delayHours = delay;
        BACKUP_SCHEDULE3 s{};
        SaveToSchedule(s, in);
        EXPECT_EQ(std::string(s.szTitle), std::string(63, 'T'));
        // The moment lies the delay after the end: for 9, cut to 4, the end at 01:00 gives 05:00,
        // and 1440000 hundredths / 6000 = 240 minutes.
        const int64_t minutes = Diff(s.lMomentDay, s.lMomentCsec, s.lEndDay, s.lEndCsec) / 6000;
        EXPECT_EQ(minutes, std::min(delay, 4) * 60) << delay;
        EXPECT_EQ(s.lRotation, BACKUP_ROTATE_WEEKLY);
        EXPECT_EQ(s.byOverwrite, 1);
        EXPECT_EQ(s.wPriority, 1);
        EXPECT_EQ(s.Media[0].dwType, BACKUP_MEDIA_NONE);
    }
}

} // namespace
