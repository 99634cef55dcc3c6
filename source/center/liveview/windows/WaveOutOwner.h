// What the audio output window asks of the world around it: the main window (its audio-play
// switch, its playback thread and the display window's selected cell) and the system mixer's
// wave-output line. Both are narrow on purpose: the main window implements the first, a mixer of
// the sound system (or a test) the second.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace liveview {

// The main window as the audio output window reaches it (user-interface thread only).
class IWaveOutOwner {
public:
    virtual ~IWaveOutOwner() = default;

    // The first value of the client's audio-play record: 1 audio on, 0 off.
    virtual int GetAudioPlaySwitch() const = 0;
    virtual void SetAudioPlaySwitch(int value) = 0;
    // A playback thread runs; the two calls below are its own.
    virtual bool HasPlaybackThread() const = 0;
    // The 0-based camera whose audio the playback thread plays.
    virtual int GetAudioPlayingCamera() const = 0;
    virtual void SetAudioPlayback(int audioSwitch, int camera) = 0;
    // The display window's selected cell, 1..16; 0 when none is selected (or no window exists).
    virtual int GetSelectedCell() const = 0;
};

// The mixer's wave-output line: a control that the line lacks answers nothing.
class IWaveMixer {
public:
    virtual ~IWaveMixer() = default;

    virtual std::optional<uint32_t> GetVolume() const = 0;
    // true: muted.
    virtual std::optional<bool> GetMute() const = 0;
    // Called, from any thread, whenever a control of the line changes; null stops the calls.
    virtual void SetChangeCallback(std::function<void()> changed) = 0;
};

} // namespace liveview
