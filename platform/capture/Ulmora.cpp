/*
 * Forwards each call of the board's control library to the one shared SimBoard. No state is kept
 * here and no argument is checked, so results, ranges and null handling are whatever the board
 * decides. A change in behaviour therefore belongs in SimBoard, while a change of signature has to
 * be made on both sides.
 */
#include "platform/capture/Ulmora.h"

#include "platform/capture/SimBoard.h"

namespace ulmora {
namespace {

// Fetches the instance on every call rather than holding a reference, so nothing here depends on
// the order in which static objects are set up.
plat::capture::SimBoard& Board() {
    return plat::capture::SimBoard::Instance();
}

} // namespace

BOOL GetDeviceInfo(BYTE* id, BYTE* revision, BYTE* inputs) {
    return Board().DeviceInfo(id, revision, inputs);
}

int MapBoard(HANDLE chipEvents[plat::capture::kChipCount], BYTE* chipBases[plat::capture::kChipCount],
             HANDLE audioEvents[plat::capture::kAudioChannelCount],
             BYTE* audioBases[plat::capture::kAudioChannelCount]) {
    return Board().Map(chipEvents, chipBases, audioEvents, audioBases);
}

void GetStatusBases(BYTE* bases[plat::capture::kChipCount]) {
    Board().StatusBases(bases);
}

BOOL WriteRegister(DWORD reg, DWORD value) {
    return Board().WriteRegister(reg, value);
}

DWORD ReadRegister(DWORD reg) {
    return Board().ReadRegister(reg);
}

void SetCaptureFormat(DWORD a, DWORD geometry, DWORD c, const BYTE* fullWidth, DWORD d, DWORD e,
                      DWORD stride) {
    Board().SetCaptureFormat(a, geometry, c, fullWidth, d, e, stride);
}

void SetScanList(const BYTE* inputs, DWORD length) {
    Board().SetScanList(inputs, length);
}

void SetChipSwitchingList(DWORD chip, const BYTE* inputs, DWORD length) {
    Board().SetChipSwitchingList(chip, inputs, length);
}

int GetVideoPresent(WORD* present) {
    return Board().ReadVideoPresent(present);
}

void SetScanListBySelector(DWORD selector, const BYTE* inputs, DWORD length) {
    Board().SetScanListBySelector(selector, inputs, length);
}

// The code is passed on as given; kCodeVideo and kCodeAudio are the named values for it, here and
// in Stop.
void Start(DWORD code) {
    Board().Start(code);
}

void Stop(DWORD code) {
    Board().Stop(code);
}

void WriteChipRegister(DWORD zero, DWORD reg, DWORD value) {
    Board().WriteChipRegister(zero, reg, value);
}

void SetupAudioChannel(DWORD channel, DWORD a, DWORD b, DWORD c) {
    Board().SetupAudioChannel(channel, a, b, c);
}

// Brightness, contrast and hue share one board call, and the ordinal tells it which setting is
// meant: 27 here, 28 for contrast and 30 for hue.
void SetBrightness(DWORD input, BYTE value) {
    Board().SetInputSetting(kOrdBrightness, input, value);
}

void SetContrast(DWORD input, BYTE value) {
    Board().SetInputSetting(kOrdContrast, input, value);
}

void SetHue(DWORD input, BYTE value) {
    Board().SetInputSetting(kOrdHue, input, value);
}

void WriteDecoderRegister(DWORD input, DWORD reg, BYTE value) {
    Board().WriteDecoderRegister(input, reg, value);
}

void ResetSwitch(DWORD a, DWORD b, DWORD c, const BYTE* fullWidth, DWORD selector) {
    Board().ResetSwitch(a, b, c, fullWidth, selector);
}

void Close() {
    Board().Close();
}

} // namespace ulmora
