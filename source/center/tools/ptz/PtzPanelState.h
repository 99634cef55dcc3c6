// What the PTZ panel shows for the selected camera: a copy of that camera's PtzSpec.dat record
// (or the defaults when the site has none), plus the panel's own pan/tilt and zoom/focus speed
// steps and its preset-button mode.
#pragma once

#include "source/center/tools/ptz/PtzObject.h"
#include "source/center/tools/ptz/PtzSpec.h"

#include <cstdint>

inline constexpr int32_t kPtzMinSpeed = 0;
inline constexpr int32_t kPtzMaxSpeed = 4;
inline constexpr int32_t kPtzDefaultSpeed = 2;
inline constexpr int32_t kPtzDefaultButtonKind = 1003;
inline constexpr int32_t kPtzFirstButtonKind = 1001; // the skinned-button kinds an aux button takes
inline constexpr int32_t kPtzLastButtonKind = 1007;
inline constexpr int32_t kPtzDefaultPresetCount = 10;

// Preset-button modes. In mode 314 the preset buttons key the digits of a number; every other
// value works as 312.
inline constexpr int32_t PTZ_PRESET_MODE_GOTO = 312;
inline constexpr int32_t PTZ_PRESET_MODE_SET = 313;
inline constexpr int32_t PTZ_PRESET_MODE_NUMBER = 314;

class CPtzPanelState : public CPtzObject {
public:
    CPtzPanelState(); // the defaults

    // Takes every field of the record but the reserved one at offset 144; loaded, preset mode 0.
    // The speed steps stay as they were. The camera index is not needed: the record is its own.
    void LoadSpec(const tagPTZ_SPEC& record, int camera);
    // Pan/tilt, zoom, focus, presets (10) and the four aux buttons with their pictures on, iris
    // off, captions "POWER", "WIPER", "LIGHT", "AUTO" for C1 to C4, kinds 1003, both speed steps
    // 2, preset mode 312, not loaded.
    void SetDefaults();

    int32_t IsLoaded() const { return m_bLoaded; }
    int32_t HasPanTilt() const { return m_bPanTilt; }
    int32_t HasAux() const { return m_bAux; }
    int32_t HasZoom() const { return m_bZoom; }
    int32_t HasFocus() const { return m_bFocus; }
    int32_t HasIris() const { return m_bIris; }
    // The in-use flag of an aux button; its picture flag goes to picture (1: the skin's picture, 0:
    // the caption text).
    int32_t GetAux1(int32_t& picture) const { return GetAux(0, picture); }
    int32_t GetAux2(int32_t& picture) const { return GetAux(1, picture); }
    int32_t GetAux3(int32_t& picture) const { return GetAux(2, picture); }
    int32_t GetAux4(int32_t& picture) const { return GetAux(3, picture); }
    // Captions of up to 15 characters, always terminated.
    const char* GetAux1Caption() const { return m_aszAuxCaption[0]; }
    const char* GetAux2Caption() const { return m_aszAuxCaption[1]; }
    const char* GetAux3Caption() const { return m_aszAuxCaption[2]; }
    const char* GetAux4Caption() const { return m_aszAuxCaption[3]; }
    // Skinned-button kinds of the aux buttons, as the site gives them (1003 for a value outside
    // 1001-1007).
    int32_t GetAux1Kind() const { return m_anAuxKind[0]; }
    int32_t GetAux2Kind() const { return m_anAuxKind[1]; }
    int32_t GetAux3Kind() const { return m_anAuxKind[2]; }
    int32_t GetAux4Kind() const { return m_anAuxKind[3]; }
    // The preset flag; the number of presets goes to count.
    int32_t HasPresets(int32_t& count) const {
        count = m_nPresetCount;
        return m_bPresets;
    }

    // One step up or down within 0-4; the new step.
    int32_t PanTiltSpeedUp() { return SetPanTiltSpeed(m_nPanTiltSpeed + 1); }
    int32_t PanTiltSpeedDown() { return SetPanTiltSpeed(m_nPanTiltSpeed - 1); }
    int32_t ZoomFocusSpeedUp() { return SetZoomFocusSpeed(m_nZoomFocusSpeed + 1); }
    int32_t ZoomFocusSpeedDown() { return SetZoomFocusSpeed(m_nZoomFocusSpeed - 1); }
    // Stores the step clamped to 0-4 and answers it.
    int32_t SetPanTiltSpeed(int32_t step);
    int32_t SetZoomFocusSpeed(int32_t step);
    int32_t GetPanTiltSpeed() const { return m_nPanTiltSpeed; }
    int32_t GetZoomFocusSpeed() const { return m_nZoomFocusSpeed; }

    // 313 and 314 are kept, any other value becomes 312.
    void SetPresetMode(int32_t mode);
    int32_t GetPresetMode() const { return m_nPresetMode; }

    // The carried fields that the client does not interpret.
    int32_t GetKind() const { return m_nKind; }
    int32_t GetReserved8() const { return m_nReserved8; }
    int32_t GetReserved136() const { return m_nReserved136; }

private:
    int32_t GetAux(int index, int32_t& picture) const {
        picture = m_abAuxPicture[index];
        return m_abAuxInUse[index];
    }

    // The aux fields are held C1 to C4, whatever their order in the record.
    int32_t m_bLoaded = 0;
    int32_t m_nKind = 0;
    int32_t m_bPanTilt = 0;
    int32_t m_nReserved8 = 0;
    int32_t m_bAux = 0;
    int32_t m_abAuxInUse[4] = {};
    int32_t m_bIris = 0;
    int32_t m_abAuxPicture[4] = {};
    char m_aszAuxCaption[4][kPtzCaptionSize + 1] = {};
    int32_t m_anAuxKind[4] = {};
    int32_t m_bZoom = 0;
    int32_t m_bFocus = 0;
    int32_t m_nReserved136 = 0;
    int32_t m_bPresets = 0;
    int32_t m_nPresetCount = 0;
    int32_t m_nPanTiltSpeed = kPtzDefaultSpeed;
    int32_t m_nZoomFocusSpeed = kPtzDefaultSpeed;
    int32_t m_nPresetMode = PTZ_PRESET_MODE_GOTO;
};
