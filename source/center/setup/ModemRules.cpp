/*
 * Converts stored communication settings to what the page shows and back, without keeping state.
 * The bandwidth functions and the sensor-list functions are pairs that undo each other for values
 * in range, provided both halves get the same longList or count. The rest each derive one value
 * from stored or typed input.
 */
#include "source/center/setup/ModemRules.h"

#include "source/center/setup/SetupRecords.h"

namespace {

constexpr const char* kShortTexts[] = {"256 Kbps", "512 Kbps", "768 Kbps",
                                       "1.5 Mbps", "2.0 Mbps", "No limit"};
constexpr const char* kLongTexts[] = {"64 Kbps",  "128 Kbps", "256 Kbps", "512 Kbps",
                                      "768 Kbps", "1.5 Mbps", "2.0 Mbps", "No limit"};

} // namespace

int BandwidthCodeToIndex(int code, bool longList) {
    if (!longList)
        return code;
    // Codes 6 and 7 are the two slowest speeds, which only the long list has. Codes 0 to 5 mean
    // the same speed in both lists: code 2 is "768 Kbps", at index 2 in the short list and 4 in
    // the long one.
    if (code == 6 || code == 7)
        return code - 6;
    if (code >= 0 && code <= 5)
        return code + 2;
    return 7;
}

int IndexToBandwidthCode(int index, bool longList) {
    if (!longList)
        return index;
    if (index == 0 || index == 1)
        return index + 6;
    if (index >= 2 && index <= 7)
        return index - 2;
    // An index outside the long list, such as -1 for no selection, is stored as "No limit".
    return 5;
}

const char* const* BandwidthTexts(bool longList, int& count) {
    count = longList ? 8 : 6;
    return longList ? kLongTexts : kShortTexts;
}

uint16_t ParseSensorList(const std::string& list, int count) {
    // Commas at both ends let each number match whole, so 1 is not found inside "11,16". The list
    // "1,3,16," gives 0x8005 when count is 16. A space beside a number prevents its match.
    const std::string framed = "," + list + ",";
    uint16_t mask = 0;
    for (int n = 1; n <= count && n <= 16; ++n)
        if (framed.find("," + std::to_string(n) + ",") != std::string::npos)
            mask |= static_cast<uint16_t>(1u << (n - 1));
    return mask;
}

std::string FormatSensorList(uint16_t mask, int count) {
    std::string list;
    for (int n = 1; n <= count && n <= 16; ++n)
        if (mask & (1u << (n - 1)))
            list += std::to_string(n) + ",";
    return list;
}

int ModemSensorCount(int32_t siteModel, int32_t ccValue, bool lite) {
    if (siteModel > 1010 && ccValue == 1)
        return 16;
    if (siteModel == 1006 && lite)
        return 6;
    return 8;
}

uint32_t CentralPortOf(int64_t stored) {
    const int32_t port = static_cast<int32_t>(stored);
    // The lower limit here is 1, not kMinCentralPort: a stored 80 is shown as it is, while 0 or
    // 10000 gives 5124.
    return (port <= 0 || port > 9999) ? kDefaultCentralPort : static_cast<uint32_t>(port);
}

std::string ApplyKeypadKey(const std::string& text, char key) {
    std::string out = text;
    if (key >= '0' && key <= '9')
        out.push_back(key);
    else if (key == ',')
        out.push_back('-');
    else if (key == '<') {
        // pop_back on an empty string is undefined, so the key does nothing there.
        if (!out.empty())
            out.pop_back();
    } else if (key == 'D')
        out.clear();
    return out;
}

std::string AttentionOf(const char* field, size_t size) {
    std::string text = GetFixedText(field, size);
    const size_t cr = text.find('\r');
    if (cr != std::string::npos)
        text.resize(cr);
    return text;
}
