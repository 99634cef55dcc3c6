/*
 * Works out which cameras can carry audio with a given capture card. Device codes taken from the
 * capability bytes are counted into board channels, which set the camera limit of a board-type
 * card; the resulting card description then drives the camera check, the mask and the text.
 * Nothing is stored between calls.
 */
#include "source/center/setup/AudioRules.h"

#include <algorithm>
#include <cstring>

AudioCardInfo AudioCardOf(int cardKind, int boardChannels) {
    switch (cardKind) {
    case kAudioCardOneChannel:
        return {true, 16, 1};
    case kAudioCardEightChannel:
        return {true, 8, 8};
    case kAudioCardBoards: {
        const int channels = std::max(boardChannels, 0);
        // Cameras stop at 16 but channels keep the full count: 20 board channels give 16 cameras
        // and 20 channels.
        return {true, std::min(channels, 16), channels};
    }
    default:
        return {false, 0, 0};
    }
}

std::vector<uint32_t> CapabilityDeviceCodes(std::span<const uint8_t> capabilities) {
    constexpr size_t kCountAt = 4, kCodesAt = 12;
    std::vector<uint32_t> codes;
    if (capabilities.size() < kCodesAt)
        return codes;
    int32_t count = 0;
    std::memcpy(&count, capabilities.data() + kCountAt, sizeof count);
    const size_t places = (capabilities.size() - kCodesAt) / sizeof(uint32_t);
    // The stated count is held to what the buffer can contain: 28 bytes leave (28 - 12) / 4 = 4
    // places, so a count of 10 yields 4 codes and a negative one none.
    codes.resize(std::clamp<size_t>(count < 0 ? 0 : static_cast<size_t>(count), 0, places));
    for (size_t u = 0; u < codes.size(); ++u)
        std::memcpy(&codes[u], capabilities.data() + kCodesAt + sizeof(uint32_t) * u, sizeof(uint32_t));
    return codes;
}

int CountBoardAudioChannels(std::span<const uint32_t> deviceCodes) {
    int channels = 0;
    for (const uint32_t code : deviceCodes) {
        if (code == 0x81002003)
            channels += 8;
        else if (code == 0x2002)
            channels += 4;
    }
    return channels;
}

int AudioCameraCount(int siteModel, bool lite) {
    struct Entry {
        int model;
        bool liteOnly;
        int cameras;
    };
    static constexpr Entry kTable[] = {{1004, false, 4}, {1008, false, 8}, {1006, true, 6}, {1010, true, 10}};
    for (const Entry& e : kTable) {
        // A lite-only model without the lite flag falls through to 16, so 1006 gives 6 or 16.
        if (e.model == siteModel && (!e.liteOnly || lite))
            return e.cameras;
    }
    return 16;
}

bool IsAudioCameraSelectable(int camera, int cameraCount, const uint8_t inUseBytes[16], bool allowed,
                             const AudioCardInfo& card) {
    // The 1 to 16 limit also keeps the index into inUseBytes within its 16 entries.
    if (camera < 1 || camera > 16 || camera > cameraCount || !inUseBytes)
        return false;
    // Only the low four bits count as in use, so 0x10 is treated as unused.
    return (inUseBytes[camera - 1] & 0x0F) != 0 && allowed && card.known && camera <= card.cameras;
}

uint16_t CarriedAudioMask(uint16_t mask, const AudioCardInfo& card) {
    if (!card.known || card.cameras <= 0)
        return 0;
    const int cameras = std::min(card.cameras, 16);
    // Keeps the lowest bits, one per camera: 8 cameras give 0x00FF, 16 give 0xFFFF.
    return static_cast<uint16_t>(mask & ((1u << cameras) - 1u));
}

std::string AudioCardText(int cardKind, const AudioCardInfo& card, const std::string& available) {
    if (!card.known)
        return "Not found audio capture card";
    if (cardKind == kAudioCardBoards && card.channels == 0)
        return "TRX-7700(s) is(are) not found";
    return std::to_string(card.channels) + " " + available;
}
