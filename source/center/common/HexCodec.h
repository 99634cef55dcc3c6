// Upper-case hexadecimal text: two characters per byte, high four bits first, '0'-'9' and 'A'-'F'.
// The client stores every line of its INI-style files and of its account file this way, so no
// line reads as plain text and any byte survives.
//
// Decoding takes only '0'-'9' and 'A'-'F'. Any other character (a lower-case letter included)
// ends its pair, which keeps the value reached so far: a bad first character gives 0, a bad second
// character the value of the first digit alone. Files written by older clients decode the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CHexCodec {
public:
    // The hexadecimal form of text, up to its first zero byte (a text ends there).
    static void Encode(std::string_view text, std::string& out);
    // Decodes size / 2 pairs (an odd last character is ignored) into as many bytes, zero bytes
    // included.
    static void Decode(std::string_view hex, std::string& out);

    // The same for an explicit count: count bytes of data become 2 * count characters.
    static void EncodeBytes(const void* data, std::string& out, size_t count);
    // Decodes up to pairs pairs into out, which must hold pairs bytes; fewer when hex is shorter.
    // Answers the number of bytes written.
    static size_t DecodeBytes(std::string_view hex, void* out, size_t pairs);

    // One byte as two characters and a terminating zero.
    static void ByteToHex(uint8_t byte, char out[3]);
    // Two characters (the first two of hex; a missing one counts as invalid) as one byte.
    static void HexToByte(std::string_view hex, uint8_t& out);
};
