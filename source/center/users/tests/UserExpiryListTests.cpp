// The users' validity judged by the site's clock: the first and last day, the daily window (also
// over midnight), users without limit, the file's records, and the clock taken from the session.
#include "source/center/users/UserExpiryList.h"

#include "UsersTestSupport.h"
#include "source/center/session/ServiceCodes.h"
#include "testing/ScopedEnv.h"

#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Day {
    int year, month, day;
};
struct Clock {
    int hour, minute;
};

tagUSER_EXPIRY Entry(const std::string& name, Day first, Day last, Clock from, Clock to,
                     bool noLimit = false) {
    tagUSER_EXPIRY e{};
    std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name));
    e.startYear = static_cast<int16_t>(first.year - 1970);
    e.startMonth = static_cast<int16_t>(first.month);
    e.startDay = static_cast<int16_t>(first.day);
    e.endYear = static_cast<int16_t>(last.year - 1970);
    e.endMonth = static_cast<int16_t>(last.month);
    e.endDay = static_cast<int16_t>(last.day);
    e.startHour = static_cast<int16_t>(from.hour);
    e.startMinute = static_cast<int16_t>(from.minute);
    e.endHour = static_cast<int16_t>(to.hour);
    e.endMinute = static_cast<int16_t>(to.minute);
    e.noLimit = noLimit ? 1 : 0;
    return e;
}

std::string Bytes(const std::vector<tagUSER_EXPIRY>& entries) {
    return std::string(reinterpret_cast<const char*>(entries.data()),
                       entries.size() * sizeof(tagUSER_EXPIRY));
}

class ExpiryListTest : public ::testing::Test {
protected:
    std::string Folder() const { return (station.Root() / "dizude" / "Depot").string() + "\\"; }
    void WriteFile(const std::string& bytes) const { station.WriteFile("dizude/Depot/UExpired.dat", bytes); }
    CUserExpiryList LoadedAt(SITE_CLOCK now) const {
        CUserExpiryList list(Folder(), now);
        EXPECT_EQ(list.Load(), 1);
        return list;
    }
    testing_support::TempStation station;
};

TEST_F(ExpiryListTest, UsersAreJudgedByTheSitesClock) {
    WriteFile(Bytes({
        Entry("dated", {2024, 3, 1}, {2024, 3, 31}, {8, 0}, {17, 0}),
        Entry("night", {2000, 1, 1}, {2099, 12, 31}, {22, 0}, {6, 0}),
        Entry("forever", {2000, 1, 1}, {2000, 1, 2}, {9, 0}, {9, 5}, true),
        Entry("minute", {2000, 1, 1}, {2099, 12, 31}, {12, 30}, {12, 30}),
    }));
    struct Case {
        const char* user;
        SITE_CLOCK now;
        int end, start, window;
    };
    const Case cases[] = {
        // The whole last day counts; the next day it has passed.
        {"dated", MakeSiteClock(2024, 3, 31, 23, 59, 59), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        {"dated", MakeSiteClock(2024, 4, 1, 0, 0, 0), UEX_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        // The first day counts from its first second.
        {"dated", MakeSiteClock(2024, 2, 29, 12, 0, 0), UEX_NOT_EXPIRED, UEX_NOT_STARTED, UEX_IN_WINDOW},
        {"DATED", MakeSiteClock(2024, 3, 1, 0, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        // 8:00 to 17:00, both ends included.
        {"dated", MakeSiteClock(2024, 3, 10, 8, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        {"dated", MakeSiteClock(2024, 3, 10, 17, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        {"dated", MakeSiteClock(2024, 3, 10, 17, 0, 1), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        {"dated", MakeSiteClock(2024, 3, 10, 7, 59, 59), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        // 22:00 to 6:00 runs over midnight: its ends are outside.
        {"night", MakeSiteClock(2024, 3, 10, 23, 30, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        {"night", MakeSiteClock(2024, 3, 10, 2, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        {"night", MakeSiteClock(2024, 3, 10, 5, 59, 59), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        {"night", MakeSiteClock(2024, 3, 10, 6, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        {"night", MakeSiteClock(2024, 3, 10, 12, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        {"night", MakeSiteClock(2024, 3, 10, 22, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        {"night", MakeSiteClock(2024, 3, 10, 22, 0, 1), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        // Equal ends admit second 0 of that minute only.
        {"minute", MakeSiteClock(2024, 3, 10, 12, 30, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_IN_WINDOW},
        {"minute", MakeSiteClock(2024, 3, 10, 12, 30, 1), UEX_NOT_EXPIRED, UEX_STARTED, UEX_OUT_OF_WINDOW},
        // No limit: past days and hours play no part, and the window answers "not expired".
        {"forever", MakeSiteClock(2024, 3, 10, 12, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_NOT_EXPIRED},
        {"LOGOUT", MakeSiteClock(1990, 1, 1, 3, 0, 0), UEX_NOT_EXPIRED, UEX_STARTED, UEX_NOT_EXPIRED},
        {"nobody", MakeSiteClock(2024, 3, 10, 12, 0, 0), UEX_NO_ENTRY, UEX_NO_ENTRY, UEX_NO_ENTRY},
    };
    for (const Case& c : cases) {
        const CUserExpiryList list = LoadedAt(c.now);
        const std::string when = std::string(c.user) + " at " + std::to_string(c.now.year) + "-" +
                                 std::to_string(c.now.month) + "-" + std::to_string(c.now.day) + " " +
                                 std::to_string(c.now.hour) + ":" + std::to_string(c.now.minute) + ":" +
                                 std::to_string(c.now.second);
        EXPECT_EQ(list.CheckEndDate(c.user), c.end) << when;
        EXPECT_EQ(list.CheckStartDate(c.user), c.start) << when;
        EXPECT_EQ(list.TestTimeWindow(c.user), c.window) << when;
    }
}

TEST_F(ExpiryListTest, TheStationsOwnClockAndZoneTakeNoPart) {
    WriteFile(Bytes({Entry("dated", {2024, 3, 1}, {2024, 3, 31}, {8, 0}, {17, 0})}));
    // Whatever zone this machine is in, the site's 16:59 is inside 8:00 to 17:00.
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
        testing_support::ScopedTimeZone tz(zone);
        const CUserExpiryList list = LoadedAt(MakeSiteClock(2024, 3, 31, 16, 59, 0));
        EXPECT_EQ(list.TestTimeWindow("dated"), UEX_IN_WINDOW) << zone;
        EXPECT_EQ(list.CheckEndDate("dated"), UEX_NOT_EXPIRED) << zone;
    }
}

TEST_F(ExpiryListTest, LimitsThatCannotBeJudgedAreNotMet) {
    WriteFile(Bytes({
        Entry("nomonth", {2024, 0, 1}, {2024, 0, 31}, {8, 0}, {17, 0}),
        Entry("feb30", {2024, 2, 30}, {2024, 2, 30}, {8, 0}, {17, 0}),
        Entry("hour24", {2000, 1, 1}, {2099, 1, 1}, {8, 0}, {24, 0}),
        Entry("free", {2000, 1, 1}, {2000, 1, 1}, {0, 0}, {0, 0}, true),
    }));
    const CUserExpiryList list = LoadedAt(MakeSiteClock(2024, 3, 10, 12, 0, 0));
    for (const char* user : {"nomonth", "feb30"}) {
        EXPECT_EQ(list.CheckEndDate(user), UEX_EXPIRED) << user;
        EXPECT_EQ(list.CheckStartDate(user), UEX_NOT_STARTED) << user;
    }
    EXPECT_EQ(list.TestTimeWindow("hour24"), UEX_OUT_OF_WINDOW);
    EXPECT_EQ(list.CheckEndDate("hour24"), UEX_NOT_EXPIRED);

    // Without the site's clock a limited user cannot pass; one without limit still does.
    const CUserExpiryList blind = LoadedAt(SITE_CLOCK{});
    EXPECT_EQ(blind.CheckEndDate("hour24"), UEX_EXPIRED);
    EXPECT_EQ(blind.CheckStartDate("hour24"), UEX_NOT_STARTED);
    EXPECT_EQ(blind.TestTimeWindow("hour24"), UEX_OUT_OF_WINDOW);
    EXPECT_EQ(blind.CheckEndDate("free"), UEX_NOT_EXPIRED);
    EXPECT_EQ(blind.TestTimeWindow("free"), UEX_NOT_EXPIRED);
    EXPECT_EQ(blind.CheckEndDate("nobody"), UEX_NO_ENTRY);
}

TEST_F(ExpiryListTest, TheFilesRecords) {
    // A limited LOGOUT record is skipped (the default entry stands for it), the first of two
    // names that differ in case counts, a trailing piece shorter than a record is ignored, and a
    // name that fills its 30 bytes is read within them.
    const std::string fullName(30, 'z');
    WriteFile(Bytes({
                  Entry("LOGOUT", {2000, 1, 1}, {2000, 1, 31}, {8, 0}, {9, 0}),
                  Entry("alice", {2000, 1, 1}, {2000, 1, 31}, {8, 0}, {17, 0}),
                  Entry("ALICE", {2000, 1, 1}, {2099, 1, 31}, {8, 0}, {17, 0}),
                  Entry(fullName, {2000, 1, 1}, {2099, 1, 31}, {0, 0}, {23, 59}),
              }) +
              "x");
    CUserExpiryList list = LoadedAt(MakeSiteClock(2024, 3, 10, 12, 0, 0));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_STREQ(list.GetAt(0).name, "logout");
    EXPECT_EQ(list.GetAt(0).noLimit, 1);
    EXPECT_EQ(list.CheckEndDate("LOGOUT"), UEX_NOT_EXPIRED);
    EXPECT_EQ(list.FindUser("Alice"), 1);
    EXPECT_EQ(list.CheckEndDate("Alice"), UEX_EXPIRED) << "the first of the two counts";
    EXPECT_EQ(list.FindUser(fullName), 3);
    EXPECT_EQ(list.TestTimeWindow(fullName), UEX_IN_WINDOW);

    // A file that cannot be read leaves the list as it was.
    fs::remove(station.Root() / "dizude" / "Depot" / "UExpired.dat");
    EXPECT_EQ(list.Load(), 0);
    EXPECT_EQ(list.GetCount(), 4);
    // A new list without its file holds only the default entry: every user has no entry.
    CUserExpiryList empty(Folder(), MakeSiteClock(2024, 3, 10, 12, 0, 0));
    EXPECT_EQ(empty.Load(), 0);
    EXPECT_EQ(empty.GetCount(), 1);
    EXPECT_EQ(empty.CheckEndDate("alice"), UEX_NO_ENTRY);
}

TEST(SiteClock, ReadFromTheSessionsBlocks) {
    // The login answer's block: a time value, the year, then a byte each.
    const uint8_t login[16] = {0x11, 0x22, 0x33, 0x44, 0xE8, 0x07, 3, 31, 23, 59, 58, 0, 0, 0, 0, 0};
    SITE_CLOCK clock = SiteClockFromLoginBlock(login);
    EXPECT_TRUE(clock.bKnown);
    EXPECT_EQ(std::vector<int>({clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second}),
              std::vector<int>({2024, 3, 31, 23, 59, 58}));
    // A SYSTEMTIME: year, month, weekday, day, hour, minute, second, milliseconds.
    const uint8_t system[16] = {0xE8, 0x07, 2, 0, 4, 0, 29, 0, 7, 0, 8, 0, 9, 0, 0xE7, 0x03};
    clock = SiteClockFromSystemTime(system);
    EXPECT_TRUE(clock.bKnown);
    EXPECT_EQ(std::vector<int>({clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second}),
              std::vector<int>({2024, 2, 29, 7, 8, 9}));
    // Nothing received yet, and dates that do not exist, give no clock.
    const uint8_t zero[16] = {};
    EXPECT_FALSE(SiteClockFromSystemTime(zero).bKnown);
    EXPECT_FALSE(SiteClockFromLoginBlock(zero).bKnown);
    EXPECT_FALSE(MakeSiteClock(2023, 2, 29, 0, 0, 0).bKnown);
    EXPECT_FALSE(MakeSiteClock(2024, 13, 1, 0, 0, 0).bKnown);
    EXPECT_FALSE(MakeSiteClock(2024, 1, 1, 24, 0, 0).bKnown);
}

TEST(CompareToRange, BoundsAreIncludedAndMayComeEitherWay) {
    EXPECT_EQ(CompareToRange(5, 1, 9), 0);
    EXPECT_EQ(CompareToRange(1, 1, 9), 0);
    EXPECT_EQ(CompareToRange(9, 9, 1), 0);
    EXPECT_EQ(CompareToRange(0, 9, 1), -1);
    EXPECT_EQ(CompareToRange(10, 1, 9), 1);
}

class SessionExpiryList : public users_test::SiteSessionFixture {
protected:
    int TimeRequests() const {
        int n = 0;
        for (const auto& frame : site.Received())
            n += frame.code == SVC_SITE_TIME_REQ;
        return n;
    }
};

TEST_F(SessionExpiryList, TheClockComesFromTheSitesSession) {
    fakesite::LoginScript login;
    login.timeZone = std::array<uint8_t, 16>{0, 0, 0, 0, 0xE8, 0x07, 3, 31, 16, 0, 0};
    site.SetLogin(login);
    // The site's own time answer: 2024-04-01 09:00:00.
    site.UpdateState(
        [](fakesite::SiteState& s) { s.dateTime = {0xE8, 0x07, 4, 0, 1, 0, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0}; });
    Connect();
    station.WriteFile("dizude/Depot/UExpired.dat",
                      Bytes({Entry("march", {2024, 3, 1}, {2024, 3, 31}, {8, 0}, {17, 0})}));
    site.ClearReceived();

    // The current site's list: judged by the login's clock, the site asked for its time twice.
    CUserExpiryList current(CurrentSiteHandle().session);
    ASSERT_EQ(current.Load(), 1);
    EXPECT_EQ(current.GetSiteClock().day, 31);
    EXPECT_EQ(current.CheckEndDate("march"), UEX_NOT_EXPIRED);
    EXPECT_EQ(current.TestTimeWindow("march"), UEX_IN_WINDOW);
    ASSERT_TRUE(session.RequestSiteCapabilities());
    EXPECT_EQ(TimeRequests(), 2);

    // A slot's list is judged by the time the session last received: the answers to the
    // requests above have arrived before the answer to the capability request that follows them.
    site.ClearReceived();
    CUserExpiryList slot(0);
    ASSERT_EQ(slot.Load(), 1);
    EXPECT_EQ(slot.GetSiteClock().month, 4);
    EXPECT_EQ(slot.GetSiteClock().hour, 9);
    EXPECT_EQ(slot.CheckEndDate("march"), UEX_EXPIRED);
    ASSERT_TRUE(session.RequestSiteCapabilities());
    EXPECT_EQ(TimeRequests(), 1);

    // A slot without a session has no clock and no file.
    CUserExpiryList none(5);
    EXPECT_EQ(none.Load(), 0);
    EXPECT_FALSE(none.GetSiteClock().bKnown);
}

TEST_F(ExpiryListTest, EditsAreSavedAndReadBack) {
    // 105 bytes: two records and one stray byte.
    WriteFile(Bytes({Entry("ann", {2024, 1, 1}, {2024, 12, 31}, {8, 0}, {17, 30}),
                     Entry("bob", {2024, 1, 1}, {2024, 12, 31}, {0, 0}, {23, 59}, true)}) +
              "x");
    CUserExpiryList list = LoadedAt(MakeSiteClock(2024, 3, 10, 12, 0, 0));
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetMode("ANN"), UEX_LIMITED);
    EXPECT_EQ(list.GetMode("bob"), UEX_NO_LIMIT);
    EXPECT_EQ(list.GetMode("cy"), UEX_NO_ENTRY);
    EXPECT_EQ(list.GetStartDate("ann"), CSiteDateTime(2024, 1, 1));
    EXPECT_EQ(list.GetEndDateTime("ann"), CSiteDateTime(2024, 12, 31, 17, 30));
    EXPECT_EQ(list.GetStartDateTime("cy"), CSiteDateTime(1970, 1, 1)) << "no entry";
    EXPECT_EQ(list.GetEndDate("cy"), CSiteDateTime(1970, 1, 1));

    const CSiteDateTime first(2024, 3, 10, 15, 45, 12), last(2024, 6, 8, 9, 1, 2);
    const CSiteDateTime from(2000, 1, 1, 22, 0), to(2000, 1, 1, 6, 0);
    EXPECT_EQ(list.AddUserWithTimes("Ann", first, last, from, to, false), UEX_EXISTS);
    EXPECT_EQ(list.AddUserWithTimes("New User", first, last, from, to, false), UEX_DONE);
    EXPECT_EQ(list.SetUserWithTimes("ann", first, last, from, to, true), UEX_DONE);
    EXPECT_EQ(list.SetUserWithTimes("dee", first, last, from, to, false), UEX_DONE) << "appended";
    EXPECT_EQ(list.RemoveUser("BOB"), UEX_DONE);
    EXPECT_EQ(list.RemoveUser("bob"), UEX_NO_ENTRY);
    EXPECT_EQ(list.AddUserWithTimes(std::string(40, 'q'), first, last, from, to, false), UEX_DONE);
    ASSERT_EQ(list.Save(), 1);

    const std::string saved =
        testing_support::TempStation::ReadFile(station.Root() / "dizude" / "Depot" / "UExpired.dat");
    ASSERT_EQ(saved.size(), 5 * sizeof(tagUSER_EXPIRY)) << "the default entry first, then four";
    tagUSER_EXPIRY records[5];
    std::memcpy(records, saved.data(), saved.size());
    EXPECT_STREQ(records[0].name, "logout");
    EXPECT_EQ(records[0].noLimit, 1);
    EXPECT_STREQ(records[1].name, "ann") << "replaced in place";
    EXPECT_EQ(records[1].noLimit, 1);
    EXPECT_STREQ(records[2].name, "New User") << "the name as given";
    EXPECT_EQ(records[2].startYear, 54);
    EXPECT_EQ(records[2].startMonth, 3);
    EXPECT_EQ(records[2].startDay, 10);
    EXPECT_EQ(records[2].endMonth, 6);
    EXPECT_EQ(records[2].endDay, 8);
    EXPECT_EQ(records[2].startHour, 22);
    EXPECT_EQ(records[2].endHour, 6);
    EXPECT_EQ(records[2].endMinute, 0);
    EXPECT_STREQ(records[3].name, "dee");
    EXPECT_EQ(std::string(records[4].name), std::string(29, 'q')) << "cut, terminator kept";

    CUserExpiryList again = LoadedAt(MakeSiteClock(2024, 3, 10, 23, 0, 0));
    EXPECT_EQ(again.TestTimeWindow("new user"), UEX_IN_WINDOW) << "22:00-06:00 over midnight";
    EXPECT_EQ(again.CheckStartDate("new user"), UEX_STARTED);

    // A site folder that cannot take the file is reported and the old file stays.
    CUserExpiryList nowhere((station.Root() / "missing" / "folder").string() + "/",
                            MakeSiteClock(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(nowhere.Save(), 0);
}

TEST(SiteDateTime, CivilValuesCompareAndMoveByDays) {
    EXPECT_FALSE(CSiteDateTime().IsValid());
    EXPECT_FALSE(CSiteDateTime(2023, 2, 29).IsValid());
    EXPECT_FALSE(CSiteDateTime(2024, 0, 1).IsValid());
    EXPECT_FALSE(CSiteDateTime(2024, 1, 1, 24, 0).IsValid());
    EXPECT_TRUE(CSiteDateTime(2024, 2, 29, 23, 59, 59).IsValid());
    EXPECT_EQ(CSiteDateTime(2024, 2, 29, 13, 5).AddDays(1), CSiteDateTime(2024, 3, 1, 13, 5));
    EXPECT_EQ(CSiteDateTime(2024, 1, 1).AddDays(90), CSiteDateTime(2024, 3, 31));
    EXPECT_EQ(CSiteDateTime(1970, 1, 1).AddDays(-1), CSiteDateTime(1969, 12, 31));
    EXPECT_LT(CSiteDateTime(2024, 1, 1, 23, 59, 59), CSiteDateTime(2024, 1, 2));
    EXPECT_LT(CSiteDateTime(), CSiteDateTime(1970, 1, 1)) << "not valid orders first";
    CSiteDateTime value(2024, 5, 6, 7, 8, 9);
    CUserExpiryList::TruncateToDayStart(value);
    EXPECT_EQ(value, CSiteDateTime(2024, 5, 6));
    EXPECT_EQ(CSiteDateTime::FromSeconds(86400 + 3661), CSiteDateTime(1970, 1, 2, 1, 1, 1));
    EXPECT_EQ(CSiteDateTime(2024, 5, 6, 7, 8, 9).ToSeconds(), 1714979289);
}

} // namespace
