// The calendar and time-line control, as a person sees and uses it: the recorded days of the month
// marked in the drop-down calendar, each camera's recorded minutes coloured by kind in the site's
// clock, clicks that report times, cameras, dates and months, and the search option that decides
// the active minutes.
#include "platform/controls/QuillaSearchCtrl.h"

#include "platform/tools/tests/TimeTestSupport.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Keeps each control event in order of arrival, so a test can check both what was sent and that
// nothing else was.
class Parent : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> events;
    Parent() {
        MapMessage(WM_QUILLASEARCH_EVENT, [this](WPARAM w, LPARAM l) -> LRESULT {
            events.emplace_back(w, l);
            return 0;
        });
    }
};

// Gives each test a fresh four-camera control at 10:20 on 5 March 2014, site time, with the
// calendar closed. The parent window must exist before the control is created in it.
class QuillaSearchCtrlTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        tz = tools_test::UsEastern();
        tagQSCCREATESTRUCT cs{};
        cs.nCameraCount = 4;
        std::strcpy(cs.szWeekdays, "Sun\nMon\nTue\nWed\nThu\nFri\nSat\n");
        std::strcpy(cs.szToday, "Today");
        std::strcpy(cs.szOption[0], "All");
        std::strcpy(cs.szOption[1], "Prealarm");
        std::strcpy(cs.szOption[2], "Sensor");
        std::strcpy(cs.szOption[3], "Motion");
        ASSERT_TRUE(
            parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 740, 220), nullptr, 0));
        ASSERT_TRUE(ctrl.Create(CRect(4, 4, 732, 208), &cs, nullptr, nullptr, Local(2014, 3, 5, 10, 20), &tz,
                                &parent, 77));
        ctrl.ShowCalender(FALSE);
    }
    // Builds a moment from the site's wall clock by passing the site's zone along, so the
    // machine's own zone has no part in the expected values.
    CVTime Local(int y, int mo, int d, int h, int mi) {
        CVTime t;
        EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, 0, 0, &tz, 1));
        return t;
    }
    // A COLORREF holds red in its low byte and a QRgb holds it above green and blue, so the
    // channels are moved one by one. The mask drops the alpha byte, as the pixel readers below
    // also do.
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

    // This machine keeps another zone than the site: the control follows the site's.
    testing_support::ScopedTimeZone machine{"Europe/Berlin"};
    // Members are destroyed in reverse order, so the control goes before the parent and the zone
    // whose addresses it was given.
    TIME_ZONE_INFORMATION tz{};
    Parent parent;
    CQuillaSearchCtrl ctrl;
};

TEST_F(QuillaSearchCtrlTest, RecordedMinutesAreColouredByKindInTheSiteClock) {
    ctrl.SetDate(2014, 3, 5);
    ctrl.AddNormalData(0, Local(2014, 3, 5, 10, 21));
    ctrl.AddPrealarmData(1, Local(2014, 3, 5, 10, 22));
    ctrl.AddSensorData(2, Local(2014, 3, 5, 10, 23), 1);
    ctrl.AddMotionData(3, Local(2014, 3, 5, 10, 24), 4);
    ctrl.AddMotionData(3, Local(2014, 3, 5, 10, 25), 0); // no motion: nothing
    ctrl.AddNormalData(0, Local(2014, 3, 6, 10, 21));    // another day: nothing
    // The records are added first and computed afterwards; the colours and active minutes checked
    // below are read only after this step.
    ctrl.ComputeData();
    // A current time of 10:40 brings hour 10 into view, so minute 21 in MinuteRect means 10:21.
    ctrl.SetCurrentTime(Local(2014, 3, 5, 10, 40));
    testing_ui::ProcessEvents();

    const QImage image = testing_ui::Grab(ctrl);
    // Samples the centre of a minute's cell, clear of its borders.
    const auto at = [&](int camera, int minute) {
        const CRect r = ctrl.MinuteRect(camera, minute);
        return image.pixel(r.left + r.Width() / 2, r.top + r.Height() / 2) & 0xFFFFFF;
    };
    EXPECT_EQ(at(0, 21), Rgb(ctrl.KindColour(QSC_KIND_NORMAL)));
    EXPECT_EQ(at(1, 22), Rgb(ctrl.KindColour(QSC_KIND_PREALARM)));
    EXPECT_EQ(at(2, 23), Rgb(ctrl.KindColour(QSC_KIND_SENSOR)));
    EXPECT_EQ(at(3, 24), Rgb(ctrl.KindColour(QSC_KIND_MOTION)));
    EXPECT_EQ(at(3, 25), Rgb(CQuillaSearchCtrl::kNoneColour));
    // Minute 22 was recorded by camera 1 only, so the same minute of camera 0 must stay
    // uncoloured.
    EXPECT_EQ(at(0, 22), Rgb(CQuillaSearchCtrl::kNoneColour));

    // Active minutes count from midnight, so 10:21 is 621. Each value is a mask with bit n for
    // camera n: camera 0 gives 0x1 and camera 3 gives 0x8.
    const int minute = 10 * 60 + 21;
    EXPECT_EQ(ctrl.GetActiveMinutes().GetActive(minute), 0x1);
    EXPECT_EQ(ctrl.GetActiveMinutes().GetActive(10 * 60 + 24), 0x8);
    EXPECT_EQ(ctrl.GetShownHour(), 10);
}

TEST_F(QuillaSearchCtrlTest, SearchOptionChoosesTheActiveMinutes) {
    ctrl.SetDate(2014, 3, 5);
    ctrl.AddNormalData(0, Local(2014, 3, 5, 1, 0));
    ctrl.AddSensorData(1, Local(2014, 3, 5, 1, 1), 1);
    ctrl.ComputeData();
    // With the sensor option chosen, the normal recording at 1:00, minute 60, no longer counts,
    // while the sensor recording of camera 1 at minute 61 stays as 0x2.
    testing_ui::Click(ctrl, ctrl.OptionRect(QSC_OPTION_SENSOR).CenterPoint());
    ASSERT_EQ(parent.events.size(), 1u);
    EXPECT_EQ(parent.events[0].first, static_cast<WPARAM>(QSC_EVENT_ACTIVE));
    EXPECT_EQ(ctrl.GetActiveMinutes().GetActive(60), 0);
    EXPECT_EQ(ctrl.GetActiveMinutes().GetActive(61), 0x2);
}

TEST_F(QuillaSearchCtrlTest, DropDownCalendarMarksTheRecordedDaysAndPicksADate) {
    ctrl.SetDate(2014, 3, 5);
    ctrl.AddDateMark(2014, 3, 12);
    testing_ui::Click(ctrl, ctrl.DateTextRect().CenterPoint());
    ASSERT_TRUE(ctrl.IsCalendarShown());
    testing_ui::ProcessEvents();
    const QImage image = testing_ui::Grab(ctrl);
    // Reads a pixel just inside the day cell's top left corner, where the mark's colour is
    // expected.
    const auto corner = [&](int day) {
        const CRect r = ctrl.CalendarDayRect(2014, 3, day);
        return image.pixel(r.left + 2, r.top + 2) & 0xFFFFFF;
    };
    EXPECT_EQ(corner(12), Rgb(CQuillaSearchCtrl::kMarkColour));
    EXPECT_NE(corner(13), Rgb(CQuillaSearchCtrl::kMarkColour));
    // 1 March 2014 was a Saturday: the first day sits in the last column.
    EXPECT_EQ(ctrl.CalendarDayRect(2014, 3, 1).left, 6 * 24 + 1);

    testing_ui::Click(ctrl, ctrl.CalendarDayRect(2014, 3, 12).CenterPoint());
    // A single event shows that opening the calendar sends nothing to the parent; only the picked
    // day does.
    ASSERT_EQ(parent.events.size(), 1u);
    EXPECT_EQ(parent.events[0].first, static_cast<WPARAM>(QSC_EVENT_DATE));
    EXPECT_FALSE(ctrl.IsCalendarShown());
    int y = 0, m = 0, d = 0;
    ctrl.GetDate(&y, &m, &d);
    EXPECT_EQ(d, 12);

    // Month steps report year x 12 + month - 1.
    testing_ui::Click(ctrl, ctrl.DateTextRect().CenterPoint());
    testing_ui::Click(ctrl, ctrl.MonthBackRect().CenterPoint());
    testing_ui::Click(ctrl, ctrl.MonthAheadRect().CenterPoint());
    testing_ui::Click(ctrl, ctrl.MonthAheadRect().CenterPoint());
    ASSERT_EQ(parent.events.size(), 4u);
    // March 2014 is 2014 x 12 + 2 = 24170. One step back gives 24169 for February, and the two
    // steps ahead give 24170 and then 24171 for April, so each step starts from the month that the
    // last one reached.
    EXPECT_EQ(parent.events[1], std::make_pair(WPARAM(QSC_EVENT_MONTH_BACK), LPARAM(24169)));
    EXPECT_EQ(parent.events[2], std::make_pair(WPARAM(QSC_EVENT_MONTH_AHEAD), LPARAM(24170)));
    EXPECT_EQ(parent.events[3], std::make_pair(WPARAM(QSC_EVENT_MONTH_AHEAD), LPARAM(24171)));
}

TEST_F(QuillaSearchCtrlTest, ClicksReportTimesAndCamerasWithinTheRules) {
    ctrl.SetDate(2014, 3, 5);
    // Puts hour 10 in view, so the click on minute 33 below must report 10 x 60 + 33 = 633.
    ctrl.SetCurrentTime(Local(2014, 3, 5, 10, 0));
    testing_ui::Click(ctrl, ctrl.MinuteRect(2, 33).CenterPoint());
    ASSERT_EQ(parent.events.size(), 1u);
    EXPECT_EQ(parent.events[0], std::make_pair(WPARAM(QSC_EVENT_TIME), LPARAM(633)));
    EXPECT_EQ(ctrl.GetSelectedTime(), Local(2014, 3, 5, 10, 33));

    testing_ui::Click(ctrl, ctrl.HourRect(14).CenterPoint());
    // An hour click reports the first minute of that hour, 14 x 60 = 840, and also moves the view
    // to it.
    EXPECT_EQ(parent.events.back(), std::make_pair(WPARAM(QSC_EVENT_HOUR), LPARAM(14 * 60)));
    EXPECT_EQ(ctrl.GetShownHour(), 14);

    // Camera 2 is disabled: its click does nothing; camera 3 toggles.
    ctrl.EnableSelectedCamera(0x2, 0);
    const size_t before = parent.events.size();
    // Cameras are numbered from 0 here, so index 1 is the one whose bit, 0x2, was disabled above.
    testing_ui::Click(ctrl, ctrl.CameraRect(1).CenterPoint());
    EXPECT_EQ(parent.events.size(), before);
    testing_ui::Click(ctrl, ctrl.CameraRect(2).CenterPoint());
    // The event carries the camera's index, 2, while the selection is a mask, so the same camera
    // shows there as 1 << 2 = 0x4.
    EXPECT_EQ(parent.events.back(), std::make_pair(WPARAM(QSC_EVENT_CAMERA), LPARAM(2)));
    EXPECT_EQ(ctrl.GetSelectedCamera(), 0x4);
    // Selecting by code obeys the disabling as well: 0xF without bit 0x2 leaves 0xD.
    ctrl.SetSelectedCamera(0xF, TRUE);
    EXPECT_EQ(ctrl.GetSelectedCamera(), 0xD);

    // A locked view takes no clicks.
    ctrl.ViewLock(TRUE);
    const size_t locked = parent.events.size();
    testing_ui::Click(ctrl, ctrl.MinuteRect(0, 5).CenterPoint());
    EXPECT_EQ(parent.events.size(), locked);
}

// Made as low as a one-line strip, the control shows the date picker and all 24 hours in its one
// row, each hour whole inside it and taking its click; the options are left out.
TEST_F(QuillaSearchCtrlTest, AOneRowStripKeepsTheDateAndEveryHourInItsRow) {
    // Only the height matters here: the width stays at 728 while the height falls from 204 to 24,
    // which must be enough to switch the layout.
    ctrl.MoveWindow(4, 4, 728, 24);
    ctrl.SetDate(2014, 3, 5);
    ctrl.AddNormalData(0, Local(2014, 3, 5, 10, 21));
    ctrl.ComputeData();
    // Noon keeps the current time out of hour 10, whose colour is sampled below.
    ctrl.SetCurrentTime(Local(2014, 3, 5, 12, 0));
    testing_ui::ProcessEvents();
    ASSERT_TRUE(ctrl.IsOneRow());
    CRect client;
    ctrl.GetClientRect(&client);
    for (int hour = 0; hour < 24; ++hour) {
        const CRect r = ctrl.HourRect(hour);
        SCOPED_TRACE(hour);
        EXPECT_GE(r.left, ctrl.DayAheadRect().right) << "beside the date picker";
        EXPECT_LE(r.right, client.right);
        EXPECT_LE(r.bottom, client.bottom);
        EXPECT_GE(r.Width(), 12) << "wide enough for its number";
    }
    // An empty rectangle means the option has no place on the strip, so there is nothing of it to
    // click.
    EXPECT_TRUE(ctrl.OptionRect(QSC_OPTION_SENSOR).IsRectEmpty());

    // The recorded hour is coloured where the person sees it.
    const QImage image = testing_ui::Grab(ctrl);
    // Hour 10 holds the minute recorded at 10:21; the pixel is taken near the cell's lower left
    // corner.
    const CRect ten = ctrl.HourRect(10);
    EXPECT_EQ(image.pixel(ten.left + 2, ten.bottom - 2) & 0xFFFFFF, Rgb(ctrl.KindColour(QSC_KIND_NORMAL)));

    testing_ui::Click(ctrl, ctrl.HourRect(20).CenterPoint());
    ASSERT_FALSE(parent.events.empty());
    EXPECT_EQ(parent.events.back(), std::make_pair(WPARAM(QSC_EVENT_HOUR), LPARAM(20 * 60)));
    testing_ui::Click(ctrl, ctrl.DayAheadRect().CenterPoint());
    // Only the kind of event is checked, to show that the day button still works in the strip.
    EXPECT_EQ(parent.events.back().first, static_cast<WPARAM>(QSC_EVENT_DATE));
}

} // namespace
