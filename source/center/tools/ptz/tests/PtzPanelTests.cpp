// The main window's PTZ part alone, without a window: what the session stores for the panel from
// its threads and the window takes once, the site's levels, the AUX and preset commands, and the
// keypad's number and the values it sends.
#include "source/center/tools/ptz/PtzPanel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(PtzPanel, AuxReportsFromTheSessionAreTakenOnceAndTheOutputsKept) {
    CPtzPanel panel;
    struct Case {
        const char* channel;
        bool stored;
    };
    // A channel is exactly two digits from 01 to 16: "1" is too short and "a3" holds a letter. A
    // refused report must leave no trace in the mask that is taken below.
    for (const Case& c : {Case{"01", true}, Case{"16", true}, Case{"00", false}, Case{"17", false},
                          Case{"1", false}, Case{"a3", false}, Case{"", false}})
        EXPECT_EQ(panel.StoreAuxState(0xF5, c.channel), c.stored) << '"' << c.channel << '"';
    EXPECT_FALSE(panel.StoreAuxState(1, nullptr));

    CPtzPanel::SessionState state = panel.TakeSessionState();
    // Bit n-1 stands for camera n: channel 01 sets 0x0001 and channel 16 sets 0x8000, which gives
    // 0x8001. A refused channel that was stored after all would show here as an extra bit.
    EXPECT_EQ(state.reported, 0x8001);
    EXPECT_TRUE(state.Reports(1));
    EXPECT_TRUE(state.Reports(16));
    EXPECT_FALSE(state.Reports(2));
    EXPECT_FALSE(state.Reports(0));
    EXPECT_FALSE(state.Reports(17));
    // Only bits 0-3 are outputs: 0xF5 keeps C1 and C3.
    EXPECT_TRUE(state.AuxOn(1, 0));
    EXPECT_FALSE(state.AuxOn(1, 1));
    EXPECT_TRUE(state.AuxOn(1, 2));
    // Outputs count from 0, so 4 lies past C4 and stays false although bit 4 is set in 0xF5.
    EXPECT_FALSE(state.AuxOn(1, 4));
    // AuxOutputs counts cameras from 0, unlike Reports and AuxOn: index 0 is camera 1.
    EXPECT_EQ(panel.AuxOutputs(0), 0x05);

    state = panel.TakeSessionState();
    EXPECT_EQ(state.reported, 0) << "a report is taken once";
    EXPECT_TRUE(state.AuxOn(16, 0)) << "the outputs stay known";
}

TEST(PtzPanel, PulsesListsAndWarningsWaitUntilTaken) {
    CPtzPanel panel;
    // StoreFlash takes an index from 0 to 15, not a channel; 0 and 15 become bits 0 and 15 of the
    // mask, 0x8001.
    EXPECT_TRUE(panel.StoreFlash(0));
    EXPECT_TRUE(panel.StoreFlash(15));
    EXPECT_FALSE(panel.StoreFlash(16));
    EXPECT_FALSE(panel.StoreFlash(-1));
    panel.StoreAuxList(4, std::vector<CPtzAuxCommandItem>(2));
    panel.StoreWarning("refused");
    panel.StoreWarning("busy");

    CPtzPanel::SessionState state = panel.TakeSessionState();
    EXPECT_EQ(state.flashes, 0x8001);
    EXPECT_TRUE(state.listPending);
    EXPECT_EQ(state.listCamera, 4u);
    EXPECT_EQ(state.list.size(), 2u);
    EXPECT_EQ(state.warnings, (std::vector<std::string>{"refused", "busy"}));

    state = panel.TakeSessionState();
    EXPECT_EQ(state.flashes, 0);
    EXPECT_FALSE(state.listPending);
    EXPECT_TRUE(state.list.empty());
    EXPECT_TRUE(state.warnings.empty());
}

TEST(PtzPanel, ReportsFromManySessionThreadsAreAllTaken) {
    CPtzPanel panel;
    std::vector<std::thread> sessions;
    for (int camera = 1; camera <= CPtzPanel::kCameras; ++camera)
        sessions.emplace_back([&panel, camera] {
            // Builds the two-digit channel with its terminator: camera 12 gives '1', '2', 0.
            const char channel[3] = {char('0' + camera / 10), char('0' + camera % 10), 0};
            panel.StoreAuxState(uint8_t(camera & 0x0F), channel);
            panel.StoreFlash(camera - 1);
            panel.StoreLevels(camera, camera, 313);
        });
    uint16_t reported = 0, flashes = 0;
    // Takes while the threads may still be storing. A take clears the reports it returns, so the
    // masks are gathered with OR, and the limit of 1000 rounds ends the loop even if a report is
    // lost.
    for (int n = 0; n < 1000 && (reported != 0xFFFF || flashes != 0xFFFF); ++n) {
        const CPtzPanel::SessionState state = panel.TakeSessionState();
        reported |= state.reported;
        flashes |= state.flashes;
    }
    for (std::thread& t : sessions)
        t.join();
    // This take must follow the joins: what a thread stored after the loop's last take is found
    // only here.
    const CPtzPanel::SessionState rest = panel.TakeSessionState();
    EXPECT_EQ(reported | rest.reported, 0xFFFF);
    EXPECT_EQ(flashes | rest.flashes, 0xFFFF);
    // Index 11 is camera 12, which stored 12 & 0x0F = 12; camera 16 stored 16 & 0x0F = 0.
    EXPECT_EQ(panel.AuxOutputs(11), 12);
    EXPECT_EQ(panel.AuxOutputs(15), 0) << "camera 16's bits 0-3 are clear";
}

TEST(PtzPanel, TheSitesLevelsAreClampedAndAnUnknownPresetModeIsTheDefault) {
    struct Case {
        int32_t pt, zf, mode;
        int32_t wantPt, wantZf, wantMode;
    };
    // Speeds clamp to 0..4, so 9 becomes 4 and -1 becomes 0. A preset mode has no nearest value:
    // 500 and 0 both become 312.
    for (const Case& c : {Case{9, -1, 313, 4, 0, 313}, Case{2, 3, 314, 2, 3, 314}, Case{0, 4, 500, 0, 4, 312},
                          Case{-7, 99, 0, 0, 4, 312}}) {
        CPtzPanel panel;
        panel.StoreLevels(c.pt, c.zf, c.mode);
        EXPECT_EQ(panel.PtSpeed(), c.wantPt);
        EXPECT_EQ(panel.ZfSpeed(), c.wantZf);
        EXPECT_EQ(panel.PresetLevelMode(), c.wantMode);
    }
    CPtzPanel panel;
    panel.SetSpeed(true, 4);
    panel.SetSpeed(false, 0);
    EXPECT_EQ(panel.Speed(true), 4);
    EXPECT_EQ(panel.Speed(false), 0);
    panel.ResetSpeeds();
    EXPECT_EQ(panel.Speed(true), kPtzDefaultSpeed);
    EXPECT_EQ(panel.Speed(false), kPtzDefaultSpeed);
}

TEST(PtzPanel, AuxAndPresetButtonsSendTheirCommands) {
    struct Aux {
        std::array<bool, 4> latched;
        int value;
    };
    // The first two outputs trade places in the value sent: latched[0] gives 2 and latched[1]
    // gives 1, while the last two together give 12.
    for (const Aux& c : {Aux{{false, false, false, false}, 0}, Aux{{true, false, false, false}, 2},
                         Aux{{false, true, false, false}, 1}, Aux{{true, true, true, true}, 15},
                         Aux{{false, false, true, true}, 12}})
        EXPECT_EQ(CPtzPanel::AuxSendValue(c.latched), c.value);
    EXPECT_EQ(CPtzPanel::AuxSendBit(3), 8);
    EXPECT_EQ(CPtzPanel::AuxSendBit(4), 0);
    EXPECT_EQ(CPtzPanel::AuxSetAllCommand(false), 9);
    EXPECT_EQ(CPtzPanel::AuxSetAllCommand(true), 17);

    CPtzPanel panel;
    EXPECT_EQ(panel.PresetCommand(false), 11) << "calls presets at first";
    panel.SetPresetSetting(true);
    EXPECT_EQ(panel.PresetCommand(false), 10);
    EXPECT_EQ(panel.PresetCommand(true), 18) << "C2 latched wins";
    panel.SetPresetSetting(false);
    EXPECT_EQ(panel.PresetCommand(false), 11);
    panel.SetPresetSetting(true);
    panel.ResetPresetMode();
    EXPECT_EQ(panel.PresetCommand(false), 11);
}

TEST(PtzPanel, TheKeypadTypesFourDigitsAndSendsOnlyNumbersInRange) {
    CPtzPanel panel;
    panel.ActivateKeypad();
    EXPECT_TRUE(panel.TypeKeypadDigit(4));
    EXPECT_TRUE(panel.TypeKeypadDigit(10)) << "\"10\" types 0";
    // A digit moves the earlier ones one place to the left: 4 * 10 + 0 = 40.
    EXPECT_EQ(panel.KeypadNumber(), 40);
    panel.SelectKeypadGroup(true, 3);
    panel.SelectKeypadGroup(false, 2);
    // The flag true picked the camera group and false the preset group: 3 * 100 + 40 = 340 and 2 *
    // 10000 + 40 = 20040. The fallback -1 makes a missing value fail the comparison.
    EXPECT_EQ(panel.KeypadCameraValue().value_or(-1), 340);
    EXPECT_EQ(panel.KeypadPresetValue().value_or(-1), 20040);

    EXPECT_TRUE(panel.TypeKeypadDigit(1));
    EXPECT_TRUE(panel.TypeKeypadDigit(2));
    EXPECT_FALSE(panel.TypeKeypadDigit(3)) << "a fifth digit";
    // The refused digit must leave the four typed before it as they were.
    EXPECT_EQ(panel.KeypadNumber(), 4012);
    EXPECT_FALSE(panel.KeypadCameraValue().has_value()) << "a camera takes 0..99";
    EXPECT_EQ(panel.KeypadPresetValue().value_or(-1), 24012);

    panel.ClearKeypad();
    // Clearing resets the number but keeps the keypad active; deactivating does both.
    EXPECT_TRUE(panel.IsKeypadActive());
    EXPECT_EQ(panel.KeypadNumber(), 0);
    EXPECT_TRUE(panel.TypeKeypadDigit(7)) << "a cleared keypad types again";
    panel.DeactivateKeypad();
    EXPECT_FALSE(panel.IsKeypadActive());
    EXPECT_EQ(panel.KeypadNumber(), 0);
}

} // namespace
