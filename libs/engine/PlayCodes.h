// Result codes of the playback queue and its audio, beside those of the frame buffers
// (BufferCodes.h: 2402 also answers a play queue that is nearly full).
#pragma once

inline constexpr long PLAY_ERR_NO_AUDIO_QUEUED = 3206; // first generation: a silent frame while audio waits
inline constexpr long PLAY_ERR_AUDIO_FULL = 3207;      // the audio part of the queue is full
inline constexpr long PLAY_ERR_OUTPUT_STOPPED = 3208;  // the audio output is stopped and has not begun
inline constexpr long PLAY_ERR_AUDIO_MISMATCH = 3209;  // the frame's audio is not what the caller expects
