/*
 * Pins the hex codec's behaviour from both sides: full round trips through the sized-buffer, text
 * and single-byte calls, then the edges where input is cut short or malformed. The expected
 * strings are written out by hand, so an encoder and decoder that were wrong in matching ways
 * would still fail.
 */
#include "source/center/common/HexCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

TEST(HexCodec, EveryByteValueSurvivesTheRoundTrip) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    std::string hex;
    CHexCodec::EncodeBytes(all.data(), hex, all.size());
    ASSERT_EQ(hex.size(), 512u);
    EXPECT_EQ(hex.substr(0, 8), "00010203");
    // Byte n starts at character 2n, so 0x9A is at 308; this spot crosses from a decimal digit to
    // a letter.
    EXPECT_EQ(hex.substr(0x9A * 2, 4), "9A9B");
    EXPECT_EQ(hex.substr(496), "F8F9FAFBFCFDFEFF");
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    // The 0x55 fill makes a skipped byte show up as a mismatch, except at index 0x55 itself.
    std::vector<uint8_t> back(256, 0x55);
    EXPECT_EQ(CHexCodec::DecodeBytes(hex, back.data(), back.size()), 256u);
    EXPECT_EQ(back, all);

    // The text calls carry every byte but zero, which ends a text.
    std::string text;
    for (int i = 1; i < 256; ++i)
        text += static_cast<char>(i);
    std::string encoded;
    CHexCodec::Encode(text, encoded);
    std::string decoded;
    CHexCodec::Decode(encoded, decoded);
    EXPECT_EQ(decoded, text);

    for (int i = 0; i < 256; ++i) {
        char pair[3];
        CHexCodec::ByteToHex(static_cast<uint8_t>(i), pair);
        uint8_t byte = 0;
        CHexCodec::HexToByte(pair, byte);
        EXPECT_EQ(byte, i);
        EXPECT_EQ(pair[2], '\0');
    }
}

TEST(HexCodec, EncodeStopsAtTheFirstZeroByte) {
    std::string hex;
    // The explicit length 5 keeps the zero inside the string; without it the literal would already
    // end at "ab".
    CHexCodec::Encode(std::string("ab\0cd", 5), hex);
    EXPECT_EQ(hex, "6162");
}

TEST(HexCodec, DecodingTakesOnlyUpperCaseDigits) {
    struct Case {
        const char* hex;
        std::string bytes;
    };
    const Case cases[] = {
        {"5B61", "[a"},
        {"5b61", std::string("\x05\x61", 2)}, // lower-case 'b' ends its pair after the 5
        {"G1", std::string(1, '\0')},         // a bad first character gives 0
        {"1G", "\x01"},                       // a bad second character keeps the first digit
        {"414", "A"},                         // an odd last character is ignored
        {"41\r", "A"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        CHexCodec::Decode(c.hex, out);
        EXPECT_EQ(out, c.bytes) << c.hex;
    }
}

TEST(HexCodec, DecodeBytesStopsAtTheEndOfTheText) {
    // The nines reveal writes past the two decoded bytes, though the buffer has room for four.
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(CHexCodec::DecodeBytes("0102", out, 4), 2u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 9);
}
