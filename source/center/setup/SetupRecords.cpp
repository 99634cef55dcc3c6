#include "source/center/setup/SetupRecords.h"

#include <algorithm>
#include <cstring>

void SetFixedText(char* field, size_t fieldSize, const char* text, size_t limit) {
    if (!field || fieldSize == 0)
        return;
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
