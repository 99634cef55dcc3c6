// The search panel's arithmetic: the picture zoom, the play-time steps in the site's clock (this
// machine in another zone, across a month end and a daylight change), the calendar's month value,
// the division masks and the tables by site model and spinner.
#include "source/center/playback/windows/SearchPanelRules.h"

#include "platform/tools/tests/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace search_panel;

namespace {

// The area does not begin at 0, 0, so a picture centred by the area's size alone, without its left
// and top, would miss the expected centre.
constexpr RECT kVideoArea{10, 20, 714, 596}; // 704 x 576, centre (362, 308)

struct ZoomCase {
    int width;
    int value;
    int expectWidth; // 0: cannot zoom
    int expectHeight;
};

TEST(SearchPanelZoomTest, PictureGrowsFromItsBaseAndIsCentredAndClipped) {
    // For width 352 the value 0 gives 360 x 240 and the value 4 gives 680 x 480, which is 80 x 60
    // for each step. The value 9 is cut to 4 and ends at the same size. Widths of 640 and 704
    // cannot be zoomed.
    const ZoomCase cases[] = {
        {352, 4, 680, 480}, {352, 0, 360, 240}, {352, 9, 680, 480}, // cut to 4
        {160, 1, 280, 210}, {192, 2, 400, 300}, {320, 1, 400, 300}, {384, 3, 560, 420},
        {360, 2, 520, 360}, {704, 1, 0, 0},     {640, 1, 0, 0},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " value " << c.value);
        ZoomResult r{};
        const bool zoomed = ComputeZoom(c.width, c.value, kVideoArea, 100, 80, &r);
        ASSERT_EQ(zoomed, c.expectWidth != 0);
        // When the zoom is refused the result is not looked at, because only the return value
        // counts then.
        if (!zoomed)
            continue;
        EXPECT_EQ(r.picture.right - r.picture.left, c.expectWidth);
        EXPECT_EQ(r.picture.bottom - r.picture.top, c.expectHeight);
        EXPECT_EQ((r.picture.left + r.picture.right) / 2, 362);
        EXPECT_EQ((r.picture.top + r.picture.bottom) / 2, 308);
    }
}

TEST(SearchPanelZoomTest, LargePictureIsClippedToTheVideoAreaAndMovesTheMarker) {
    // Smaller than the 680 x 480 picture, with its centre at 300, 200. The picture runs from -40
    // to 640 across and from -40 to 440 down, and the clipped part is exactly the area.
    constexpr RECT small{0, 0, 600, 400};
    ZoomResult r{};
    // The strip is 81 wide on purpose of the sum below: 81 / 8 is 10 in whole numbers and the
    // marker lands on 180. Multiplying before dividing would give 181.
    ASSERT_TRUE(ComputeZoom(352, 4, small, 100, 81, &r));
    EXPECT_EQ(r.picture.left, 300 - 340);
    EXPECT_EQ(r.clipped.left, 0);
    EXPECT_EQ(r.clipped.right, 600);
    EXPECT_EQ(r.clipped.top, 0);
    EXPECT_EQ(r.clipped.bottom, 400);
    // left + 2 x value x (strip width / 8): 100 + 2 x 4 x 10.
    EXPECT_EQ(r.markerX, 180);
}

// A wall-clock time of the site's zone.
CVTime Local(const TIME_ZONE_INFORMATION& tz, int y, int mo, int d, int h, int mi) {
    CVTime t;
    EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, 0, 0, &tz, 1));
    return t;
}

// One step from one wall-clock time to another. hour chooses between StepHour and StepMinute, and
// up gives the direction.
struct StepCase {
    const char* what;
    bool hour;
    bool up;
    int from[5]; // y, mo, d, h, mi in the site's clock
    int to[5];
};

TEST(SearchPanelStepTest, MinuteAndHourWrapInsideTheSiteClock) {
    // Tokyo is 14 hours ahead of the site in standard time, so 00:15 there is 14:15 here. A step
    // that used the machine's clock would see no end of the day and would not turn round.
    const testing_support::ScopedTimeZone machine("Asia/Tokyo");
    const TIME_ZONE_INFORMATION tz = tools_test::UsEastern();
    // The minute turns round within its hour and the hour within its day, so neither ever changes
    // the date, not even on the first or last day of a month.
    const StepCase cases[] = {
        {"minute up", false, true, {2014, 3, 5, 10, 20}, {2014, 3, 5, 10, 21}},
        {"minute up from :59", false, true, {2014, 3, 5, 10, 59}, {2014, 3, 5, 10, 0}},
        {"minute down from :00", false, false, {2014, 3, 5, 10, 0}, {2014, 3, 5, 10, 59}},
        {"minute up at midnight's hour", false, true, {2014, 3, 5, 23, 59}, {2014, 3, 5, 23, 0}},
        {"hour up", true, true, {2014, 3, 5, 10, 20}, {2014, 3, 5, 11, 20}},
        {"hour up from 23", true, true, {2014, 3, 5, 23, 40}, {2014, 3, 5, 0, 40}},
        {"hour down from 00", true, false, {2014, 3, 5, 0, 40}, {2014, 3, 5, 23, 40}},
        {"hour down from 00 on a month's first", true, false, {2014, 3, 1, 0, 15}, {2014, 3, 1, 23, 15}},
        {"hour up from 23 on a month's last", true, true, {2014, 1, 31, 23, 15}, {2014, 1, 31, 0, 15}},
        // The night daylight saving begins: 01:30 standard and one hour on is 03:30 daylight.
        {"hour up into daylight", true, true, {2014, 3, 9, 1, 30}, {2014, 3, 9, 3, 30}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CVTime from = Local(tz, c.from[0], c.from[1], c.from[2], c.from[3], c.from[4]);
        const CVTime got = c.hour ? StepHour(from, c.up, &tz) : StepMinute(from, c.up, &tz);
        SYSTEMTIME st{};
        // The result is read back in the site's zone and compared field by field, so a wrong day
        // or month shows as clearly as a wrong hour.
        ASSERT_TRUE(got.GetLocalSystemTime(&tz, &st, nullptr));
        EXPECT_EQ(st.wYear, c.to[0]);
        EXPECT_EQ(st.wMonth, c.to[1]);
        EXPECT_EQ(st.wDay, c.to[2]);
        EXPECT_EQ(st.wHour, c.to[3]);
        EXPECT_EQ(st.wMinute, c.to[4]);
    }
}

// The value is year x 12 + month - 1: 24170 / 12 is 2014 with 2 left over, which is March.
TEST(SearchPanelMonthTest, EventValueNamesYearAndMonth) {
    int year = 0, month = 0;
    ASSERT_TRUE(MonthFromEventValue(24170, &year, &month));
    EXPECT_EQ(year, 2014);
    EXPECT_EQ(month, 3);
    // The highest remainder, 11, is December and must not run over into January of the next year.
    ASSERT_TRUE(MonthFromEventValue(2013 * 12 + 11, &year, &month));
    EXPECT_EQ(year, 2013);
    EXPECT_EQ(month, 12);
    EXPECT_FALSE(MonthFromEventValue(-1, &year, &month));

    // A zone far to the east of the one used for the steps, with its daylight time in the southern
    // summer, so March still lies within it.
    const TIME_ZONE_INFORMATION tz = tools_test::Sydney();
    CVTime probe;
    ASSERT_TRUE(MonthProbeTime(24170, &tz, &probe));
    SYSTEMTIME st{};
    ASSERT_TRUE(probe.GetLocalSystemTime(&tz, &st, nullptr));
    EXPECT_EQ(st.wYear, 2014);
    EXPECT_EQ(st.wMonth, 3);
    // The probe stands at local midnight on the 2nd, not the 1st, and is checked in the site's
    // clock.
    EXPECT_EQ(st.wDay, 2);
    EXPECT_EQ(st.wHour, 0);
    // Year 0 has no calendar day: the month cannot be built.
    EXPECT_FALSE(MonthProbeTime(5, &tz, &probe));
}

TEST(SearchPanelMonthTest, MarkedDaysFollowTheDayMask) {
    // Room for the longest month; MarkedDays fills only as many entries as it returns.
    int days[31];
    // Bit 0 is day 1, so the bits 0, 4 and 30 give the days 1, 5 and 31, in rising order.
    const int n = MarkedDays((1u << 0) | (1u << 4) | (1u << 30), days);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(days[0], 1);
    EXPECT_EQ(days[1], 5);
    EXPECT_EQ(days[2], 31);
    EXPECT_EQ(MarkedDays(0, days), 0);
}

TEST(SearchPanelDivisionTest, MasksGridSidesAndBarButtonsByModel) {
    EXPECT_EQ(FixedDivisionMask(4), 0xF);
    EXPECT_EQ(FixedDivisionMask(9), 0x1FF);
    EXPECT_EQ(FixedDivisionMask(16), 0xFFFF);
    // 6 is not one of the divisions 4, 9 and 16, so it gets no cameras instead of six bits.
    EXPECT_EQ(FixedDivisionMask(6), 0);
    EXPECT_EQ(PopupGridSide(4), 2);
    EXPECT_EQ(PopupGridSide(9), 3);
    EXPECT_EQ(PopupGridSide(16), 4);
    // The side is the square root for the three known divisions; any other number tested here
    // falls back to 2.
    EXPECT_EQ(PopupGridSide(25), 2);
    // Cameras 2 and 5 are refused: the first nine give the others.
    EXPECT_EQ(FirstCamerasMask(9, [](int i) { return i != 1 && i != 4; }), 0x1ED);
    // With every camera refused the mask is 0; the choice does not go on to cameras beyond the
    // first four.
    EXPECT_EQ(FirstCamerasMask(4, [](int) { return false; }), 0);

    struct BarCase {
        int model;
        std::vector<int> divisions;
    };
    const BarCase bars[] = {{1016, {4, 9, 16}}, {1010, {4, 9, 16}}, {1008, {4, 9}},
                            {1006, {4, 9}},     {1004, {4}},        {1012, {}}};
    for (const BarCase& b : bars) {
        const auto got = BarDivisions(b.model);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), b.divisions) << b.model;
    }
}

// The counts depend on the model, the edition and the channel value together, so each case names
// all three.
TEST(SearchPanelDivisionTest, CameraCountsBySiteModel) {
    struct CountCase {
        int model;
        bool lite;
        int cc;
        CameraCounts expect;
    };
    // Outside the lite edition 1006 counts like 1016, with 16 cameras, while 1004 has its own 6, 4
    // and 4. In the lite edition the model's own number counts: 6, 8 or 10, but the channels of
    // 1010 stop at 8. With a channel value of 0 the 16 channels drop to 8.
    const CountCase cases[] = {
        {1016, false, 1, {16, 16, 16}}, {1016, false, 0, {16, 16, 8}}, {1006, true, 1, {6, 6, 6}},
        {1006, false, 0, {16, 16, 8}},  {1010, true, 1, {10, 10, 8}},  {1004, false, 1, {6, 4, 4}},
        {1008, true, 1, {8, 8, 8}},
    };
    for (const CountCase& c : cases) {
        const CameraCounts got = SearchCameraCounts(c.model, c.lite, c.cc);
        EXPECT_EQ(got.leading, c.expect.leading) << c.model;
        EXPECT_EQ(got.cameras, c.expect.cameras) << c.model;
        EXPECT_EQ(got.channels, c.expect.channels) << c.model;
    }
}

TEST(SearchPanelSpinnerTest, AdjustmentCommandsByDirection) {
    struct CommandCase {
        int id;
        int direction;
        int command;
    };
    // Direction 1 is up and 2 is down. The command 0 means that nothing is to be sent: rotation
    // has no way down, 3 is no direction, zoom is not an image adjustment, and 4711 is no spinner.
    // The numbers for smoothing, 1023 and 1020, do not follow each other, so the down command
    // cannot be derived from the up command.
    const CommandCase cases[] = {
        {kSpinBrightness, 1, 1011},
        {kSpinBrightness, 2, 1012},
        {kSpinContrast, 1, 1014},
        {kSpinContrast, 2, 1015},
        {kSpinNoise, 1, 1017},
        {kSpinNoise, 2, 1018},
        {kSpinSmooth, 1, 1023},
        {kSpinSmooth, 2, 1020},
        {kSpinGamma, 1, 1026},
        {kSpinGamma, 2, 1027},
        {kSpinDeskew, 1, 1029},
        {kSpinDeskew, 2, 1030},
        {kSpinRotation, 1, 1032},
        {kSpinRotation, 2, 0},
        {kSpinBrightness, 3, 0},
        {kSpinZoom, 1, 0},
        {4711, 1, 0},
    };
    for (const CommandCase& c : cases)
        EXPECT_EQ(AdjustCommand(c.id, c.direction), c.command) << c.id << " " << c.direction;
    // The lookup gives a pointer, so the test stops here if it is null and does not read through
    // it below.
    ASSERT_NE(FindSpinner(kSpinDeskew), nullptr);
    EXPECT_EQ(FindSpinner(kSpinDeskew)->step, 10);
    EXPECT_EQ(FindSpinner(kSpinDeskew)->minimum, -450);
    EXPECT_EQ(Spinners().size(), 10u);
}

} // namespace
