// The main window's PTZ panel part: what the panel keeps between its buttons' presses and what the
// site session hands it. The session stores the site's pieces for the panel from its own thread
// (the camera's AUX output states, a preset's pulse, the AUX command list, the speed levels and
// preset mode, refusal texts), under the part's own lock; the window takes them on its thread. The
// part also keeps the preset mode of the number buttons, the keypad's number and groups, whether
// the panel's camera has reported its AUX states, the held motion and the pattern tours, and tells
// which command and value each button sends.
#pragma once

#include "source/center/session/PtzAuxCommandItem.h"
#include "source/center/tools/ptz/PtzMotionHold.h"
#include "source/center/tools/ptz/PtzPanelState.h"
#include "source/center/tools/ptz/PtzPattern.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CPtzPanel {
public:
    static constexpr int kCameras = 16;
    // The speed steps (kPtzMinSpeed..kPtzMaxSpeed, from kPtzDefaultSpeed) and the preset modes
    // (PTZ_PRESET_MODE_*) are the panel state's.
    // The number buttons' commands: call a preset, set it (while "Presset" is latched), or the
    // AUX preset (while C2 is latched).
    static constexpr int kPresetCall = 11;
    static constexpr int kPresetSet = 10;
    static constexpr int kPresetAux = 18;
    // The AUX commands: one output of a press-and-release button, all four outputs, all four while
    // "Presset" is latched.
    static constexpr int kAuxPulse = 16;
    static constexpr int kAuxSetAll = 9;
    static constexpr int kAuxSetAllPreset = 17;
    // The keypad: up to four digits; its camera (command 14) takes 0..99 and its preset (command 15)
    // 0..9999, each after its group's number.
    static constexpr int kKeypadDigitsMax = 4;
    static constexpr int kKeypadCamera = 14;
    static constexpr int kKeypadPreset = 15;

    // --- what the session stores (any thread) ---
    // The AUX outputs of the camera a two-digit text names ("01".."16"); false for any other text.
    bool StoreAuxState(uint8_t bits, const char* channel);
    // A preset's pulse on sensor button index 0..15; false outside.
    bool StoreFlash(int32_t index);
    void StoreAuxList(uint32_t camera, const std::vector<CPtzAuxCommandItem>& items);
    void StoreWarning(const std::string& text);
    // The camera's levels: the speeds clamped to kPtzMinSpeed..kPtzMaxSpeed, a preset mode other
    // than 313 or 314 taken as 312.
    void StoreLevels(int32_t panTiltSpeed, int32_t zoomFocusSpeed, int32_t presetMode);

    // What waits for the window's thread, taken at once.
    struct SessionState {
        uint16_t reported = 0; // cameras (bit n: camera n + 1) whose AUX report waits
        uint16_t flashes = 0;  // sensor indexes whose pulse waits
        std::array<uint8_t, kCameras> outputs{};
        bool listPending = false;
        uint32_t listCamera = 0;
        std::vector<CPtzAuxCommandItem> list;
        std::vector<std::string> warnings;
        // A report waits for the camera 1..16.
        bool Reports(int camera) const;
        // AUX output n (0..3) of the camera 1..16.
        bool AuxOn(int camera, int n) const;
    };
    SessionState TakeSessionState();

    // --- the speed levels (any thread) ---
    int32_t PtSpeed() const;
    int32_t ZfSpeed() const;
    int32_t Speed(bool zoomFocus) const { return zoomFocus ? ZfSpeed() : PtSpeed(); }
    void SetSpeed(bool zoomFocus, int32_t speed);
    // Both speeds back to their start step.
    void ResetSpeeds();
    int32_t PresetLevelMode() const;
    // The stored AUX outputs of camera index 0..15 (bits 0-3); 0 outside.
    uint8_t AuxOutputs(int index) const;

    // --- the AUX buttons ---
    // The panel's camera reported its AUX states since the panel opened: the buttons work.
    bool IsAuxStateKnown() const { return m_bAuxStateKnown; }
    void SetAuxStateKnown(bool known) { m_bAuxStateKnown = known; }
    // Each AUX button's bit when sending (C2 1, C1 2, C3 4, C4 8); 0 for an index outside 0..3.
    static int AuxSendBit(int index);
    // The value of the latched buttons C1-C4, and the command that sends all four.
    static int AuxSendValue(const std::array<bool, 4>& latched);
    static int AuxSetAllCommand(bool presetLatched) { return presetLatched ? kAuxSetAllPreset : kAuxSetAll; }

    // --- the preset buttons ---
    // "Presset" latched makes the number buttons set presets, released call them.
    void SetPresetSetting(bool latched) { m_nPresetMode = latched ? kPresetSet : kPresetCall; }
    void ResetPresetMode() { m_nPresetMode = kPresetCall; }
    // The command of a number button.
    int PresetCommand(bool c2Latched) const { return c2Latched ? kPresetAux : m_nPresetMode; }

    // --- the keypad ---
    bool IsKeypadActive() const { return m_bKeypadActive; }
    void ActivateKeypad() { m_bKeypadActive = true; }
    // The keypad goes off with its number.
    void DeactivateKeypad();
    // Number button n (1..10, "10" types 0) types a digit; false when four are typed.
    bool TypeKeypadDigit(int n);
    void ClearKeypad();
    int32_t KeypadNumber() const { return m_nKeypadNumber; }
    // Group n (1-based) of the digit keys ("1".."3") or the letter keys ("A".."D").
    void SelectKeypadGroup(bool digit, int n) { (digit ? m_nDigitGroup : m_nLetterGroup) = n; }
    // What "Select CAM" and "Presset" send for the typed number; none when it is out of range.
    std::optional<int32_t> KeypadCameraValue() const;
    std::optional<int32_t> KeypadPresetValue() const;

    // --- the held motion and the pattern tours ---
    CPtzMotionHold& Hold() { return m_PtzHold; }
    const CPtzMotionHold& Hold() const { return m_PtzHold; }
    CPtzPatternTables& PatternTables() { return m_PatternTables; }

private:
    mutable std::mutex m_lock;                     // what the session stores; no other lock is taken under it
    std::array<uint8_t, kCameras> m_abAuxOutput{}; // per camera: AUX outputs 1-4 in bits 0-3
    uint16_t m_wAuxReported = 0;
    uint16_t m_wFlashPending = 0;
    int32_t m_nFlashPreset = -1; // the last pulse's channel, -1 when none came
    bool m_bAuxListPending = false;
    uint32_t m_nAuxListCamera = 0;
    std::vector<CPtzAuxCommandItem> m_auxCommands;
    std::vector<std::string> m_ptzWarnings;
    int32_t m_nPtSpeed = kPtzDefaultSpeed;
    int32_t m_nZfSpeed = kPtzDefaultSpeed;
    int32_t m_nPresetLevelMode = PTZ_PRESET_MODE_GOTO;

    // The window's thread only.
    bool m_bAuxStateKnown = false;
    int32_t m_nPresetMode = kPresetCall;
    bool m_bKeypadActive = false;
    int32_t m_nKeypadNumber = 0;
    int32_t m_nKeypadDigits = 0;
    int32_t m_nDigitGroup = 1;
    int32_t m_nLetterGroup = 1;
    CPtzMotionHold m_PtzHold;
    CPtzPatternTables m_PatternTables;
};
