// The on-demand check: what a picked record adds to the selection, which states each site is asked
// for in turn, what a site that fails or a cancel leaves, and the end of the run.
#include "programs/statusmonitor/CheckRun.h"

#include "libs/statuslink/FixedText.h"
#include "programs/statusmonitor/CheckSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using corvina::CheckAsk;
using corvina::CheckRun;

// The three flags say which states the site is to be asked for; results and times start at 0.
CSiteCheckItem Item(bool camera, bool control, bool record) {
    CSiteCheckItem item{};
    item.nCheckCamera = camera;
    item.nCheckControl = control;
    item.nCheckRecording = record;
    return item;
}

// Each answer handed to the run returns the next thing to ask, so the test plays the site's side.
// With camera and record chosen, the connect gives Camera, the camera states give Record because
// control is passed over, and the record state gives Nothing.
TEST(CheckRunSequence, AsksOnlyTheChosenStatesInTheirOrder) {
    struct Case {
        bool camera, control, record;
        std::vector<CheckAsk> asks; // after the connect and after each answer
    };
    const Case cases[] = {
        {true, true, true, {CheckAsk::Camera, CheckAsk::Control, CheckAsk::Record, CheckAsk::Nothing}},
        {false, false, true, {CheckAsk::Record, CheckAsk::Nothing}},
        {true, false, true, {CheckAsk::Camera, CheckAsk::Record, CheckAsk::Nothing}},
        {false, true, false, {CheckAsk::Control, CheckAsk::Nothing}},
        {false, false, false, {CheckAsk::Nothing}},
    };
    // Entry 3 is the one checked further down; its value 4 cannot be mistaken for the 0 of a
    // record that was never filled.
    const int32_t states[16] = {1, 2, 3, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    const REC_STATUS rec{100, 200, 1};
    for (const Case& c : cases) {
        std::vector<CSiteCheckItem> items{Item(c.camera, c.control, c.record)};
        CheckRun run(&items);
        ASSERT_NE(nullptr, run.StartNext(1234));
        std::vector<CheckAsk> asks{run.OnConnected()};
        // The last ask decides which answer is fed in, and Nothing ends the loop. The default
        // branch stands for Record.
        while (asks.back() != CheckAsk::Nothing) {
            switch (asks.back()) {
            case CheckAsk::Camera:
                asks.push_back(run.OnCameraStates(states, 16));
                break;
            case CheckAsk::Control:
                asks.push_back(run.OnControlStates(states, 16));
                break;
            default:
                asks.push_back(run.OnRecordState(rec));
                break;
            }
        }
        EXPECT_EQ(c.asks, asks) << c.camera << c.control << c.record;
        // A site with no state chosen also counts as a success: it was connected to and nothing
        // was left to ask.
        EXPECT_EQ(1, items[0].nResult);
        EXPECT_EQ(1234, items[0].tCheckTime);
        // A state that was not chosen stays 0 in the record.
        EXPECT_EQ(c.camera ? 4 : 0, items[0].nCameraState[3]);
        EXPECT_EQ(c.record ? 200 : 0, items[0].RecStatus.tStop);
    }
}

TEST(CheckRunSequence, FailedSiteKeepsNoResultAndTheRunGoesOn) {
    std::vector<CSiteCheckItem> items{Item(true, true, false), Item(false, false, true)};
    CheckRun run(&items);
    // The run hands out the caller's own record, not a copy. The vector must not grow while a run
    // uses it, or such pointers would dangle.
    ASSERT_EQ(&items[0], run.StartNext(10));
    EXPECT_EQ(CheckAsk::Camera, run.OnConnected());
    const int32_t states[16] = {1};
    EXPECT_EQ(CheckAsk::Control, run.OnCameraStates(states, 16));
    // The failure comes midway, after the camera states and before the control states. The camera
    // answer alone does not make the result a success.
    run.OnFailure(); // the site went silent or closed its link
    EXPECT_EQ(0, items[0].nResult);
    EXPECT_FALSE(run.Finished());
    ASSERT_EQ(&items[1], run.StartNext(20));
    EXPECT_EQ(1, run.CurrentIndex());
    EXPECT_EQ(CheckAsk::Record, run.OnConnected());
    EXPECT_EQ(CheckAsk::Nothing, run.OnRecordState(REC_STATUS{1, 2, 2}));
    EXPECT_EQ(1, items[1].nResult);
    // The run is over with the last answer of the last site; no further call to StartNext is
    // needed to find that out.
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(nullptr, run.StartNext(30));
}

// A cancel ends the run at once even though the second site was never started. Its check time of 0
// shows that it was not touched.
TEST(CheckRunSequence, CancelFailsTheCurrentSiteAndStartsNoOther) {
    std::vector<CSiteCheckItem> items{Item(true, false, false), Item(true, false, false)};
    CheckRun run(&items);
    run.StartNext(1);
    run.Cancel();
    EXPECT_TRUE(run.Cancelled());
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(nullptr, run.StartNext(2));
    EXPECT_EQ(0, items[0].nResult);
    EXPECT_EQ(0, items[1].tCheckTime);
}

TEST(CheckRunSequence, CountsOutsideTheRecordAreBounded) {
    std::vector<CSiteCheckItem> items{Item(true, true, false)};
    CheckRun run(&items);
    run.StartNext(1);
    // Really 40 entries long, so reading them all is within bounds and the test is about how many
    // the record takes in.
    int32_t many[40];
    for (int i = 0; i < 40; ++i)
        many[i] = 7;
    EXPECT_EQ(CheckAsk::Control, run.OnCameraStates(many, 40));
    EXPECT_EQ(7, items[0].nCameraState[15]);
    // A negative count copies nothing but is still an answer, so the run moves on to Nothing
    // instead of waiting.
    EXPECT_EQ(CheckAsk::Nothing, run.OnControlStates(many, -3));
    EXPECT_EQ(0, items[0].nControlState[0]);
}

} // namespace

namespace {

// Kind 0 is a group and kind 1 a site in the list below; 5 is neither.
CSiteItem Record(int32_t kind, const char* id) {
    CSiteItem item{};
    item.nKind = kind;
    osprane::WriteField(item.SiteInfo.szSiteID, id);
    return item;
}

// Picking a group takes the sites after it up to the next group. G1 at index 0 gives A and B: the
// odd record between them is passed over and does not end the group. G2 is followed at once by G3,
// so it adds no row, while G3 runs to the end of the list.
TEST(CheckSelectionPick, SiteGroupAndEmptyGroup) {
    const std::vector<CSiteItem> records{
        Record(0, "G1"), Record(1, "A"),  Record(5, "odd"), Record(1, "B"),
        Record(0, "G2"), Record(0, "G3"), Record(1, "C"),
    };
    const corvina::CheckFlags flags{true, false, true};
    struct Case {
        int index;
        bool row;
        std::vector<std::string> ids;
    };
    // Index 7 is one past the last record and -1 is before the first; both add nothing, as does
    // the odd record at 2.
    const Case cases[] = {
        {1, true, {"A"}}, {0, true, {"A", "B"}}, {4, false, {}},  {5, true, {"C"}},
        {2, false, {}},   {7, false, {}},        {-1, false, {}},
    };
    for (const Case& c : cases) {
        corvina::SelectionAdd add = corvina::PickForCheck(records, c.index, flags);
        EXPECT_EQ(c.row, add.addsRow) << c.index;
        std::vector<std::string> ids;
        for (const CSiteCheckItem& item : add.items) {
            ids.push_back(osprane::ReadField(item.SiteItem.SiteInfo.szSiteID));
            // The camera, control and record flags go unchanged into each item, including each
            // site of a group.
            EXPECT_EQ(1, item.nCheckCamera);
            EXPECT_EQ(0, item.nCheckControl);
            EXPECT_EQ(1, item.nCheckRecording);
        }
        EXPECT_EQ(c.ids, ids) << c.index;
    }
}

} // namespace

namespace {

// The same number reads differently for a camera and a control: 2 is "Loss" for one and "Off" for
// the other. Numbers outside 1 to 4 give an empty text, not the dash of 4.
TEST(CheckResultTexts, StatesByKind) {
    const std::pair<int32_t, std::pair<std::string, std::string>> cases[] = {
        {1, {"On", "On"}}, {2, {"Loss", "Off"}}, {3, {"Off", "None"}},
        {4, {"-", "-"}},   {0, {"", ""}},        {5, {"", ""}},
    };
    for (const auto& [state, texts] : cases) {
        EXPECT_EQ(texts.first, corvina::CameraStateText(state)) << state;
        EXPECT_EQ(texts.second, corvina::ControlStateText(state)) << state;
    }
}

} // namespace
