// The wave-output calls a capture driver plays live audio through, shaped as the Windows calls
// its callers expect. They drive the station's simulated sound device (SimWaveDevice), which
// plays nothing aloud but keeps what it was given.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

using MMRESULT = UINT;
using DWORD_PTR = uintptr_t;
struct SimWaveOutHandle;
using HWAVEOUT = SimWaveOutHandle*;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000u;
inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD WAVECAPS_VOLUME = 0x0004u;

// Messages to the callback.
inline constexpr UINT WOM_OPEN = 0x3BB;
inline constexpr UINT WOM_CLOSE = 0x3BC;
inline constexpr UINT WOM_DONE = 0x3BD; // a block has been played and is the caller's again

// Header flags.
inline constexpr DWORD WHDR_DONE = 0x01;
inline constexpr DWORD WHDR_PREPARED = 0x02;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// One block handed to the device. dwUser is the caller's own.
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
};

struct WAVEOUTCAPSA {
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    DWORD dwSupport; // WAVECAPS_ flags
};

// Called with WOM_OPEN, WOM_DONE (param1: the header) and WOM_CLOSE. It may run on any thread
// and must not call back into the wave functions.
using WaveOutProc = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsA(UINT deviceId, WAVEOUTCAPSA* caps, UINT capsSize);
// deviceId: 0 or WAVE_MAPPER. flags: CALLBACK_FUNCTION with a callback, or 0 without.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, WaveOutProc callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT headerSize);
// Returns every queued block at once (WOM_DONE for each).
MMRESULT waveOutReset(HWAVEOUT device);
// WAVERR_STILLPLAYING while blocks are queued.
MMRESULT waveOutClose(HWAVEOUT device);
// A null device names output device 0. Low word: left volume, high word: right.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);
