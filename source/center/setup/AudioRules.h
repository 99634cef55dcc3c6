// The Audio page's rules, Qt-free: what the site's audio card kind admits, the channel count of
// its boards from the capability list, the camera count of a site model, and which cameras may
// carry audio.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The card kinds of the audio record's byte 10.
inline constexpr int kAudioCardOneChannel = 1;
inline constexpr int kAudioCardEightChannel = 11;
inline constexpr int kAudioCardBoards = 21;

// What a card kind offers: how many cameras (from camera 1) can carry audio, and whether the card
// is known at all (an unknown card disables the two switches).
struct AudioCardInfo {
    bool known;
    int cameras;  // selectable cameras 1..cameras
    int channels; // the count shown before "Channel(s) of Audio Available"; 0 for boards not found
};
// The device codes of the capture units in a site's capability record (84 bytes): the count at
// offset 4, kept within the places the record has, the codes from offset 12. Nothing for a record
// shorter than its fixed part.
std::vector<uint32_t> CapabilityDeviceCodes(std::span<const uint8_t> capabilities);
// boardChannels: the channels counted over the capability list (kind 21 only).
AudioCardInfo AudioCardOf(int cardKind, int boardChannels);
// 8 for each device code 0x81002003, 4 for each 0x2002, nothing for others.
int CountBoardAudioChannels(std::span<const uint32_t> deviceCodes);
// The cameras of a site model: 1004 gives 4, 1008 gives 8, 1006 and 1010 give 6 and 10 on the
// lite edition; everything else 16.
int AudioCameraCount(int siteModel, bool lite);
// Camera n (1..16) may carry audio: within the camera count, in use in the hardware block (low 4
// bits of byte n-1), allowed for the user, and admitted by the card.
bool IsAudioCameraSelectable(int camera, int cameraCount, const uint8_t inUseBytes[16], bool allowed,
                             const AudioCardInfo& card);
// The camera mask carried by the check boxes (bit n-1 = camera n): cameras 9..16 are carried for
// every card that can have them selectable (one-channel card, boards of more than 8 channels), so
// a checked box is never dropped on Send; other cameras' bits never survive.
uint16_t CarriedAudioMask(uint16_t mask, const AudioCardInfo& card);
// The text under the camera boxes: "<channels> <available>" for a known card (available is string
// 65315, "Channel(s) of Audio Available"), "TRX-7700(s) is(are) not found" for boards with no
// audio channel, "Not found audio capture card" for any other kind.
std::string AudioCardText(int cardKind, const AudioCardInfo& card, const std::string& available);
