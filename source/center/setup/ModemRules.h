// The communication page's rules that decide bytes: the bandwidth code and its list position,
// the emergency sensor list, the sensor count, the central station's port and the keypad.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t kDefaultCentralPort = 5124;
// The range of a central station port the operator types.
inline constexpr uint32_t kMinCentralPort = 1000;
inline constexpr uint32_t kMaxCentralPort = 9999;
// The attention command field holds the text, a carriage return and its NUL.
inline constexpr size_t kMaxAttentionLength = 74;
inline constexpr int kMaxTransferTime = 255;

int BandwidthCodeToIndex(int code, bool longList);
int IndexToBandwidthCode(int index, bool longList);
// The list's texts in order.
const char* const* BandwidthTexts(bool longList, int& count);
// Sensors of the site's list: bit n-1 for sensor n, n from 1 to count.
uint16_t ParseSensorList(const std::string& list, int count);
// "1,3,16," for the latched sensors 1 to count.
std::string FormatSensorList(uint16_t mask, int count);
int ModemSensorCount(int32_t siteModel, int32_t ccValue, bool lite);
// A stored central station port as the page shows it.
uint32_t CentralPortOf(int64_t stored);
// The line type's flag at offset 16 of the modem record.
inline uint32_t LineTypeFlag(int lineType) {
    return (lineType == 0 || lineType == 4) ? 1 : 0;
}
// The telephone keypad: '0'..'9' append the digit, ',' appends a hyphen, '<' removes the last
// character, 'D' empties the text.
std::string ApplyKeypadKey(const std::string& text, char key);
// The attention command of a stored field: up to its first carriage return.
std::string AttentionOf(const char* field, size_t size);
