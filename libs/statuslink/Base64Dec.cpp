/*
 * Rebuilds bytes from Base64 text by packing four 6-bit values into a 24-bit group and writing
 * that out as three bytes. Skipped characters do not count towards a group, so line breaks may
 * fall anywhere.
 */
#include "libs/statuslink/Base64Dec.h"

#include <cstdint>

namespace {

int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

void CBase64Dec::Decode(std::string_view text) {
    m_result.clear();
    uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        const int value = ValueOf(c);
        if (value < 0)
            continue;
        // Earlier values move up by 6 bits: "TWFu" gives 19, 22, 5 and 46, the group 0x4D616E and
        // so the bytes "Man".
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4) {
            m_result += static_cast<char>((group >> 16) & 0xFF);
            m_result += static_cast<char>((group >> 8) & 0xFF);
            m_result += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A last group of two or three characters holds one or two bytes; a single one holds none.
    if (count == 2) {
        // Two characters carry 12 bits, of which the low 4 are filler: "TQ" gives 0x4D0, and the
        // shift leaves 0x4D, "M".
        m_result += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        m_result += static_cast<char>((group >> 10) & 0xFF);
        m_result += static_cast<char>((group >> 2) & 0xFF);
    }
}
