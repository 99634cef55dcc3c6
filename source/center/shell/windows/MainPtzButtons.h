// The PTZ panel's buttons in the main window: the motion and AUX buttons, the presets with their
// "Presset" toggle, the speed buttons, the keypad and the pattern tours of the panel's camera.
// The part gets the PTZ state it shares with the window as references; the window maps the
// buttons' commands to its handlers (MapCommands shows which).
#pragma once

#include "platform/ui/WinDefs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCheckComboBox;
class CDizudeDlg;
class CPtzPanel;
class CPtzPanelState;
class CPtzSpecTable;
class CWnd;

class CMainPtzButtons {
public:
    static constexpr int IDC_KEYPAD_CLEAR = 1256;
    // The keypad's keys from IDC_KEYPAD_KEY_FIRST: three digits, then "A" to "D".
    static constexpr int kDigitKeys = 3;
    static constexpr int kLetterKeys = 4;

    // The PTZ state the window keeps and the buttons work on.
    struct Shared {
        CPtzPanel& panel;
        CCheckComboBox& presetCombo;       // 1717
        CPtzPanelState* const& panelState; // the PTZ camera's panel state once painted
        const std::unique_ptr<CPtzSpecTable>& specs;
        const uint8_t& panelOpen;    // the PTZ panel is open
        const char (&cameraText)[3]; // "%.2d" of the PTZ camera + 1
        const std::unique_ptr<CWnd>& auxCommandWnd;
        // The session's refusal text for the warning window.
        std::function<void(const std::string&)> showWarning;
    };

    CMainPtzButtons(CDizudeDlg& dlg, Shared shared);

    // The id of preset button n (1..10): "Presset" stands between 5 and 6.
    static int PresetButtonId(int n);
    // The buttons' commands mapped to the handlers below, through the window's map: command maps an
    // id, range a range of ids, control a control's notification.
    struct CommandMap {
        std::function<void(UINT, std::function<void()>)> command;
        std::function<void(UINT, UINT, std::function<void(UINT)>)> range;
        std::function<void(UINT, UINT, std::function<void()>)> control;
    };
    void MapCommands(const CommandMap& map);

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

    void LatchButton(int id, bool latched);

    CDizudeDlg& m_dlg;
    Shared m_s;
};
