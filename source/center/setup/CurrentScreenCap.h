// The current-screen option file "\Dizude\csCap.dat" under the program folder: the picture quality
// of the current-screen pictures and which cameras are shown in mono. Four bytes, read and written
// whole, with the rules of the page that edits them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct CURRENT_SCREEN_CAP {
    uint8_t byQuality; // one of CurrentScreenQualities()
    uint8_t byUnused;
    uint16_t wMonoMask; // bit n-1: camera n in mono
};
static_assert(sizeof(CURRENT_SCREEN_CAP) == 4);
static_assert(offsetof(CURRENT_SCREEN_CAP, wMonoMask) == 2);

inline constexpr uint8_t kCurrentScreenInitialQuality = 75; // until the file is read
inline constexpr uint8_t kCurrentScreenDefaultQuality = 70; // the Default button

std::string CurrentScreenCapPath();
// 1 when the file opened and its 4 bytes were read into the buffer; else 0, buffer untouched.
int ReadCurrentScreenCap(void* buffer);
// 1 when the file was replaced by the 4 bytes; else 0 (the old file kept).
int WriteCurrentScreenCap(const void* buffer);

// The qualities the page offers, in list order: 100, 95, ... 30.
std::span<const int> CurrentScreenQualities();
// The list index of a quality; -1 when the list has no such item.
int CurrentScreenQualityIndex(int quality);
// Camera n (1..16) in mono; false outside 1..16.
bool IsMonoCamera(uint16_t mask, int camera);
// The mask with camera n's bit set or cleared; unchanged outside 1..16.
uint16_t WithMonoCamera(uint16_t mask, int camera, bool mono);
