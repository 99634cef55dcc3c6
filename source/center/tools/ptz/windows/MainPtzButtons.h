// The PTZ panel's buttons in the main window: the motion and AUX buttons, the presets with their
// "Presset" toggle, the speed buttons, the keypad and the pattern tours of the panel's camera.
// The part works on the PTZ panel's state, the site's PTZ specs and the live view's multi-site
// control it is handed, and reaches the window only through CMainPtzButtons::Window; the window
// maps the buttons' commands to its handlers (MapCommands shows which).
#pragma once

#include "platform/ui/WinDefs.h"
#include "source/center/common/windows/MainWindowCalls.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCheckComboBox;
class CLiveViewPart;
class CPtzAuxCommandDlg;
class CPtzPanel;
class CPtzPanelState;
class CPtzSpecTable;
class CSkinButton;

class CMainPtzButtons {
public:
    static constexpr int IDC_KEYPAD_CLEAR = 1256;
    // The keypad's keys from IDC_KEYPAD_KEY_FIRST: three digits, then "A" to "D".
    static constexpr int kDigitKeys = 3;
    static constexpr int kLetterKeys = 4;

    // What the PTZ panel's buttons and its link to the PTZ windows (DizudePtzLink.h) both need of
    // the main window, all on the window's thread.
    class PanelWindow : public CMainWindowCalls {
    public:
        virtual CSkinButton* GetSkinButton(int id) = 0;
        // The PTZ camera's panel state once painted (null before).
        virtual CPtzPanelState* PanelState() = 0;
        // The extended command (request 1602) to the current site.
        virtual void SendPtzAuxCommand(int32_t camera, const std::string& command, int32_t parameter) = 0;
        // Runs a session call, which waits for the site, off the window's thread while the window
        // keeps its loop turning.
        virtual void RunPumping(const std::function<void()>& call) = 0;
    };
    // What the buttons alone need of the main window.
    class Window : public PanelWindow {
    public:
        // The panel's camera, 0-15 (-1: none), and whether the panel is open.
        virtual int PtzCamera() = 0;
        virtual bool IsPtzPanelOpen() = 0;
        // The check list of pattern presets (1717).
        virtual CCheckComboBox& PresetCombo() = 0;
        // The AUX command window: made on first use, and the one that exists (null before).
        virtual CPtzAuxCommandDlg* OpenAuxCommandDlg() = 0;
        virtual CPtzAuxCommandDlg* AuxCommandDlg() = 0;
        // A speed button is held: the window steps the speed (index 0-3 from IDC_PTZ_SPEED_FIRST).
        virtual void StartSpeedSteps(int index) = 0;
        virtual void FlashSensorButton(int sensor) = 0;
        // The session's refusal text for the warning window.
        virtual void ShowWarning(const std::string& text) = 0;
    };

    CMainPtzButtons(Window& window, CPtzPanel& panel, CPtzSpecTable& specs, CLiveViewPart& liveView);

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
    // A site's report of a tour: kept for the site whose ID it carries, and shown at once when the
    // view shows that camera of that site.
    void OnPatternState(const uint8_t* record, size_t length);
    // The panel's camera number 1..16 (0: none).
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

    Window& m_window;
    CPtzPanel& m_panel;
    CPtzSpecTable& m_specs;
    CLiveViewPart& m_liveView;
};
