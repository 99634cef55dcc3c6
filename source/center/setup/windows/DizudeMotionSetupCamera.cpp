// CDizudeMotionSetup, one camera's values between its records and the controls. What the controls
// were given is kept beside them, so that taking them back changes only the values the operator
// changed: a value the site holds that no control can show (a sensitivity between two slider
// steps, an alarm switch of 2, an output the station does not offer, a time the lists lack, a
// range entry beyond its list) goes back as it came. A camera shown is always marked in use for
// motion detection.
#include "source/center/setup/windows/DizudeMotionSetup.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/setup/MotionRules.h"

#include <string>

namespace {

// The control output's lists: number, hour, minute, second, each holding decimal numbers.
constexpr int kControlLists[4] = {CDizudeMotionSetup::IDC_CONTROL_NUM, CDizudeMotionSetup::IDC_CONTROL_HOUR,
                                  CDizudeMotionSetup::IDC_CONTROL_MIN, CDizudeMotionSetup::IDC_CONTROL_SEC};

} // namespace

void CDizudeMotionSetup::ShowCamera() {
    if (!m_nCamera)
        return;
    const int c = m_nCamera - 1;
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SENSITIVITY))) {
        slider->SetPos(SensitivityToPosition(m_data.motion.GetData()->bySensitivity[c]));
        m_shown.sensitivity = slider->GetPos();
    }
    CheckDlgButton(IDC_ALARM, m_data.alarm[c] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_PRE_ALARM, m_data.preAlarm[c] ? BST_CHECKED : BST_UNCHECKED);
    m_bContinuous = m_data.wtime.abRow[0][c] != 0;
    m_shown.continuous = m_bContinuous;
    for (int row = 1; row <= 12; ++row) {
        static_cast<CComboBox*>(GetDlgItem(IDC_RANGE_FIRST + row - 1))->SetCurSel(m_data.wtime.abRow[row][c]);
        m_shown.ranges[static_cast<size_t>(row - 1)] = SelectedEntry(IDC_RANGE_FIRST + row - 1);
    }
    CheckDlgButton(IDC_MODE_MOTION, m_bContinuous ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_MODE_CONTINUOUS, m_bContinuous ? BST_CHECKED : BST_UNCHECKED);
    const tagMOTION_CONTROL& control = m_data.control;
    CheckDlgButton(IDC_CONTROL, control.abUse[c] ? BST_CHECKED : BST_UNCHECKED);
    auto* num = static_cast<CComboBox*>(GetDlgItem(IDC_CONTROL_NUM));
    num->SetCurSel(num->FindStringExact(-1, std::to_string(control.anNum[c]).c_str()));
    // A time the lists do not hold leaves the selection as it was.
    const struct {
        int id;
        int32_t value;
    } times[3] = {{IDC_CONTROL_HOUR, control.anHour[c]},
                  {IDC_CONTROL_MIN, control.anMin[c]},
                  {IDC_CONTROL_SEC, control.anSec[c]}};
    for (const auto& t : times) {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(t.id));
        const int at = combo->FindStringExact(-1, std::to_string(t.value).c_str());
        if (at >= 0)
            combo->SetCurSel(at);
    }
    for (size_t k = 0; k < std::size(kControlLists); ++k)
        m_shown.control[k] = SelectedEntry(kControlLists[k]);
    ShowAdjustment();
    EnableSchedule();
    // Only the 360 unit switches a camera between colour and monochrome; ask it for this one.
    if (m_geometry.unit360) {
        int32_t mode = 0;
        if (CServiceManager* session = Site().session)
            CallPumping([&] { mode = session->QueryCameraMode(c); });
        ShowColourMode(mode);
        GetDlgItem(IDC_COLOUR_MODE)->ShowWindow(SW_SHOW);
    } else {
        GetDlgItem(IDC_COLOUR_MODE)->ShowWindow(SW_HIDE);
    }
}

void CDizudeMotionSetup::SaveCamera() {
    if (!m_nCamera || !m_bLoaded)
        return;
    const int c = m_nCamera - 1;
    MDSetupEx* md = m_data.motion.GetData();
    // A camera shown has its motion detection in use; a sensitivity between two of the slider's
    // steps stays until the slider is moved.
    if (auto* slider = static_cast<CSliderCtrl*>(GetDlgItem(IDC_SENSITIVITY))) {
        md->byIsUse[c] = 1;
        if (slider->GetPos() != m_shown.sensitivity)
            md->bySensitivity[c] = static_cast<uint8_t>(PositionToSensitivity(slider->GetPos()));
    }
    TakeCheck(IDC_ALARM, m_data.alarm[c], m_data.alarm[c] != 0);
    TakeCheck(IDC_PRE_ALARM, m_data.preAlarm[c], m_data.preAlarm[c] != 0);
    if (m_bContinuous != m_shown.continuous)
        m_data.wtime.abRow[0][c] = m_bContinuous ? 1 : 0;
    // An end hour of 24 shows its minute as "00", which goes back as 0.
    for (int row = 1; row <= 12; ++row)
        TakeListEntry(IDC_RANGE_FIRST + row - 1, m_shown.ranges[static_cast<size_t>(row - 1)],
                      m_data.wtime.abRow[row][c]);
    if (IsDlgButtonChecked(IDC_COLOUR_GREEN) == BST_CHECKED)
        m_data.wtime.nAreaColour = 0;
    else if (IsDlgButtonChecked(IDC_COLOUR_RED) == BST_CHECKED)
        m_data.wtime.nAreaColour = 1;
    // At most 38 bytes and the terminator.
    TakeFixedText(IDC_FULL_SCREEN, m_data.wtime.szFullScreen, sizeof m_data.wtime.szFullScreen,
                  sizeof m_data.wtime.szFullScreen - 1);
    const std::string delay = GetDlgItemText(IDC_FULL_SCREEN_DELAY);
    if (!delay.empty())
        m_data.wtime.nFullScreenDelay = std::stoi(delay);
    tagMOTION_CONTROL& control = m_data.control;
    TakeCheck(IDC_CONTROL, control.abUse[c], control.abUse[c] != 0);
    int32_t* const values[4] = {&control.anNum[c], &control.anHour[c], &control.anMin[c], &control.anSec[c]};
    for (size_t k = 0; k < std::size(kControlLists); ++k) {
        if (SelectedEntry(kControlLists[k]) == m_shown.control[k])
            continue;
        // 0 for a text that is no number, such as "---".
        const std::string text = GetDlgItemText(kControlLists[k]);
        *values[k] = text.empty() || text[0] < '0' || text[0] > '9' ? 0 : std::stoi(text);
    }
    StoreTrackers();
}
