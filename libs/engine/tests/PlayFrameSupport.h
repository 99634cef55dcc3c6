// Second-generation frames for the playback tests: a frame at a day and hundredths, with or
// without a sound part.
#pragma once

#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"

#include <cstdint>
#include <vector>

namespace play_test {

// One second of GSM 6.10 sound is 1625 bytes.
inline constexpr long kAudioBytes = 1625;

inline CVFrame2* MakePlayFrame(uint32_t day, uint32_t cspd, bool audio, uint8_t camera = 0,
                               bool audioFlag = true) {
    std::vector<BYTE> video(16, 0x5A);
    std::vector<BYTE> sound(audio ? kAudioBytes : 0, 0x11);
    CSIBoxIndex h;
    h.FrameID.Set(day, cspd, camera);
    h.byFrameType = 1;
    h.byCodecType = 101;
    if (audio && audioFlag)
        h.dwFlags |= VF_FLAG_AUDIO;
    h.dwDataLen = static_cast<uint32_t>(8 + video.size() + sound.size());
    auto* f = new CVFrame2;
    f->Create(&h, nullptr, video.data(), static_cast<long>(video.size()), audio ? sound.data() : nullptr,
              static_cast<long>(sound.size()));
    return f;
}

inline tagBOX_FRAMEID2 Id(uint32_t day, uint32_t cspd, uint8_t camera = 0) {
    CSIBoxFrameID id;
    id.Set(day, cspd, camera);
    return id;
}

} // namespace play_test
