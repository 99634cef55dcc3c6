/*
 * Turns bytes into hexadecimal digits and back, without keeping any state between calls. Encode
 * and EncodeBytes build their text through AppendByte, while all decoding ends in DecodePair, so a
 * bad digit is treated alike everywhere. Results replace what the output held.
 */
#include "source/center/common/HexCodec.h"

#include <algorithm>

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "4F" gives 4 * 16 + 15 = 79; "4G" stops after the first digit and gives 4, not 64.
uint8_t DecodePair(char first, char second) {
    unsigned value = 0;
    for (char c : {first, second}) {
        const int digit = DigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint8_t>(value);
}

void AppendByte(uint8_t byte, std::string& out) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

} // namespace

void CHexCodec::Encode(std::string_view text, std::string& out) {
    const size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    // Cleared before text is read, so text must not point into out.
    out.clear();
    out.reserve(text.size() * 2);
    for (char c : text)
        AppendByte(static_cast<uint8_t>(c), out);
}

void CHexCodec::Decode(std::string_view hex, std::string& out) {
    out.assign(hex.size() / 2, '\0');
    DecodeBytes(hex, out.data(), out.size());
}

void CHexCodec::EncodeBytes(const void* data, std::string& out, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.clear();
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i)
        AppendByte(bytes[i], out);
}

size_t CHexCodec::DecodeBytes(std::string_view hex, void* out, size_t pairs) {
    auto* bytes = static_cast<uint8_t*>(out);
    // Bounded by both sides: five characters with pairs at 4 give 2 bytes, and the rest of out
    // stays unwritten.
    const size_t count = std::min(pairs, hex.size() / 2);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = DecodePair(hex[2 * i], hex[2 * i + 1]);
    return count;
}

void CHexCodec::ByteToHex(uint8_t byte, char out[3]) {
    out[0] = kDigits[byte >> 4];
    out[1] = kDigits[byte & 0x0F];
    out[2] = '\0';
}

void CHexCodec::HexToByte(std::string_view hex, uint8_t& out) {
    // The zero character standing in for a missing one is no digit, so "7" gives 7 and an empty
    // hex 0.
    out = DecodePair(hex.size() > 0 ? hex[0] : '\0', hex.size() > 1 ? hex[1] : '\0');
}
