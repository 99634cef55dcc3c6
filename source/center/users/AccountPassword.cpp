/*
 * Turns a password into its stored line and checks an entered one against such a line. For a new
 * line a random salt and the password go through Derive, and salt and hash are written in
 * hexadecimal. For a check ParseHashed takes salt and rounds back out of the line, Derive runs
 * again with them, and the two hashes are compared; a line without the mark is decoded and
 * compared as text. Failures end as an empty line or as Wrong.
 */
#include "source/center/users/AccountPassword.h"

#include "source/center/common/LogWriter.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

namespace users {
namespace {

constexpr std::string_view kMark = "$pbkdf2-sha256$";
constexpr int kRounds = 100000;
// Bounds the rounds a stored line may ask for, so a damaged count cannot stall a check. kRounds
// must not exceed it, or ParseHashed would refuse new lines.
constexpr int kMaxRounds = 10000000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string ToHex(const uint8_t* bytes, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 15]);
    }
    return text;
}

bool FromHex(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // from_chars also succeeds on a partial match: "4g" gives 4 and stops after one character,
        // so the end is checked too.
        if (ec != std::errc() || end != text.data() + i + 2)
            return false;
        out.push_back(value);
    }
    return true;
}

bool Derive(std::string_view password, const uint8_t* salt, size_t saltSize, int rounds, uint8_t* hash,
            size_t hashSize) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltSize), rounds, EVP_sha256(), static_cast<int>(hashSize),
                             hash) == 1;
}

// Splits "<rounds>$<salt>$<hash>".
bool ParseHashed(std::string_view rest, int& rounds, std::vector<uint8_t>& salt, std::vector<uint8_t>& hash) {
    const size_t first = rest.find('$');
    if (first == std::string_view::npos)
        return false;
    const size_t second = rest.find('$', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view roundsText = rest.substr(0, first);
    const auto [end, ec] = std::from_chars(roundsText.data(), roundsText.data() + roundsText.size(), rounds);
    if (ec != std::errc() || end != roundsText.data() + roundsText.size() || rounds < 1 ||
        rounds > kMaxRounds)
        return false;
    // The salt may have any length but zero; the hash must be exactly 32 bytes, because the
    // comparison reads that many from it. A further '$' lands in the hash text and fails as no hex
    // digit.
    return FromHex(rest.substr(first + 1, second - first - 1), salt) && !salt.empty() &&
           FromHex(rest.substr(second + 1), hash) && hash.size() == kHashBytes;
}

} // namespace

bool IsHashedAccountLine(std::string_view line) {
    return line.starts_with(kMark);
}

std::string MakeAccountPasswordLine(std::string_view password) {
    std::array<uint8_t, kSaltBytes> salt{};
    std::array<uint8_t, kHashBytes> hash{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
        !Derive(password, salt.data(), salt.size(), kRounds, hash.data(), hash.size()))
        return {};
    return std::string(kMark) + std::to_string(kRounds) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(hash.data(), hash.size());
}

AccountCheck CheckAccountPassword(std::string_view line, std::string_view entered) {
    // MakeAccountPasswordLine would hash an empty password, but its line can never be matched,
    // since an empty entry stops here.
    if (line.empty() || entered.empty())
        return AccountCheck::Wrong;
    if (IsHashedAccountLine(line)) {
        int rounds = 0;
        std::vector<uint8_t> salt, hash;
        if (!ParseHashed(line.substr(kMark.size()), rounds, salt, hash))
            return AccountCheck::Wrong;
        std::array<uint8_t, kHashBytes> derived{};
        if (!Derive(entered, salt.data(), salt.size(), rounds, derived.data(), derived.size()))
            return AccountCheck::Wrong;
        // The comparison takes the same time wherever the bytes differ.
        return CRYPTO_memcmp(derived.data(), hash.data(), kHashBytes) == 0 ? AccountCheck::Right
                                                                           : AccountCheck::Wrong;
    }
    // The older form: the password itself as hexadecimal text.
    CLogWriter codec;
    return codec.DecodeText(line) == entered ? AccountCheck::RightOldForm : AccountCheck::Wrong;
}

} // namespace users
