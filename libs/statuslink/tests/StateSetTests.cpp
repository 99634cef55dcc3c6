/*
 * Puts four kinds of state set through the same steps, with a table holding the points where they
 * differ: how a change reaches the window, which code disabling stores and what remains after
 * DestroyAll. A change arrives at the RecorderWindow as a message with the set's kind in wParam
 * and the input's index in lParam. Shorter tests cover a single status, the reset of a control
 * output and the recording state.
 */
#include "libs/statuslink/CameraStatus.h"
#include "libs/statuslink/ControlStatus.h"
#include "libs/statuslink/LinkMessages.h"
#include "libs/statuslink/MotionStatus.h"
#include "libs/statuslink/RecStatus.h"
#include "libs/statuslink/SensorStatus.h"
#include "libs/statuslink/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace osprane;
using statuslink_test::RecorderWindow;

namespace {

// One row of the sets' table of differences, with the set under test.
struct SetCase {
    const char* name;
    std::function<std::unique_ptr<StateSet>()> make;
    std::function<int(StateSet&, uint32_t)> setOff; // SetVideoLoss or SetOff
    // The number expected in the message's wParam.
    int kind;
    // True when a change is queued and arrives only when messages are pumped, false when it has
    // arrived before the setter returns.
    bool posted;
    uint32_t disableCode;
    // What an input reads after DestroyAll.
    uint32_t resetState;
};

// The make and setOff of a row must name the same class, because static_cast does not check the
// type.
std::vector<SetCase> Cases() {
    return {
        {"camera", [] { return std::make_unique<CCameraStatus>(); },
         [](StateSet& s, uint32_t i) { return static_cast<CCameraStatus&>(s).SetVideoLoss(i); }, 2, true, 3,
         0},
        {"control", [] { return std::make_unique<CControlStatus>(); },
         [](StateSet& s, uint32_t i) { return static_cast<CControlStatus&>(s).SetOff(i); }, 3, false, 3, 3},
        {"motion", [] { return std::make_unique<CMotionStatus>(); },
         [](StateSet& s, uint32_t i) { return static_cast<CMotionStatus&>(s).SetOff(i); }, 5, true, 4, 3},
        {"sensor", [] { return std::make_unique<CSensorStatus>(); },
         [](StateSet& s, uint32_t i) { return static_cast<CSensorStatus&>(s).SetOff(i); }, 1, false, 4, 3},
    };
}

} // namespace

TEST(StateSet, EachSetStoresItsCodesAndReportsChangesItsWay) {
    for (const SetCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        RecorderWindow window;
        auto set = c.make();
        ASSERT_EQ(set->Create(4), 0);
        set->SetNotifyHWnd(&window);
        EXPECT_EQ(set->GetCurrentState(0), 4u) << "unset at the start";

        EXPECT_EQ(set->SetOn(2), 0);
        EXPECT_EQ(set->SetOn(2), 0);
        // Counted before pumping, which is what tells the two ways apart: a posted message is not
        // there yet.
        EXPECT_EQ(window.messages.size(), c.posted ? 0u : 1u) << "sent at once, or posted";
        PumpMessages(0);
        ASSERT_EQ(window.messages.size(), 1u) << "one message for two equal states";
        EXPECT_EQ(window.messages[0].message, WM_STATE_CHANGED);
        EXPECT_EQ(window.messages[0].wParam, static_cast<WPARAM>(c.kind));
        EXPECT_EQ(window.messages[0].lParam, 2);

        EXPECT_EQ(c.setOff(*set, 2), 0);
        EXPECT_EQ(set->GetCurrentState(2), 2u);
        EXPECT_EQ(set->SetDiable(1), 0);
        EXPECT_EQ(set->GetCurrentState(1), c.disableCode);
        EXPECT_EQ(set->SetEnable(0), 0);
        EXPECT_EQ(set->GetCurrentState(0), 0u);
        PumpMessages(0);
        // Disabling a motion or sensor input stores 4, which it already held: no change.
        const size_t changes = c.disableCode == 4 ? 3u : 4u;
        // For the camera set, on and off at 2, disable at 1 and enable at 0 make four changes. For
        // motion the disable drops out, which leaves three.
        EXPECT_EQ(window.messages.size(), changes);

        // Four inputs have the indexes 0 to 3. For index 4, 100 comes back from the setter as an
        // error and from the getter in place of a state.
        EXPECT_EQ(set->SetOn(4), 100) << "beyond the set";
        EXPECT_EQ(set->GetCurrentState(4), 100u);
        EXPECT_EQ(set->Create(2), 100) << "created already";
        set->DestroyAll();
        PumpMessages(0);
        EXPECT_EQ(window.messages.size(), changes) << "silent";
        EXPECT_EQ(set->GetCurrentState(2), c.resetState);
        // Sixteen inputs are the most a set takes. A refused Create leaves the set free, so the
        // next one can succeed.
        EXPECT_EQ(set->Create(17), 100);
        EXPECT_EQ(set->Create(16), 0) << "creatable again";
    }
}

TEST(StateSet, ControlOutputsCanBeSetBackToNotYetSet) {
    CControlStatus control;
    control.Create(2);
    control.SetOn(1);
    EXPECT_EQ(control.InitState(1), 0);
    EXPECT_EQ(control.GetCurrentState(1), 4u);
}

TEST(Status, ObjectInfoIsKeptBelowSixteenOnly) {
    CStatus status;
    status.Create(3, 2);
    EXPECT_EQ(status.GetObjectInfo(), -1);
    status.SetObjectInfo(16);
    // 16 is refused and the earlier value stays; 15 is the highest that is kept.
    EXPECT_EQ(status.GetObjectInfo(), -1);
    status.SetObjectInfo(15);
    EXPECT_EQ(status.GetObjectInfo(), 15);
    status.SetCurrentState(1);
    status.SetCurrentState(2);
    EXPECT_EQ(status.GetLastState(), 1u);
    status.ResetCurrentState();
    EXPECT_EQ(status.GetCurrentState(), 0u);
}

TEST(RecStatus, StartsNotRecordingAndSendsEachChange) {
    CRecStatus rec;
    const REC_STATUS* state = rec.GetCurrentState();
    EXPECT_EQ(state->nState, 2);
    EXPECT_EQ(state->tStart, 0);
    EXPECT_EQ(state->tStop, 0);

    RecorderWindow window;
    // The state does change here, from 2 to recording, though no window hears of it. That is why
    // the SetRecOn after the window is set finds no change and sends nothing.
    rec.SetRecOn(); // no window yet: nothing to tell
    rec.SetNotifyHWnd(nullptr);
    rec.SetNotifyHWnd(&window);
    rec.SetRecOn();
    EXPECT_TRUE(window.messages.empty()) << "no change";
    rec.SetRecOff();
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].wParam, 4u);
    EXPECT_EQ(window.messages[0].lParam, 0);

    // The fields are start, stop and state, in that order. Storing them sends no message even
    // though the state changes, so ForceSendStatus is needed to tell the window.
    const REC_STATUS stored{100, 200, 3};
    rec.SetStateAndDate(&stored);
    EXPECT_EQ(window.messages.size(), 1u) << "silent";
    int32_t start = 0, stop = 0;
    rec.GetTime(&start, &stop);
    EXPECT_EQ(start, 100);
    EXPECT_EQ(stop, 200);
    EXPECT_EQ(rec.GetCurrentState()->nState, 3);
    rec.ForceSendStatus();
    EXPECT_EQ(window.messages.size(), 2u);
}
