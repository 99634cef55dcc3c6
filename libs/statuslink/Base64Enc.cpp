/*
 * Encodes three bytes at a time as four 6-bit alphabet indexes, then pads a remainder of one or
 * two bytes to a full group of four.
 */
#include "libs/statuslink/Base64Enc.h"

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void CBase64Enc::Encode(std::string_view text) {
    m_result.clear();
    // Each started group of three counts in full: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
    m_result.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        // Without the uint8_t casts a byte from 0x80 up could be sign-extended and overwrite its
        // neighbours' bits.
        const uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8 |
                               static_cast<uint8_t>(text[i + 2]);
        m_result += kAlphabet[(group >> 18) & 63];
        m_result += kAlphabet[(group >> 12) & 63];
        m_result += kAlphabet[(group >> 6) & 63];
        m_result += kAlphabet[group & 63];
    }
    const size_t rest = text.size() - i;
    if (rest == 0)
        return;
    // The absent bytes count as zero: "M" alone makes 0x4D0000, the indexes 19 and 16, and so
    // "TQ==".
    uint32_t group = static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << 16;
    if (rest == 2)
        group |= static_cast<uint32_t>(static_cast<uint8_t>(text[i + 1])) << 8;
    m_result += kAlphabet[(group >> 18) & 63];
    m_result += kAlphabet[(group >> 12) & 63];
    m_result += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    m_result += '=';
}
