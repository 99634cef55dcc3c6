// The search panel over a fake main window: what it shows when it opens (the recorded days marked,
// the day's minutes coloured), the transport buttons pressing the main window's own, the camera
// choice (divisions, the button bar by site model, the pause when no camera is left), the time
// line's clicks and the minute steps in the site's clock, the zoom geometry, and its lifecycle.
#include "source/center/playback/windows/SearchPanelDlg.h"

#include "platform/tools/tests/TimeTestSupport.h"
#include "source/center/playback/windows/tests/SearchPanelFixture.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <memory>

namespace {

using panel_test::FakeDisplay;
using panel_test::FakeOwner;
using panel_test::FakePlay;
using panel_test::MainWindow;

// Each test sets values in the fakes, calls Open, drives the panel through real clicks, keys or
// messages, and then reads the fakes and the child controls. The fakes are plain members, so a
// test may change them while the panel is open; the panel sees the new value the next time it
// asks.
class SearchPanelTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(main.Make());
        // The folder name lies in the test's own temporary station and nothing here creates it, so
        // no test depends on picture files of an installed program.
        CSearchPanelDlg::SetImageFolder((station.Root() / "no-pictures").string());
        owner.play = &play;
        owner.display = &display;
        // The zone has to be set before the first call of Local, which converts through owner.tz.
        // With the zero-filled zone the times below would be built as if the site had no offset.
        owner.tz = tools_test::UsEastern();
        owner.playTime = Local(2014, 3, 5, 10, 20);
        // Day d is bit d - 1, so bit 4 is the 5th and bit 11 is the 12th. The play fake gets the
        // same mask, so the marks agree whether the panel takes them from the owner or asks for
        // the month again.
        owner.monthDays = (1u << 4) | (1u << 11); // the 5th and the 12th
        play.monthMask = static_cast<int>(owner.monthDays);
        // The fields are kind, camera counted from 0, time and value. All three times lie in the
        // hour of playTime, 10:20, so their minutes are on the time line as soon as the panel
        // opens.
        play.records = {{0, 0, Local(2014, 3, 5, 10, 21), 1},
                        {2, 1, Local(2014, 3, 5, 10, 22), 1},
                        {0, 2, Local(2014, 3, 5, 10, 23), 0}}; // no recording: not shown
    }
    // The panel refers to the fakes and is a child of the main window, so it goes first, while
    // those and the UI set up by the base class still exist.
    void TearDown() override {
        panel.reset();
        UiTest::TearDown();
    }
    // A time of the site's wall clock, not the machine's. A date that cannot be converted fails
    // the test through EXPECT but still returns, so the caller goes on with an unset time.
    CVTime Local(int y, int mo, int d, int h, int mi) {
        CVTime t;
        EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, 0, 0, &owner.tz, 1));
        return t;
    }
    // The owner is passed four times because one object stands behind all four interfaces. The new
    // panel is constructed before the assignment destroys an earlier one, so a test that opens
    // more than once calls panel.reset() first and never has two panels on the main window. The
    // events are processed so that showing and painting are done before the test looks.
    CSearchPanelDlg& Open() {
        panel = std::make_unique<CSearchPanelDlg>(owner, owner, owner, owner, &main);
        panel->ShowWindow(SW_SHOW);
        testing_ui::ProcessEvents();
        return *panel;
    }
    // Needs an open panel. The point is in the button's own coordinates, near its upper left
    // corner.
    void ClickButton(int button) { testing_ui::Click(panel->GetButton(button), CPoint(3, 3)); }
    // COLORREF keeps red in the low byte and QRgb keeps blue there, so the channels are taken
    // apart and put together again. The mask drops the alpha byte, as the pixel readings in the
    // tests do, so that the two can be compared directly.
    static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

    // This machine keeps another zone than the site's.
    testing_support::ScopedTimeZone machine{"Asia/Tokyo"};
    testing_support::TempStation station;
    MainWindow main;
    FakePlay play;
    FakeDisplay display;
    FakeOwner owner;
    // Declared last and so destroyed first, which keeps the order right even where TearDown has
    // not emptied it.
    std::unique_ptr<CSearchPanelDlg> panel;
};

TEST_F(SearchPanelTest, OpensWithTheRecordedDaysMarkedAndTheDaysMinutesColoured) {
    CSearchPanelDlg& p = Open();
    EXPECT_EQ(p.IsExpanded(), 1);
    CQuillaSearchCtrl& search = p.GetSearchCtrl();
    // The day loaded from the site's local midnight, its minutes handed to the thread.
    EXPECT_EQ(play.enumeratedDay, Local(2014, 3, 5, 0, 0));
    // GetActive takes the minute of the day, here 621, and gives a mask of cameras: camera 0 has a
    // record at 10:21, hence 0x1. The record at 10:23 has the value 0 and so leaves its minute
    // empty.
    EXPECT_EQ(play.active.GetActive(10 * 60 + 21), 0x1);
    EXPECT_EQ(play.active.GetActive(10 * 60 + 23), 0);

    // The click on the date text opens the calendar, so the one picture grabbed afterwards holds
    // both the day cells and the minutes.
    testing_ui::Click(search, search.DateTextRect().CenterPoint());
    testing_ui::ProcessEvents();
    const QImage image = testing_ui::Grab(search);
    // Reads the cell two pixels in from its upper left corner, where the mark's colour is
    // expected.
    const auto dayCorner = [&](int day) {
        const CRect r = search.CalendarDayRect(2014, 3, day);
        return image.pixel(r.left + 2, r.top + 2) & 0xFFFFFF;
    };
    EXPECT_EQ(dayCorner(5), Rgb(CQuillaSearchCtrl::kMarkColour));
    EXPECT_EQ(dayCorner(12), Rgb(CQuillaSearchCtrl::kMarkColour));
    // The 13th stands next to a marked day, so a mark drawn one day off would show here.
    EXPECT_NE(dayCorner(13), Rgb(CQuillaSearchCtrl::kMarkColour));
    // Here m is the minute within the shown hour, 0 to 59, unlike the minute of the day used with
    // GetActive above. The pixel is in the middle of the minute's width, on its lowest row.
    const auto minute = [&](int camera, int m) {
        const CRect r = search.MinuteRect(camera, m);
        return image.pixel(r.left + r.Width() / 2, r.bottom - 1) & 0xFFFFFF;
    };
    EXPECT_EQ(minute(0, 21), Rgb(search.KindColour(QSC_KIND_NORMAL)));
    EXPECT_EQ(minute(1, 22), Rgb(search.KindColour(QSC_KIND_SENSOR)));
    // Camera 2 does have a record at this minute, but its value is 0, so the minute keeps the
    // colour of no recording.
    EXPECT_EQ(minute(2, 23), Rgb(CQuillaSearchCtrl::kNoneColour));
}

// A dialog receives Enter as IDOK and Escape as IDCANCEL. Both commands are sent directly, so the
// test does not depend on which control has the focus.
TEST_F(SearchPanelTest, NeverClosesOnEnterOrEscape) {
    CSearchPanelDlg& p = Open();
    p.SendMessage(WM_COMMAND, IDOK, 0);
    p.SendMessage(WM_COMMAND, IDCANCEL, 0);
    testing_ui::ProcessEvents();
    EXPECT_TRUE(p.IsWindowVisible());
}

TEST_F(SearchPanelTest, TransportButtonsPressTheMainWindowsAndStopReleasesBothToggles) {
    CSearchPanelDlg& p = Open();
    ClickButton(QSB_PLAY);
    EXPECT_TRUE(p.GetButton(QSB_PLAY).GetCheck());
    // Checks the back-play toggle without a click, so it adds no entry to main.presses. With both
    // toggles down, the one Stop has to release them both.
    p.CheckPlayButton(0, 1);
    EXPECT_TRUE(p.GetButton(QSB_BACKPLAY).GetCheck());
    ClickButton(QSB_STOP);
    EXPECT_FALSE(p.GetButton(QSB_PLAY).GetCheck());
    EXPECT_FALSE(p.GetButton(QSB_BACKPLAY).GetCheck());
    ClickButton(QSB_STEPFORWARD);
    ClickButton(QSB_FIRST);
    ClickButton(QSB_PRINT);
    ClickButton(QSB_BOOKMARK);
    // The ids come in the order of the clicks: play 1215, stop 1214, step forward 1218, first
    // 1216, print 1229. The bookmark click is missing from the list because it reaches the main
    // window as a message of its own, counted in bookmarks.
    EXPECT_EQ(main.presses, (std::vector<int>{1215, 1214, 1218, 1216, 1229}));
    EXPECT_EQ(main.bookmarks, 1);
    ClickButton(CSearchPanelDlg::BTN_HELP);
    EXPECT_EQ(owner.helps, 1);
}

// SetDivision has to leave the display and both masks as they were when it refuses, and otherwise
// set all three, except that a panorama keeps its play mask.
TEST_F(SearchPanelTest, DivisionsSelectTheAllowedCamerasAndAreRefusedWhilePlaying) {
    struct Case {
        const char* what;
        int n;
        uint16_t refused;
        uint16_t present;
        bool panorama;
        int possible;
        bool fits;
        int expectDivision;
        uint16_t expectPlay;
        uint16_t expectDivisionMask;
    };
    // Nine divisions are the bits 0x1FF; without camera 2, which is bit 1, 0x1FD is left. Sixteen
    // with only the low eight present gives 0xFF. In a panorama the play mask stays at the 0x1 set
    // below while the division mask still becomes 0x1FF. The two refused cases show the start
    // values again: division 0, masks 0x1 and 0x7.
    const Case cases[] = {
        {"nine, camera 2 refused", 9, 0x2, 0xFFFF, false, 1, true, 9, 0x1FD, 0x1FD},
        {"four", 4, 0, 0xFFFF, false, 1, true, 4, 0xF, 0xF},
        {"sixteen, eight present", 16, 0, 0x00FF, false, 1, true, 16, 0xFF, 0xFF},
        {"panorama keeps the cameras", 9, 0, 0xFFFF, true, 1, true, 9, 0x1, 0x1FF},
        {"playing", 9, 0, 0xFFFF, false, 0, true, 0, 0x1, 0x7},
        {"overlay too small", 16, 0, 0xFFFF, false, 1, false, 0, 0x1, 0x7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.refused = c.refused;
        owner.present = c.present;
        CSearchPanelDlg& p = Open();
        // The start values are set after the panel has opened, so that nothing the opening writes
        // into them can be taken for the work of SetDivision.
        display.division = 0;
        display.panorama = c.panorama;
        display.fits = c.fits;
        play.possible = c.possible;
        owner.playMask = 0x1;
        owner.divisionMask = 0x7;
        p.SetDivision(c.n);
        EXPECT_EQ(display.division, c.expectDivision);
        EXPECT_EQ(owner.playMask, c.expectPlay);
        EXPECT_EQ(owner.divisionMask, c.expectDivisionMask);
        panel.reset();
    }
}

// The counts are the lengths of the lists that BarDivisions gives: 4, 9 and 16 for three buttons,
// 4 and 9 for two, 4 alone for one, and an empty bar for model 1012. The model is set before each
// Open, so every bar is built for its own model.
TEST_F(SearchPanelTest, ButtonBarHoldsTheDivisionsOfTheSiteModel) {
    const std::pair<int, int> models[] = {{1016, 3}, {1010, 3}, {1008, 2}, {1006, 2}, {1004, 1}, {1012, 0}};
    for (const auto& [model, buttons] : models) {
        owner.model = model;
        CSearchPanelDlg& p = Open();
        EXPECT_EQ(p.GetButtonBar().GetButtonCount(), buttons) << model;
        panel.reset();
    }
}

TEST_F(SearchPanelTest, ButtonBarPressSetsTheDivisionAndTheToggleCell) {
    CSearchPanelDlg& p = Open();
    // The message carries the pressed division in its last parameter, here 9. It is sent to the
    // panel directly, so the bar itself need not be open.
    p.SendMessage(WM_BUTTONBAR_PRESSED, 1, 9);
    EXPECT_EQ(display.division, 9);
    // Nine allowed and present cameras are the nine low bits, 0x1FF. The owner's play mask and the
    // selection in the search control must both show them.
    EXPECT_EQ(owner.playMask, 0x1FF);
    EXPECT_EQ(p.GetSearchCtrl().GetSelectedCamera(), 0x1FF);
    // The toggle wears the picture of the division in force: the left edge of its skin is that of
    // the bar cell for 9.
    const CVRect& nine = p.GetLayout()->BarCell(9);
    EXPECT_EQ(p.GetButton(QSB_BAR).GetSkin().origin.x, nine.left);
    p.SendMessage(WM_BUTTONBAR_PRESSED, 1, 5); // not a division: nothing
    EXPECT_EQ(display.division, 9);
}

TEST_F(SearchPanelTest, NoCameraLeftWhilePlayingPausesAndTheCameraButtonsFollowTheMask) {
    CSearchPanelDlg& p = Open();
    // 0x5 has bits 0 and 2, cameras 1 and 3. The camera buttons have the ids 1096 + bit, so 1096
    // and 1098 are checked and 1097 between them is not.
    owner.playMask = 0x5;
    p.UpdatePlayCameras();
    EXPECT_EQ(play.cameraSelects.back(), 0x5u);
    EXPECT_EQ(main.checks[1096], BST_CHECKED);
    EXPECT_EQ(main.checks[1097], BST_UNCHECKED);
    EXPECT_EQ(main.checks[1098], BST_CHECKED);
    EXPECT_EQ(owner.viewerCameras.back(), 0x5);
    // Opening the panel may already have set a status, so the test counts from here instead of
    // expecting an empty list.
    const size_t statuses = play.statuses.size();
    // Stopped: an empty mask pauses nothing.
    owner.playMask = 0;
    p.UpdatePlayCameras();
    EXPECT_EQ(play.statuses.size(), statuses);
    // Playing: it pauses (status 7).
    play.possible = 0;
    // The mask is still 0 from the step above; only the state of playback has changed.
    p.UpdatePlayCameras();
    ASSERT_EQ(play.statuses.size(), statuses + 1);
    EXPECT_EQ(play.statuses.back(), 7);
    // Cameras refused by the site's rights are cut.
    owner.camState = 0x00F0;
    owner.playMask = 0x0FF;
    play.possible = 1;
    p.UpdatePlayCameras();
    // 0x0FF cut by the site's 0x00F0 leaves 0x00F0, and the cut mask is written back to the owner.
    // It is not empty, so cameras are left to play.
    EXPECT_EQ(owner.playMask, 0x00F0);
}

TEST_F(SearchPanelTest, TimeLineClickShowsARecordedMinuteAndOnlyPositionsAnEmptyOne) {
    CSearchPanelDlg& p = Open();
    owner.playMask = 0x1;
    // The mask was written straight into the owner, so the panel has to be told to read it again
    // before the clicks.
    p.RefreshFromMainWindow();
    CQuillaSearchCtrl& search = p.GetSearchCtrl();
    play.statuses.clear();
    testing_ui::Click(search, search.MinuteRect(0, 21).CenterPoint());
    // Both kinds of click begin with status 6. A minute with a recording goes on to 8, while an
    // empty one, tested below, gets 6 once more.
    EXPECT_EQ(play.statuses, (std::vector<int>{6, 8}));
    EXPECT_EQ(owner.playTime, Local(2014, 3, 5, 10, 21));
    EXPECT_EQ(play.starts.back(), Local(2014, 3, 5, 10, 21));

    play.statuses.clear();
    testing_ui::Click(search, search.MinuteRect(0, 30).CenterPoint());
    EXPECT_EQ(play.statuses, (std::vector<int>{6, 6}));
    // The play time moves to 10:30 although nothing was recorded there. Only the second status
    // tells the two cases apart.
    EXPECT_EQ(owner.playTime, Local(2014, 3, 5, 10, 30));

    // While playing the time line is not followed.
    play.possible = 0;
    play.statuses.clear();
    testing_ui::Click(search, search.MinuteRect(0, 21).CenterPoint());
    // The clicked minute does have a recording, so the empty list comes from playback alone and
    // not from the place of the click.
    EXPECT_TRUE(play.statuses.empty());
}

TEST_F(SearchPanelTest, MinuteAndHourSpinnersWrapInTheSiteClock) {
    CSearchPanelDlg& p = Open();
    // One minute on from 10:59 is 10:00, not 11:00: the minute turns round inside its hour and
    // nothing is carried.
    owner.playTime = Local(2014, 3, 5, 10, 59);
    p.GetSpin(QSS_MINUTE).Step(VSPIN_UP);
    EXPECT_EQ(owner.playTime, Local(2014, 3, 5, 10, 0));
    EXPECT_EQ(play.starts.back(), owner.playTime);
    // An hour back from 00:15 on the first of March would be the last day of February. The hour
    // turns round inside the day instead and gives 23:15 on the same first of March.
    owner.playTime = Local(2014, 3, 1, 0, 15);
    p.GetSpin(QSS_HOUR).Step(VSPIN_DOWN);
    EXPECT_EQ(owner.playTime, Local(2014, 3, 1, 23, 15));
    EXPECT_EQ(p.GetSearchCtrl().GetShownHour(), 23);
}

// A month's value is year x 12 + month - 1, so March 2014 is 2014 x 12 + 2 = 24170. The fake gives
// its mask for whatever month is asked, so what counts is when the mask changes.
TEST_F(SearchPanelTest, MonthEventMarksTheDaysOfThatMonth) {
    CSearchPanelDlg& p = Open();
    CQuillaSearchCtrl& search = p.GetSearchCtrl();
    testing_ui::Click(search, search.DateTextRect().CenterPoint());
    testing_ui::Click(search, search.MonthAheadRect().CenterPoint()); // April: 24171
    // Changed after March was marked from the old mask. Going back must ask again: the 20th is
    // then marked and the 5th no longer is, which marks kept from the first time would get wrong.
    play.monthMask = 1 << 19;                                         // the 20th
    testing_ui::Click(search, search.MonthBackRect().CenterPoint());  // March: 24170, forced
    EXPECT_TRUE(search.IsDateMarked(2014, 3, 20));
    EXPECT_FALSE(search.IsDateMarked(2014, 3, 5));
}

TEST_F(SearchPanelTest, ZoomSpinnerGrowsTheSelectedPicture) {
    struct Case {
        int width;
        int steps;
        int expectWidth; // 0: no zoom
        int expectHeight;
    };
    // From width 352 the picture starts at 360 x 240 and gains 80 x 60 a step, so four steps give
    // 680 x 480. A picture 704 wide cannot be zoomed, and its step must not reach the owner at
    // all.
    const Case cases[] = {{352, 4, 680, 480}, {160, 1, 280, 210}, {704, 1, 0, 0}};
    CSearchPanelDlg& p = Open();
    // The zoom spinner works only on one enlarged cell, which this call sets up; the last lines of
    // the test show it disabled again in the grid.
    p.LockForPlayback(1);
    ASSERT_TRUE(p.GetSpin(QSS_ZOOM).IsWindowEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        p.LockForPlayback(0); // back to the grid: the zoom value returns to 0
        p.LockForPlayback(1);
        owner.pictureWidth = c.width;
        // Cleared after the two lock calls, so that only the steps of this case are counted.
        owner.zooms.clear();
        for (int i = 0; i < c.steps; ++i)
            p.GetSpin(QSS_ZOOM).Step(VSPIN_UP);
        if (!c.expectWidth) {
            EXPECT_TRUE(owner.zooms.empty());
            continue;
        }
        ASSERT_EQ(owner.zooms.size(), static_cast<size_t>(c.steps));
        const RECT& r = owner.zooms.back().picture;
        EXPECT_EQ(r.right - r.left, c.expectWidth);
        EXPECT_EQ(r.bottom - r.top, c.expectHeight);
        // The centre of the fake's 704 x 576 video area. The picture grows evenly about it, so the
        // centre is the same after any number of steps.
        EXPECT_EQ((r.left + r.right) / 2, 352);
        EXPECT_EQ((r.top + r.bottom) / 2, 288);
    }
    p.LockForPlayback(0);
    EXPECT_FALSE(p.GetSpin(QSS_ZOOM).IsWindowEnabled());
}

TEST_F(SearchPanelTest, ImageSpinnersSendTheirCommandsAndUndoRestores) {
    CSearchPanelDlg& p = Open();
    p.LockForPlayback(1);
    // Drops whatever opening and locking have sent, so that the list holds the steps alone.
    display.adjusts.clear();
    p.GetSpin(QSS_BRIGHTNESS).Step(VSPIN_UP);
    p.GetSpin(QSS_ROTATION).Step(VSPIN_DOWN); // rotation has no down command
    p.GetSpin(QSS_ROTATION).Step(VSPIN_UP);
    // The pairs are command and value. Brightness moves by 2 and sends 1011; rotation sends 1032
    // with 1, and its step down before that has left no entry.
    EXPECT_EQ(display.adjusts, (std::vector<std::pair<int, int>>{{1011, 2}, {1032, 1}}));
    ClickButton(QSB_UNDO);
    // Undo sends command 1010 with 0 as the last adjustment and sets the spinners back, so the
    // picture and the shown values agree again.
    EXPECT_EQ(display.adjusts.back(), std::make_pair(1010, 0));
    EXPECT_EQ(p.GetSpin(QSS_BRIGHTNESS).GetValue(), 0);
    // While playing the spinners keep their values.
    p.GetSpin(QSS_CONTRAST).SetValue(10);
    play.possible = 0;
    // With the time change not possible the reset is refused as a whole: it returns false and the
    // 10 set above stays.
    EXPECT_FALSE(p.ResetImageSpinners());
    EXPECT_EQ(p.GetSpin(QSS_CONTRAST).GetValue(), 10);
}

TEST_F(SearchPanelTest, CollapseAndExpandMakeNoSecondControlButTheBarToggle) {
    CSearchPanelDlg& p = Open();
    // Equal window handles before and after show that folding and unfolding reuse the same
    // controls. The bar toggle is the exception and must come back with another handle.
    const HWND stop = p.GetButton(QSB_STOP).GetSafeHwnd();
    const HWND bar = p.GetButton(QSB_BAR).GetSafeHwnd();
    const HWND search = p.GetSearchCtrl().GetSafeHwnd();
    ClickButton(CSearchPanelDlg::BTN_EXPAND);
    EXPECT_EQ(p.IsExpanded(), 0);
    ClickButton(CSearchPanelDlg::BTN_EXPAND);
    EXPECT_EQ(p.IsExpanded(), 1);
    EXPECT_EQ(p.GetButton(QSB_STOP).GetSafeHwnd(), stop);
    EXPECT_EQ(p.GetSearchCtrl().GetSafeHwnd(), search);
    EXPECT_NE(p.GetButton(QSB_BAR).GetSafeHwnd(), bar);
    // The Recording toggle's group is taken out of the layout: it is never made.
    EXPECT_EQ(p.GetButton(QSB_RECORD).GetSafeHwnd(), nullptr);
    // The zoom tool works only on one enlarged cell, and then cycles through its three modes.
    ClickButton(QSB_ZOOMTOOL);
    // The panel is still in the grid, so the press changes nothing and the mode stays 0. Once a
    // cell is enlarged, two presses lead through 1 to 2 and a third returns to 0.
    EXPECT_EQ(p.GetZoomToolMode(), 0);
    p.LockForPlayback(1);
    ClickButton(QSB_ZOOMTOOL);
    ClickButton(QSB_ZOOMTOOL);
    EXPECT_EQ(p.GetZoomToolMode(), 2);
    ClickButton(QSB_ZOOMTOOL);
    EXPECT_EQ(p.GetZoomToolMode(), 0);
}

// The panel's own Close, Help and Undo stand where the main window's Close does: while the panel
// is shown, expanded or folded, that Close is hidden under it and the panel takes every click on
// its place; hidden by its Hide button or gone, the panel gives the main window its Close back.
TEST_F(SearchPanelTest, HidesTheMainWindowsCloseUnderItsOwn) {
    // The fake creates its children hidden and 4 x 4 in size. The button is therefore moved to its
    // place and shown before the panel opens; otherwise the panel would have no visible Close to
    // hide.
    CWnd* close = main.GetDlgItem(CSearchPanelDlg::IDC_MAIN_CLOSE);
    ASSERT_NE(close, nullptr);
    close->MoveWindow(950, 702, 58, 58);
    close->ShowWindow(SW_SHOW);
    CSearchPanelDlg& p = Open();

    // The button's rectangle comes in screen coordinates and is brought into those of the panel,
    // which the widget's mask uses too.
    const auto centre = [&](int button) {
        CRect r;
        p.GetButton(button).GetWindowRect(&r);
        p.ScreenToClient(&r);
        return QPoint(r.CenterPoint().x, r.CenterPoint().y);
    };
    struct Case {
        const char* what;
        QPoint point;             // in the panel, which is the main window's place
        bool expanded, collapsed; // whether the panel takes a click there
    };
    // The centres are worked out here, while the panel is expanded, and the same points are tested
    // again when it is folded. The main window's Close covers x 950 to 1008 and y 702 to 760, so
    // 979, 745 is low in its middle and 1003, 712 is near its upper right corner.
    const Case cases[] = {
        {"the panel's own Close", centre(QSB_CLOSE), true, true},
        {"the panel's Help beside it", centre(CSearchPanelDlg::BTN_HELP), true, true},
        {"the panel's Undo over the Close's corner", centre(QSB_UNDO), true, false},
        {"the main window's Close, below the strip's top", QPoint(979, 745), true, true},
        {"the main window's Close, its upper right", QPoint(1003, 712), true, false},
        {"above the panel", QPoint(979, 500), false, false},
    };
    // Expanded comes first because the panel opens that way; the second round folds it with its
    // own button.
    for (const bool expanded : {true, false}) {
        if (!expanded)
            ClickButton(CSearchPanelDlg::BTN_EXPAND);
        ASSERT_EQ(p.IsExpanded(), expanded ? 1 : 0);
        EXPECT_FALSE(close->IsWindowVisible()) << (expanded ? "expanded" : "collapsed");
        // Qt gives a widget no mouse events outside its mask, so a point the mask leaves out
        // belongs to the main window. The mask is read anew in each round because folding changes
        // it.
        const QRegion mask = p.GetWidget()->mask();
        for (const Case& c : cases)
            EXPECT_EQ(mask.contains(c.point), expanded ? c.expanded : c.collapsed)
                << c.what << (expanded ? " (expanded)" : " (collapsed)");
    }
    // The panel is folded by now, so hiding and showing are tested in the folded state.
    ClickButton(QSB_HIDE);
    EXPECT_TRUE(close->IsWindowVisible()) << "the panel hidden";
    p.ShowWindow(SW_SHOW);
    EXPECT_FALSE(close->IsWindowVisible()) << "the panel shown again";
    // The panel is visible here and has the Close hidden, so its destruction alone must bring the
    // button back.
    panel.reset();
    EXPECT_TRUE(close->IsWindowVisible()) << "the panel gone";
}

// The collapsed strip leaves the main window's search camera row (where the search layout puts
// it, 18 x 18 buttons from 61, 720, 23 apart) whole and pressable: the strip's time line lies
// below it and nothing of the panel covers a camera button. Expanded, the panel's own camera rows
// take their place.
TEST_F(SearchPanelTest, TheCollapsedStripLeavesTheMainWindowsCameraRowUncovered) {
    // The buttons' places in the main window, which are also places in the panel. The last one, n
    // = 15, runs from 61 + 23 x 15 = 406 to 424.
    std::vector<CRect> cameras;
    for (int n = 0; n < 16; ++n) {
        CWnd* camera = main.GetDlgItem(CSearchPanelDlg::IDC_MAIN_CAMERA_FIRST + n);
        ASSERT_NE(camera, nullptr);
        camera->MoveWindow(61 + 23 * n, 720, 18, 18);
        camera->ShowWindow(SW_SHOW);
        cameras.emplace_back(61 + 23 * n, 720, 61 + 23 * n + 18, 738);
    }
    CSearchPanelDlg& p = Open();
    ClickButton(CSearchPanelDlg::BTN_EXPAND);
    ASSERT_EQ(p.IsExpanded(), 0);
    const QRegion mask = p.GetWidget()->mask();
    CRect search;
    p.GetSearchCtrl().GetWindowRect(&search);
    p.ScreenToClient(&search);
    for (size_t n = 0; n < cameras.size(); ++n) {
        SCOPED_TRACE(n);
        const CRect& c = cameras[n];
        // The whole button is tested and not just its centre, so a strip that covered a single row
        // of it would fail.
        EXPECT_FALSE(mask.intersects(QRect(c.left, c.top, c.Width(), c.Height()))) << "the strip covers it";
        CRect overlap;
        // IntersectRect returns false when the two rectangles have no common area, which is what
        // is wanted here.
        EXPECT_FALSE(overlap.IntersectRect(c, search)) << "the time line lies over it";
    }
    // The strip's time line, transport buttons and Close are still the panel's.
    EXPECT_TRUE(mask.contains(QPoint(search.CenterPoint().x, search.CenterPoint().y)));
    EXPECT_TRUE(mask.contains(QPoint(200, search.bottom - 2)));
    for (int button : {QSB_PLAY, QSB_CLOSE}) {
        CRect r;
        p.GetButton(button).GetWindowRect(&r);
        p.ScreenToClient(&r);
        EXPECT_TRUE(mask.contains(QPoint(r.CenterPoint().x, r.CenterPoint().y))) << button;
    }

    ClickButton(CSearchPanelDlg::BTN_EXPAND);
    ASSERT_EQ(p.IsExpanded(), 1);
    // 70, 729 is the centre of the first camera button: 61 + 9 and 720 + 9. Folded, the same point
    // was outside the mask.
    EXPECT_TRUE(p.GetWidget()->mask().contains(QPoint(70, 729))) << "expanded, the panel's own rows";
}

TEST_F(SearchPanelTest, SlidersSetTheSkipCountAndTheDelay) {
    CSearchPanelDlg& p = Open();
    CImageSlider& skip = p.GetSkipSlider();
    // One key press is one step from 0. The new count must reach both the owner, which keeps it,
    // and the play thread, which uses it.
    testing_ui::PressKey(skip, Qt::Key_Right);
    EXPECT_EQ(owner.skip, 1);
    EXPECT_EQ(play.skip, 1);
    CImageSlider& delay = p.GetDelaySlider();
    testing_ui::PressKey(delay, Qt::Key_Right);
    testing_ui::PressKey(delay, Qt::Key_Right);
    EXPECT_EQ(owner.delay, 2);
    // Two steps give index 2, which stands for 40 milliseconds. The owner gets the index and the
    // time in one call, and the time starts at -1 in the fake, so a missing call cannot pass.
    EXPECT_EQ(owner.delayMs, 40);
}

TEST_F(SearchPanelTest, TextDataToolAreaFollowsTheEditionAndVariant) {
    struct Case {
        int oem;
        bool lite;
        bool card;
        bool count;
    };
    // Variant 202 has neither the card nor the object-count button. The lite edition loses only
    // the object count.
    const Case cases[] = {{0, false, true, true}, {202, false, false, false}, {0, true, true, false}};
    // The right must be there before the panel opens, because the toggle is made at that time or
    // not at all.
    owner.textData = true;
    for (const Case& c : cases) {
        owner.oem = c.oem;
        owner.lite = c.lite;
        CSearchPanelDlg& p = Open();
        // The tools for text data exist but are hidden until the toggle is pressed. The toggle
        // swaps them with the image spinners, and BTN_ADJUST swaps them back.
        EXPECT_FALSE(p.GetButton(CSearchPanelDlg::BTN_POS).IsWindowVisible());
        ClickButton(CSearchPanelDlg::BTN_TEXTDATA);
        EXPECT_EQ(p.GetToolArea(), CSearchPanelDlg::kToolTextData);
        EXPECT_TRUE(p.GetButton(CSearchPanelDlg::BTN_POS).IsWindowVisible());
        // IsWindowVisible gives a BOOL, in which any value but 0 means true, so it is turned into
        // a bool before it is compared.
        EXPECT_EQ(p.GetButton(CSearchPanelDlg::BTN_CARD).IsWindowVisible() != FALSE, c.card);
        EXPECT_EQ(p.GetButton(CSearchPanelDlg::BTN_COUNT_OBJECTS).IsWindowVisible() != FALSE, c.count);
        EXPECT_FALSE(p.GetSpin(QSS_BRIGHTNESS).IsWindowVisible());
        ClickButton(CSearchPanelDlg::BTN_ADJUST);
        EXPECT_TRUE(p.GetSpin(QSS_BRIGHTNESS).IsWindowVisible());
        panel.reset();
    }
    // Without the right the text-data toggle is never made.
    owner.textData = false;
    CSearchPanelDlg& p = Open();
    EXPECT_EQ(p.GetButton(CSearchPanelDlg::BTN_TEXTDATA).GetSafeHwnd(), nullptr);
}

} // namespace
