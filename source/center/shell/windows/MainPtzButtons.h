// The PTZ panel's buttons in the main window: the motion and AUX buttons, the presets with their
// "Presset" toggle, the speed buttons, the keypad and the pattern tours of the panel's camera.
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstddef>
#include <cstdint>

class CDizudeDlg;

class CMainPtzButtons {
public:
    // Maps the buttons' commands to the window.
    explicit CMainPtzButtons(CDizudeDlg& dlg);

    // The motion buttons (IDC_PTZ_FIRST to IDC_PTZ_FIRST + 5), also pressed by the dome receiver.
    void OnMotion(int id);
    // The panel closes or changes camera: a held motion stops on the camera that started it.
    void StopHeldMotion();
    // C1-C4 (index 0-3), and all four AUX states at once (code 9, or 17 while "Presset" latches).
    void OnAuxButton(int index);
    void SendAuxOutputs();
    // Presets 1-10, "Presset", the speed buttons and the keypad.
    void OnPresetNumber(int n);
    void OnPresetToggle();
    void OnSpeedHold(UINT id);
    void OnKeypadDisplay();
    void OnKeypadClear();
    void OnKeypadSelectCamera();
    void SelectKeypadGroup(int id);
    // The pattern presets of the view's camera.
    BOOL FillPatternPresets();
    void OnPatternPresetSelChange();
    void OnPatternPresetButton();
    void OnPatternState(const uint8_t* record, size_t length);
    // The panel's camera number 1..16 (0: none), from its text.
    int CameraNumber() const;
    // The window-thread part of the session's PTZ pieces.
    void ApplySessionState();

private:
    // Requests 600 and 657 through the multi-site control, the window kept served.
    void SendPtz(int camera, int command, int value);
    void SendPreset(int camera, int command, int value);
    bool IsKeypadMode() const;
    void ShowKeypadNumber();
    int32_t CheckedPatternMask();

    CDizudeDlg& m_dlg;
};
