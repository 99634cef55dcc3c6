// Line 1 of the station's account file (data\A.dat) as the password check reads it, in both its
// forms: a salted hash ("$pbkdf2-sha256$rounds$salt$hash") or the older hexadecimal text of the
// password. The first byte splits the input into the line and the entered password. Whatever the
// line holds, the check answers without harm; an empty password or line matches nothing, a hashed
// line never answers the older form, and a password written in the older form matches itself.
#include "source/center/common/LogWriter.h"
#include "source/center/users/AccountPassword.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzz_support::Require;
using users::AccountCheck;

// The rounds of a hashed line: many rounds only cost time, so the fuzzer keeps to few.
constexpr int kMostRounds = 64;

bool FewRounds(std::string_view line) {
    constexpr std::string_view kMark = "$pbkdf2-sha256$";
    if (!line.starts_with(kMark))
        return true;
    const std::string_view rest = line.substr(kMark.size());
    long long rounds = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), rounds);
    (void)end;
    return ec != std::errc() || rounds <= kMostRounds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = std::min<size_t>(data[0], input.size());
    const std::string_view line = input.substr(0, cut);
    const std::string_view entered = input.substr(cut);
    if (!FewRounds(line))
        return 0;
    static const CLogWriter codec;
    const AccountCheck check = users::CheckAccountPassword(line, entered);
    if (line.empty() || entered.empty())
        Require(check == AccountCheck::Wrong);
    if (users::IsHashedAccountLine(line))
        Require(check != AccountCheck::RightOldForm);
    else if (check == AccountCheck::RightOldForm)
        Require(codec.DecodeText(line) == entered);

    // The older form keeps text up to a zero byte.
    if (!entered.empty() && entered.find('\0') == std::string_view::npos) {
        const std::string oldForm = codec.EncodeText(entered);
        if (!users::IsHashedAccountLine(oldForm))
            Require(users::CheckAccountPassword(oldForm, entered) == AccountCheck::RightOldForm);
    }
    return 0;
}
