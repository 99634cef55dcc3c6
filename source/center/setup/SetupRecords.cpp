/*
 * Reads and writes texts in fixed-size record fields without running past their ends, even where a
 * field has no NUL.
 */
#include "source/center/setup/SetupRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

void SetFixedText(char* field, size_t fieldSize, const char* text, size_t limit) {
    if (!field || fieldSize == 0)
        return;
    // The field is zeroed before text is read, so text must not point into it.
    std::memset(field, 0, fieldSize);
    if (!text)
        return;
    const size_t length = std::min({std::strlen(text), limit, fieldSize - 1});
    std::memcpy(field, text, length);
}

std::string GetFixedText(const char* field, size_t fieldSize) {
    if (!field)
        return {};
    const void* zero = std::memchr(field, 0, fieldSize);
    return std::string(field, zero ? static_cast<const char*>(zero) - field : fieldSize);
}

bool UpdateFixedText(char* field, size_t fieldSize, const std::string& text, size_t limit) {
    if (!field || fieldSize == 0)
        return false;
    std::vector<char> wanted(fieldSize);
    SetFixedText(wanted.data(), fieldSize, text.c_str(), limit);
    const std::string held = GetFixedText(field, fieldSize);
    // The first test covers a 14-byte field filled without a NUL: its 14 characters equal text,
    // though SetFixedText would cut them to 13. The second covers a text too long for the field
    // whose cut form is already there.
    if (held == text || held == GetFixedText(wanted.data(), fieldSize))
        return false;
    std::memcpy(field, wanted.data(), fieldSize);
    return true;
}
