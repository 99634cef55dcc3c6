// The PTZ panel's buttons. A motion button starts its movement on the panel's camera while no
// other is held and stops it on release; the AUX buttons switch the camera's four auxiliary outputs
// once the site has reported them. In the keypad mode of a site's panel the number buttons type a
// number of up to four digits that "Select CAM" or "Presset" sends; otherwise a number button calls
// (or, while "Presset" is latched, sets) its preset. The check list of presets 1-10 (combo 1717)
// and the latching "Patten Preset" button (1798) send a pattern tour to the site (code 431); the
// site reports tours back (code 432) for the shown camera or any connected site, kept per site slot
// and camera. Requests go through the multi-site control; the panel's state and the commands its
// buttons send are the window's PTZ part (PtzPanel.h).
#include "source/center/tools/ptz/windows/MainPtzButtons.h"

#include "source/center/common/windows/CheckComboBox.h"
#include "source/center/common/windows/MainWindowIds.h"
#include "source/center/common/windows/SkinButton.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/liveview/windows/LiveViewPart.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/tools/ptz/PtzMotionHold.h"
#include "source/center/tools/ptz/PtzPanel.h"
#include "source/center/tools/ptz/PtzPanelState.h"
#include "source/center/tools/ptz/PtzPattern.h"
#include "source/center/tools/ptz/PtzSpecTable.h"
#include "source/center/tools/ptz/windows/PtzAuxCommandDlg.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr const char* kAuxListCaption = "AUX";
constexpr const char* kExtendedCommand = "COMMAND_EX";
constexpr int32_t kExtendedParameter = 3;

constexpr int kDigitKeyFirst = IDC_KEYPAD_KEY_FIRST; // "1", "2", "3"
constexpr int kDigitKeys = CMainPtzButtons::kDigitKeys;
constexpr int kLetterKeyFirst = IDC_KEYPAD_KEY_FIRST + kDigitKeys; // "A".."D"
constexpr int kLetterKeys = CMainPtzButtons::kLetterKeys;
constexpr int kKeypadAlignment = 4;
// The sensors whose pulses the panel keeps (its flashes' bits).
constexpr int kSensors = 16;

} // namespace

int CMainPtzButtons::PresetButtonId(int n) {
    // The id after preset 5 belongs to "Presset" and is stepped over: n = 5 gives IDC_PRESET_FIRST
    // + 4, n = 6 gives IDC_PRESET_FIRST + 6.
    return IDC_PRESET_FIRST + n - 1 + (n > 5 ? 1 : 0);
}

void CMainPtzButtons::LatchButton(int id, bool latched) {
    if (CSkinButton* button = m_window.GetSkinButton(id))
        button->SetLatched(latched);
}

int CMainPtzButtons::CameraNumber() const {
    return m_window.PtzCamera() + 1;
}

void CMainPtzButtons::SendPtz(int camera, int command, int value) {
    CMultiSiteControl* control = &m_liveView.MultiSite();
    // The lambda holds the control and the numbers by value, so nothing of this object is read off
    // the window's thread.
    m_window.RunPumping([control, camera, command, value] { control->SendPtz(camera, command, value); });
}

void CMainPtzButtons::SendPreset(int camera, int command, int value) {
    CMultiSiteControl* control = &m_liveView.MultiSite();
    m_window.RunPumping([control, camera, command, value] { control->SendPreset(camera, command, value); });
}

void CMainPtzButtons::OnMotion(int id) {
    const int index = PtzMotionIndex(id);
    CSkinButton* button = m_window.GetSkinButton(id);
    if (index < 0 || !button)
        return;
    // The hold decides whether this press or release sends anything. The code goes to the camera
    // the hold returns, so a release can stop the camera that was started even if another one is
    // shown by then.
    if (const auto sent = m_panel.Hold().OnButton(index, button->IsLatched(), CameraNumber()))
        SendPtz(sent->camera, sent->code, 0);
}

void CMainPtzButtons::StopHeldMotion() {
    for (const CPtzMotionHold::Send& stop : m_panel.Hold().ReleaseAll())
        SendPtz(stop.camera, stop.code, 0);
    // All motion buttons are unlatched, held or not, so none still looks pressed once the stops
    // are sent.
    for (const PTZ_MOTION_BUTTON& motion : kPtzMotionButtonTable)
        LatchButton(motion.id, false);
}

// One value carries all four outputs, so switching one restates the other three from their
// buttons' latches. The latches must therefore match the site first, which is why OnAuxButton
// waits for IsAuxStateKnown. A missing button counts as off.
void CMainPtzButtons::SendAuxOutputs() {
    std::array<bool, 4> latched{};
    for (int n = 0; n < 4; ++n) {
        CSkinButton* button = m_window.GetSkinButton(IDC_AUX_FIRST + n);
        latched[size_t(n)] = button && button->IsLatched();
    }
    CSkinButton* preset = m_window.GetSkinButton(IDC_PRESET_MODE);
    SendPtz(CameraNumber(), CPtzPanel::AuxSetAllCommand(preset && preset->IsLatched()),
            CPtzPanel::AuxSendValue(latched));
}

void CMainPtzButtons::OnAuxButton(int index) {
    if (!m_panel.IsAuxStateKnown() || index < 0 || index > 3)
        return;
    CSkinButton* button = m_window.GetSkinButton(IDC_AUX_FIRST + index);
    if (!button)
        return;
    const int camera = CameraNumber();
    CPtzPanelState* state = m_specs.GetPanelState(camera - 1);
    // The third button sends the extended command and then still goes on to its normal output
    // below. The extended command takes the camera from 0, SendPtz takes it from 1, hence the - 1.
    if (index == 2 && state)
        m_window.SendPtzAuxCommand(camera - 1, kExtendedCommand, kExtendedParameter);
    // Only the exact caption "AUX" turns the fourth button into the opener of the command list;
    // with another caption, or before there is a panel state, it switches an output like the
    // others.
    if (index == 3 && state && std::strcmp(state->GetAux4Caption(), kAuxListCaption) == 0) {
        // The window comes once; the site's list (1601) fills it and shows it.
        m_window.OpenAuxCommandDlg();
        if (CServiceManager* session = m_window.CurrentSite().session)
            m_window.RunPumping([session, camera] { session->RequestPtzList(camera - 1); });
        return;
    }
    // A one-shot button pulses just its own bit, on the press; its release sends nothing. The
    // other kinds send the whole set on the press and on the release.
    if (button->GetKind() == SKIN_BUTTON_ONE_SHOT) {
        if (button->IsLatched())
            SendPtz(camera, CPtzPanel::kAuxPulse, CPtzPanel::AuxSendBit(index));
        return;
    }
    SendAuxOutputs();
}

void CMainPtzButtons::ApplySessionState() {
    // The pieces are taken into a local first, so the latches, flashes, list and warnings below
    // all come from one snapshot.
    const CPtzPanel::SessionState state = m_panel.TakeSessionState();
    // A report for the panel's camera latches C1-C4 from bits 0-3 and wakes the AUX buttons.
    const int camera = CameraNumber();
    if (state.Reports(camera)) {
        for (int n = 0; n < 4; ++n)
            LatchButton(IDC_AUX_FIRST + n, state.AuxOn(camera, n));
        m_panel.SetAuxStateKnown(true);
    }
    for (int n = 0; n < kSensors; ++n)
        if (state.flashes & (1u << n))
            m_window.FlashSensorButton(n);
    CPtzAuxCommandDlg* dlg = m_window.AuxCommandDlg();
    // The window is filled before its visibility changes. A list that comes while it is showing
    // hides it, so asking for the list a second time closes the window. This way of hiding does
    // not pass through the dialog's OnCancel, so the list stays in it and the owner is not told.
    if (state.listPending && !state.list.empty() && dlg) {
        dlg->SetCommandList(static_cast<int32_t>(state.listCamera), state.list);
        dlg->ShowWindow(dlg->IsWindowVisible() ? SW_HIDE : SW_SHOW);
    }
    for (const std::string& text : state.warnings)
        m_window.ShowWarning(text);
}

CMainPtzButtons::CMainPtzButtons(Window& window, CPtzPanel& panel, CPtzSpecTable& specs,
                                 CLiveViewPart& liveView)
    : m_window(window), m_panel(panel), m_specs(specs), m_liveView(liveView) {}

void CMainPtzButtons::MapCommands(const CommandMap& map) {
    // The iris buttons share the handler of the eight ids before them, so all ten follow the
    // hold's rule of one movement at a time.
    for (int id : {IDC_PTZ_FIRST, IDC_PTZ_FIRST + 1, IDC_PTZ_FIRST + 2, IDC_PTZ_FIRST + 3, IDC_PTZ_FIRST + 4,
                   IDC_PTZ_FIRST + 5, IDC_PTZ_FIRST + 6, IDC_PTZ_FIRST + 7, IDC_IRIS_OPEN, IDC_IRIS_CLOSE})
        map.command(static_cast<UINT>(id), [this, id] { OnMotion(id); });
    map.range(IDC_AUX_FIRST, IDC_AUX_FIRST + 3,
              [this](UINT id) { OnAuxButton(static_cast<int>(id) - IDC_AUX_FIRST); });
    // The ids are mapped one by one because they have a gap; a range from the first to the last
    // would also catch "Presset", which has its own handler.
    for (int n = 1; n <= 10; ++n)
        map.command(static_cast<UINT>(PresetButtonId(n)), [this, n] { OnPresetNumber(n); });
    map.command(IDC_PRESET_MODE, [this] { OnPresetToggle(); });
    map.range(IDC_PTZ_SPEED_FIRST, IDC_PTZ_SPEED_FIRST + 3, [this](UINT id) { OnSpeedHold(id); });
    map.command(IDC_KEYPAD_DISPLAY, [this] { OnKeypadDisplay(); });
    map.command(IDC_KEYPAD_CLEAR, [this] { OnKeypadClear(); });
    map.command(IDC_KEYPAD_SELECT_CAMERA, [this] { OnKeypadSelectCamera(); });
    // Digits and letters follow each other without a gap, 3 + 4 keys, so one range ending at the
    // first id + 6 covers both and SelectKeypadGroup tells them apart.
    map.range(IDC_KEYPAD_KEY_FIRST, IDC_KEYPAD_KEY_FIRST + kDigitKeys + kLetterKeys - 1,
              [this](UINT id) { SelectKeypadGroup(static_cast<int>(id)); });
    map.command(IDC_PATTERN_PRESET, [this] { OnPatternPresetButton(); });
    map.control(CBN_SELCHANGE, IDC_PATTERN_COMBO, [this] { OnPatternPresetSelChange(); });
}

bool CMainPtzButtons::IsKeypadMode() const {
    // Before the panel is first painted there is no state, and that counts as not being in keypad
    // mode.
    const CPtzPanelState* state = m_window.PanelState();
    return state && state->GetPresetMode() == PTZ_PRESET_MODE_NUMBER;
}

void CMainPtzButtons::OnPresetNumber(int n) {
    if (!m_window.PanelState())
        return;
    // While the keypad is active a number button types on its press and its release is swallowed.
    // In keypad mode with the keypad switched off, the button falls through and works as a preset
    // button.
    if (IsKeypadMode() && m_panel.IsKeypadActive()) {
        CSkinButton* button = m_window.GetSkinButton(PresetButtonId(n));
        if (button && button->IsLatched() && m_panel.TypeKeypadDigit(n))
            ShowKeypadNumber();
        return;
    }
    CSkinButton* c2 = m_window.GetSkinButton(IDC_AUX_FIRST + 1);
    // The command has to be chosen before the toggle is released below: OnPresetToggle clears the
    // setting, and the preset would then be called instead of set.
    SendPtz(CameraNumber(), m_panel.PresetCommand(c2 && c2->IsLatched()), n);
    // Each setting of a preset returns the panel to calling presets.
    CSkinButton* preset = m_window.GetSkinButton(IDC_PRESET_MODE);
    // The send keeps the window's loop turning, so the state may have changed since the check at
    // the top and is asked for again.
    const CPtzPanelState* state = m_window.PanelState();
    // In mode 0 the toggle stays latched, so several presets can be set one after another.
    if (state && state->GetPresetMode() != 0 && preset && preset->IsLatched()) {
        // The latch goes first because OnPresetToggle reads it back; with the latch still on, it
        // would switch setting on again.
        preset->SetLatched(false);
        OnPresetToggle();
    }
}

void CMainPtzButtons::OnPresetToggle() {
    if (!m_window.PanelState())
        return;
    CSkinButton* preset = m_window.GetSkinButton(IDC_PRESET_MODE);
    const bool latched = preset && preset->IsLatched();
    if (IsKeypadMode()) {
        // A typed number is not sent while a movement is held, nor while the keypad is switched
        // off.
        if (m_panel.Hold().IsHeld() || !m_panel.IsKeypadActive())
            return;
        // In keypad mode the press sends the typed number as a preset and the release clears it,
        // ready for the next one. If the panel gives no value, nothing is sent.
        if (!latched)
            OnKeypadClear();
        else if (const auto value = m_panel.KeypadPresetValue())
            SendPreset(CameraNumber(), CPtzPanel::kKeypadPreset, *value);
        return;
    }
    m_panel.SetPresetSetting(latched);
}

void CMainPtzButtons::OnSpeedHold(UINT id) {
    CSkinButton* button = m_window.GetSkinButton(static_cast<int>(id));
    // Only the press starts the steps; the release of a speed button does nothing here.
    if (button && button->IsLatched())
        m_window.StartSpeedSteps(static_cast<int>(id) - IDC_PTZ_SPEED_FIRST);
}

void CMainPtzButtons::OnKeypadDisplay() {
    if (!IsKeypadMode())
        return;
    CSkinButton* display = m_window.GetSkinButton(IDC_KEYPAD_DISPLAY);
    if (!display)
        return;
    // The display doubles as the keypad's switch: latching it starts typing and shows the number,
    // releasing it ends typing and blanks the caption.
    if (display->IsLatched()) {
        m_panel.ActivateKeypad();
        ShowKeypadNumber();
        LatchButton(IDC_PRESET_MODE, false);
        return;
    }
    m_panel.DeactivateKeypad();
    display->SetCaption("", 0, 0, kKeypadAlignment, "Normal", CRect());
    display->Invalidate();
    display->UpdateWindow();
}

void CMainPtzButtons::OnKeypadClear() {
    if (!IsKeypadMode() || !m_panel.IsKeypadActive())
        return;
    m_panel.ClearKeypad();
    ShowKeypadNumber();
}

void CMainPtzButtons::OnKeypadSelectCamera() {
    if (!IsKeypadMode() || m_panel.Hold().IsHeld() || !m_panel.IsKeypadActive())
        return;
    CSkinButton* select = m_window.GetSkinButton(IDC_KEYPAD_SELECT_CAMERA);
    // Works like "Presset" in keypad mode: the press sends the typed number as a camera, the
    // release clears it, and a number that yields no value sends nothing.
    if (select && select->IsLatched()) {
        if (const auto value = m_panel.KeypadCameraValue())
            SendPtz(CameraNumber(), CPtzPanel::kKeypadCamera, *value);
        return;
    }
    OnKeypadClear();
}

void CMainPtzButtons::SelectKeypadGroup(int id) {
    const bool digit = id >= kDigitKeyFirst && id < kDigitKeyFirst + kDigitKeys;
    const bool letter = id >= kLetterKeyFirst && id < kLetterKeyFirst + kLetterKeys;
    if (!digit && !letter)
        return;
    const int first = digit ? kDigitKeyFirst : kLetterKeyFirst;
    const int count = digit ? kDigitKeys : kLetterKeys;
    // Within its group only the pressed key stays latched. The other group is not touched, so one
    // digit key and one letter key can be latched together.
    for (int n = 0; n < count; ++n)
        LatchButton(first + n, first + n == id);
    // The position counts from 1 within the group: the key at IDC_KEYPAD_KEY_FIRST + 4 is a letter
    // key, 4 - 3 + 1 = 2, so "B".
    m_panel.SelectKeypadGroup(digit, id - first + 1);
}

void CMainPtzButtons::ShowKeypadNumber() {
    CSkinButton* display = m_window.GetSkinButton(IDC_KEYPAD_DISPLAY);
    if (!display)
        return;
    display->SetTextColor(0);
    display->SetCaption(std::to_string(m_panel.KeypadNumber()), 15, 10, kKeypadAlignment, "Normal", CRect());
    // UpdateWindow paints the invalidated button at once, so each typed digit shows without
    // waiting for the next paint message.
    display->Invalidate();
    display->UpdateWindow();
}

int32_t CMainPtzButtons::CheckedPatternMask() {
    // Bit i stands for preset i + 1: with presets 1 and 3 checked the mask is 1 | 4 = 5.
    int32_t mask = 0;
    CCheckComboBox& combo = m_window.PresetCombo();
    if (!combo.m_hWnd)
        return 0;
    // The list can hold fewer entries than the table has presets, so the shorter count ends the
    // loop.
    const int count = std::min(combo.GetCount(), kPtzPatternPresets);
    for (int i = 0; i < count; ++i)
        if (combo.GetCheck(i))
            mask |= 1 << i;
    return mask;
}

BOOL CMainPtzButtons::FillPatternPresets() {
    CCheckComboBox& combo = m_window.PresetCombo();
    if (!combo.m_hWnd)
        return TRUE;
    const int camera = CameraNumber();
    const int slot = m_window.CurrentSite().slot;
    // The checks come from the table kept per site slot and camera, not from the list, whose
    // present checks may belong to another camera and are lost in the reset below.
    const int32_t mask = m_panel.PatternTables().GetMask(slot, camera);
    combo.ResetContent();
    for (int i = 0; i < kPtzPatternPresets; ++i) {
        char name[16];
        // The number is padded to two digits: "Preset 01" up to "Preset 10".
        std::snprintf(name, sizeof name, "Preset %.2d", i + 1);
        combo.AddString(name);
    }
    // All checks are cleared first, so only the bits in the mask end up set.
    combo.SelectAll(FALSE);
    for (int i = 0; i < kPtzPatternPresets; ++i)
        if (mask & (1 << i))
            combo.SetCheck(i, TRUE);
    LatchButton(IDC_PATTERN_PRESET, m_panel.PatternTables().GetState(slot, camera) != 0);
    return TRUE;
}

void CMainPtzButtons::OnPatternPresetSelChange() {
    // The new mask is stored before the button's handler runs. That handler then sends it with the
    // latch as it stands, so a change made while the tour is on reaches the site at once, without
    // another press.
    m_panel.PatternTables().SetMask(m_window.CurrentSite().slot, CameraNumber(), CheckedPatternMask());
    OnPatternPresetButton();
}

void CMainPtzButtons::OnPatternPresetButton() {
    const int32_t mask = CheckedPatternMask();
    CSkinButton* button = m_window.GetSkinButton(IDC_PATTERN_PRESET);
    // A tour needs at least one checked preset; with none the latch drops back and no record goes
    // out.
    if (mask == 0) {
        LatchButton(IDC_PATTERN_PRESET, false);
        return;
    }
    const bool on = button && button->IsLatched();
    const int camera = CameraNumber();
    const SiteHandle site = m_window.CurrentSite();
    // The state is kept even without a session, so FillPatternPresets can restore the latch when
    // this camera is shown again.
    m_panel.PatternTables().SetState(site.slot, camera, on ? 1 : 0);
    CServiceManager* session = site.session;
    if (!session)
        return;
    const PTZ_PATTERN_RECORD record = MakePatternRecord(camera, mask, on);
    // The lambda owns a copy of the record, and the bytes sent are read from that copy, off the
    // window's thread.
    m_window.RunPumping([session, record] { session->SendPtzRawData(&record, sizeof record); });
}

void CMainPtzButtons::OnPatternState(const uint8_t* bytes, size_t length) {
    PTZ_PATTERN_REPORT report;
    // A record the parser rejects is dropped before it can touch the tables.
    if (!ParsePatternRecord(bytes, length, report))
        return;
    // The report belongs to the site whose ID it carries; one of a site not connected is dropped.
    int slot = 0;
    while (slot < kPtzPatternSlots) {
        const CSiteSetupStore* store = g_apSiteStore[slot];
        // The site info is checked before the ID is read, so a slot without it is passed over.
        // When no slot matches, the loop ends with slot equal to kPtzPatternSlots, which the test
        // below takes as not found.
        if (store && store->m_pSiteInfo && StoreSiteId(store) == report.siteId)
            break;
        ++slot;
    }
    if (slot == kPtzPatternSlots)
        return;
    // The tables are updated for any matching site, whether shown or not; a camera that is not in
    // view gets its checks and latch from them in FillPatternPresets later.
    m_panel.PatternTables().SetMask(slot, report.camera, report.mask);
    m_panel.PatternTables().SetState(slot, report.camera, report.state);
    // The view shows it at once when it shows that site's camera.
    if (slot != m_window.CurrentSite().slot || !m_window.IsPtzPanelOpen() || report.camera != CameraNumber())
        return;
    LatchButton(IDC_PATTERN_PRESET, report.state != 0);
    CCheckComboBox& combo = m_window.PresetCombo();
    if (combo.m_hWnd)
        for (int i = 0; i < kPtzPatternPresets && i < combo.GetCount(); ++i)
            combo.SetCheck(i, (report.mask >> i) & 1);
}
