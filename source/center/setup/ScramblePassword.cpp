/*
 * Derives 188 key bytes from the typed text and writes them as 250 characters of 6 bits each. The
 * empty text skips the derivation, and an empty result means that it failed.
 */
#include "source/center/setup/ScramblePassword.h"

#include <openssl/evp.h>

#include <array>

std::string ScramblePassword(std::string_view typed) {
    if (typed.empty())
        return std::string(kScrambledLength, '*');
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789./";
    // 250 characters of 6 bits each need 1500 bits: 188 bytes of key.
    std::array<unsigned char, (kScrambledLength * 6 + 7) / 8> key{};
    if (PKCS5_PBKDF2_HMAC(typed.data(), static_cast<int>(typed.size()),
                          reinterpret_cast<const unsigned char*>(kScrambleSalt.data()),
                          static_cast<int>(kScrambleSalt.size()), kScrambleRounds, EVP_sha256(),
                          static_cast<int>(key.size()), key.data()) != 1)
        return {};
    std::string form;
    form.reserve(kScrambledLength);
    for (size_t i = 0; i < kScrambledLength; ++i) {
        const size_t bit = i * 6;
        // Two neighbouring bytes form a 16-bit window, since a 6-bit group can cross a byte
        // border. For i = 1, bit is 6 and the shift is 4: the low two bits of byte 0 join the top
        // four of byte 1.
        const unsigned word =
            (unsigned(key[bit / 8]) << 8) | (bit / 8 + 1 < key.size() ? key[bit / 8 + 1] : 0u);
        form.push_back(kAlphabet[(word >> (10 - bit % 8)) & 0x3F]);
    }
    return form;
}
