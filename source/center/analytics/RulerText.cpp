/*
 * Checks, parses and formats the numbers of a ruler, and turns its start, end and step into a
 * count of intervals and back. Parsing falls back to zero and formatting trims what the fixed
 * three decimals add.
 */
#include "RulerText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace analytics {

namespace {
constexpr size_t kMaxChars = 9;
constexpr float kLimit = 99999.99f;
} // namespace

bool ValidateNumber(std::string_view text, bool signAllowed) {
    if (text.empty())
        return true;
    if (text.size() > kMaxChars)
        return false;
    int points = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-') {
            if (i != 0 || !signAllowed)
                return false;
        } else if (c == '.') {
            if (++points > 1)
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    // A lone sign or point gets this far and reads as 0, so it passes; 999999 fits the length but
    // fails the limit.
    const float value = ReadNumber(text);
    return value >= -kLimit && value <= kLimit;
}

std::string TrimZeros(std::string text) {
    const size_t last = text.find_last_not_of('0');
    // Zeros go only after a point: "2.500" becomes "2.5" and "3.000" becomes "3", but "100" stays.
    if (last == std::string::npos || last + 1 == text.size())
        return text;
    if (text[last] == '.')
        text.resize(last);
    else if (text.find('.') != std::string::npos && text.find('.') < last)
        text.resize(last + 1);
    return text;
}

float ReadNumber(std::string_view text) {
    // Independent of the locale: the site writes and reads these with a point.
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0.0f;
}

int RulerDivisions(float start, float end, float division) {
    // Written as a negation so that a NaN step is caught too.
    if (!(division > 0.001f))
        return 1;
    const double steps = std::floor((static_cast<double>(start) - end) / division + 0.5);
    if (!std::isfinite(steps))
        return 1;
    // Clamping before the cast keeps huge counts within int. From 0 to 10 in steps of 2.5 gives
    // -4, hence 4 intervals.
    return static_cast<int>(std::clamp(std::fabs(steps), 1.0, 50.0));
}

std::string ValueText(float value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
    if (error != std::errc())
        return "0";
    return TrimZeros(std::string(text, end));
}

std::string DivisionText(float start, float end, int count) {
    return ValueText(std::fabs(start - end) / static_cast<float>(std::max(count, 1)));
}

} // namespace analytics
