// The PTZ panel's preset buttons, the "Presset" toggle, the speed buttons and the keypad. In the
// keypad mode of a site's panel the number buttons type a number of up to four digits that
// "Select CAM" or "Presset" sends; otherwise a number button calls (or, while "Presset" is
// latched, sets) its preset. The mode, the keypad's number and groups and the values sent are the
// window's PTZ part (PtzPanel.h).
#include "source/center/shell/windows/DizudeDlg.h"

#include <string>

namespace {

constexpr int kDigitKeyFirst = IDC_KEYPAD_KEY_FIRST; // "1", "2", "3"
constexpr int kDigitKeys = 3;
// The letter keys follow the digit keys directly. SelectKeypadGroup and the command range in
// MapPtzHandlers both rely on the seven ids being consecutive.
constexpr int kLetterKeyFirst = IDC_KEYPAD_KEY_FIRST + kDigitKeys; // "A".."D"
constexpr int kLetterKeys = 4;
constexpr int kKeypadAlignment = 4;

// The id of preset button n (1..10): "Presset" stands between 5 and 6.
int PresetButtonId(int n) {
    // Button 5 has offset 4 and button 6 has offset 6; offset 5 belongs to "Presset".
    return IDC_PRESET_FIRST + n - 1 + (n > 5 ? 1 : 0);
}

} // namespace

void CDizudeDlg::MapPtzHandlers() {
    MapCommand(IDC_PTZ_FIRST, &CDizudeDlg::OnPtzUp);
    MapCommand(IDC_PTZ_FIRST + 1, &CDizudeDlg::OnPtzDown);
    MapCommand(IDC_PTZ_FIRST + 2, &CDizudeDlg::OnPtzLeft);
    MapCommand(IDC_PTZ_FIRST + 3, &CDizudeDlg::OnPtzRight);
    MapCommand(IDC_PTZ_FIRST + 4, &CDizudeDlg::OnZoomIn);
    MapCommand(IDC_PTZ_FIRST + 5, &CDizudeDlg::OnZoomOut);
    // These four motions have no named handler. The id is captured by value because the loop
    // variable is gone when the command arrives.
    for (int id : {IDC_PTZ_FIRST + 6, IDC_PTZ_FIRST + 7, IDC_IRIS_OPEN, IDC_IRIS_CLOSE})
        MapCommand(static_cast<UINT>(id), [this, id] { OnPtzMotion(id); });
    MapCommandRange(IDC_AUX_FIRST, IDC_AUX_FIRST + 3,
                    [this](UINT id) { OnAuxButton(static_cast<int>(id) - IDC_AUX_FIRST); });
    for (int n = 1; n <= 10; ++n)
        MapCommand(static_cast<UINT>(PresetButtonId(n)), [this, n] { OnPresetNumber(n); });
    MapCommand(IDC_PRESET_MODE, &CDizudeDlg::OnPresetToggle);
    MapCommandRange(IDC_PTZ_SPEED_FIRST, IDC_PTZ_SPEED_FIRST + 3, [this](UINT id) { OnSpeedHold(id); });
    MapCommand(IDC_KEYPAD_DISPLAY, &CDizudeDlg::OnKeypadDisplay);
    MapCommand(IDC_KEYPAD_CLEAR, &CDizudeDlg::OnKeypadClear);
    MapCommand(IDC_KEYPAD_SELECT_CAMERA, &CDizudeDlg::OnKeypadSelectCamera);
    MapCommandRange(IDC_KEYPAD_KEY_FIRST, IDC_KEYPAD_KEY_FIRST + kDigitKeys + kLetterKeys - 1,
                    [this](UINT id) { SelectKeypadGroup(static_cast<int>(id)); });
    MapCommand(IDC_PATTERN_PRESET, &CDizudeDlg::OnPatternPresetButton);
    MapControl(CBN_SELCHANGE, IDC_PATTERN_COMBO, &CDizudeDlg::OnPatternPresetSelChange);
}

// Without a panel state the answer is false, so the keypad handlers that ask this first do
// nothing.
bool CDizudeDlg::IsKeypadMode() const {
    return m_pPtzState && m_pPtzState->GetPresetMode() == PTZ_PRESET_MODE_NUMBER;
}

void CDizudeDlg::OnPresetNumber(int n) {
    if (!m_pPtzState)
        return;
    // Both conditions are needed: in keypad mode with the keypad switched off, a number button
    // still acts as a plain preset button.
    if (IsKeypadMode() && m_PtzPanel.IsKeypadActive()) {
        CSkinButton* button = GetSkinButton(PresetButtonId(n));
        // Only a latched button types, so a command that arrives with the button up adds no digit.
        // The display is redrawn only if the digit was accepted.
        if (button && button->IsLatched() && m_PtzPanel.TypeKeypadDigit(n))
            ShowKeypadNumber();
        return;
    }
    CSkinButton* c2 = GetSkinButton(IDC_AUX_FIRST + 1);
    // The preset command depends on whether AUX button C2 is latched; the preset number itself
    // travels as the value.
    SendPtz(PtzCameraNumber(), m_PtzPanel.PresetCommand(c2 && c2->IsLatched()), n);
    // Each setting of a preset returns the panel to calling presets.
    CSkinButton* preset = GetSkinButton(IDC_PRESET_MODE);
    // SendPtz turns the event loop, so the state and the latch are read after it. Unlatching the
    // button first makes OnPresetToggle see it as up and, outside keypad mode, switch setting off.
    if (m_pPtzState && m_pPtzState->GetPresetMode() != 0 && preset && preset->IsLatched()) {
        preset->SetLatched(false);
        OnPresetToggle();
    }
}

// The button has two meanings. In keypad mode, latched sends the typed number as a preset and
// unlatched clears it; otherwise the latch decides whether number buttons set or call presets.
void CDizudeDlg::OnPresetToggle() {
    if (!m_pPtzState)
        return;
    CSkinButton* preset = GetSkinButton(IDC_PRESET_MODE);
    const bool latched = preset && preset->IsLatched();
    if (IsKeypadMode()) {
        // While a motion is held, the keypad neither sends nor clears.
        if (IsPtzMotionHeld() || !m_PtzPanel.IsKeypadActive())
            return;
        // KeypadPresetValue may come back empty, and then nothing is sent.
        if (!latched)
            OnKeypadClear();
        else if (const auto value = m_PtzPanel.KeypadPresetValue())
            SendPreset(PtzCameraNumber(), CPtzPanel::kKeypadPreset, *value);
        return;
    }
    m_PtzPanel.SetPresetSetting(latched);
}

// Only starts the timer; a command with the button up does nothing here. The id gives the timer
// its offset, so the third speed button runs kPtSpeedUpTimer + 2.
void CDizudeDlg::OnSpeedHold(UINT id) {
    CSkinButton* button = GetSkinButton(static_cast<int>(id));
    if (button && button->IsLatched())
        SetTimer(kPtSpeedUpTimer + (id - IDC_PTZ_SPEED_FIRST), 0);
}

void CDizudeDlg::OnKeypadDisplay() {
    if (!IsKeypadMode())
        return;
    CSkinButton* display = GetSkinButton(IDC_KEYPAD_DISPLAY);
    if (!display)
        return;
    // The display doubles as the keypad's switch: latched turns it on and shows the number,
    // unlatched turns it off and blanks the caption.
    if (display->IsLatched()) {
        m_PtzPanel.ActivateKeypad();
        ShowKeypadNumber();
        // "Presset" is released so that a latch left from setting presets isn't taken for a keypad
        // send.
        LatchButton(IDC_PRESET_MODE, false);
        return;
    }
    m_PtzPanel.DeactivateKeypad();
    display->SetCaption("", 0, 0, kKeypadAlignment, "Normal", CRect());
    display->Invalidate();
    // UpdateWindow paints the invalidated button right away instead of waiting for the message
    // queue to empty.
    display->UpdateWindow();
}

void CDizudeDlg::OnKeypadClear() {
    if (!IsKeypadMode() || !m_PtzPanel.IsKeypadActive())
        return;
    m_PtzPanel.ClearKeypad();
    ShowKeypadNumber();
}

// Works like "Presset" in keypad mode: latched sends the typed number, here as a camera choice,
// and unlatched clears it for the next entry.
void CDizudeDlg::OnKeypadSelectCamera() {
    if (!IsKeypadMode() || IsPtzMotionHeld() || !m_PtzPanel.IsKeypadActive())
        return;
    CSkinButton* select = GetSkinButton(IDC_KEYPAD_SELECT_CAMERA);
    if (select && select->IsLatched()) {
        if (const auto value = m_PtzPanel.KeypadCameraValue())
            SendPtz(PtzCameraNumber(), CPtzPanel::kKeypadCamera, *value);
        return;
    }
    OnKeypadClear();
}

// Keeps one key latched in each group, independently of the other group. An id outside the seven
// keys is ignored.
void CDizudeDlg::SelectKeypadGroup(int id) {
    const bool digit = id >= kDigitKeyFirst && id < kDigitKeyFirst + kDigitKeys;
    const bool letter = id >= kLetterKeyFirst && id < kLetterKeyFirst + kLetterKeys;
    if (!digit && !letter)
        return;
    const int first = digit ? kDigitKeyFirst : kLetterKeyFirst;
    const int count = digit ? kDigitKeys : kLetterKeys;
    // Every key of the group is set, the clicked one included, so clicking a key that is already
    // selected can't leave the group without a selection.
    for (int n = 0; n < count; ++n)
        LatchButton(first + n, first + n == id);
    // The position is passed counting from 1: "B" is the second letter key, so it gives false and
    // 2.
    m_PtzPanel.SelectKeypadGroup(digit, id - first + 1);
}

void CDizudeDlg::ShowKeypadNumber() {
    CSkinButton* display = GetSkinButton(IDC_KEYPAD_DISPLAY);
    if (!display)
        return;
    display->SetTextColor(0);
    // The number is shown without leading zeros, so 7 appears as "7" rather than padded to four
    // digits.
    display->SetCaption(std::to_string(m_PtzPanel.KeypadNumber()), 15, 10, kKeypadAlignment, "Normal",
                        CRect());
    display->Invalidate();
    display->UpdateWindow();
}
