/*
 * Bytes enter through OnByte, which gathers six from a start byte on and hands a packet with a
 * matching checksum to HandlePacket. That checks the camera number, the panel state and the
 * hardware byte, then turns the type into movement or preset presses. Both paths end in
 * PressPanelButton, which acts only when the button's latch differs from the wanted state. Between
 * calls the object keeps the partly filled packet and the second of each focus button's last
 * press.
 */
#include "source/center/tools/ptz/DomePacketDecoder.h"

namespace {

using namespace dome_ids;

// What each movement bit asks of the panel.
enum class Needs { PanTilt, Zoom, Focus };
struct MoveBit {
    uint8_t bit;
    int press;
    int releaseFirst;
    Needs needs;
};
// Order matters when a packet sets two opposite bits: the later entry wins. With 0x03 the first
// entry presses Right, then the second releases it and presses Left.
constexpr MoveBit kMoveBits[] = {
    {0x01, kRight, kLeft, Needs::PanTilt},     {0x02, kLeft, kRight, Needs::PanTilt},
    {0x04, kUp, kDown, Needs::PanTilt},        {0x08, kDown, kUp, Needs::PanTilt},
    {0x10, kZoomIn, kZoomOut, Needs::Zoom},    {0x20, kZoomOut, kZoomIn, Needs::Zoom},
    {0x40, kFocusIn, kFocusOut, Needs::Focus}, {0x80, kFocusOut, kFocusIn, Needs::Focus},
};

// A stop packet releases these, then the eight of ReleaseAllButtons once more.
constexpr int kStopReleases[] = {kRight,   kLeft,    kDown,     kUp,       kZoomIn,
                                 kZoomOut, kFocusIn, kFocusOut, kIrisOpen, kIrisClose};
constexpr int kAllMoves[] = {kDown, kUp, kLeft, kRight, kZoomIn, kZoomOut, kFocusIn, kFocusOut};

bool Has(const CPtzPanelState& state, Needs needs) {
    switch (needs) {
    case Needs::PanTilt:
        return state.HasPanTilt() != 0;
    case Needs::Zoom:
        return state.HasZoom() != 0;
    case Needs::Focus:
        return state.HasFocus() != 0;
    }
    return false;
}

} // namespace

// Presets 5 and 6 become 1236 and 1238; the id between them, 1237, is the preset mode button.
int DomePresetButtonId(int preset) {
    if (preset >= 1 && preset <= 5)
        return 1231 + preset;
    if (preset >= 6 && preset <= 10)
        return 1232 + preset;
    return 0;
}

// The start byte counts too: a packet beginning 2, 1, 1, 4, 0 must end in 8.
uint8_t CDomePacketDecoder::Checksum(const uint8_t* bytes) {
    unsigned sum = 0;
    for (int i = 0; i < kPacketSize - 1; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

void CDomePacketDecoder::OnByte(uint8_t value) {
    if (m_panel.IsDomeInputIgnored()) {
        m_bInPacket = false;
        m_nCount = 0;
        return;
    }
    // Only outside a packet does the value 2 mean a start; inside one it is data, such as camera
    // 2.
    if (!m_bInPacket) {
        if (value != kStartByte)
            return;
        m_bInPacket = true;
        m_nCount = 0;
    }
    m_abPacket[m_nCount++] = value;
    if (m_nCount < kPacketSize)
        return;
    // Reset before the checksum test, so a refused packet also leaves the decoder waiting for a
    // start byte.
    m_bInPacket = false;
    m_nCount = 0;
    // The display windows make the checksum right; a packet that fails it lost or gained a byte
    // on the way and would press the wrong buttons.
    if (Checksum(m_abPacket) != m_abPacket[kPacketSize - 1])
        return;
    HandlePacket(m_abPacket);
}

void CDomePacketDecoder::HandlePacket(const uint8_t (&packet)[kPacketSize]) {
    const int camera = packet[1];
    if (camera < 1 || camera > 16)
        return;
    const CPtzPanelState* state = m_panel.GetDomePanelState();
    if (!state)
        return;
    // A camera in use that is not a PTZ camera is not steered.
    const uint8_t hardware = m_panel.GetCameraHardware(camera - 1);
    // 0x01 is turned away, while 0x00 (not in use) and 0x11 go on.
    if ((hardware & 0xF0) == 0 && (hardware & 0x0F) != 0)
        return;

    switch (packet[2]) {
    case kTypeMove:
        HandleMove(packet[3], packet[4]);
        break;
    case kTypeGotoPreset:
        // While latched, this button makes the number buttons set presets instead of calling them,
        // so it is released first.
        if (m_panel.GetButtonLatched(kPresetMode) == 1)
            PressPanelButton(kPresetMode, false);
        if (const int id = DomePresetButtonId(packet[3])) {
            PressPanelButton(id, true);
            PressPanelButton(id, false);
        }
        break;
    case kTypeStorePreset:
        if (m_panel.GetButtonLatched(kPresetMode) == 0)
            PressPanelButton(kPresetMode, true);
        if (const int id = DomePresetButtonId(packet[3])) {
            PressPanelButton(id, true);
            PressPanelButton(id, false);
        }
        if (m_panel.GetButtonLatched(kPresetMode) == 1)
            PressPanelButton(kPresetMode, false);
        break;
    default: // the speed packet and unknown types change nothing
        break;
    }
}

void CDomePacketDecoder::HandleMove(uint8_t bits, uint8_t iris) {
    // Relies on HandlePacket having refused a null state.
    const CPtzPanelState& state = *m_panel.GetDomePanelState();
    for (const MoveBit& move : kMoveBits) {
        if (!(bits & move.bit) || !Has(state, move.needs))
            continue;
        // The focus buttons are pressed at most once a second each.
        time_t* last = move.press == kFocusIn    ? &m_tLastFocusIn
                       : move.press == kFocusOut ? &m_tLastFocusOut
                                                 : nullptr;
        const time_t now = last ? m_panel.DomeNow() : 0;
        // Compares calendar seconds, not elapsed time. A skipped press also skips the release of
        // the opposite button.
        if (last && *last == now)
            continue;
        PressPanelButton(move.releaseFirst, false);
        PressPanelButton(move.press, true);
        if (last)
            *last = now;
    }
    PressPanelButton(iris ? kIrisOpen : kIrisClose, false);
    if (bits == 0 && iris == 0) {
        for (int id : kStopReleases)
            PressPanelButton(id, false);
        ReleaseAllButtons();
    }
}

// A negative latch means there is no such button. The motion handler runs on presses only, and its
// range test relies on kUp to kZoomOut having consecutive ids; focus and iris lie above them.
void CDomePacketDecoder::PressPanelButton(int id, bool down) {
    const int latched = m_panel.GetButtonLatched(id);
    if (latched < 0 || (latched != 0) == down)
        return;
    m_panel.SetButtonPushState(id, down);
    if (down && id >= kUp && id <= kZoomOut)
        m_panel.RunMotionHandler(id);
}

void CDomePacketDecoder::ReleaseAllButtons() {
    for (int id : kAllMoves)
        PressPanelButton(id, false);
}
