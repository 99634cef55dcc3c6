/*
 * Follows a site's answer from the state store through the display manager to the pictures and the
 * notify window. The fixture joins one store and one display, and both report to the same
 * recording window. A store call is then checked at three ends: the values read back, the bitmap
 * id a picture showed last, and the number of messages the window received. The remaining tests
 * use a store or a display alone, for starting values and argument checks.
 */
#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/StateDisplayManager.h"
#include "libs/statuslink/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

using namespace osprane;
using statuslink_test::FakePicture;
using statuslink_test::RecorderWindow;

namespace {

struct DisplayFixture : ::testing::Test {
    DisplayFixture() {
        // The ids are distinct across the three sets, so the last id a picture showed tells both
        // the set and the place in it. For cameras, state 1 shows 11, 2 shows 10, 3 shows 12 and
        // unknown shows 13.
        display.SetCameraBitMapID(10, 11, 12, 13);
        display.SetControlBitMapID(20, 21, 22, 23);
        display.SetRecBitMapID(30, 31);
        for (int i = 0; i < 16; ++i) {
            display.SetCamStaticObject(i, &cameras[static_cast<size_t>(i)]);
            display.SetCtrlStaticObject(i, &controls[static_cast<size_t>(i)]);
        }
        display.SetRecStaticObject(&rec);
        display.SetHWnd(&window);
        store.SetDisplayManager(&display);
        store.SetNotifyHWnd(&window);
    }
    // The display and the store keep pointers to these objects. Members are destroyed in reverse
    // order, so the pictures and the window must stay declared before the display and the store to
    // outlive them.
    std::array<FakePicture, 16> cameras;
    std::array<FakePicture, 16> controls;
    FakePicture rec;
    RecorderWindow window;
    CStateDisplayManager display;
    CDizudeStateManager store;
};

} // namespace

TEST(DizudeStateManager, AFreshStoreKnowsNothing) {
    CDizudeStateManager store;
    // Both arrays start uninitialised, so the getters have to fill all sixteen places themselves;
    // 4 is the state of a place nobody has reported.
    int32_t cameras[16], controls[16];
    store.GetCameraStatus(cameras);
    store.GetCtrlStatus(controls);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(cameras[i], 4);
        EXPECT_EQ(controls[i], 4);
    }
    const REC_STATUS* rec = store.GetRecState();
    EXPECT_EQ(rec->nState, 2);
    EXPECT_EQ(rec->tStart, 0);
    // The error codes differ by kind: a missing display object gives 109, missing state data gives
    // 100.
    EXPECT_EQ(store.SetDisplayManager(nullptr), 109);
    EXPECT_EQ(store.SetCameraState(nullptr, 16), 100);
    EXPECT_EQ(store.SetRecState(nullptr), 100);
}

TEST_F(DisplayFixture, ASiteAnswerIsStoredShownAndAnnounced) {
    // Places 0 to 2 take new states, places 3 and 4 carry the two values that change nothing, and
    // the rest are 3. Place 3 therefore keeps the 1 set beforehand, and place 4 keeps the 4 of a
    // fresh store.
    int32_t answer[16] = {1, 2, 3, 0, 100, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    store.SetCameraState(3, 1); // camera 4 was on before
    ASSERT_EQ(store.SetCameraState(answer, 16), 0);
    int32_t stored[16];
    store.GetCameraStatus(stored);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 2);
    EXPECT_EQ(stored[2], 3);
    EXPECT_EQ(stored[3], 1) << "0 keeps the previous state";
    EXPECT_EQ(stored[4], 4) << "100 keeps it too";
    EXPECT_EQ(cameras[0].Last(), 11) << "on";
    EXPECT_EQ(cameras[1].Last(), 10) << "video loss";
    EXPECT_EQ(cameras[2].Last(), 12);
    EXPECT_EQ(cameras[3].shown.size(), 1u) << "no new picture for 0";
    EXPECT_TRUE(cameras[4].shown.empty()) << "nor for 100";
    EXPECT_EQ(cameras[5].Last(), 12) << "the disabled picture beyond the site's cameras";
    // Nothing pumps messages in this test, so the notice has to reach the window during the call.
    // The count also covers the single-camera call made first: both together give one notice.
    EXPECT_EQ(window.Count(WM_STATE_CAMERA), 1u);

    // Only the first two values are given and the count is 2, so the zeros behind them must not be
    // read. Control pictures follow their own order: state 2 shows 21 and state 1 shows 20.
    int32_t outputs[16] = {2, 1};
    store.SetControlState(outputs, 2);
    int32_t control[16];
    store.GetCtrlStatus(control);
    EXPECT_EQ(control[0], 2);
    EXPECT_EQ(control[1], 1);
    EXPECT_EQ(control[2], 4) << "only count values are taken";
    EXPECT_EQ(controls[0].Last(), 21);
    EXPECT_EQ(controls[1].Last(), 20);
    EXPECT_EQ(window.Count(WM_STATE_CONTROL), 1u);
}

TEST_F(DisplayFixture, RecordingStatesShowTheirPictureAndOthersOnlyTheirTimes) {
    // The fields are start time, stop time and state, in that order. State 1 shows the recording
    // picture and sends both the on notice and the general record notice.
    const REC_STATUS recording{1000, 0, 1};
    store.SetRecState(&recording);
    EXPECT_EQ(rec.Last(), 30);
    EXPECT_EQ(window.Count(WM_RECORDING_ON), 1u);
    EXPECT_EQ(window.Count(WM_STATE_RECORD), 1u);

    // States 0 and 3 replace the stored record, but the picture list stays at its one entry and
    // neither the on nor the off notice is sent.
    for (int state : {0, 3}) {
        const REC_STATUS other{5, 6, state};
        store.SetRecState(&other);
        EXPECT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(store.GetRecState()->tStart, 5);
        EXPECT_EQ(store.GetRecState()->nState, state);
    }
    EXPECT_EQ(window.Count(WM_RECORDING_ON) + window.Count(WM_RECORDING_OFF), 1u);
    REC_STATUS copy{};
    store.GetRecState(&copy);
    EXPECT_EQ(copy.tStop, 6);

    rec.exists = false;
    // State 2 would show bitmap 31, but the picture now says it is no window. The off notice must
    // still go out, because it does not depend on the picture.
    const REC_STATUS stopped{0, 9, 2};
    store.SetRecState(&stopped);
    EXPECT_EQ(window.Count(WM_RECORDING_OFF), 1u);
    EXPECT_EQ(rec.shown.size(), 1u) << "a picture that is no window is left alone";
}

TEST_F(DisplayFixture, ClearShowsUnknownEverywhereAndNotRecording) {
    // Called on the display itself, so the pictures change without any new state passing through
    // the store.
    display.Clear();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(cameras[static_cast<size_t>(i)].Last(), 13);
        EXPECT_EQ(controls[static_cast<size_t>(i)].Last(), 23);
    }
    EXPECT_EQ(rec.Last(), 31);
    EXPECT_EQ(window.Count(WM_RECORDING_OFF), 1u);
}

TEST(StateDisplayManager, PictureSlotsAndWindowsAreChecked) {
    CStateDisplayManager display;
    FakePicture picture;
    RecorderWindow window;
    // Return codes do not share one meaning here: the two slot setters give 100 for an accepted
    // index (0 to 15) and 0 for one outside, while SetRecStaticObject gives 0 for a picture and
    // 100 for null.
    EXPECT_EQ(display.SetCamStaticObject(16, &picture), 0);
    EXPECT_EQ(display.SetCamStaticObject(-1, &picture), 0);
    EXPECT_EQ(display.SetCamStaticObject(3, &picture), 100);
    EXPECT_EQ(display.SetCtrlStaticObject(15, &picture), 100);
    EXPECT_EQ(display.SetRecStaticObject(nullptr), 100);
    EXPECT_EQ(display.SetRecStaticObject(&picture), 0);
    EXPECT_FALSE(display.SetHWnd(nullptr));
    EXPECT_TRUE(display.SetHWnd(&window));
    EXPECT_EQ(display.SetCameraState(1, 16), 100);
    EXPECT_EQ(display.SetRecState(nullptr), 100);
    // Attaching a picture draws nothing, and neither do the rejected state calls.
    EXPECT_TRUE(picture.shown.empty());
}
