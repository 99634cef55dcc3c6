// The recorded minutes of one day by camera: for each of the 1440 minutes the mask of the
// cameras (bit n = camera n+1) that have something recorded in it. The search control builds it
// from a day's data and hands it to the playback thread, which skips minutes without a camera.
#pragma once

#include <array>
#include <cstdint>

class CActiveMinutes {
public:
    static constexpr int kMinutes = 1440;
    static constexpr int kCameras = 16;

    // The cameras with recordings in the minute; 0 for a minute outside the day.
    uint16_t GetActive(int minute) const;
    // Marks a camera (0-15) in a minute; a minute or camera outside its range is ignored.
    void SetActive(int minute, int camera);
    void Clear();
    // Whether any camera of the mask has a recording in any minute.
    bool Any(uint16_t cameras = 0xFFFF) const;

    bool operator==(const CActiveMinutes& other) const = default;

private:
    std::array<uint16_t, kMinutes> m_masks{};
};
