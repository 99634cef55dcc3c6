/*
 * Holds the panel's settings for one camera, filled either from a site record by LoadSpec or with
 * fixed values by SetDefaults, which the constructor runs. Values that must stay in a range pass
 * through small helpers that clamp them or fall back to a default. Speed steps survive LoadSpec
 * but not SetDefaults.
 */
#include "source/center/tools/ptz/PtzPanelState.h"

#include <algorithm>
#include <cstring>

namespace {

// A caption field holds up to 15 bytes with no terminator promised; the state keeps it
// terminated.
void CopyCaption(char (&to)[kPtzCaptionSize + 1], const char (&from)[kPtzCaptionSize]) {
    const void* end = std::memchr(from, '\0', kPtzCaptionSize);
    // A field with no zero byte gives the full 15. The target is one byte longer and zeroed first,
    // so its last byte still ends the text.
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - from) : kPtzCaptionSize;
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from, length);
}

void SetCaption(char (&to)[kPtzCaptionSize + 1], const char* text) {
    std::memset(to, 0, sizeof to);
    // A longer text is cut to 15 characters, which leaves the final zero in place.
    std::memcpy(to, text, std::min(std::strlen(text), kPtzCaptionSize));
}

// The site's file names the aux buttons' skinned-button kinds 1001-1007; any other value would
// leave a button without a behaviour, so it is taken as the latching kind.
int32_t ButtonKind(int32_t kind) {
    return kind >= kPtzFirstButtonKind && kind <= kPtzLastButtonKind ? kind : kPtzDefaultButtonKind;
}

int32_t ClampSpeed(int32_t step) {
    return std::clamp(step, kPtzMinSpeed, kPtzMaxSpeed);
}

} // namespace

CPtzPanelState::CPtzPanelState() {
    SetDefaults();
}

// Overwrites the record's part of the state and leaves both speed steps alone, so the user's
// speeds outlast a change of record.
void CPtzPanelState::LoadSpec(const tagPTZ_SPEC& record, int /*camera*/) {
    m_nKind = record.nKind;
    m_bPanTilt = record.bPanTilt;
    m_nReserved8 = record.nReserved8;
    m_bAux = record.bAux;
    // The record has a separate field for each aux button; here index 0 to 3 stands for C1 to C4
    // in all four arrays, and the GetAux methods count on that order.
    m_abAuxInUse[0] = record.bAux1;
    m_abAuxInUse[1] = record.bAux2;
    m_abAuxInUse[2] = record.bAux3;
    m_abAuxInUse[3] = record.bAux4;
    m_bIris = record.bIris;
    m_abAuxPicture[0] = record.bAux1Picture;
    m_abAuxPicture[1] = record.bAux2Picture;
    m_abAuxPicture[2] = record.bAux3Picture;
    m_abAuxPicture[3] = record.bAux4Picture;
    CopyCaption(m_aszAuxCaption[0], record.szAux1Caption);
    CopyCaption(m_aszAuxCaption[1], record.szAux2Caption);
    CopyCaption(m_aszAuxCaption[2], record.szAux3Caption);
    CopyCaption(m_aszAuxCaption[3], record.szAux4Caption);
    m_anAuxKind[0] = ButtonKind(record.nAux1Kind);
    m_anAuxKind[1] = ButtonKind(record.nAux2Kind);
    m_anAuxKind[2] = ButtonKind(record.nAux3Kind);
    m_anAuxKind[3] = ButtonKind(record.nAux4Kind);
    m_bZoom = record.bZoom;
    m_bFocus = record.bFocus;
    m_nReserved136 = record.nReserved136;
    m_bPresets = record.bPresets;
    m_nPresetCount = record.nPresetCount;
    m_bLoaded = 1;
    // Written directly, not through SetPresetMode, so GetPresetMode answers 0 after a load, not
    // 312. Code that compares with 312 alone would miss this state.
    m_nPresetMode = 0;
}

// Sets every member, so nothing of an earlier record remains.
void CPtzPanelState::SetDefaults() {
    m_bLoaded = 0;
    m_nKind = kPtzDefaultButtonKind;
    m_bPanTilt = 1;
    m_nReserved8 = 0;
    m_bAux = 1;
    for (int i = 0; i < 4; ++i) {
        m_abAuxInUse[i] = 1;
        m_abAuxPicture[i] = 1;
        m_anAuxKind[i] = kPtzDefaultButtonKind;
    }
    SetCaption(m_aszAuxCaption[0], "POWER");
    SetCaption(m_aszAuxCaption[1], "WIPER");
    SetCaption(m_aszAuxCaption[2], "LIGHT");
    SetCaption(m_aszAuxCaption[3], "AUTO");
    m_bIris = 0;
    m_bZoom = 1;
    m_bFocus = 1;
    m_nReserved136 = 0;
    m_bPresets = 1;
    m_nPresetCount = kPtzDefaultPresetCount;
    m_nPanTiltSpeed = kPtzDefaultSpeed;
    m_nZoomFocusSpeed = kPtzDefaultSpeed;
    m_nPresetMode = PTZ_PRESET_MODE_GOTO;
}

// The returned step is the one stored, not the one asked for: PanTiltSpeedUp at 4 asks for 5 and
// gets 4, and PanTiltSpeedDown at 0 stays at 0.
int32_t CPtzPanelState::SetPanTiltSpeed(int32_t step) {
    m_nPanTiltSpeed = ClampSpeed(step);
    return m_nPanTiltSpeed;
}

int32_t CPtzPanelState::SetZoomFocusSpeed(int32_t step) {
    m_nZoomFocusSpeed = ClampSpeed(step);
    return m_nZoomFocusSpeed;
}

void CPtzPanelState::SetPresetMode(int32_t mode) {
    m_nPresetMode =
        mode == PTZ_PRESET_MODE_SET || mode == PTZ_PRESET_MODE_NUMBER ? mode : PTZ_PRESET_MODE_GOTO;
}
