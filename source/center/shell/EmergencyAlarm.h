// The main window's emergency part: what it keeps of the alarms the emergency-connect port
// carries out. It tells how an alarm reaches its site (connected in the first context, found open,
// connected in a new context, or refused), keeps one alarm's connection from starting while
// another is being made, picks the alarm's sound and its playing time (the site's own from
// autolink.dat, else the sound of an unknown site) and plays it, and keeps whether the end of an
// emergency display (timer 300) is armed, which disconnects the site it showed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat::audio {
class SoundPlayer;
}

class CEmergencyAlarm {
public:
    static constexpr int kCameras = 16;

    CEmergencyAlarm();
    ~CEmergencyAlarm();
    CEmergencyAlarm(const CEmergencyAlarm&) = delete;
    CEmergencyAlarm& operator=(const CEmergencyAlarm&) = delete;

    // --- the alarm's site ---
    enum class Way {
        ConnectFirst, // nothing is connected: the alarm's connection takes the first context
        Busy,         // the same, while another alarm's connection is being made: dropped
        ShowOpen,     // the site is open in a slot: it is made current as it is
        ConnectNew,   // a new context takes the alarm's connection
        Refuse,       // every context is in use
    };
    // sessionConnected: the current slot's session; siteTop: the highest slot in use; openSlot:
    // the slot whose site has the alarm's address, -1 when none; contexts: the slots there are.
    Way ChooseWay(bool sessionConnected, int siteTop, int openSlot, int contexts) const;
    // An alarm starts being carried out.
    void Begin() { m_bEmergencyConnected = 1; }
    bool IsEmergencyConnected() const { return m_bEmergencyConnected != 0; }
    // The alarm's connection is being made; EndConnect once it has ended either way.
    void BeginConnect() { m_bEmergencyConnecting = 1; }
    void EndConnect() { m_bEmergencyConnecting = 0; }
    bool IsConnecting() const { return m_bEmergencyConnecting != 0; }
    // The current slot acts as an emergency slot (every right, the end of the display may
    // disconnect it) only when this alarm connected it or an earlier alarm did (the slot carries
    // the mark of an alarm's site); never a site the operator opened.
    static bool IsEmergencySlot(bool connectedByAlarm, bool markedByAlarm) {
        return connectedByAlarm || markedByAlarm;
    }

    // --- the alarm's sound ---
    struct Sound {
        std::string file; // empty: no sound
        int seconds = 0;
    };
    // The sound of the site ID's section in the autolink.dat file at path, or the unknown site's
    // sound when the file has no such section.
    Sound SoundFor(const std::string& autoLinkPath, const std::string& siteId) const;
    // The unknown site's sound from its file (UnknownSoundFile.h): a file cut short gives what it
    // holds over the sound held. False (and nothing changed) when the file cannot be opened.
    bool LoadUnknownSound(const std::string& path);
    const Sound& GetUnknownSound() const { return m_unknownSound; }
    void SetUnknownSound(const std::string& file, int seconds) { m_unknownSound = {file, seconds}; }
    // Plays the file (a station path) over and over until StopSound; nothing for no file.
    void PlaySound(const std::string& file);
    void StopSound();

    // --- the alarm's camera and the mosaic ---
    static bool IsValidCamera(int camera) { return camera >= 0 && camera < kCameras; }
    // The mosaic is left before the camera shows when it is on and the current site's mosaic
    // cameras (haveMask: the site's store is there) lack the alarm's camera.
    bool LeavesMosaicFirst(bool mosaicOn, bool haveMask, uint16_t mosaicMask, int camera) const;
    // The mosaic is entered at the end of the alarm when it is off.
    bool EntersMosaic(bool mosaicOn) const { return m_bEmergencyConnected && !mosaicOn; }

    // --- the end of the emergency display (timer 300) ---
    // The period of the end for the record's display time, 0 when none is armed (no time, or a
    // slot that is not an emergency slot: the end disconnects the current site). An armed end
    // marks the display.
    uint32_t ArmDisplayEnd(int32_t displaySecs, bool emergencySlot);
    // The display has ended: by its timer, or its site was lost.
    void DisplayEnded() { m_bAlarmConnected = 0; }
    bool IsAlarmConnected() const { return m_bAlarmConnected != 0; }

private:
    uint8_t m_bEmergencyConnected = 0;
    uint8_t m_bEmergencyConnecting = 0;
    uint8_t m_bAlarmConnected = 0;
    Sound m_unknownSound;
    std::unique_ptr<plat::audio::SoundPlayer> m_pAlarmSound;
};
