// The decoding half of the dome-controller receiver: the display windows turn mouse gestures into
// 6-byte dome-keyboard packets {2, camera, type, data, data, checksum} and feed them one byte at a
// time; a whole packet becomes presses and releases of the main window's PTZ panel buttons, whose
// own handlers then send the camera requests. The panel is reached through IDomePanel, so the
// decoding is tested without a window.
#pragma once

#include "source/center/tools/ptz/PtzPanelState.h"

#include <cstdint>
#include <ctime>

// Control ids of the main window's PTZ panel that a packet presses.
namespace dome_ids {
inline constexpr int kUp = 1084;
inline constexpr int kDown = 1085;
inline constexpr int kLeft = 1086;
inline constexpr int kRight = 1087;
inline constexpr int kZoomIn = 1088;
inline constexpr int kZoomOut = 1089;
inline constexpr int kFocusIn = 1090;
inline constexpr int kFocusOut = 1091;
inline constexpr int kIrisOpen = 1381;
inline constexpr int kIrisClose = 1382;
inline constexpr int kPresetMode = 1237; // "Presset"
} // namespace dome_ids

// Preset n (1..10) is control 1231 + n for 1..5, 1232 + n for 6..10; 0 outside 1..10.
int DomePresetButtonId(int preset);

// The main window as the receiver presses its buttons.
class IDomePanel {
public:
    virtual ~IDomePanel() = default;
    // The search layout shows or the remote setup sheet is open: input is ignored.
    virtual bool IsDomeInputIgnored() = 0;
    // The PTZ panel's current state; null while the window has none.
    virtual const CPtzPanelState* GetDomePanelState() = 0;
    // The current site's hardware byte of camera (0..15): low nibble in use, high nibble PTZ.
    virtual uint8_t GetCameraHardware(int camera) = 0;
    // -1: no such button; else whether the button is latched.
    virtual int GetButtonLatched(int id) = 0;
    // The button's push state (a release of a press-and-release button runs its command).
    virtual void SetButtonPushState(int id, bool down) = 0;
    // The panel's own handler of a move or zoom button (1084-1089), run after a press.
    virtual void RunMotionHandler(int id) = 0;
    // The calendar second, for the focus buttons' once-a-second rule.
    virtual time_t DomeNow() = 0;
};

class CDomePacketDecoder {
public:
    static constexpr uint8_t kStartByte = 2;
    static constexpr int kPacketSize = 6;
    // Packet types.
    static constexpr uint8_t kTypeMove = 1;
    static constexpr uint8_t kTypeGotoPreset = 2;
    static constexpr uint8_t kTypeStorePreset = 5;
    static constexpr uint8_t kTypeSpeed = 14;

    explicit CDomePacketDecoder(IDomePanel& panel) : m_panel(panel) {}

    // One byte of the stream. While input is ignored the byte is dropped and so is any packet
    // begun before, so that later bytes cannot complete it into a wrong one.
    void OnByte(uint8_t value);
    // A whole packet whose checksum (the low byte of the sum of bytes 0 to 4) holds.
    void HandlePacket(const uint8_t (&packet)[kPacketSize]);
    // Presses (down) or releases one panel button; nothing when it is already so.
    void PressPanelButton(int id, bool down);
    // Releases Down, Up, Left, Right, ZIN, ZOUT, TIN and TOUT.
    void ReleaseAllButtons();

    static uint8_t Checksum(const uint8_t* bytes); // of the first five bytes
    bool InPacket() const { return m_bInPacket; }

private:
    void HandleMove(uint8_t bits, uint8_t iris);

    IDomePanel& m_panel;
    uint8_t m_abPacket[kPacketSize] = {};
    int m_nCount = 0;
    bool m_bInPacket = false;
    time_t m_tLastFocusIn = 0;
    time_t m_tLastFocusOut = 0;
};
