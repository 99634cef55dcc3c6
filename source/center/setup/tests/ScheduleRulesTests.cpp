// The Schedule page's cell texts, mode boxes and the Send of its two files.
#include "source/center/setup/ScheduleRules.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::TempStation;

// One-letter names let the tables below read like the cell texts they produce.
constexpr uint32_t C = RECORD_FLAG_CONTINUOUS, M = RECORD_FLAG_MOTION, S = RECORD_FLAG_SENSOR,
                   O = RECORD_FLAG_OBJECT, P = RECORD_FLAG_PREALARM;

// Continuous hides every other letter, so C | M reads "C". The O appears only when object
// detection is offered: S | O | P reads "O:S:P" with it and "S:P" without. A lone sensor flag also
// reads "O:S" when it is offered.
TEST(ScheduleRules, CellTexts) {
    const struct {
        uint32_t flags;
        bool objectOffered;
        const char* text;
    } cases[] = {
        {0, true, "None"},          {C, true, "C"},
        {C | M, true, "C"},         {M, true, "M"},
        {M | S | P, true, "M:S:P"}, {S | O | P, true, "O:S:P"},
        {S | O | P, false, "S:P"},  {P, true, "P"},
        {S, true, "O:S"},           {S, false, "S"},
        {M | P, false, "M:P"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleCellText(c.flags, c.objectOffered), c.text) << c.flags << " " << c.objectOffered;
}

// ApplyModeBox takes the clicked box, its new state and the cell's old flags, and returns the new
// flags. Continuous excludes the rest, and a pre-alarm needs motion or a sensor beside it: taking
// M from M | P gives 0, but from M | S | P it gives S | P.
TEST(ScheduleRules, ModeBoxClicksChangeTheCellAsTheTableSays) {
    const struct {
        ScheduleModeBox box;
        bool checked;
        uint32_t before, after;
        const char* what;
    } cases[] = {
        {kBoxContinuous, true, M | S | P, C, "C clears the others"},
        {kBoxContinuous, false, C, 0, "C off"},
        {kBoxMotion, true, C, M, "M replaces C"},
        {kBoxMotion, false, M | P, 0, "M off takes its lone pre-alarm"},
        {kBoxMotion, false, M | S | P, S | P, "M off keeps pre-alarm with a sensor"},
        {kBoxSensor, true, C | O, S, "S replaces C and O"},
        {kBoxSensor, false, S | P, 0, "S off takes its lone pre-alarm"},
        {kBoxSensor, false, M | S | P, M | P, "S off keeps pre-alarm with motion"},
        {kBoxPrealarm, true, 0, M | P, "P alone brings motion"},
        {kBoxPrealarm, true, C | S, S | P, "P with a sensor"},
        {kBoxPrealarm, false, M | P, M, "P off"},
        {kBoxObjectSensor, true, C | M, M | S | O | P, "O/S sets object, sensor and pre-alarm"},
        {kBoxObjectSensor, false, S | O | P, 0, "O/S off without motion takes pre-alarm"},
        {kBoxObjectSensor, false, M | S | O | P, M | P, "O/S off with motion keeps pre-alarm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplyModeBox(c.box, c.checked, c.before), c.after) << c.what;

    // One entry for each box, in the order continuous, motion, sensor, pre-alarm, object/sensor: 1
    // checks the box, 0 clears it and -1 leaves it alone. The clicked box has -1 because the click
    // has already set it.
    EXPECT_EQ(ModeBoxSideEffects(kBoxContinuous, true), (std::array<int, kModeBoxCount>{-1, 0, 0, 0, 0}));
    EXPECT_EQ(ModeBoxSideEffects(kBoxObjectSensor, true), (std::array<int, kModeBoxCount>{0, -1, 0, 1, -1}));
    EXPECT_EQ(ModeBoxSideEffects(kBoxSensor, false), (std::array<int, kModeBoxCount>{0, -1, -1, -1, 0}));
}

TEST(ScheduleRules, BoxStatesOverASelection) {
    using States = std::array<int, kModeBoxCount>;
    EXPECT_EQ(ModeBoxStates({}, true), (States{0, 0, 0, 0, 0}));
    const std::vector<uint32_t> same{M | S | P, M | S | P};
    // The cells carry no object flag, so the last entry here depends on the second argument alone.
    EXPECT_EQ(ModeBoxStates(same, true), (States{0, 1, 1, 1, 1}));
    EXPECT_EQ(ModeBoxStates(same, false), (States{0, 1, 1, 1, 0}));
    // Two cells have motion and one has not, so that box is neither checked nor clear.
    const std::vector<uint32_t> mixed{M, 0, M};
    EXPECT_EQ(ModeBoxStates(mixed, true), (States{0, kBoxMixed, 0, 0, 0}));
    // A mixed M box clicked becomes clear: every cell loses motion.
    std::vector<uint32_t> cells{M | P, S};
    // M | P loses motion and with it the lone pre-alarm, ending at 0, while S had no motion to
    // lose and stays.
    for (uint32_t& f : cells)
        f = ApplyModeBox(kBoxMotion, false, f);
    EXPECT_EQ(cells, (std::vector<uint32_t>{0, S}));
}

// Members are initialised in the order they are declared, so station must come before folder, and
// folder before state. SetUp then saves both files and hands the same schedule to the state, which
// is why a test starts with nothing to send.
struct ScheduleSend : ::testing::Test {
    TempStation station;
    std::string folder = (station.Root()).string();
    CSRecordSchedule schedule;
    CScheduleSendState state{folder};
    std::vector<std::string> uploads;
    int notices = 0;
    std::string failOn;

    void SetUp() override {
        // The fetched files: what the site holds now.
        ASSERT_TRUE(schedule.SaveFile(state.SchedulePath()));
        ASSERT_TRUE(schedule.SaveHoliday(state.HolidayPath()));
        state.TakeLoaded(schedule);
    }
    CScheduleSendState::Result Send() {
        return state.Send(
            schedule,
            [this](const std::string& name) {
                // The name is recorded before the answer is given, so a refused upload is listed
                // as well.
                uploads.push_back(name);
                return name != failOn;
            },
            [this] { ++notices; });
    }
};

TEST_F(ScheduleSend, NoEditSendsNothing) {
    EXPECT_EQ(Send(), CScheduleSendState::kNothingToSend);
    EXPECT_TRUE(uploads.empty());
    EXPECT_EQ(notices, 0);
}

TEST_F(ScheduleSend, AHolidayOnlyChangeSendsHolidayThenNotifies) {
    ASSERT_TRUE(schedule.GetHolidayManager()->Insert(tagHOLIDAY{2026, 12, 25, {}}, 0));
    EXPECT_EQ(Send(), CScheduleSendState::kSent);
    EXPECT_EQ(uploads, std::vector<std::string>{"holiday.dat"});
    EXPECT_EQ(notices, 1);
    uploads.clear();
    // A successful Send makes the sent content the new baseline, so a repeat without an edit
    // uploads nothing.
    EXPECT_EQ(Send(), CScheduleSendState::kNothingToSend);
    EXPECT_TRUE(uploads.empty());
}

TEST_F(ScheduleSend, AFailedScheduleUploadStopsTheRestAndTheNextSendRetries) {
    // Both files are changed here, so the test can tell whether the holiday upload is still tried
    // after the schedule upload fails.
    ASSERT_TRUE(schedule.ModifyRecordFlag(2, 1, 7, RECORD_FLAG_ALL, M));
    ASSERT_TRUE(schedule.GetHolidayManager()->Insert(tagHOLIDAY{2026, 1, 1, {}}, 1));
    failOn = "schedule.dat";
    EXPECT_EQ(Send(), CScheduleSendState::kScheduleUploadFailed);
    EXPECT_EQ(uploads, std::vector<std::string>{"schedule.dat"});
    // The notice goes out only after every needed upload has succeeded.
    EXPECT_EQ(notices, 0);

    failOn.clear();
    uploads.clear();
    // The failure left both changes pending, so the retry uploads both files, with the schedule
    // first again, and gives a single notice.
    EXPECT_EQ(Send(), CScheduleSendState::kSent);
    EXPECT_EQ(uploads, (std::vector<std::string>{"schedule.dat", "holiday.dat"}));
    EXPECT_EQ(notices, 1);
}

} // namespace
