// Ulmora, the BX4032 board's I/O control library. Drivers import its calls by ordinal; here
// each has a name after its role and the ordinal it answers to. On this station the calls drive
// the simulated board (SimBoard).
#pragma once

#include "platform/capture/BoardRecords.h"
#include "platform/capture/CaptureTypes.h"

#include <cstdint>

namespace ulmora {

// The ordinals of the calls below.
enum Ordinal : uint8_t {
    kOrdDeviceInfo = 1,
    kOrdMap = 2,
    kOrdClose = 4,
    kOrdCaptureFormat = 6,
    kOrdAudioChannelSetup = 7,
    kOrdStart = 8,
    kOrdStop = 9,
    kOrdStatusBases = 14,
    kOrdScanListBySelector = 16,
    kOrdScanList = 17,
    kOrdChipSwitchingList = 20,
    kOrdVideoPresent = 23,
    kOrdResetSwitch = 24,
    kOrdBrightness = 27,
    kOrdContrast = 28,
    kOrdHue = 30,
    kOrdWriteRegister = 31,
    kOrdReadRegister = 32,
    kOrdChipRegister = 33,
    kOrdDecoderRegister = 35,
};

// Start and stop codes.
inline constexpr DWORD kCodeVideo = 2;
inline constexpr DWORD kCodeAudio = 4;

// Non-zero on success; *inputs is the number of camera inputs.
BOOL GetDeviceInfo(BYTE* id, BYTE* revision, BYTE* inputs);
// Hands out the chips' driver events and picture areas and the cameras' audio events and rings;
// the board's events are set after a picture record or audio block is written. 1 on success.
int MapBoard(HANDLE chipEvents[plat::capture::kChipCount], BYTE* chipBases[plat::capture::kChipCount],
             HANDLE audioEvents[plat::capture::kAudioChannelCount],
             BYTE* audioBases[plat::capture::kAudioChannelCount]);
void GetStatusBases(BYTE* bases[plat::capture::kChipCount]);
BOOL WriteRegister(DWORD reg, DWORD value);
DWORD ReadRegister(DWORD reg);
// fullWidth: one flag per input, non-zero for full width.
void SetCaptureFormat(DWORD a, DWORD geometry, DWORD c, const BYTE* fullWidth, DWORD d, DWORD e,
                      DWORD stride);
void SetScanList(const BYTE* inputs, DWORD length);
// Up to 128 inputs for chip 0 to 3, walked in turn while capturing.
void SetChipSwitchingList(DWORD chip, const BYTE* inputs, DWORD length);
// 1 when written: bit n set when input n has video.
int GetVideoPresent(WORD* present);
void SetScanListBySelector(DWORD selector, const BYTE* inputs, DWORD length);
void Start(DWORD code);
void Stop(DWORD code);
void WriteChipRegister(DWORD zero, DWORD reg, DWORD value);
void SetupAudioChannel(DWORD channel, DWORD a, DWORD b, DWORD c);
void SetBrightness(DWORD input, BYTE value);
void SetContrast(DWORD input, BYTE value);
void SetHue(DWORD input, BYTE value);
void WriteDecoderRegister(DWORD input, DWORD reg, BYTE value);
void ResetSwitch(DWORD a, DWORD b, DWORD c, const BYTE* fullWidth, DWORD selector);
void Close();

} // namespace ulmora
