// The Advanced Setup dialog on copies of the Motion page's records: Cancel hands nothing back,
// OK gathers the per-camera qualities into the capture record by the most frequent value, the
// All emergency slider reaches every camera in use within the tracked cap, and the recording
// rates stay within the budget of the site's capture units.
#include "source/center/setup/windows/AdvancedSetupDlg.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/SliderCtrl.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using D = CAdvancedSetupDlg;

// The fixture owns the three records and hands the dialog their addresses, so a test changes them
// before Run and reads the outcome from them afterwards. All sixteen cameras start alike and agree
// with the capture record, which makes a changed value stand out.
class AdvancedSetupDlgTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (int n = 0; n < 16; ++n) {
            adjust.anImageSizeX[n] = 320;
            adjust.anImageSizeY[n] = 240;
            adjust.abRecQuality[n] = 1;
            adjust.abTrsQuality[n] = 2;
            adjust.anEmergencyFps[n] = 5;
            schedule.anFrameRate[n] = 10;
        }
        capture.nWidth = 320;
        capture.nHeight = 240;
        capture.bRecQuality = 1;
        capture.bTrsQuality = 2;
    }
    // Runs the dialog; the action works its controls, then the dialog ends with result.
    INT_PTR Run(int result, const std::function<void(D&)>& action) {
        // The answer must be registered before DoModal, because the action runs while the dialog
        // is up. For IDOK the button's command is sent as well, so the dialog's own OK handling
        // runs on the controls the action has just set; for IDCANCEL no command is sent.
        prompter.AnswerModal(result, [&](CWnd& w) {
            auto& dialog = static_cast<D&>(w);
            action(dialog);
            if (result == IDOK)
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        D dialog;
        dialog.Init(&schedule, &capture, &adjust);
        dialog.SetSite(inUse, units, false);
        dialog.SetTrackedMask(tracked);
        return dialog.DoModal();
    }
    // SetCurSel raises no CBN_SELCHANGE by itself, so the notification is sent by hand, as a
    // user's choice would send it. Without it the dialog would not hear of the new selection.
    static void Choose(D& dialog, int id, int s) {
        auto* combo = static_cast<CComboBox*>(dialog.GetDlgItem(id));
        combo->SetCurSel(s);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(combo->m_hWnd));
    }
    // SetPos moves the thumb silently too. The WM_HSCROLL that follows carries the slider's handle
    // in lParam, which tells the dialog which slider moved.
    static void Slide(D& dialog, int id, int pos) {
        auto* slider = static_cast<CSliderCtrl*>(dialog.GetDlgItem(id));
        slider->SetPos(pos);
        dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos),
                           reinterpret_cast<LPARAM>(slider->m_hWnd));
    }
    static int Pos(D& dialog, int id) { return static_cast<CSliderCtrl*>(dialog.GetDlgItem(id))->GetPos(); }
    static int Sel(D& dialog, int id) { return static_cast<CComboBox*>(dialog.GetDlgItem(id))->GetCurSel(); }

    tagWTIME_SETUP schedule{};
    tagCAPTURE_SETUP capture{};
    tagADJUST_EXT adjust{};
    uint16_t inUse = 0x0005; // cameras 1 and 3
    uint16_t tracked = 0;
    CaptureUnits units{1, 0, {1, 0}}; // no budget: no coordination
};

// The action touches a resolution, a quality and the emergency rates, so the edits are spread over
// several settings. The whole records are then compared byte for byte, so a change in a field the
// test does not name would show as well.
TEST_F(AdvancedSetupDlgTest, CancelHandsNothingBack) {
    const tagWTIME_SETUP scheduleBefore = schedule;
    const tagCAPTURE_SETUP captureBefore = capture;
    const tagADJUST_EXT adjustBefore = adjust;
    EXPECT_EQ(Run(IDCANCEL,
                  [&](D& dialog) {
                      Choose(dialog, D::IDC_RESOLUTION_FIRST, 1);
                      Choose(dialog, D::IDC_REC_QUALITY_FIRST + 2, 4);
                      Slide(dialog, D::IDC_EMERGENCY_ALL, 20);
                  }),
              IDCANCEL);
    EXPECT_EQ(std::memcmp(&schedule, &scheduleBefore, sizeof schedule), 0);
    EXPECT_EQ(std::memcmp(&capture, &captureBefore, sizeof capture), 0);
    EXPECT_EQ(std::memcmp(&adjust, &adjustBefore, sizeof adjust), 0);
}

TEST_F(AdvancedSetupDlgTest, QualitiesGatherToTheMostFrequentValueTheLargerOnATie) {
    struct Case {
        uint16_t inUse;
        int camera3Quality;
        int want;
    };
    for (const Case c : {Case{0x0005, 3, 3},    // cameras 1 and 3: 1 and 3, a tie to the larger
                         Case{0x0007, 3, 1},    // cameras 1, 2 and 3: 1, 1 and 3
                         Case{0x0005, 1, 1}}) { // agreeing
        // The trace number joins both inputs: the cases read 53, 73 and 51 in a failure message.
        SCOPED_TRACE(c.inUse * 10 + c.camera3Quality);
        inUse = c.inUse;
        // The records outlive a pass of the loop, and the OK of the pass before wrote into them.
        // After the first case both fields hold 3, so they go back to 1 to let the All box open on
        // a common value.
        capture.bRecQuality = 1;
        adjust.abRecQuality[2] = 1;
        // -2 is neither a list index nor the -1 of an empty selection, so an action that never ran
        // cannot pass for a result.
        int allShown = -2;
        ASSERT_EQ(Run(IDOK,
                      [&](D& dialog) {
                          EXPECT_EQ(Sel(dialog, D::IDC_REC_QUALITY_ALL), 1);
                          Choose(dialog, D::IDC_REC_QUALITY_FIRST + 2, c.camera3Quality);
                          allShown = Sel(dialog, D::IDC_REC_QUALITY_ALL);
                      }),
                  IDOK);
        EXPECT_EQ(capture.bRecQuality, c.want);
        EXPECT_EQ(adjust.abRecQuality[2], c.camera3Quality);
        // Once camera 3 differs from the others, the All box has no common value to show and its
        // selection is cleared to -1. The gathered value appears only in the capture record after
        // OK.
        EXPECT_EQ(allShown, c.camera3Quality == 1 ? 1 : -1);
        EXPECT_EQ(capture.bTrsQuality, 2); // untouched column
    }
}

// Sliding All to 20 gives cameras 1 and 3 the full 20, while camera 2, whose bit is set in the
// tracked mask, stops at 13.
TEST_F(AdvancedSetupDlgTest, AllEmergencySliderReachesCamerasInUseWithinTheTrackedCap) {
    inUse = 0x0007;
    tracked = 0x0002; // camera 2
    ASSERT_EQ(Run(IDOK,
                  [&](D& dialog) {
                      EXPECT_EQ(Pos(dialog, D::IDC_EMERGENCY_FIRST + 3), 0); // unused
                      Slide(dialog, D::IDC_EMERGENCY_ALL, 20);
                  }),
              IDOK);
    EXPECT_EQ(adjust.anEmergencyFps[0], 20);
    EXPECT_EQ(adjust.anEmergencyFps[1], 13);
    EXPECT_EQ(adjust.anEmergencyFps[2], 20);
    // These cameras started with 5 in the record. OK writes the 0 of their unused sliders back
    // instead of keeping the old rate.
    for (int n = 3; n < 16; ++n)
        EXPECT_EQ(adjust.anEmergencyFps[n], 0) << n;
}

// Four cameras at 30 would need 120, twice the 60 the units allow, so the All slider cannot be
// passed on as it stands.
TEST_F(AdvancedSetupDlgTest, RecordingRatesStayWithinTheUnitsBudget) {
    inUse = 0x000F;
    units = CaptureUnits{1, 60, {1, 0}};
    ASSERT_EQ(Run(IDOK,
                  [&](D& dialog) {
                      Slide(dialog, D::IDC_RECORD_ALL, 30);
                      int sum = 0;
                      for (int n = 0; n < 16; ++n)
                          sum += Pos(dialog, D::IDC_RECORD_FIRST + n);
                      EXPECT_LE(sum, 60);
                      // Guards against meeting the limit by setting every slider to zero.
                      EXPECT_GT(sum, 0);
                      // A camera pushed to the top keeps the others within what is left.
                      Slide(dialog, D::IDC_RECORD_FIRST, 30);
                      // If the first camera takes 30 of the 60, the other three have at most 30
                      // left between them, so the sum is taken afresh over all sliders.
                      sum = 0;
                      for (int n = 0; n < 16; ++n)
                          sum += Pos(dialog, D::IDC_RECORD_FIRST + n);
                      EXPECT_LE(sum, 60);
                  }),
              IDOK);
    // The limit is checked again on the record, since the sliders alone do not prove what OK
    // stores. Cameras 5 to 16 are not in use and drop from their initial 10 to 0.
    int sum = 0;
    for (int n = 0; n < 16; ++n)
        sum += schedule.anFrameRate[n];
    EXPECT_LE(sum, 60);
    for (int n = 4; n < 16; ++n)
        EXPECT_EQ(schedule.anFrameRate[n], 0) << n;
}

} // namespace
